#pragma once

#include <QWidget>

namespace pennafor {

/// A tiny upper-case label beside a title, such as a beta mark, in the warning colour.
class StatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit StatusBadge(const QString& text, QWidget* parent = nullptr);

    /// The text as shown: upper case.
    QString shownText() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace pennafor

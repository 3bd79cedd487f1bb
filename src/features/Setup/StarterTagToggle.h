#pragma once

#include <QAbstractButton>

namespace pennafor {

class TagView;

/// A small bordered toggle labelled by a starter tag: accent-tinted while on.
class StarterTagToggle : public QAbstractButton {
    Q_OBJECT
public:
    StarterTagToggle(const QString& name, const QString& icon, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    TagView* tagView() const { return m_tag; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_name;
    TagView* m_tag;
};

} // namespace pennafor

#pragma once

#include <QPushButton>

namespace pennafor {

/// The set-up screen's prominent buttons: accent fill, white title and a
/// symbol (before the title when small, after it when large).
class SetupButton : public QPushButton {
    Q_OBJECT
public:
    enum class Size { Small, Large };

    SetupButton(const QString& text, QString symbol, Size size, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal symbolSide() const;

    QString m_symbol;
    Size m_size;
};

} // namespace pennafor

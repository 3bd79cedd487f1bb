#pragma once

#include <QWidget>

class QVariantAnimation;

namespace pennafor {

/// The app's indeterminate progress indicator: a turning arc on a faint ring,
/// in the secondary label colour of the appearance it is painted in. It turns
/// only while it is on screen, so a hidden one costs nothing. Clicks pass
/// through it to whatever it sits on.
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    /// The control sizes a spinner comes in.
    enum class Size { Mini, Small };

    explicit BusySpinner(Size size = Size::Small, QWidget* parent = nullptr);

    Size controlSize() const { return m_size; }
    /// The side of the square it is drawn in, for a size.
    static int side(Size size);
    /// Whether its animation runs (only while it is shown).
    bool isSpinning() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Size m_size;
    qreal m_angle = 0;
    QVariantAnimation* m_turn;
};

} // namespace pennafor

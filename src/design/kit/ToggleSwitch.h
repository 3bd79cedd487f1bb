#pragma once

#include <QCheckBox>

class QVariantAnimation;

namespace pennafor {

/// An on/off switch: a rounded track with a round knob that slides to the
/// trailing end when on, the track then filled with the accent. It is a check
/// box underneath, so hosts read and hear it as one and assistive technology
/// meets a checkable control; its text, when it has one, follows the track.
/// Space toggles it from the keyboard; keyboard focus rings the track.
class ToggleSwitch : public QCheckBox {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    explicit ToggleSwitch(const QString& text, QWidget* parent = nullptr);

    static constexpr int kTrackWidth = 26;
    static constexpr int kTrackHeight = 15;

    /// Where the knob stands, from 0 (off) to 1 (on); between them while it slides.
    qreal knobPosition() const { return m_position; }
    /// The track's rectangle in widget coordinates.
    QRect trackRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    /// Slides the knob to the current state when shown, or puts it there.
    void follow();

    qreal m_position = 0;
    QVariantAnimation* m_slide;
};

} // namespace pennafor

/*
 * Turns a check box into a sliding switch. Changes of state arrive through checkStateSet() and
 * nextCheckState(), and both end in follow(), which either starts the animation or sets the knob
 * in place. Each animation step writes m_position and asks for a repaint, and paintEvent() derives
 * both the knob's place and the strength of the accent from that one number.
 */
#include "design/kit/ToggleSwitch.h"

#include "design/kit/CapsuleShape.h"
#include "design/kit/FocusRing.h"
#include "design/theme/DefaultMotion.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"

#include <QPainter>
#include <QStyle>
#include <QVariantAnimation>

#include <algorithm>

namespace pennafor {

namespace {

constexpr int kKnobInset = 2;
constexpr int kTextGap = 6;
/// Room around the track for the focus ring, clear of the accent it fills with when on.
constexpr int kRingRoom = FocusRing::kRoomOffFill;
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;

} // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : ToggleSwitch(QString(), parent)
{ }

ToggleSwitch::ToggleSwitch(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
    , m_slide(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_slide->setDuration(140);
    m_slide->setEasingCurve(DefaultMotion::kEaseOut);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toReal();
        update();
    });
}

QRect ToggleSwitch::trackRect() const
{
    // Starting at kRingRoom lets the focus ring reach exactly to the widget's left edge. Text
    // taller than the track centres it: a height of 25 puts it at y = 5.
    return QRect(kRingRoom, (height() - kTrackHeight) / 2, kTrackWidth, kTrackHeight);
}

QSize ToggleSwitch::sizeHint() const
{
    int width = kTrackWidth + 2 * kRingRoom;
    int height = kTrackHeight + 2 * kRingRoom;
    if (!text().isEmpty()) {
        const QFontMetrics metrics(font());
        width += kTextGap + metrics.size(kTextFlags, text()).width();
        height = std::max(height, metrics.height());
    }
    return QSize(width, height);
}

QSize ToggleSwitch::minimumSizeHint() const
{
    return sizeHint();
}

bool ToggleSwitch::hitButton(const QPoint& pos) const
{
    // The text and the ring's room count as well, since the check box's own hit area follows the
    // style's layout and not this track.
    return rect().contains(pos);
}

void ToggleSwitch::checkStateSet()
{
    QCheckBox::checkStateSet();
    follow();
}

void ToggleSwitch::nextCheckState()
{
    QCheckBox::nextCheckState();
    follow();
}

void ToggleSwitch::follow()
{
    const qreal target = isChecked() ? 1.0 : 0.0;
    // qFuzzyCompare() is unreliable near 0, so both sides are shifted by 1. A running slide is
    // never skipped: switched on and off again before the first step, the knob is still at 0 but
    // heading for 1.
    if (qFuzzyCompare(m_position + 1, target + 1) && m_slide->state() != QAbstractAnimation::Running)
        return;
    m_slide->stop();
    // Off screen it simply stands where it belongs.
    if (!isVisible()) {
        m_position = target;
        update();
        return;
    }
    // Starting from the present place keeps a reversal smooth: turned back at 0.4, the knob
    // returns from 0.4 without a jump.
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(target);
    m_slide->start();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    // A state set past the hooks above (setCheckState) shows without the slide.
    if (m_slide->state() != QAbstractAnimation::Running)
        m_position = isChecked() ? 1.0 : 0.0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(DisabledLook::kOpacity);

    const QRectF track = QRectF(trackRect());
    // The off track is a quiet grey; the on track fills with the accent as the knob travels.
    QColor off = Theme::quaternaryLabel().resolve(this);
    // Scales the token's own alpha instead of replacing it, so 0.2 becomes 0.1.
    off.setAlphaF(off.alphaF() * 0.5f);
    CapsuleShape::paint(painter, track, off);
    if (m_position > 0) {
        QColor on = Theme::accent().resolve(this);
        on.setAlphaF(float(m_position));
        CapsuleShape::paint(painter, track, on);
    }

    // The knob is 15 - 4 = 11 wide and travels 26 - 4 - 11 = 11, so its left edge moves from 2 to
    // 13 within the track and ends 2 short of the far end.
    const qreal knob = track.height() - 2 * kKnobInset;
    const qreal travel = track.width() - 2 * kKnobInset - knob;
    const QRectF knobRect(track.left() + kKnobInset + travel * m_position, track.top() + kKnobInset, knob, knob);
    painter.setPen(QPen(Theme::separator().resolve(this), 0.5));
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(knobRect);

    // Around the track, in the room kept for it, a pixel of the ground clear of the track.
    if (FocusRing::shows(this)) {
        painter.setOpacity(1);
        const QRectF around = track.adjusted(-kRingRoom, -kRingRoom, kRingRoom, kRingRoom);
        FocusRing::paint(painter, around, CapsuleShape::radius(around), this);
    }

    if (text().isEmpty())
        return;
    // The style is told whether the switch is enabled and gives the text its look, so the dimming
    // meant for track and knob is lifted first.
    painter.setOpacity(1);
    // QRect::right() is the last pixel inside the track, hence the 1 before the gap.
    const QRect textArea = rect().adjusted(trackRect().right() + 1 + kTextGap, 0, 0, 0);
    style()->drawItemText(&painter, textArea, kTextFlags, palette(), isEnabled(), text(), QPalette::WindowText);
}

} // namespace pennafor

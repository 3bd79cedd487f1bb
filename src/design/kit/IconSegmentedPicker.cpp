/*
 * Lays out, paints and operates a row of segments on one track. Content widths are cached until
 * forgetMeasures(); from them measure() derives the padding and segment widths for the current
 * widget width, and segmentRect() serves painting, hit tests and tooltips from that result. Clicks
 * and arrow keys go through pickSegment(), which selects and then emits valueChanged, whereas
 * setValue() selects without emitting, so a host can write a value back without a loop. select()
 * repaints and reports the change to assistive technology.
 */
#include "design/kit/IconSegmentedPicker.h"

#include "design/keyboard/Announcement.h"
#include "design/kit/FocusRing.h"
#include "design/kit/IconSegmentedPickerAccessible.h"
#include "design/symbols/Symbols.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace pennafor {

namespace {

constexpr int iconSide = 14;
constexpr qreal kTrackRadius = 6;
constexpr int iconGap = 5;
/// Between the track's edge and its segments: the ring falls on the edge,
/// a pixel of the track clear of a chosen segment's accent.
constexpr int inset = FocusRing::kRoomOffFill;

} // namespace

IconSegmentedPicker::IconSegmentedPicker(QList<Segment> segments, QWidget* parent)
    : QWidget(parent)
    , m_segments(std::move(segments))
{
    setFont(Typography::systemFont(12));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    IconSegmentedPickerAccessible::install();
}

QVariant IconSegmentedPicker::value() const
{
    return m_selected >= 0 ? m_segments[m_selected].value : QVariant();
}

void IconSegmentedPicker::setValue(const QVariant& value)
{
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i].value == value) {
            select(i);
            return;
        }
    }
}

bool IconSegmentedPicker::showsSymbol(int index) const
{
    return index >= 0 && index < m_segments.size() && Symbols::has(m_segments[index].systemImage);
}

void IconSegmentedPicker::setIconsOnly(bool iconsOnly)
{
    if (m_iconsOnly == iconsOnly)
        return;
    m_iconsOnly = iconsOnly;
    // The size hints are summed from the cached content widths, so the cache has to go before the
    // layout asks for them again.
    forgetMeasures();
    updateGeometry();
    update();
}

void IconSegmentedPicker::setSmall(bool small)
{
    if (m_small == small)
        return;
    m_small = small;
    forgetMeasures();
    setFont(Typography::systemFont(small ? 11 : 12));
    // Maximum lets a layout squeeze the picker down to minimumSizeHint() but not stretch it past
    // its hint; Fixed holds it at the hint.
    setSizePolicy(small ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

namespace {

int fullPadding(bool small)
{
    return small ? 6 : 10;
}

/// The least padding of a small picker that was given less than its width.
constexpr int leastPadding = 3;

} // namespace

void IconSegmentedPicker::forgetMeasures()
{
    // Both caches go together, as the segment widths are built on the content widths. No widget is
    // -1 wide, so the next measure() has to run.
    m_contentWidths.reset();
    m_measuredWidth = -1;
}

void IconSegmentedPicker::changeEvent(QEvent* event)
{
    // Catches a font inherited or set from outside as well as the one setSmall() sets.
    if (event->type() == QEvent::FontChange)
        forgetMeasures();
    QWidget::changeEvent(event);
}

void IconSegmentedPicker::measure() const
{
    // The width is the only key of this cache, so a change to anything else it depends on has to
    // call forgetMeasures().
    if (m_measuredWidth == width())
        return;
    const QList<int>& content = contentWidths();
    const int full = fullPadding(m_small);
    int pad = full;
    // Only a small picker tightens its padding; a normal one keeps the full padding at whatever
    // width it gets.
    if (m_small && !m_segments.isEmpty() && width() < sizeFor(full).width()) {
        int used = 2 * inset;
        for (const int w : content)
            used += w;
        // Spreads what is left over both sides of each segment. With three segments, 154 pixels
        // used and a width of 181, the room is 27 / 6 = 4, between the least 3 and the full 6.
        const int room = (width() - used) / (2 * int(m_segments.size()));
        pad = std::clamp(room, leastPadding, full);
    }
    QList<int> widths = content;
    int used = 2 * inset;
    for (int& w : widths) {
        w += 2 * pad;
        used += w;
    }
    // Drawn closer than its own width, the track is still filled to its end.
    if (pad < full && !widths.isEmpty()) {
        // Hands out the pixels lost to the integer division, one per segment from the left: in the
        // example above, 154 + 3 * 8 = 178, so each of the three segments gains one to reach 181.
        // Where the least padding already needs more than the width, `used` starts beyond it and
        // nothing is added.
        for (qsizetype i = 0; used < width(); i = (i + 1) % widths.size(), ++used)
            ++widths[i];
    }
    m_padding = pad;
    m_segmentWidths = widths;
    m_measuredWidth = width();
}

int IconSegmentedPicker::padding() const
{
    measure();
    return m_padding;
}

int IconSegmentedPicker::trackHeight() const
{
    return m_small ? 22 : 24;
}

const QList<int>& IconSegmentedPicker::contentWidths() const
{
    // Callers hold a reference into this cache, which is good only until forgetMeasures() resets
    // it.
    if (m_contentWidths)
        return *m_contentWidths;
    const QFontMetrics metrics(font());
    QList<int> widths;
    for (int i = 0; i < m_segments.size(); ++i) {
        int w = 0;
        if (showsSymbol(i))
            w += iconSide;
        if (showsTitle(i))
            w += metrics.horizontalAdvance(m_segments[i].title) + (showsSymbol(i) ? iconGap : 0);
        widths.append(w);
    }
    m_contentWidths = widths;
    return *m_contentWidths;
}

const QList<int>& IconSegmentedPicker::segmentWidths() const
{
    measure();
    return m_segmentWidths;
}

QSize IconSegmentedPicker::sizeFor(int pad) const
{
    int width = 2 * inset;
    for (const int w : contentWidths())
        width += w + 2 * pad;
    return QSize(width, trackHeight());
}

bool IconSegmentedPicker::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Left and Right move between the segments, also in a window whose
        // shortcuts take those keys elsewhere (a calendar's period).
        const auto* key = static_cast<QKeyEvent*>(event);
        // Qt sets the keypad modifier on arrow keys on macOS, so it must not count as a modifier
        // here.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which
            // keyPressEvent() handles, instead of triggering a shortcut.
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip && m_iconsOnly) {
        const QPoint at = static_cast<QHelpEvent*>(event)->pos();
        for (int i = 0; i < m_segments.size(); ++i) {
            // A segment that draws its title needs no tooltip. The rectangle passed along lets Qt
            // take the tip down once the pointer leaves the segment.
            if (segmentRect(i).contains(at) && !showsTitle(i)) {
                QToolTip::showText(
                    static_cast<QHelpEvent*>(event)->globalPos(), m_segments[i].title, this, segmentRect(i));
                return true;
            }
        }
        // Over the track's edge or a titled segment, a tip left from a neighbour goes away.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

QRect IconSegmentedPicker::segmentRect(int index) const
{
    const QList<int>& widths = segmentWidths();
    int x = inset;
    for (int i = 0; i < index && i < widths.size(); ++i)
        x += widths[i];
    // An index out of range gives an empty rectangle, which contains no point and so never counts
    // as hit.
    return index >= 0 && index < widths.size() ? QRect(x, inset, widths[index], trackHeight() - 2 * inset) : QRect();
}

QSize IconSegmentedPicker::sizeHint() const
{
    return sizeFor(fullPadding(m_small));
}

QSize IconSegmentedPicker::minimumSizeHint() const
{
    return m_small ? sizeFor(leastPadding) : sizeHint();
}

void IconSegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(DisabledLook::kOpacity);
    // A one pixel pen centred on half coordinates fills whole pixels; on the bare rectangle, half
    // of the line would fall outside the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::separator().resolve(this), 1));
    painter.setBrush(Theme::subtleFill().resolve(this));
    painter.drawRoundedRect(track, kTrackRadius, kTrackRadius);

    const QColor text = Theme::label().resolve(this);
    const QColor selectedText = palette().color(QPalette::HighlightedText);
    const int pad = padding();
    for (int i = 0; i < m_segments.size(); ++i) {
        const QRect r = segmentRect(i);
        const bool selected = i == m_selected;
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::accent().resolve(this));
            painter.drawRoundedRect(QRectF(r), 4.5, 4.5);
        } else if (i > 0 && i - 1 != m_selected) {
            // The divider stands on a segment's left edge and is left out on both sides of the
            // selected one: with segment 1 of four selected, only segment 3 draws one.
            painter.setPen(QPen(Theme::separator().resolve(this), 1));
            painter.drawLine(QPointF(r.left() + 0.5, r.top() + 4), QPointF(r.left() + 0.5, r.bottom() - 3));
        }
        const QColor color = selected ? selectedText : text;
        // Content starts at the padding from the left, so a pixel that measure() added shows to
        // its right.
        int x = r.left() + pad;
        if (showsSymbol(i)) {
            Symbols::paint(painter, m_segments[i].systemImage,
                QRectF(x, r.center().y() - iconSide / 2.0 + 0.5, iconSide, iconSide), color);
            x += iconSide + iconGap;
        }
        if (!showsTitle(i))
            continue;
        painter.setPen(color);
        painter.drawText(
            QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, m_segments[i].title);
    }
    // On the track's edge, whole pixels of it.
    if (FocusRing::shows(this))
        FocusRing::paint(painter, QRectF(rect()), kTrackRadius, this);
}

void IconSegmentedPicker::select(int index)
{
    if (index == m_selected)
        return;
    const int previous = m_selected;
    m_selected = index;
    update();
    if (QAccessible::isActive()) {
        // The segment left and the one picked change their checked state.
        QAccessible::State checked;
        // The event carries which state bits changed, not their new values, so the same mask
        // serves both segments. On the first selection `previous` is -1 and is skipped.
        checked.checked = true;
        for (const int changed : { previous, index }) {
            if (changed < 0)
                continue;
            QAccessibleStateChangeEvent event(this, checked);
            event.setChild(changed);
            QAccessible::updateAccessibility(&event);
        }
    }
    // With the keyboard on the picker, the picked segment is where focus
    // reads: told once the pick has had its effect, and only if the picker
    // still has the keyboard then. A host that builds its view again hands
    // the keyboard to the picker standing in this one's place, which is told
    // as it takes it; this one, on its way out, is told of no more.
    if (hasFocus() && Announcement::heard()) {
        Announcement::afterPendingWork(this, [this, index] {
            // If two picks come before the deferred calls run, the first call finds another
            // segment selected and stays silent, so only the last pick is read.
            if (!hasFocus() || !isVisible() || m_selected != index)
                return;
            QAccessibleEvent focus(this, QAccessible::Focus);
            focus.setChild(index);
            Announcement::announce(&focus);
        });
    }
}

void IconSegmentedPicker::pickSegment(int index)
{
    if (index < 0 || index >= m_segments.size())
        return;
    select(index);
    // Sent after select(), so a slot that reads value() gets the new one. Picking the segment
    // already selected emits again, because select() returning early does not stop this.
    Q_EMIT valueChanged(m_segments[index].value);
}

void IconSegmentedPicker::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < m_segments.size(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            pickSegment(i);
            return;
        }
    }
    // A press on the track's edge hits no segment and is left to the base class.
    QWidget::mousePressEvent(event);
}

void IconSegmentedPicker::keyPressEvent(QKeyEvent* event)
{
    // With nothing selected the index is -1, so Right picks segment 0 and Left does nothing here.
    // There is no wrapping: at either end the key goes on to the base class.
    if (event->key() == Qt::Key_Left && m_selected > 0)
        pickSegment(m_selected - 1);
    else if (event->key() == Qt::Key_Right && m_selected + 1 < m_segments.size())
        pickSegment(m_selected + 1);
    else
        QWidget::keyPressEvent(event);
}

} // namespace pennafor

#include "features/Events/CalendarGridView.h"

#include "core/Format.h"
#include "core/IcuSupport.h"
#include "core/events/CalendarStore.h"
#include "design/keyboard/Announcement.h"
#include "design/kit/CapsuleShape.h"
#include "design/kit/FocusRing.h"
#include "design/theme/FigureFit.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Events/CalendarGridAccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pennafor {

namespace {

QColor rgb(quint32 value)
{
    return QColor::fromRgb(value);
}

} // namespace

CalendarGridView::CalendarGridView(const CalendarStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_today([] { return QDate::currentDate(); })
{
    setObjectName(QStringLiteral("calendarGrid"));
    setMouseTracking(false);
    setFocusPolicy(Qt::TabFocus);
    CalendarGridAccessible::install();
    if (Announcement::heard())
        m_toldNames = cellNames();
    // Another period, view or answer gives the cells other names.
    connect(&m_store, &CalendarStore::changed, this, &CalendarGridView::tellRenamedCells);
    connect(&m_store, &CalendarStore::changed, this, &CalendarGridView::keepFocusedCell);
}

void CalendarGridView::keepFocusedCell()
{
    // A cell kept in place reads its new day, told as a new name; one the
    // period has no more is no place for the keyboard, which goes to the last
    // day (from March 31 to April 30) and stays there, a move a reader hears
    // as any other.
    const auto count = int(layout(grid()).size());
    if (hasFocus() && count > 0 && m_focusedCell >= count)
        focusCell(count - 1);
}

QStringList CalendarGridView::cellNames() const
{
    QStringList names;
    for (const auto& [rect, cell] : layout(grid()))
        names << accessibleName(cell);
    return names;
}

void CalendarGridView::tellRenamedCells()
{
    if (!Announcement::heard()) {
        m_toldNames.clear();
        return;
    }
    // A reader keeps what it was told of each cell: the cells at the same
    // places are renamed one by one, and cells that came or went reorder the grid.
    const QStringList names = cellNames();
    if (names.size() != m_toldNames.size()) {
        QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
        Announcement::announce(&reorder);
    }
    for (qsizetype i = 0; i < std::min(names.size(), m_toldNames.size()); ++i) {
        if (names.at(i) == m_toldNames.at(i))
            continue;
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        renamed.setChild(int(i));
        Announcement::announce(&renamed);
    }
    m_toldNames = names;
}

bool CalendarGridView::monthView() const
{
    return m_store.view() == QStringLiteral("month");
}

int CalendarGridView::headerHeight() const
{
    return monthView() ? 18 : 0;
}

QList<CalendarGrid::Row> CalendarGridView::grid() const
{
    const bool dark = appearanceOf(palette()) == Appearance::Dark;
    const auto scale = dark ? CalendarScale::ScalePalette::dark() : CalendarScale::ScalePalette::light();
    const auto answer = m_store.current();
    if (monthView())
        return CalendarGrid::month(m_store.year(), m_store.month(), answer, scale, m_today(), QLocale());
    return CalendarGrid::year(m_store.year(), answer, scale, m_today(), QLocale());
}

QList<std::pair<QRect, CalendarGrid::Cell>> CalendarGridView::layout(const QList<CalendarGrid::Row>& grid) const
{
    const bool month = monthView();
    const int columns = month ? 7 : 3;
    const int w = CalendarGrid::cellWidth(columns);
    const int h = month ? 70 : 96;
    QList<std::pair<QRect, CalendarGrid::Cell>> out;
    int y = month ? headerHeight() + 4 : 0;
    for (const auto& row : grid) {
        int x = 0;
        for (const auto& cell : row) {
            if (cell)
                out.append({ QRect(x, y, w, h), *cell });
            x += w + 4;
        }
        y += h + 4;
    }
    return out;
}

QRect CalendarGridView::cellRect(const QString& key) const
{
    for (const auto& [rect, cell] : layout(grid())) {
        if (cell.key == key)
            return rect;
    }
    return {};
}

QList<std::pair<QRect, CalendarGrid::Cell>> CalendarGridView::shownCells() const
{
    QList<std::pair<QRect, CalendarGrid::Cell>> cells = layout(grid());
    for (auto& [rect, cell] : cells)
        rect.translate(int(m_slide), 0);
    return cells;
}

QString CalendarGridView::accessibleName(const CalendarGrid::Cell& cell) const
{
    // The cell shows a day's number and the balance's magnitude in its shade's
    // colour: heard, "1: 1,306.45" says neither which day nor which way the
    // money went.
    QString when;
    if (monthView()) {
        Format::Environment env;
        env.now = QDateTime(m_today(), QTime(12, 0), env.zone);
        const QString near = Format::dayLabel(cell.key, env);
        // "Today" and "Yesterday" say their date too: the cell stands among dates.
        const auto day = Format::wireDay().day(cell.key);
        const QString date = day
            ? IcuSupport::formatSkeleton(day->startOfDay(env.zone), QStringLiteral("EEEdMMMMy"), env.locale, env.zone)
            : cell.key;
        when = near == date ? date : tr("%1, %2", "a near day's name, then its date").arg(near, date);
    } else {
        const QDate first = QDate::fromString(cell.key + QStringLiteral("-01"), Qt::ISODate);
        when = first.isValid() ? IcuSupport::formatSkeleton(QDateTime(first, QTime(12, 0), QTimeZone::utc()),
                   QStringLiteral("yMMMM"), QLocale(), QTimeZone::utc())
                               : cell.label;
    }
    if (!cell.amount)
        return when;
    const auto answer = m_store.current();
    const std::optional<QString> currency
        = answer && !answer->baseCurrencyCode.isEmpty() ? std::optional(answer->baseCurrencyCode) : std::nullopt;
    const QString approx = cell.converted ? QString(QChar(0x2248)) + QLatin1Char(' ') : QString();
    return when + QStringLiteral(": ") + approx + Format::amount(cell.balance, currency);
}

void CalendarGridView::setSlide(qreal slide)
{
    m_slide = slide;
    update();
}

void CalendarGridView::setContentOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

namespace {

/// A cell with its outline and focus ring, which stay within a few points of it.
QRect outlined(const QRect& cell)
{
    const int margin = 4;
    return cell.adjusted(-margin, -margin, margin, margin);
}

} // namespace

QRect CalendarGridView::paintedArea(const QRect& cell) const
{
    return outlined(cell).translated(int(m_slide), 0);
}

void CalendarGridView::setPressedKey(const std::optional<QString>& key)
{
    // The cell let go and the cell pressed repaint; the others stay as drawn.
    for (const std::optional<QString>& changed : { m_pressedKey, key }) {
        if (changed)
            update(paintedArea(cellRect(*changed)));
    }
    m_pressedKey = key;
}

void CalendarGridView::setPressScale(qreal scale)
{
    m_pressScale = scale;
    // The scale applies to the pressed cell alone: each frame of its spring repaints that cell.
    if (m_pressedKey)
        update(paintedArea(cellRect(*m_pressedKey)));
}

void CalendarGridView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    if ((m_slide != 0 || m_opacity < 1) && !m_pressedKey) {
        // The frames of a slide differ only in place and opacity: the cells
        // are drawn once, and each frame places that picture.
        p.setOpacity(m_opacity);
        p.drawPixmap(QPointF(m_slide, 0), slidingPicture());
        return;
    }
    m_picture.reset();
    p.setOpacity(m_opacity);
    p.translate(m_slide, 0);
    paintCells(p, event->rect().translated(-int(m_slide), 0), grid());
}

const QPixmap& CalendarGridView::slidingPicture()
{
    Picture key;
    key.grid = grid();
    key.focused = FocusRing::shows(this) ? focusedCell() : -1;
    key.size = size();
    key.pixelRatio = devicePixelRatioF();
    key.palette = palette().cacheKey();
    if (!m_picture || m_picture->grid != key.grid || m_picture->focused != key.focused || m_picture->size != key.size
        || m_picture->pixelRatio != key.pixelRatio || m_picture->palette != key.palette) {
        key.pixels = QPixmap(key.size * key.pixelRatio);
        key.pixels.setDevicePixelRatio(key.pixelRatio);
        key.pixels.fill(Qt::transparent);
        QPainter p(&key.pixels);
        paintCells(p, rect(), key.grid);
        m_picture = std::move(key);
    }
    return m_picture->pixels;
}

void CalendarGridView::paintCells(QPainter& p, const QRect& dirty, const QList<CalendarGrid::Row>& grid)
{
    p.setRenderHint(QPainter::Antialiasing);
    const bool month = monthView();
    const QColor label = Theme::label().resolve(this);
    const QColor plain = Theme::contentBackground().resolve(this);

    if (month) {
        const QStringList names = CalendarGrid::weekdayLabels(QLocale());
        const int w = CalendarGrid::cellWidth(7);
        p.setFont(Typography::systemFont(10, QFont::DemiBold));
        for (int i = 0; i < 7; ++i) {
            p.setPen((i < 5 ? Theme::secondaryLabel() : Theme::tertiaryLabel()).resolve(this));
            p.drawText(QRect(i * (w + 4), 0, w, headerHeight()), Qt::AlignCenter, names.at(i));
        }
    }

    const int focused = FocusRing::shows(this) ? focusedCell() : -1;
    int index = -1;
    for (const auto& [rect, cell] : layout(grid)) {
        ++index;
        // Outlines cost a stroke each: cells outside the repainted area are skipped.
        if (!dirty.intersects(outlined(rect)))
            continue;
        p.save();
        if (m_pressedKey == cell.key) {
            const QPointF c = QRectF(rect).center();
            p.translate(c);
            p.scale(m_pressScale, m_pressScale);
            p.translate(-c);
        }
        const QColor background = cell.shade ? rgb(cell.shade->background) : plain;
        const QColor ink = cell.shade ? rgb(cell.shade->ink) : label;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(shape, background);
        if (cell.today)
            p.strokePath(shape, QPen(Theme::accent().resolve(this), 1.5));
        else
            p.strokePath(shape, QPen(Theme::separator().resolve(this), 0.5));
        if (m_pressedKey == cell.key) {
            QColor wash = ink;
            wash.setAlphaF(0.18f);
            p.fillPath(shape, wash);
        }

        const QRect inner = rect.adjusted(4, 3, -4, -4);
        QColor labelInk = ink;
        labelInk.setAlphaF(cell.future ? 0.45f : 0.9f);
        p.setPen(labelInk);
        p.setFont(Typography::systemFont(month ? 10 : 11, QFont::DemiBold));
        p.drawText(inner, Qt::AlignLeft | Qt::AlignTop, cell.label);

        if (cell.amount) {
            // Shrunk further (to 80 %) when the estimate was too kind, and cut
            // with "…" only where even that is too wide.
            const FigureFit fit(0.8);
            const FigureFit::Shown amount = fit.shown(
                cell.amount->text, Typography::systemFont(cell.amount->fontSize, QFont::DemiBold), inner.width());
            p.setFont(amount.font);
            p.setPen(ink);
            p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, amount.text);
        }

        // Over the cell's shade, by the ring's one rule: today, outlined in the
        // accent already, takes the ink that reads on its shade.
        if (index == focused) {
            FocusRing::paint(p, QRectF(rect), 8, this,
                FocusRing::over(
                    ThemeColor([background](Appearance, const QPalette&) { return background; }), cell.today));
        }

        if (cell.dots > 0) {
            QColor dotInk = ink;
            dotInk.setAlphaF(0.6f);
            const double width = cell.dots * 4 + (cell.dots - 1) * 3;
            double x = inner.center().x() - width / 2.0;
            const double y = inner.bottom() - 4;
            for (int i = 0; i < cell.dots; ++i, x += 7)
                CapsuleShape::paint(p, QRectF(x, y, 4, 4), dotInk);
        }
        p.restore();
    }
}

void CalendarGridView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint() - QPoint(int(m_slide), 0);
    for (const auto& [rect, cell] : layout(grid())) {
        if (rect.contains(at)) {
            Q_EMIT pressed(cell.key);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

int CalendarGridView::focusedCell() const
{
    if (!hasFocus())
        return -1;
    const auto count = int(layout(grid()).size());
    return count > 0 ? std::min(m_focusedCell, count - 1) : -1;
}

void CalendarGridView::focusCell(int index)
{
    m_focusedCell = index;
    update();
    // A move from day to day within the grid; the day the keyboard comes in
    // at is told with the grid taking it (FocusOrder).
    if (Announcement::heard() && focusedCell() >= 0) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(focusedCell());
        Announcement::announce(&event);
    }
}

void CalendarGridView::focusInEvent(QFocusEvent* event)
{
    // Tab comes in at the first cell, Shift+Tab at the last.
    const auto count = int(layout(grid()).size());
    if (event->reason() == Qt::TabFocusReason)
        m_focusedCell = 0;
    else if (event->reason() == Qt::BacktabFocusReason)
        m_focusedCell = std::max(0, count - 1);
    else // back on the day it left, or the last of a shorter period
        m_focusedCell = std::clamp(m_focusedCell, 0, std::max(0, count - 1));
    QWidget::focusInEvent(event);
    update();
}

void CalendarGridView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

bool CalendarGridView::focusNextPrevChild(bool next)
{
    const int current = focusedCell();
    const auto count = int(layout(grid()).size());
    const int target = current + (next ? 1 : -1);
    if (current < 0 || target < 0 || target >= count)
        return QWidget::focusNextPrevChild(next);
    focusCell(target);
    return true;
}

void CalendarGridView::keyPressEvent(QKeyEvent* event)
{
    const int current = focusedCell();
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && current >= 0) {
        Q_EMIT pressed(layout(grid()).at(current).second.key);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pennafor

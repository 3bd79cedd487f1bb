#include "features/Notifications/NotificationRowDelegate.h"

#include "design/kit/BorderlessButton.h"
#include "design/kit/FocusRing.h"
#include "design/kit/InsetListRow.h"
#include "design/kit/TokenLabel.h"
#include "design/records/CellClip.h"
#include "design/symbols/Symbols.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Notifications/NotificationText.h"
#include "features/Notifications/NotificationsModel.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <QToolTip>

namespace pennafor {

namespace {

constexpr int kPadX = InsetListRow::kInset;
// A row keeps 2 above and below its content, inside the 4 the list itself
// leaves around each of its rows.
constexpr int kListInsetY = 4;
constexpr int kPadY = kListInsetY + 2;
constexpr int kIcon = 22;
constexpr int kRowGap = 10;
constexpr int kButton = 20;
/// The broken sentences kept: a few pages' rows at a few widths.
constexpr qsizetype kKeptLines = 1024;

QFont sentenceFont()
{
    return Typography::systemFont(12);
}

QFont timeFont()
{
    return Typography::systemFont(10);
}

QRect textRect(const QRect& row, bool withButton)
{
    const int left = row.left() + kPadX + kIcon + kRowGap;
    const int right = row.right() - kPadX - (withButton ? kButton + kRowGap : 0);
    return QRect(left, row.top() + kPadY, qMax(0, right - left), row.height() - 2 * kPadY);
}

/// The sentence broken into at most two lines by the rule every notification
/// sentence follows (the profile popover's too); the second ends in "…" when cut.
QStringList sentenceLines(const QString& sentence, int width)
{
    return TokenLabel::wrapLines(sentence, sentenceFont(), width, 2);
}

} // namespace

const QStringList& NotificationRowDelegate::linesOf(const QString& sentence, int width) const
{
    const std::pair key { sentence, width };
    auto found = m_lines.constFind(key);
    if (found != m_lines.cend())
        return *found;
    // Widths come and go as the window is resized: what a past width kept goes with them.
    if (m_lines.size() >= kKeptLines)
        m_lines.clear();
    ++m_broken;
    return *m_lines.insert(key, sentenceLines(sentence, width));
}

const QStaticText& NotificationRowDelegate::shaped(const QString& line, const QFont& font) const
{
    const std::pair key { line, font.key() };
    auto found = m_shaped.constFind(key);
    if (found != m_shaped.cend())
        return *found;
    if (m_shaped.size() >= kKeptLines)
        m_shaped.clear();
    QStaticText text(line);
    text.setTextFormat(Qt::PlainText);
    text.setPerformanceHint(QStaticText::AggressiveCaching);
    text.prepare(QTransform(), font);
    return *m_shaped.insert(key, text);
}

QRect NotificationRowDelegate::dismissRect(const QRect& rowRect)
{
    return QRect(rowRect.right() - kPadX - kButton + 1, rowRect.center().y() - kButton / 2, kButton, kButton);
}

QSize NotificationRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Lines wrap at the list's width, so the height follows it.
    const auto* view = qobject_cast<const QAbstractItemView*>(parent());
    const int width = view ? view->viewport()->width() : (option.rect.width() > 0 ? option.rect.width() : 480);
    const QRect text = textRect(QRect(0, 0, width, 100), true);
    const int lines = int(qMax<qsizetype>(1, linesOf(index.data().toString(), text.width()).size()));
    // Asked of every row on every layout: the fonts' spacing is worked out once a row count.
    const qsizetype slot = std::min<qsizetype>(lines, std::size(m_heights)) - 1;
    std::optional<int>& height = m_heights[slot];
    if (!height) {
        height = std::max(
            lines * QFontMetrics(sentenceFont()).lineSpacing() + 1 + QFontMetrics(timeFont()).lineSpacing() + 2 * kPadY,
            kIcon + 2 * kPadY);
    }
    return QSize(width, *height);
}

void NotificationRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The sentence names members, events and tags as they were typed.
    const CellClip clip(*painter, option.rect);
    const bool dimmed = index.data(NotificationsModel::DimmedRole).toBool();
    if (dimmed)
        painter->setOpacity(DisabledLook::kOpacity);
    const QPalette& palette = option.palette;
    const QRect row = option.rect;

    const qint64 action = index.data(NotificationsModel::ActionRole).toLongLong();
    const QRectF icon(row.left() + kPadX + 4, row.center().y() - 7, 14, 14);
    Symbols::paint(*painter, index.data(NotificationsModel::SymbolRole).toString(), icon,
        NotificationText::tint(action).resolve(palette));

    const QRect text = textRect(row, !dimmed);
    const QStringList& lines = linesOf(index.data().toString(), text.width());
    const QFont sentenceFace = sentenceFont();
    const QFont timeFace = timeFont();
    const QFontMetrics sentence(sentenceFace);
    const QFontMetrics time(timeFace);
    const int block = int(lines.size()) * sentence.lineSpacing() + 1 + time.lineSpacing();
    int y = row.top() + (row.height() - block) / 2;
    // Each line centred in its line's height, drawn from its shaping as kept:
    // the rows are painted far more often than their texts change.
    painter->setFont(sentenceFace);
    painter->setPen(Theme::label().resolve(palette));
    for (const QString& line : lines) {
        painter->drawStaticText(
            QPointF(text.left(), y + (sentence.lineSpacing() - sentence.height()) / 2), shaped(line, sentenceFace));
        y += sentence.lineSpacing();
    }
    painter->setFont(timeFace);
    painter->setPen(Theme::tertiaryLabel().resolve(palette));
    painter->drawStaticText(QPointF(text.left(), y + 1 + (time.lineSpacing() - time.height()) / 2),
        shaped(index.data(NotificationsModel::TimeRole).toString(), timeFace));

    if (!dimmed) {
        const QRect button = dismissRect(row);
        BorderlessButton::State state;
        state.hovered = (option.state & QStyle::State_MouseOver) && m_pointerOnDismiss == index;
        state.pressed = m_pressedDismiss == index;
        BorderlessButton::paintFace(*painter, QRectF(button), state, palette);
        Symbols::paint(*painter, QStringLiteral("xmark"), QRectF(button).adjusted(5, 5, -5, -5),
            Theme::secondaryLabel().resolve(palette));
    }
    painter->setOpacity(1.0);
    // The separator starts under the sentence, past the symbol.
    InsetListRow::paintOver(*painter, option, text.left());
}

void NotificationRowDelegate::repaint(const QStyleOptionViewItem& option)
{
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        view->viewport()->update(option.rect);
}

bool NotificationRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
        && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool live = !index.data(NotificationsModel::DimmedRole).toBool();
    const bool onDismiss = live && dismissRect(option.rect).contains(mouse->position().toPoint());
    // The button's wash follows the pointer and the press.
    if (onDismiss != (m_pointerOnDismiss == index)) {
        m_pointerOnDismiss = onDismiss ? QPersistentModelIndex(index) : QPersistentModelIndex();
        repaint(option);
    }
    if (type == QEvent::MouseMove)
        return false;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (onDismiss && mouse->button() == Qt::LeftButton) {
            m_pressedDismiss = index;
            repaint(option);
        }
        return true;
    }
    if (m_pressedDismiss.isValid()) {
        // The press may have begun on another row.
        m_pressedDismiss = QPersistentModelIndex();
        if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
            view->viewport()->update();
    }
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return true;
    if (onDismiss)
        Q_EMIT dismissRequested(index);
    else
        Q_EMIT openRequested(index);
    return true;
}

bool NotificationRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const bool onButton
        = !index.data(NotificationsModel::DimmedRole).toBool() && dismissRect(option.rect).contains(event->pos());
    QToolTip::showText(event->globalPos(),
        onButton ? QCoreApplication::translate("NotificationsView", "Dismiss")
                 : QCoreApplication::translate("NotificationsView", "Open"),
        view);
    return true;
}

} // namespace pennafor

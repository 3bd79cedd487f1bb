/*
 * Lays tags out in one row and folds those that do not fit into a "+N" text. As a widget it holds
 * a TagView per name up to the limit; a resize or a chip's layout request leads to refit(), which
 * has fitting() choose `m_shown`, and then to arrange(), which places the chips and the count for
 * paintEvent(). The static size() and paint() draw the same row without child widgets; they take
 * no width and show every name up to the limit they are given.
 */
#include "design/records/TagChips.h"

#include "design/records/TagView.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace pennafor {

TagChips::TagChips(const QStringList& names, int limit, QWidget* parent)
    : QWidget(parent)
    , m_names(names)
    , m_limit(std::max(0, limit))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Names past the limit get no chip and can only be counted.
    for (const QString& name : shown(m_names, m_limit))
        m_chips.append(new TagView(name, TagView::Options {}, this));
    // Until a layout gives it a width, the row shows whole.
    m_shown = m_chips.size();
    // Remembers the hint last reported, for event() to compare with.
    m_hint = sizeHint();
    arrange();
}

QStringList TagChips::shownNames() const
{
    QStringList names;
    for (qsizetype i = 0; i < m_shown; ++i)
        names.append(m_chips[i]->name());
    return names;
}

QString TagChips::moreText() const
{
    // Counts names over the limit and folded chips alike: 5 names, limit 3 and 2 chips shown give
    // "+3".
    return countText(m_names.size() - m_shown);
}

int TagChips::rowHeight() const
{
    // The count's height is included even when no count shows, and hidden chips count too, so
    // folding a chip does not change the row's height.
    int height = m_names.isEmpty() ? 0 : int(std::ceil(countSize(countText(1)).height()));
    for (const TagView* chip : m_chips)
        height = std::max(height, chip->sizeHint().height());
    return height;
}

QSize TagChips::sizeHint() const
{
    qreal width = 0;
    for (const TagView* chip : m_chips)
        width += chip->sizeHint().width() + kSpacing;
    // Uses the limit, not `m_shown`, so the hint does not depend on the current width. Each chip
    // brings a gap after it: chips of 40 and 30 make 78, less 4 without a count, or plus the
    // count's width with one.
    const QString more = moreText(m_names, m_limit);
    width = more.isEmpty() ? std::max(0.0, width - kSpacing) : width + countSize(more).width();
    return QSize(int(std::ceil(width)), rowHeight());
}

QSize TagChips::minimumSizeHint() const
{
    // Every chip may join the count, down to "+N" of every name.
    const QString all = countText(m_names.size());
    return QSize(all.isEmpty() ? 0 : int(std::ceil(countSize(all).width())), rowHeight());
}

bool TagChips::event(QEvent* event)
{
    // A chip's size changes with its icon (icons load after the row is built).
    if (event->type() == QEvent::LayoutRequest) {
        // The parent's layout hears only of a changed hint, but the chips are refitted either way,
        // since single widths can change while the total does not.
        if (sizeHint() != m_hint) {
            m_hint = sizeHint();
            updateGeometry();
        }
        refit();
    }
    return QWidget::event(event);
}

void TagChips::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Must be set before refit(), which ignores the width until then.
    m_sized = true;
    refit();
}

void TagChips::refit()
{
    if (m_sized) {
        QList<qreal> widths;
        for (const TagView* chip : m_chips)
            widths.append(chip->sizeHint().width());
        // The names without a chip go in as `more`; fitting() adds the chips it folds.
        m_shown = fitting(widths, m_names.size() - m_chips.size(), width());
    }
    arrange();
}

void TagChips::arrange()
{
    // Before the first resize the widget's own height means nothing yet.
    const int height = m_sized ? this->height() : rowHeight();
    qreal x = 0;
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        TagView* chip = m_chips[i];
        const bool shows = i < m_shown;
        if (shows) {
            const QSize size = chip->sizeHint();
            chip->setGeometry(int(std::round(x)), (height - size.height()) / 2, size.width(), size.height());
            x += size.width() + kSpacing;
        }
        // True only when the chip's state differs from the wanted one. isHidden() is the chip's
        // own flag, whereas isVisible() is also false while the row itself is not shown.
        if (chip->isHidden() == shows)
            chip->setVisible(shows);
    }
    const QString more = moreText();
    if (more.isEmpty()) {
        m_count = QRectF();
    } else {
        const QSizeF size = countSize(more);
        m_count = QRectF(QPointF(std::round(x), (height - size.height()) / 2), size);
    }
    update();
}

void TagChips::paintEvent(QPaintEvent*)
{
    if (m_count.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(Typography::chip());
    painter.setPen(Theme::tertiaryLabel().resolve(this));
    painter.drawText(m_count, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, moreText());
}

QStringList TagChips::shown(const QStringList& names, int limit)
{
    // A negative limit has to become 0, as mid() with a length of -1 would return every name.
    return names.mid(0, std::max(0, limit));
}

QString TagChips::moreText(const QStringList& names, int limit)
{
    // May go below zero, as with 3 names and a limit of 5; countText() then returns an empty text.
    return countText(names.size() - std::max(0, limit));
}

QString TagChips::countText(qsizetype count)
{
    return count > 0 ? QCoreApplication::translate("TagChips", "+%1").arg(count) : QString();
}

QSizeF TagChips::countSize(const QString& text)
{
    const QFontMetricsF metrics(Typography::chip());
    return QSizeF(std::ceil(metrics.horizontalAdvance(text)) + 1, std::ceil(metrics.height()));
}

// With widths 40, 30 and 50, no further names and a width of 100, three chips need 128. Two need
// 78 plus the count, so if "+1" takes 15 they fit at 93 and the result is 2. The result can be 0,
// even where the count alone is wider than the row.
qsizetype TagChips::fitting(const QList<qreal>& widths, qsizetype more, qreal width)
{
    const auto rowWidth = [&](qsizetype chips) {
        qreal w = 0;
        for (qsizetype i = 0; i < chips; ++i)
            w += widths[i] + kSpacing;
        // Recomputed for each try, because the text grows as chips fold, from "+9" to "+10" for
        // example.
        const QString count = countText(more + widths.size() - chips);
        return count.isEmpty() ? std::max(0.0, w - kSpacing) : w + countSize(count).width();
    };
    qsizetype chips = widths.size();
    // A hair of slack keeps rounding from dropping a chip that fits.
    while (chips > 0 && rowWidth(chips) > width + 0.01)
        --chips;
    return chips;
}

QSizeF TagChips::size(const QStringList& names, int limit)
{
    qreal width = 0;
    qreal height = 0;
    int items = 0;
    for (const QString& name : shown(names, limit)) {
        const QSizeF chip = TagView::chipSize(name, std::nullopt);
        width += chip.width();
        height = std::max(height, chip.height());
        ++items;
    }
    if (const QString more = moreText(names, limit); !more.isEmpty()) {
        const QSizeF text = countSize(more);
        width += text.width();
        height = std::max(height, text.height());
        ++items;
    }
    // Gaps lie between items only: two chips and a count make three items and 8 of spacing. No
    // names give an empty size.
    return QSizeF(width + kSpacing * std::max(0, items - 1), height);
}

void TagChips::paint(
    QPainter& painter, const QStringList& names, int limit, const QPointF& origin, const QWidget* widget)
{
    const qreal height = size(names, limit).height();
    qreal x = origin.x();
    for (const QString& name : shown(names, limit)) {
        const QSizeF chip = TagView::chipSize(name, std::nullopt);
        TagView::paintChip(painter, name, std::nullopt, QPointF(x, origin.y() + (height - chip.height()) / 2), widget);
        x += chip.width() + kSpacing;
    }
    if (const QString more = moreText(names, limit); !more.isEmpty()) {
        const QSizeF text = countSize(more);
        // Gives the caller's painter its own font and pen back.
        painter.save();
        painter.setFont(Typography::chip());
        painter.setPen(Theme::tertiaryLabel().resolve(widget));
        painter.drawText(QRectF(QPointF(x, origin.y() + (height - text.height()) / 2), text),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, more);
        painter.restore();
    }
}

} // namespace pennafor

#pragma once

// What a demanding user sees wrong in a laid-out window: text or a tag chip
// cut by its own geometry or by a parent, tags left out of the events table
// without their count or drawn past their cell, widgets of one layout drawn over each
// other, horizontal scroll bars, toolbars folded into their overflow button,
// text too faint against what is behind it, and segmented switches whose
// chosen segment does not stand out from the others.

#include "design/kit/IconSegmentedPicker.h"
#include "support/PixelCounts.h"

#include "core/events/EventsFeedModel.h"
#include "core/events/EventsStore.h"
#include "design/records/EventRowView.h"
#include "design/records/TagChips.h"
#include "design/records/TagView.h"
#include "features/Events/EventsTable.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QButtonGroup>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace pennafor::testing {

/// The WCAG contrast ratio of two opaque colours (1 to 21).
inline double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// `over` drawn with its alpha on the opaque `under`.
inline QColor blended(const QColor& over, const QColor& under)
{
    const double a = over.alphaF();
    return QColor::fromRgbF(float(over.redF() * a + under.redF() * (1 - a)),
        float(over.greenF() * a + under.greenF() * (1 - a)), float(over.blueF() * a + under.blueF() * (1 - a)));
}

class LayoutChecks {
public:
    /// Horizontal scroll bars that may show (a table whose columns need more room).
    std::function<bool(const QScrollBar*)> allowedHorizontal = [](const QScrollBar*) { return false; };
    double minimumContrast = 3.0;
    /// How much a chosen segment's fill must stand out against its neighbours'.
    double minimumSegmentContrast = 3.0;

    /// Every fault of `top` as one line each; empty when it looks right.
    QStringList faults(QWidget* top) const
    {
        QApplication::processEvents();
        const QImage shot = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QStringList found;
        for (QWidget* w : top->findChildren<QWidget*>()) {
            if (!shows(w, top))
                continue;
            if (auto* label = qobject_cast<QLabel*>(w))
                checkLabel(label, top, shot, found);
            else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                checkButton(button, top, found);
                checkChosenButton(button, top, shot, found);
            } else if (auto* picker = qobject_cast<IconSegmentedPicker*>(w))
                checkSegments(picker, top, shot, found);
            else if (auto* bar = qobject_cast<QScrollBar*>(w)) {
                if (bar->orientation() == Qt::Horizontal && !allowedHorizontal(bar))
                    found << QStringLiteral("horizontal scroll bar in %1").arg(name(bar->parentWidget()));
            } else if (auto* chip = qobject_cast<TagView*>(w))
                checkChip(chip, top, found);
            else if (auto* chips = qobject_cast<TagChips*>(w)) {
                if (chips->width() < chips->minimumSizeHint().width())
                    found << QStringLiteral("tag chips squeezed below their count (%1)").arg(name(chips));
            } else if (auto* row = qobject_cast<EventRowView*>(w))
                checkRowChips(row, found);
            else if (auto* table = qobject_cast<EventsTable*>(w))
                checkTableChips(table, found);
            checkOverlaps(w, found);
        }
        found.removeDuplicates();
        return found;
    }

    /// Whether `w` is fully inside its scroll area's viewport (a row shown whole).
    static bool wholeInViewport(QWidget* w)
    {
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
                const QRect inViewport(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
                return area->viewport()->rect().contains(inViewport);
            }
        }
        return true;
    }

    static QString name(const QWidget* w)
    {
        if (!w)
            return QStringLiteral("?");
        QString text = QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty())
            text += u'#' + w->objectName();
        if (const QWidget* p = w->parentWidget(); p && !p->objectName().isEmpty())
            text += QStringLiteral(" in #") + p->objectName();
        return text;
    }

private:
    static bool shows(const QWidget* w, const QWidget* top)
    {
        return w->isVisibleTo(top) && w->window() == top->window() && !w->size().isEmpty();
    }

    // Clipped by an ancestor; a scroll area's viewport may cut rows at its top and
    // bottom (they scroll), but not at its sides unless it scrolls sideways.
    static bool clippedByParent(QWidget* w, QWidget* top)
    {
        QRect rect(QPoint(0, 0), w->size());
        QWidget* child = w;
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            rect.translate(child->pos());
            if (auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget());
                area && p->objectName() == u"qt_scrollarea_viewport") {
                const bool sideways = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
                return !sideways && (rect.left() < 0 || rect.right() > p->width() - 1);
            }
            if (!p->rect().contains(rect))
                return true;
            if (p == top)
                break;
            child = p;
        }
        return false;
    }

    /// The colour most of `area` shows, pixels a few steps apart counted as
    /// one: a face that falls faintly from top to bottom is one ground, not a
    /// colour a row that the text's own pixels outnumber.
    static QColor groundOf(const QImage& shot, const QRect& area)
    {
        struct Bucket {
            int count = 0;
            qint64 red = 0, green = 0, blue = 0;
        };
        QHash<QRgb, Bucket> buckets;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb pixel = shot.pixel(x, y);
                Bucket& b = buckets[qRgb(qRed(pixel) & 0xF8, qGreen(pixel) & 0xF8, qBlue(pixel) & 0xF8)];
                ++b.count;
                b.red += qRed(pixel);
                b.green += qGreen(pixel);
                b.blue += qBlue(pixel);
            }
        }
        Bucket most;
        for (const Bucket& b : std::as_const(buckets)) {
            if (b.count > most.count)
                most = b;
        }
        if (most.count == 0)
            return {};
        return QColor(int(most.red / most.count), int(most.green / most.count), int(most.blue / most.count));
    }

    void checkLabel(QLabel* label, QWidget* top, const QImage& shot, QStringList& found) const
    {
        const QString text = label->text();
        if (text.trimmed().isEmpty())
            return;
        const QString what = QStringLiteral("\"%1\" (%2)").arg(text.left(40), name(label));
        const QSize hint = label->sizeHint();
        // A label that elides on purpose needs no more than its minimum width.
        const int neededWidth = std::min(hint.width(), label->minimumSizeHint().width());
        const int neededHeight = label->wordWrap() ? label->heightForWidth(label->width()) : hint.height();
        if ((!label->wordWrap() && neededWidth > label->width() + 1) || neededHeight > label->height() + 1)
            found << QStringLiteral("cut text %1: needs %2x%3, has %4x%5")
                         .arg(what)
                         .arg(hint.width())
                         .arg(neededHeight)
                         .arg(label->width())
                         .arg(label->height());
        else if (clippedByParent(label, top))
            found << QStringLiteral("text cut by its parent %1").arg(what);
        if (!label->isEnabled())
            return;
        const QRect area = QRect(label->mapTo(top, QPoint(0, 0)), label->size()) & shot.rect();
        if (area.isEmpty())
            return;
        const QColor under = groundOf(shot, area);
        const QColor ink = blended(label->palette().color(label->foregroundRole()), under);
        const double ratio = contrastRatio(ink, under);
        if (ratio < minimumContrast)
            found << QStringLiteral("faint text %1: contrast %2").arg(what).arg(ratio, 0, 'f', 2);
    }

    /// The colour most of `rect` (in `w`'s coordinates) shows, when all of it is on screen.
    static std::optional<QColor> fill(QWidget* w, const QRect& rect, QWidget* top, const QImage& shot)
    {
        if (!w->visibleRegion().contains(rect))
            return std::nullopt;
        const QRect area = QRect(w->mapTo(top, rect.topLeft()), rect.size()) & shot.rect();
        if (area.isEmpty())
            return std::nullopt;
        return QColor::fromRgb(test::mostCommon(test::pixelCounts(shot, area)));
    }

    // The chosen segment against each of its neighbours, as drawn.
    void checkSegments(IconSegmentedPicker* picker, QWidget* top, const QImage& shot, QStringList& found) const
    {
        const int chosen = picker->selectedIndex();
        if (chosen < 0 || picker->segments().size() < 2)
            return;
        const auto inside = [picker](int i) { return picker->segmentRect(i).adjusted(2, 2, -2, -2); };
        const auto selected = fill(picker, inside(chosen), top, shot);
        if (!selected)
            return;
        for (int i : { chosen - 1, chosen + 1 }) {
            if (i < 0 || i >= picker->segments().size())
                continue;
            if (const auto other = fill(picker, inside(i), top, shot);
                other && contrastRatio(*selected, *other) < minimumSegmentContrast)
                found << QStringLiteral("chosen segment \"%1\" hardly stands out (%2): contrast %3")
                             .arg(picker->segments().at(chosen).title, name(picker))
                             .arg(contrastRatio(*selected, *other), 0, 'f', 2);
        }
    }

    // A checked button of an exclusive set against an unchecked one of the same set.
    void checkChosenButton(QAbstractButton* button, QWidget* top, const QImage& shot, QStringList& found) const
    {
        if (!button->isCheckable() || !button->isChecked())
            return;
        QList<QAbstractButton*> set;
        if (button->group())
            set = button->group()->buttons();
        else if (button->autoExclusive() && button->parentWidget())
            set = button->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
        const auto chosen = fill(button, button->rect().adjusted(3, 3, -3, -3), top, shot);
        if (!chosen)
            return;
        for (QAbstractButton* other : set) {
            if (other == button || !other->isCheckable() || other->isChecked() || !shows(other, top))
                continue;
            if (const auto rest = fill(other, other->rect().adjusted(3, 3, -3, -3), top, shot);
                rest && contrastRatio(*chosen, *rest) < minimumSegmentContrast)
                found << QStringLiteral("chosen \"%1\" hardly stands out from \"%2\" (%3): contrast %4")
                             .arg(button->text(), other->text(), name(button))
                             .arg(contrastRatio(*chosen, *rest), 0, 'f', 2);
            break;
        }
    }

    static void checkButton(QAbstractButton* button, QWidget* top, QStringList& found)
    {
        if (button->objectName() == u"qt_toolbar_ext_button") {
            found << QStringLiteral("toolbar folded into its overflow button in %1").arg(name(button->parentWidget()));
            return;
        }
        if (button->text().trimmed().isEmpty())
            return;
        const QString what = QStringLiteral("\"%1\" (%2)").arg(button->text().left(40), name(button));
        const QSize least = button->minimumSizeHint().isValid() ? button->minimumSizeHint() : button->sizeHint();
        if (button->width() + 1 < std::min(least.width(), button->sizeHint().width())
            || button->height() + 1 < std::min(least.height(), button->sizeHint().height()))
            found << QStringLiteral("cut button %1: needs %2x%3, has %4x%5")
                         .arg(what)
                         .arg(button->sizeHint().width())
                         .arg(button->sizeHint().height())
                         .arg(button->width())
                         .arg(button->height());
        else if (clippedByParent(button, top))
            found << QStringLiteral("button cut by its parent %1").arg(what);
    }

    static void checkChip(TagView* chip, QWidget* top, QStringList& found)
    {
        const QString what = QStringLiteral("\"%1\" (%2)").arg(chip->name().left(40), name(chip));
        const QSize hint = chip->sizeHint();
        if (chip->width() + 1 < hint.width() || chip->height() + 1 < hint.height())
            found << QStringLiteral("cut tag chip %1: needs %2x%3, has %4x%5")
                         .arg(what)
                         .arg(hint.width())
                         .arg(hint.height())
                         .arg(chip->width())
                         .arg(chip->height());
        else if (clippedByParent(chip, top))
            found << QStringLiteral("tag chip cut by its parent %1").arg(what);
    }

    // A drawn event row: each chip whole, inside the row.
    static void checkRowChips(EventRowView* row, QStringList& found)
    {
        for (const EventRowPainter::Piece& p : row->layoutRow().cell.pieces) {
            if (p.kind != EventRowPainter::Piece::Kind::Chip)
                continue;
            const std::optional<QString> id = p.target.isEmpty() ? std::nullopt : std::optional(p.target);
            if (p.rect.width() + 0.5 < TagView::chipSize(p.text, id).width() || p.rect.right() > row->width() + 0.5)
                found << QStringLiteral("cut tag chip \"%1\" in an event row (%2): %3 of %4 wide")
                             .arg(p.text.left(40), name(row))
                             .arg(p.rect.width())
                             .arg(TagView::chipSize(p.text, id).width());
        }
    }

    // The Tags cells of the events table's rows in view: every tag shows as a chip
    // or is counted in "+N", the count shows whole, a chip narrower than its own
    // width is the first and only one and keeps its whole capsule (its name cut
    // with an ellipsis, not the chip cut by the cell), and nothing is drawn past
    // the cell.
    static void checkTableChips(EventsTable* table, QStringList& found)
    {
        const EventsStore& store = table->feedModel().store();
        const int first = table->rowAt(0);
        if (first < 0)
            return;
        const int last = table->rowAt(table->viewport()->height() - 1);
        const QImage shot = table->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal scale = shot.devicePixelRatio();
        const auto pixel = [&](qreal x, qreal y) { return shot.pixel(int(x * scale), int(y * scale)); };
        const QSet<QString> selected = table->selectedIDs();
        for (int row = first; row <= (last < 0 ? store.rowCount() - 1 : last); ++row) {
            const EventsStore::TableRow kind = store.tableRow(row);
            if (kind.kind != EventsStore::TableRow::Kind::Event)
                continue;
            const EventDTO& event = store.eventAt(kind.slot);
            const QModelIndex index = table->model()->index(row, int(EventRowPainter::Column::Tags));
            const QRectF cell = table->visualRect(index);
            const EventRowPainter::Cell drawn = table->cell(index);
            const QString what = QStringLiteral("the tags of \"%1\" in the events table").arg(event.subject.left(40));
            qsizetype chips = 0;
            qsizetype counted = 0;
            for (const EventRowPainter::Piece& p : drawn.pieces) {
                if (p.rect.width() <= 0)
                    continue;
                if (p.rect.left() < cell.left() - 0.5 || p.rect.right() > cell.right() + 0.5)
                    found << QStringLiteral("%1: \"%2\" drawn past the cell (%3 to %4 of %5 to %6)")
                                 .arg(what, p.text)
                                 .arg(p.rect.left())
                                 .arg(p.rect.right())
                                 .arg(cell.left())
                                 .arg(cell.right());
                if (p.kind == EventRowPainter::Piece::Kind::Chip) {
                    ++chips;
                    const qreal whole = TagView::chipSize(p.text, p.target).width();
                    if (p.rect.width() + 0.5 >= whole)
                        continue;
                    const QString shown = TagView::chipText(p.text, p.target, p.rect.width());
                    // A rounded capsule leaves its top right corner to the row; a chip cut
                    // by the cell fills it.
                    const bool capsule = selected.contains(event.id)
                        || !shot.rect().contains(QPoint(int(p.rect.right() * scale), int(p.rect.top() * scale)))
                        || pixel(p.rect.right() - 1, p.rect.top()) != pixel(p.rect.right() - 3, p.rect.center().y());
                    if (&p != &drawn.pieces.first() || drawn.pieces.size() > 2 || !shown.endsWith(QChar(0x2026))
                        || !capsule)
                        found << QStringLiteral("%1: \"%2\" cut to %3 of %4 wide")
                                     .arg(what, p.text)
                                     .arg(p.rect.width())
                                     .arg(whole);
                } else if (p.text.startsWith(u'+')) {
                    counted = p.text.mid(1).toLongLong();
                    if (p.rect.width() + 0.5 < TagChips::countSize(p.text).width())
                        found << QStringLiteral("%1: the count \"%2\" is cut").arg(what, p.text);
                }
            }
            if (chips + counted < event.tags.size())
                found << QStringLiteral("%1: %2 chips and %3 counted of %4 tags")
                             .arg(what)
                             .arg(chips)
                             .arg(counted)
                             .arg(event.tags.size());
        }
    }

    // The widgets placed by the layouts of `parent`, nested layouts included.
    static void managed(QLayout* layout, QList<QWidget*>& into)
    {
        if (!layout)
            return;
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (QWidget* w = item->widget())
                into << w;
            else if (QLayout* inner = item->layout())
                managed(inner, into);
        }
    }

    static void checkOverlaps(QWidget* w, QStringList& found)
    {
        QLayout* layout = w->layout();
        if (!layout)
            return;
        QList<QWidget*> children;
        managed(layout, children);
        children.erase(std::remove_if(children.begin(), children.end(),
                           [w](QWidget* c) { return c->isHidden() || c->size().isEmpty() || !c->isVisibleTo(w); }),
            children.end());
        for (qsizetype i = 0; i < children.size(); ++i) {
            for (qsizetype j = i + 1; j < children.size(); ++j) {
                const QRect both = children[i]->geometry() & children[j]->geometry();
                if (both.width() > 1 && both.height() > 1)
                    found << QStringLiteral("%1 overlaps %2").arg(name(children[i]), name(children[j]));
            }
        }
    }
};

} // namespace pennafor::testing

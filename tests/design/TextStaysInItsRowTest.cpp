// Every painter that draws rows of texts members wrote (list and table
// delegates, the event row painter, tag chips, charts that name a member or a
// tag per row), each painting three rows with a hostile text in the middle
// one: compared with the same rows painted with an ordinary text, no pixel
// outside the middle row changes.

#include "design/charts/HBarRow.h"
#include "design/records/EventRowPainter.h"
#include "design/records/TagView.h"
#include "design/theme/Theme.h"
#include "features/Charts/BarChart.h"
#include "features/Inventory/InventoryTables.h"
#include "features/Notifications/NotificationRowDelegate.h"
#include "features/Notifications/NotificationsModel.h"

#include "support/PixelCounts.h"

#include <QPainter>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <functional>

using namespace pennafor;

namespace {

const QString kOrdinary = QStringLiteral("Z");

/// Texts a member can type that a careless painter draws beyond its row.
struct Hostile {
    const char* name;
    QString text;
};
const Hostile kHostile[] = {
    { "400 combining marks on one letter", QStringLiteral("Z") + QString(400, QChar(0x0301)) },
    { "a right-to-left override", QStringLiteral("\u202EAnna's trip to Lisbon") },
    { "a 500-letter word", QString(500, QLatin1Char('W')) },
    { "line breaks of every kind",
        QStringLiteral("line one\nline two\rline three\r\nline four\u2028line five\u2029line six") },
};

/// The rows are drawn from here on a larger white page, so that a text run
/// past any edge of its row shows.
constexpr int kLeft = 40;
constexpr int kTop = 100;
constexpr int kWidth = 400;

QImage blankPage()
{
    QImage page(kWidth + 2 * kLeft, 2 * kTop + 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    return page;
}

/// Paints three rows with `text` in the middle one; `row` is where that one lies.
using RowsPainter = std::function<QImage(const QString& text, QRect* row)>;

/// The rows of a delegate stacked, each `rowHeight` high, with the cells of
/// `widths` side by side; `row` is where the middle row's first cell lies.
QImage delegateRows(QStyledItemDelegate& delegate, QStandardItemModel& model, const QList<int>& widths, int rowHeight,
    const QWidget& host, QRect* row)
{
    QImage page = blankPage();
    QPainter painter(&page);
    int y = kTop;
    for (int r = 0; r < model.rowCount(); ++r) {
        int x = kLeft;
        for (int c = 0; c < widths.size(); ++c) {
            QStyleOptionViewItem option;
            option.initFrom(&host);
            option.widget = &host;
            option.rect = QRect(x, y, widths[c], rowHeight);
            delegate.paint(&painter, option, model.index(r, c));
            if (r == 1 && c == 0)
                *row = option.rect;
            x += widths[c];
        }
        y += rowHeight;
    }
    return page;
}

/// The notifications list: a sentence naming a member, over its age.
QImage notificationRows(const QString& text, QRect* row)
{
    QWidget host;
    QStandardItemModel model;
    for (const QString& actor : { QStringLiteral("Anna"), text, QStringLiteral("Ben") }) {
        auto* item = new QStandardItem(QStringLiteral("%1 created tag “Trip”").arg(actor));
        item->setData(QStringLiteral("tag"), NotificationsModel::SymbolRole);
        item->setData(QStringLiteral("2 minutes ago"), NotificationsModel::TimeRole);
        item->setData(false, NotificationsModel::DimmedRole);
        model.appendRow(item);
    }
    NotificationRowDelegate delegate;
    // Rows of one height, room for the two lines a long sentence takes, so
    // that every text leaves the rows below in their place.
    return delegateRows(delegate, model, { kWidth }, 60, host, row);
}

/// The inventory's accounts: name, currency and lifetime balance.
QImage accountRows(const QString& text, QRect* row)
{
    QWidget host;
    QStandardItemModel model;
    for (const QString& name : { QStringLiteral("Wallet"), text, QStringLiteral("Savings") }) {
        auto* balance = new QStandardItem(QStringLiteral("12.00 EUR"));
        balance->setData(12.0, InventoryRoles::Balance);
        model.appendRow({ new QStandardItem(name), new QStandardItem(QStringLiteral("EUR")), balance });
    }
    InventoryDelegate delegate(InventoryDelegate::Table::Accounts, nullptr);
    // As tall as the inventory's tables make their rows.
    return delegateRows(delegate, model, { 220, 80, 100 }, 28, host, row);
}

/// The inventory's tags: name (with the priority star) and when it was made.
QImage tagRows(const QString& text, QRect* row)
{
    QWidget host;
    QStandardItemModel model;
    for (const QString& name : { QStringLiteral("Food"), text, QStringLiteral("Travel") }) {
        auto* tag = new QStandardItem(name);
        tag->setData(true, InventoryRoles::Priority);
        model.appendRow({ tag, new QStandardItem(QStringLiteral("3 Mar 2025")) });
    }
    InventoryDelegate delegate(InventoryDelegate::Table::Tags, nullptr);
    return delegateRows(delegate, model, { 280, 120 }, 28, host, row);
}

EventRowModel eventNamed(const QString& subject)
{
    EventRowModel m;
    m.id = QStringLiteral("e1");
    m.subject = subject;
    m.notes = subject;
    m.amount = -10;
    m.currency = QStringLiteral("EUR");
    m.accountText = subject;
    return m;
}

/// The events table's subject column, as the feed's delegate paints it.
QImage eventTableRows(const QString& text, QRect* row)
{
    QWidget host;
    QImage page = blankPage();
    QPainter painter(&page);
    for (int r = 0; r < 3; ++r) {
        const QRect cell(kLeft, kTop + r * 44, kWidth, 44);
        const EventRowModel m = eventNamed(r == 1 ? text : QStringLiteral("Lunch"));
        EventRowPainter::paint(painter,
            EventRowPainter::tableCell(m, EventRowPainter::Column::Subject, std::nullopt, cell, QFont()), cell, &host);
        if (r == 1)
            *row = cell;
    }
    return page;
}

/// A list of events (search results, an account's or a tag's events).
QImage eventListRows(const QString& text, QRect* row)
{
    QWidget host;
    QImage page = blankPage();
    QPainter painter(&page);
    qreal y = kTop;
    for (int r = 0; r < 3; ++r) {
        const EventRowModel m = eventNamed(r == 1 ? text : QStringLiteral("Lunch"));
        const auto laid = EventRowPainter::listRow(
            m, EventRowPainter::ListFlavor::search(), QPointF(kLeft, y + 4), kWidth, true, nullptr);
        const QRect cell(kLeft, int(y), kWidth, int(std::ceil(laid.height)) + 8);
        EventRowPainter::paint(painter, laid.cell, cell, &host);
        if (r == 1)
            *row = cell;
        y = cell.bottom() + 1;
    }
    return page;
}

/// A tag's chip in a row's cell, given less room than a long name needs.
QImage chipRows(const QString& text, QRect* row)
{
    QWidget host;
    QImage page = blankPage();
    QPainter painter(&page);
    for (int r = 0; r < 3; ++r) {
        const QString name = r == 1 ? text : QStringLiteral("Food");
        const QRect cell(kLeft, kTop + r * 28, kWidth, 28);
        const QSizeF size = TagView::chipSize(name, std::nullopt);
        TagView::paintChip(
            painter, name, std::nullopt, QPointF(cell.left() + 8, cell.center().y() - size.height() / 2), &host, 160);
        if (r == 1)
            *row = cell;
    }
    return page;
}

/// A chart's horizontal bars, one member per row, named at its leading end.
QImage partnerBarRows(const QString& text, QRect* row)
{
    QList<BarChart::Group> groups;
    for (const QString& name : { QStringLiteral("Anna"), text, QStringLiteral("Ben") })
        groups.append({ name, { { 40, Theme::accent(), 1, QStringLiteral("33%") } } });
    BarChart chart(groups, BarChart::Orientation::Horizontal);
    chart.resize(kWidth, 3 * 42 + 26);
    // The middle row: the pixel rows whose middles lie in its band.
    const qreal across = chart.width() / 2.0;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < chart.height(); ++y) {
        if (chart.groupAt(QPointF(across, y + 0.5)) == 1) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    *row = QRect(kLeft, kTop + top, kWidth, bottom - top + 1);
    QImage page = blankPage();
    chart.render(&page, QPoint(kLeft, kTop));
    return page;
}

/// A ranking's labelled bars, one row each.
QImage rankingRows(const QString& text, QRect* row)
{
    QWidget list;
    const QStringList labels { QStringLiteral("Lunch"), text, QStringLiteral("Taxi") };
    int y = 0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto* bar = new HBarRow(
            { labels[i], 40, 100, QStringLiteral("40.00 EUR"), Theme::seriesSlots().first(), true, std::nullopt },
            &list);
        bar->setGeometry(0, y, kWidth, bar->sizeHint().height());
        if (i == 1)
            *row = bar->geometry().translated(kLeft, kTop);
        y += bar->height();
    }
    list.resize(kWidth, y);
    QImage page = blankPage();
    list.render(&page, QPoint(kLeft, kTop));
    return page;
}

} // namespace

TEST(RowPainters, AHostileTextChangesNoPixelOutsideItsRow)
{
    struct Case {
        const char* name;
        RowsPainter paint;
    };
    const Case cases[] = {
        { "notification", notificationRows },
        { "account", accountRows },
        { "tag", tagRows },
        { "events table", eventTableRows },
        { "event list", eventListRows },
        { "tag chip", chipRows },
        { "partner bars", partnerBarRows },
        { "ranking bars", rankingRows },
    };
    for (const Case& c : cases) {
        QRect ordinaryRow;
        const QImage ordinary = c.paint(kOrdinary, &ordinaryRow);
        for (const Hostile& hostile : kHostile) {
            QRect row;
            const QImage painted = c.paint(hostile.text, &row);
            ASSERT_EQ(row, ordinaryRow) << c.name << ", " << hostile.name;
            ASSERT_FALSE(row.isEmpty()) << c.name;
            const test::Differences changed = test::differences(ordinary, painted, row);
            EXPECT_TRUE(changed.inside) << c.name << ", " << hostile.name << ": not drawn in its row";
            EXPECT_EQ(changed.outside, 0) << c.name << ", " << hostile.name;
        }
    }
}

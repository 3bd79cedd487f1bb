/*
 * Builds the categories section from a made-up report, draws each legend row into a recorder and
 * checks the text that comes out. The report goes in through the section's inputs, the row is
 * found by its accessible name, and the drawn runs are joined back into the tag's name. Judging
 * the runs rather than a label's text shows what really reaches the screen.
 */
#include "core/models/reports/OverviewReportDTO.h"
#include "features/Charts/CategoriesSection.h"
#include "support/DrawnTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

TEST(CategoriesLegend, ATagNameWithLineBreaksShowsOnOneLine)
{
    // A name a member typed over two lines: its fixed-height row shows it on
    // one, the breaks as spaces, cut with "…" where it does not fit.
    CategoriesSection::Inputs inputs;
    OverviewReportDTO overview;
    overview.baseCurrencyCode = QStringLiteral("EUR");
    overview.total = 100;
    // One name breaks with "\n", the other with "\r\n"; the two-character break must also come out
    // as a single space.
    overview.tagBreakdown = { { QStringLiteral("t1"), QStringLiteral("Food\nand drink"), 60, 60 },
        { QStringLiteral("t2"), QStringLiteral("Travel\r\nabroad"), 40, 40 } };
    inputs.overview = overview;
    inputs.mode = CategoriesSection::Mode::Donut;
    CategoriesSection categories(inputs, {}, {}, {});
    categories.resize(600, categories.sizeHint().height());
    categories.show();
    QApplication::processEvents();
    const struct {
        const char* spoken;
        QString oneLine;
    } rows[] = { { "Food", QStringLiteral("Food and drink") }, { "Travel", QStringLiteral("Travel abroad") } };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.spoken);
        QAbstractButton* row = nullptr;
        for (QAbstractButton* candidate : categories.findChildren<QAbstractButton*>()) {
            // Matches on the first word only, so finding the row does not depend on how the break
            // after it is spoken.
            if (candidate->objectName().startsWith(QLatin1String("category-"))
                && candidate->accessibleName().startsWith(QLatin1String(r.spoken)))
                row = candidate;
        }
        ASSERT_NE(row, nullptr);
        const QList<DrawnText> drawn = drawnTexts(row->size(), [row](QPainter& p) { row->render(&p); });
        QString name;
        QList<qreal> baselines;
        // A name may be drawn in several runs, so they are joined in drawing order while their
        // distinct heights are gathered.
        for (const DrawnText& run : drawn) {
            if (run.text.endsWith(u'%'))
                continue; // the share
            name += run.text;
            if (!baselines.contains(run.baselineStart.y()))
                baselines.append(run.baselineStart.y());
        }
        EXPECT_EQ(baselines.size(), 1) << name.toStdString();
        // A cut name passes when what precedes the "…" begins the full one: "Food and dr…" loses
        // its last character and "Food and drink" starts with the rest.
        EXPECT_TRUE(name == r.oneLine || (name.endsWith(QChar(0x2026)) && r.oneLine.startsWith(name.chopped(1))))
            << name.toStdString();
    }
}

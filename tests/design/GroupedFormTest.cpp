/*
 * Shows a GroupedForm and its sections as real widgets and checks what a user would see: the
 * failure section appearing and scrolling into view, fields of separate sections lining up, and
 * empty headers and footers staying hidden. Layout and scrolling may settle only after events have
 * run, so the form tests wait for a condition or process events before they measure.
 */
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/TokenLabel.h"
#include "support/AwaitTask.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace pennafor;

namespace {

// The part's rectangle in the coordinates of the face, which has to be one of its ancestors for
// mapTo to work.
QRect areaIn(const QWidget* part, const QWidget* face)
{
    return QRect(part->mapTo(face, QPoint(0, 0)), part->size());
}

} // namespace

TEST(GroupedForm, TheFailureSectionShowsOnlyWithItsTextAndScrollsIntoView)
{
    auto* form = new GroupedForm;
    // Three sections of 200 make at least 600, far more than the 260 of the scroll area, so a
    // section after them starts out of view.
    for (int i = 0; i < 3; ++i) {
        auto* tall = new QWidget;
        tall->setFixedHeight(200);
        form->addSection(QStringLiteral("Section %1").arg(i + 1))->rows()->addWidget(tall);
    }
    InlineFailure* failure = form->addFailureSection();
    // Climbs from the failure line to the section around it; the assertion below catches a change
    // in that nesting.
    QWidget* section = failure->parentWidget()->parentWidget();
    ASSERT_TRUE(qobject_cast<GroupedSection*>(section));
    std::unique_ptr<QScrollArea> area(form->scrolling(nullptr));
    area->resize(320, 260);
    area->show();
    ASSERT_TRUE(test::waitUntil([&] { return area->verticalScrollBar()->maximum() > 0; }));
    EXPECT_FALSE(section->isVisible()) << "no failure, no section";

    failure->setText(QStringLiteral("The budget could not be saved."));
    ASSERT_TRUE(test::waitUntil([&] {
        return section->isVisible() && area->viewport()->rect().contains(areaIn(section, area->viewport()));
    })) << "the failure scrolls into view under the tall sections";

    failure->setText(QString());
    EXPECT_FALSE(section->isVisible());
    // Hidden, the section is left out of a later growth: the form stays where the user scrolled it.
    area->verticalScrollBar()->setValue(0);
    form->addSection()->rows()->addWidget(new QLineEdit);
    QCoreApplication::processEvents();
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
}

TEST(GroupedForm, FieldsOfLabelledRowsLineUpAcrossSections)
{
    GroupedForm form;
    auto* near = new QLineEdit;
    auto* far = new QLineEdit;
    form.addSection()->form()->addRow(QStringLiteral("Name"), near);
    form.addSection(QStringLiteral("Only count"))->form()->addRow(QStringLiteral("A much longer title"), far);
    form.resize(420, 300);
    form.show();
    ASSERT_TRUE(test::waitUntil([&] { return near->isVisible() && far->isVisible(); }));
    QCoreApplication::processEvents();
    // The fields have different parents, so their x values can be compared only after mapping both
    // to the form.
    EXPECT_EQ(near->mapTo(&form, QPoint(0, 0)).x(), far->mapTo(&form, QPoint(0, 0)).x());
    EXPECT_EQ(near->width(), far->width());
}

TEST(GroupedSection, HeaderAndFooterTakeNoRoomWhileEmpty)
{
    GroupedSection section;
    section.resize(300, 200);
    // A child of a hidden widget is never visible, so without this the checks for a hidden header
    // and footer would prove nothing.
    section.show();
    EXPECT_FALSE(section.header()->isVisible());
    EXPECT_FALSE(section.footer()->isVisible());
    section.setHeader(QStringLiteral("Groups"));
    section.setFooter(QStringLiteral("A package holds one group — pick the one to export."));
    EXPECT_TRUE(section.header()->isVisible());
    EXPECT_TRUE(section.footer()->isVisible());
    section.setFooter(QString());
    EXPECT_FALSE(section.footer()->isVisible());
}

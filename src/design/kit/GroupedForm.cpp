/*
 * Stacks sections in a column above a trailing stretch and, each time the form is shown, gives the
 * row titles of its sections the width of the widest one so that their fields align. A failure is
 * revealed in two steps: the filter on the failure line notes that it was shown, and the form's
 * next resize scrolls the nearest enclosing scroll area to its section.
 */
#include "design/kit/GroupedForm.h"

#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/layout/ClearOfBarScrollArea.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace pennafor {

GroupedForm::GroupedForm(QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(20, 12, 20, 12);
    m_column->setSpacing(14);
    // Has to stay the last item, since add() inserts at count() - 1: with two sections in place
    // the count is 3, and the next one goes to index 2, ahead of the stretch.
    m_column->addStretch(1);
}

GroupedSection* GroupedForm::addSection(const QString& header, const QString& footer)
{
    auto* section = new GroupedSection(header, this);
    section->setFooter(footer);
    add(section);
    return section;
}

InlineFailure* GroupedForm::addFailureSection()
{
    GroupedSection* section = addSection();
    auto* failure = new InlineFailure(section);
    section->rows()->addWidget(failure);
    section->showOnlyWith(failure);
    m_failureSection = section;
    failure->installEventFilter(this);
    return failure;
}

bool GroupedForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only the failure line gets this filter here, so `watched` needs no test. A line hidden again
    // before the resize cancels the reveal.
    if (event->type() == QEvent::ShowToParent)
        m_revealFailure = true;
    else if (event->type() == QEvent::HideToParent)
        m_revealFailure = false;
    return QWidget::eventFilter(watched, event);
}

void GroupedForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The scroll area gives the form its new height after the failure's
    // section took its room; the sections stand in place by now.
    if (!std::exchange(m_revealFailure, false) || !m_failureSection)
        return;
    // The form's direct parent inside a scroll area is the viewport, so the search climbs further;
    // outside one it ends without effect.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(m_failureSection, 0, m_column->contentsMargins().bottom());
            return;
        }
    }
}

void GroupedForm::add(QWidget* widget, Qt::Alignment alignment)
{
    // Before the trailing stretch.
    m_column->insertWidget(m_column->count() - 1, widget, 0, alignment);
}

void GroupedForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A title's size hint is its text's: the widest asks the same however often this runs.
    const QList<GroupedSection*> sections = findChildren<GroupedSection*>();
    int widest = 0;
    for (const GroupedSection* section : sections)
        widest = std::max(widest, section->labelWidthHint());
    for (GroupedSection* section : sections)
        section->setLabelWidth(widest);
}

QScrollArea* GroupedForm::scrolling(QWidget* parent)
{
    auto* area = new ClearOfBarScrollArea(ClearOfBarScrollArea::Room::WhileScrollable, parent);
    area->setFocusPolicy(Qt::NoFocus); // Tab reaches all it holds
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area takes ownership of the form here and deletes it with itself.
    area->setWidget(this);
    return area;
}

} // namespace pennafor

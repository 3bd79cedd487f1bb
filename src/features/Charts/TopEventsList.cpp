/*
 * Lists a report's top events as groups, recreating all rows whenever the events, the number of
 * visible groups or the open groups change. loadMore(), toggle() and setEvents() each update their
 * part of the state and then call rebuild(), which reads everything from the members. The groups
 * refer to events by index, so m_events and m_groups have to be replaced together.
 */
#include "features/Charts/TopEventsList.h"

#include "core/charts/ChartsText.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/PlainButton.h"
#include "design/kit/TokenLabel.h"
#include "design/records/EventRowView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Charts/TopEventGroupRow.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pennafor {

namespace {

/// The open group's member rows, with a line along their leading edge.
class MemberRows : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The line covers x 6 to 8; the member rows start at 14 + 6 = 20, so it stays clear of
        // them.
        p.fillRect(QRectF(6, 0, 2, height()), Theme::separator().resolve(this));
    }
};

} // namespace

TopEventsList::TopEventsList(QList<TopEventDTO> events, QString baseCurrency, std::optional<QString> emptyText,
    QList<GroupUserDTO> members, FeedSession* session, OpenEvent openEvent, QWidget* parent)
    : TopEventsList(std::move(events), std::move(baseCurrency), std::move(emptyText), std::move(members), session,
        std::move(openEvent), State {}, parent)
{ }

// Members are initialised in the order of their declaration, so m_groups reads baseCurrency before
// m_base moves it away; swapping those two fields would group with a moved-from string. The
// visible count never starts below the default: a state of 3 becomes 10, one of 30 stays 30.
TopEventsList::TopEventsList(QList<TopEventDTO> events, QString baseCurrency, std::optional<QString> emptyText,
    QList<GroupUserDTO> members, FeedSession* session, OpenEvent openEvent, State state, QWidget* parent)
    : QWidget(parent)
    , m_events(std::move(events))
    , m_groups(m_events, baseCurrency)
    , m_base(std::move(baseCurrency))
    , m_emptyText(std::move(emptyText))
    , m_members(std::move(members))
    , m_session(session)
    , m_open(std::move(openEvent))
    , m_visible(std::max(state.visibleCount, State {}.visibleCount))
    , m_expanded(std::move(state.expanded))
{
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    rebuild();
}

void TopEventsList::setEvents(QList<TopEventDTO> events, QString baseCurrency, QList<GroupUserDTO> members)
{
    // Equal input leaves the present rows alone, which spares a rebuild when a refresh brings
    // nothing new.
    if (events == m_events && baseCurrency == m_base && members == m_members)
        return;
    m_events = std::move(events);
    // Regrouping comes after the new events are stored, as the indexes point into them, and before
    // baseCurrency is moved from.
    m_groups = TopEventGroups(m_events, baseCurrency);
    m_base = std::move(baseCurrency);
    m_members = std::move(members);
    rebuild();
}

QList<TopEventDTO> TopEventsList::eventsOf(const TopEventGroup& group) const
{
    QList<TopEventDTO> out;
    out.reserve(group.eventIndexes.size());
    for (const qsizetype i : group.eventIndexes)
        out.append(m_events.at(i));
    return out;
}

QString TopEventsList::loadMoreText() const
{
    // With 37 groups and 10 visible, 27 are hidden and the text offers 10; with 30 visible it
    // offers the last 7. At 40 the difference is -3, which gives an empty text and so no button.
    const int hidden = int(m_groups.size()) - m_visible;
    return hidden > 0 ? chartsTr("Load %1 more").arg(std::min(hidden, 10)) : QString();
}

void TopEventsList::loadMore()
{
    // The count may pass the number of groups; rebuild() caps it when it lists them, and a longer
    // report later has that much room at once.
    m_visible += 10;
    rebuild();
}

void TopEventsList::toggle(const QString& groupID)
{
    // QSet::remove() tells whether the ID was there, so one call both tests for an open group and
    // closes it.
    if (!m_expanded.remove(groupID))
        m_expanded.insert(groupID);
    rebuild();
}

void TopEventsList::rebuild()
{
    // The keyboard stays on the group it opened or closed, on "Load … more": on their new rows.
    const FocusKeeper keepFocus(this);
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    // The widget cannot be deleted directly, because toggle() and loadMore() run inside the
    // clicked signal of a widget being removed here.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* gone = item->widget()) {
            gone->hide(); // gone at once, deleted once its events are done
            gone->deleteLater();
        }
        delete item;
    }
    if (m_groups.isEmpty()) {
        if (m_emptyText) {
            auto* empty = new TokenLabel(*m_emptyText, Theme::tertiaryLabel(), Typography::systemFont(11.5), this);
            empty->setAlignment(Qt::AlignCenter);
            empty->setMinimumHeight(60);
            m_rows->addWidget(empty);
        }
        return;
    }
    // The scale does not depend on m_visible, so loading more groups leaves the bars already shown
    // at their lengths.
    const double maxBase = m_groups.maxBase();
    auto eventRow = [this](const TopEventDTO& e, EventRowView::Flavor flavor, QWidget* parent) {
        auto* row = new EventRowView(e, flavor, m_session, parent);
        // The service's base amounts are in the report's base currency.
        row->setReplyBaseCurrency(m_base);
        row->setToolTip(chartsTr("Show in Events"));
        // The ID and day are copied, so the handler does not refer back to m_events, which
        // setEvents() can replace.
        connect(row, &EventRowView::clicked, this, [this, id = e.id, day = e.forDate] {
            if (m_open)
                m_open(id, day);
        });
        return row;
    };
    for (qsizetype i = 0; i < std::min<qsizetype>(m_groups.size(), m_visible); ++i) {
        const TopEventGroup g = m_groups.at(i);
        // A group of one has nothing to open, so its event is shown directly, with the group's
        // share as its bar.
        if (g.eventIndexes.size() == 1) {
            m_rows->addWidget(eventRow(
                m_events.at(g.eventIndexes.first()), EventRowView::Flavor::top(topEventShare(g, maxBase)), this));
            continue;
        }
        auto* row
            = new TopEventGroupRow(g, m_base, topEventShare(g, maxBase), isExpanded(g.id), m_members, m_session, this);
        connect(row, &TopEventGroupRow::clicked, this, [this, id = g.id] { toggle(id); });
        m_rows->addWidget(row);
        if (!isExpanded(g.id))
            continue;
        // The member rows are children of this one widget, so the next rebuild removes them all
        // with a single layout item.
        auto* members = new MemberRows(this);
        auto* stack = new QVBoxLayout(members);
        stack->setContentsMargins(14 + 6, 4, 6, 4); // rows padded 4 above and below, 6 at the sides
        stack->setSpacing(1 + 8);
        for (const qsizetype e : g.eventIndexes) {
            auto* member = eventRow(m_events.at(e), EventRowView::Flavor::dash(true), members);
            stack->addWidget(member);
        }
        m_rows->addWidget(members);
    }
    const QString more = loadMoreText();
    if (!more.isEmpty()) {
        auto* button
            = new PlainButton(Symbols::icon(QStringLiteral("chevron.down"), Theme::secondaryLabel()), more, this);
        button->setObjectName(QStringLiteral("loadMore"));
        button->setTint(Theme::secondaryLabel());
        button->setFont(Typography::systemFont(11.5));
        button->setIconSize(QSize(10, 10));
        button->setIconSpacing(5);
        button->setPadding(QMargins(0, 6, 0, 6));
        button->setContentAlignment(Qt::AlignHCenter);
        connect(button, &QPushButton::clicked, this, &TopEventsList::loadMore);
        m_rows->addWidget(button);
    }
}

} // namespace pennafor

#include "support/SearchModel.h"

#include "support/ShellSession.h"

#include <QSet>

namespace pennafor {

void SearchModel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    textDidChange();
    Q_EMIT textChanged();
}

void SearchModel::configure(const std::optional<QString>& groupID, bool warmsBudgets)
{
    if (groupID == m_groupID)
        return;
    m_groupID = groupID;
    groupDidChange(warmsBudgets);
    Q_EMIT configured(groupID, warmsBudgets);
}

QList<EventDTO> SearchModel::rows(const QList<EventDTO>& page, const QList<EventDTO>& without)
{
    QSet<QString> seen;
    seen.reserve(without.size() + page.size());
    for (const EventDTO& event : without)
        seen.insert(event.id);
    QList<EventDTO> added;
    for (const EventDTO& event : page) {
        if (seen.contains(event.id))
            continue;
        seen.insert(event.id);
        added.append(event);
    }
    return added;
}

} // namespace pennafor

#include "support/SearchModel.h"

#include "support/ShellSession.h"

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

} // namespace pennafor

/*
 * Holds the choices behind a charts screen and turns them into load parameters for the store. Each
 * setter returns early on an equal value, so `changed` is emitted only for a real change and
 * listeners do not reload for nothing.
 */
#include "features/Charts/ChartsChoices.h"

#include <algorithm>

namespace pennafor {

void ChartsChoices::setPeriod(const ChartsPeriod& period)
{
    if (m_period == period)
        return;
    m_period = period;
    Q_EMIT changed();
}

void ChartsChoices::zoomToMonth(int index, int count)
{
    // Zooms a copy, so that `setPeriod` can compare it with the current period and stay silent if
    // they are equal.
    ChartsPeriod zoomed = m_period;
    zoomed.zoomToMonth(index, count);
    setPeriod(zoomed);
}

void ChartsChoices::setMeasure(ReportMeasure measure)
{
    if (m_measure == measure)
        return;
    m_measure = measure;
    Q_EMIT changed();
}

void ChartsChoices::setAccountID(const std::optional<QString>& id)
{
    if (m_accountID == id)
        return;
    m_accountID = id;
    Q_EMIT changed();
}

void ChartsChoices::setMemberIDs(const QSet<QString>& ids)
{
    if (m_memberIDs == ids)
        return;
    m_memberIDs = ids;
    Q_EMIT changed();
}

QStringList ChartsChoices::sortedMemberIDs() const
{
    // A `QSet` has no fixed order; sorting gives equal sets equal lists.
    QStringList ids(m_memberIDs.cbegin(), m_memberIDs.cend());
    std::sort(ids.begin(), ids.end());
    return ids;
}

ChartsStore::Params ChartsChoices::storeParams(const QString& groupID, ChartsStore::Params::Mode mode) const
{
    const auto range = m_period.range();
    ChartsStore::Params params;
    params.groupID = groupID;
    params.from = range.from;
    params.to = range.to;
    params.accountID = m_accountID;
    params.memberIDs = QStringList(m_memberIDs.cbegin(), m_memberIDs.cend());
    params.mode = mode;
    params.measure = m_measure;
    return params;
}

} // namespace pennafor

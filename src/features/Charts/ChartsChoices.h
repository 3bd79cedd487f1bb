#pragma once

#include "core/charts/ChartsPeriod.h"
#include "core/charts/ChartsStore.h"
#include "core/models/reports/ReportMeasure.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

namespace pennafor {

/// What a charts screen reports on: period, measure, account and members.
/// The command bar writes it; the screen keys its reloads on it.
class ChartsChoices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const ChartsPeriod& period() const { return m_period; }
    void setPeriod(const ChartsPeriod& period);
    /// Narrows the period to the month at index of count, as a click on the months chart asks.
    void zoomToMonth(int index, int count);
    ReportMeasure measure() const { return m_measure; }
    void setMeasure(ReportMeasure measure);
    const std::optional<QString>& accountID() const { return m_accountID; }
    void setAccountID(const std::optional<QString>& id);
    const QSet<QString>& memberIDs() const { return m_memberIDs; }
    void setMemberIDs(const QSet<QString>& ids);
    /// Member ids in ascending order.
    QStringList sortedMemberIDs() const;
    /// The store's load of `groupID` for these choices, in `mode`.
    ChartsStore::Params storeParams(
        const QString& groupID, ChartsStore::Params::Mode mode = ChartsStore::Params::Mode::Full) const;

Q_SIGNALS:
    void changed();

private:
    ChartsPeriod m_period;
    ReportMeasure m_measure = ReportMeasure::Outgo;
    std::optional<QString> m_accountID;
    QSet<QString> m_memberIDs;
};

} // namespace pennafor

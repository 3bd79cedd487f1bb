#pragma once

#include "core/models/reports/IncomeReportDTO.h"
#include "core/models/reports/OverviewReportDTO.h"
#include "core/models/reports/PatternsReportDTO.h"
#include "design/charts/StatTile.h"

#include <QWidget>

#include <optional>

namespace pennafor {

class FadeVeil;

/// The row of stat tiles that sums up the period: spent, received, balance,
/// events and the daily average.
class PulseSection : public QWidget {
    Q_OBJECT
public:
    PulseSection(const std::optional<OverviewReportDTO>& overview, const std::optional<IncomeReportDTO>& income,
        const std::optional<PatternsReportDTO>& patterns, bool busy, QWidget* parent = nullptr);

    /// The tiles the section shows, in order; none without an overview.
    static QList<StatTile::Data> tiles(const std::optional<OverviewReportDTO>& overview,
        const std::optional<IncomeReportDTO>& income, const std::optional<PatternsReportDTO>& patterns);
    void setBusy(bool busy);
    /// Shows new reports in the tiles shown; false, leaving them as they are,
    /// when the reports make another number of tiles.
    bool take(const std::optional<OverviewReportDTO>& overview, const std::optional<IncomeReportDTO>& income,
        const std::optional<PatternsReportDTO>& patterns);

private:
    FadeVeil* m_veil = nullptr;
    QList<StatTile*> m_tiles;
};

} // namespace pennafor

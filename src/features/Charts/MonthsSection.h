#pragma once

#include "core/models/reports/FlowReportDTO.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace pennafor {

class BarChart;
class TokenLabel;

/// Month over month spending with the "highest in n months" insight; a click
/// on a month zooms the period to it (by bar position among the months shown).
class MonthsSection : public QWidget {
    Q_OBJECT
public:
    using Zoom = std::function<void(int index, int count)>;
    MonthsSection(const std::optional<FlowReportDTO>& flow, bool busy, Zoom zoom, QWidget* parent = nullptr);
    BarChart* chart() const { return m_chart; }
    /// Shows another report's months in the card shown; false, leaving the
    /// section as it is, when the card or its insight line would come or go.
    bool take(const std::optional<FlowReportDTO>& flow);

private:
    BarChart* m_chart = nullptr;
    TokenLabel* m_insightMonths = nullptr;
    TokenLabel* m_insightRise = nullptr;
};

} // namespace pennafor

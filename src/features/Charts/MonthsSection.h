#pragma once

#include "core/models/reports/FlowReportDTO.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace pennafor {

class BarChart;

/// Month over month spending with the "highest in n months" insight; a click
/// on a month zooms the period to it (by bar position).
class MonthsSection : public QWidget {
    Q_OBJECT
public:
    using Zoom = std::function<void(int index, int count)>;
    MonthsSection(const std::optional<FlowReportDTO>& flow, bool busy, Zoom zoom, QWidget* parent = nullptr);
    BarChart* chart() const { return m_chart; }

private:
    BarChart* m_chart = nullptr;
};

} // namespace pennafor

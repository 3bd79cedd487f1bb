#pragma once

#include "core/models/reports/FlowReportDTO.h"

#include <QWidget>

#include <optional>

namespace pennafor {

/// Weekly in against out, and the running balance headed by the net result.
class CashflowSection : public QWidget {
    Q_OBJECT
public:
    CashflowSection(const std::optional<FlowReportDTO>& flow, bool busy, QWidget* parent = nullptr);
};

} // namespace pennafor

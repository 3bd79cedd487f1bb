#pragma once

#include "core/models/reports/FlowReportDTO.h"

#include <QWidget>

#include <optional>

namespace pennafor {

class AmountButton;
class BalanceLineChart;
class BarChart;
class TokenLabel;

/// Weekly in against out, and the running balance headed by the net result.
class CashflowSection : public QWidget {
    Q_OBJECT
public:
    CashflowSection(const std::optional<FlowReportDTO>& flow, bool busy, QWidget* parent = nullptr);
    /// Shows another report in the cards shown; false, leaving the section as
    /// it is, when one of the two has a report and the other none.
    bool take(const std::optional<FlowReportDTO>& flow);

private:
    void showFlow(const FlowReportDTO& flow);

    BarChart* m_weekly = nullptr;
    TokenLabel* m_netWord = nullptr;
    AmountButton* m_net = nullptr;
    BalanceLineChart* m_line = nullptr;
};

} // namespace pennafor

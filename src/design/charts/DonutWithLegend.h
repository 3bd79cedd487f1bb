#pragma once

#include <QList>
#include <QWidget>

namespace pennafor {

class DonutView;

/// A donut and its legend side by side, 20 apart, with 6 of padding above and
/// below: the legend's rows stand 5 apart in a column that fills the remaining
/// width, and the donut and the legend are centred on one line across, so that
/// a short legend sits level with the ring's middle and a long one has the
/// ring at its own middle.
class DonutWithLegend : public QWidget {
    Q_OBJECT
public:
    DonutWithLegend(DonutView* donut, const QList<QWidget*>& legendRows, QWidget* parent = nullptr);

    DonutView* donut() const { return m_donut; }
    /// The legend's column, holding its rows.
    QWidget* legend() const { return m_legend; }

private:
    DonutView* m_donut;
    QWidget* m_legend;
};

} // namespace pennafor

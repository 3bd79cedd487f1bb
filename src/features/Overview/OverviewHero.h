#pragma once

#include "core/overview/DashboardFigures.h"
#include "design/kit/IconSegmentedPicker.h"

#include <QWidget>

namespace pennafor {

class AmountButton;
class StatTile;

/// The Spending / Income / Balance switch.
class OverviewModePicker : public IconSegmentedPicker {
    Q_OBJECT
public:
    explicit OverviewModePicker(DashboardMode mode, QWidget* parent = nullptr);
    static QList<Segment> segments();
};

/// The month's figure for the mode, with its event and account counts.
class OverviewHero : public QWidget {
    Q_OBJECT
public:
    OverviewHero(const DashboardDTO& dashboard, DashboardMode mode, QWidget* parent = nullptr);
    AmountButton* amount() const { return m_amount; }
    QString caption() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AmountButton* m_amount = nullptr;
    QString m_caption;
};

/// The row of figure tiles: today, this week, this month and the month before.
class KpiStrip : public QWidget {
    Q_OBJECT
public:
    KpiStrip(const DashboardDTO& dashboard, DashboardMode mode, QWidget* parent = nullptr);
    const QList<StatTile*>& tiles() const { return m_tiles; }

private:
    QList<StatTile*> m_tiles;
};

} // namespace pennafor

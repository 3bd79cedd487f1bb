/*
 * Lays out a donut beside a column of legend rows and takes both over as its children.
 */
#include "design/charts/DonutWithLegend.h"

#include "design/charts/DonutView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pennafor {

DonutWithLegend::DonutWithLegend(DonutView* donut, const QList<QWidget*>& legendRows, QWidget* parent)
    : QWidget(parent)
    , m_donut(donut)
    , m_legend(new QWidget(this))
{
    auto* row = new QHBoxLayout(this);
    row->setSpacing(20);
    row->setContentsMargins(0, 6, 0, 6);
    // Reparenting hands over ownership: the donut, and likewise each row below, is deleted along
    // with this widget.
    donut->setParent(this);
    row->addWidget(donut, 0, Qt::AlignVCenter);
    m_legend->setObjectName(QStringLiteral("donutLegend"));
    auto* column = new QVBoxLayout(m_legend);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    for (QWidget* legendRow : legendRows) {
        legendRow->setParent(m_legend);
        column->addWidget(legendRow);
    }
    // As tall as its rows, never stretched: the row centres it beside the donut.
    m_legend->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The stretch of 1 against the donut's 0 gives the legend all the width left over.
    row->addWidget(m_legend, 1, Qt::AlignVCenter);
}

} // namespace pennafor

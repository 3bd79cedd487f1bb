#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace pennafor {

/// The value axis of the charts: round ticks with their grid lines across the
/// plot and their texts in a band at its leading side.
namespace ValueAxis {

/// Round steps from at most `low` to at least `high`, zero among them, about
/// `wanted` steps apart; { 0, 1 } when there is nothing to span.
QList<double> ticks(double low, double high, int wanted = 4);
/// A tick's text: thousands and beyond in their own unit ("2.5k", "12M"),
/// with the decimals the tick needs to read as itself ("-2.5", "0.25", "12.5k").
QString tickText(double value);
/// The width of the widest tick text.
qreal textWidth(const QList<double>& ticks);
/// Where a value stands on a plot whose height spans the ticks.
qreal yOf(double value, const QRectF& plot, const QList<double>& ticks);
/// Each tick's grid line across `plot` and its text right-aligned in the band
/// from `bandLeft` to 6 before the plot, in the colours `host` shows now.
void paint(QPainter& painter, const QRectF& plot, const QList<double>& ticks, qreal bandLeft, const QWidget* host);

} // namespace ValueAxis

} // namespace pennafor

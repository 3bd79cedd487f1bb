#include "design/charts/ChartAccessible.h"

#include "design/charts/ChartCard.h"
#include "design/keyboard/SpokenRow.h"

#include <QCoreApplication>
#include <QLocale>
#include <QWidget>

#include <cmath>

namespace pennafor {

namespace {

const ChartReadings* readingsOf(const QWidget* chart)
{
    return dynamic_cast<const ChartReadings*>(chart);
}

/// One point of a chart as a static text; it reads the chart each time and
/// is invalid once the chart draws fewer points.
class ChartPointAccessible : public PaintedPartAccessible {
public:
    using PaintedPartAccessible::PaintedPartAccessible;

    bool isValid() const override
    {
        const ChartReadings* chart = readingsOf(owner());
        return chart && index() < chart->readingCount();
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return spokenText(readingsOf(owner())->reading(index()));
    }
    QRect rect() const override { return isValid() ? onScreen(readingsOf(owner())->readingRect(index())) : QRect(); }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !owner() || !owner()->isVisible();
        state.readOnly = true;
        return state;
    }
    QStringList actionNames() const override { return {}; }
    void doAction(const QString&) override { }
};

} // namespace

QString ChartReadings::titled(const QList<std::pair<QString, QString>>& values)
{
    QStringList parts;
    for (const auto& [title, value] : values) {
        parts << (title.isEmpty() ? value : QCoreApplication::translate("ChartAccessible", "%1: %2").arg(title, value));
    }
    return parts.join(QStringLiteral(", "));
}

QString ChartReadings::number(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    const double cents = std::round(value * 100) / 100;
    const bool whole = std::abs(cents - std::round(cents)) < 0.005;
    // −0 reads as 0.
    return QLocale().toString(cents == 0 ? 0.0 : cents, 'f', whole ? 0 : 2);
}

ChartAccessible::ChartAccessible(QWidget* chart)
    : PaintedPartsAccessible(chart, QAccessible::Chart)
{ }

const ChartReadings* ChartAccessible::readings() const
{
    return readingsOf(widget());
}

QString ChartAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Name) {
        if (const QString own = widget()->accessibleName(); !own.isEmpty())
            return own;
        // Named by the card it stands in, whose title says what it shows.
        for (const QWidget* above = widget()->parentWidget(); above; above = above->parentWidget()) {
            if (const auto* card = qobject_cast<const ChartCard*>(above))
                return spokenText(card->title());
        }
        return {};
    }
    if (kind == QAccessible::Description) {
        if (const QString own = widget()->accessibleDescription(); !own.isEmpty())
            return own;
        return readings() ? spokenText(readings()->summary()) : QString();
    }
    return PaintedPartsAccessible::text(kind);
}

int ChartAccessible::childCount() const
{
    return readings() ? readings()->readingCount() : 0;
}

QAccessibleInterface* ChartAccessible::makePart(int index) const
{
    return new ChartPointAccessible(widget(), index);
}

QRect ChartAccessible::partRect(int index) const
{
    return readings() ? readings()->readingRect(index) : QRect();
}

void ChartAccessible::valuesChanged(QWidget* chart)
{
    if (!chart || !QAccessible::isActive())
        return;
    auto* accessible = dynamic_cast<ChartAccessible*>(QAccessible::queryAccessibleInterface(chart));
    if (!accessible)
        return;
    accessible->forgetPartsFrom(accessible->childCount());
    QAccessibleEvent reordered(chart, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
}

} // namespace pennafor

/*
 * Paints a rounded card in theme colours and, on request, presents it to screen readers as a named
 * group. readAsGroup sets the flag that the accessibility factory checks, so a card it was not
 * called on keeps the interface Qt would give it anyway.
 */
#include "features/Info/InfoCard.h"

#include "design/theme/Theme.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace pennafor {

namespace {

/// A card read as a group: named, holding its controls.
QAccessibleInterface* groupFactory(const QString& className, QObject* object)
{
    // Qt asks once per class up the object's hierarchy; null passes the request on to the next
    // factory or base class.
    if (className != QLatin1String(InfoCard::staticMetaObject.className()))
        return nullptr;
    auto* card = qobject_cast<InfoCard*>(object);
    return card && card->readsAsGroup() ? new QAccessibleWidget(card, QAccessible::Grouping) : nullptr;
}

} // namespace

InfoCard::InfoCard(Style style, QWidget* parent)
    : QFrame(parent)
    , m_style(style)
{ }

void InfoCard::readAsGroup(const QString& name)
{
    static const bool installed = [] {
        QAccessible::installFactory(&groupFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // Set before any old interface is dropped: the factory reads this flag when Qt makes the next
    // one.
    m_group = true;
    // An interface Qt made before (asked for as the card was set up) gives way to the group's.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this);
        made && made->role() != QAccessible::Grouping)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    setAccessibleName(name);
}

void InfoCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = m_style == Style::Outlined ? 12 : 10;
    QPainterPath path;
    // Half a pixel in on each side, the 1-pixel outline covers whole pixels and is not clipped at
    // the widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, Theme::contentBackground().resolve(this));
    if (m_style == Style::Outlined) {
        QColor line = Theme::separator().resolve(this);
        line.setAlphaF(line.alphaF() * 0.6);
        p.setPen(QPen(line, 1));
        p.drawPath(path);
    }
}

} // namespace pennafor

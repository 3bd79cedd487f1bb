#include "design/kit/PanelShadow.h"

#include "design/keyboard/HiddenFromAccessibility.h"
#include "design/kit/Popover.h"

#include <QEvent>
#include <QPainter>

namespace pennafor {

namespace {
constexpr QMargins kShadowRoom(Popover::kShadow, Popover::kShadow, Popover::kShadow, Popover::kShadow);
} // namespace

PanelShadow::PanelShadow(QWidget* panel, qreal radius)
    : QWidget(panel->parentWidget())
    , m_panel(panel)
    , m_radius(radius)
{
    setObjectName(QStringLiteral("panelShadow"));
    // Only a picture: the pointer reaches what it darkens, the keyboard and a
    // reader never come to it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hideFromAccessibility(this);
    panel->installEventFilter(this);
    connect(panel, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

void PanelShadow::follow()
{
    QWidget* panel = m_panel;
    if (!panel)
        return;
    if (parentWidget() != panel->parentWidget())
        setParent(panel->parentWidget());
    // A panel without a parent is a window of its own, which casts no shadow here.
    if (!parentWidget() || !panel->isVisibleTo(parentWidget())) {
        hide();
        return;
    }
    setGeometry(panel->geometry().marginsAdded(kShadowRoom));
    stackUnder(panel);
    show();
}

bool PanelShadow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PanelShadow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Popover::shadow(this).paint(painter, QRectF(rect().marginsRemoved(kShadowRoom)), m_radius);
}

} // namespace pennafor

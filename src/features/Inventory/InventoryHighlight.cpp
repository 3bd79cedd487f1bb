#include "features/Inventory/InventoryHighlight.h"

#include "design/theme/DefaultMotion.h"

#include <QVariantAnimation>

namespace pennafor {

InventoryHighlight::InventoryHighlight(Delay delay, QObject* parent)
    : QObject(parent)
    , m_delay(std::move(delay))
    , m_motion(new QVariantAnimation(this))
{
    m_motion->setStartValue(0.0);
    m_motion->setEndValue(1.0);
    m_motion->setEasingCurve(DefaultMotion::kEaseOut);
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal progress = value.toReal();
        m_level = m_levelFrom + (m_levelTo - m_levelFrom) * progress;
        m_leavingLevel = m_leavingFrom * (1 - progress);
        Q_EMIT changed();
    });
}

qreal InventoryHighlight::level(const QString& id) const
{
    if (m_flashedID == id)
        return m_level;
    if (m_leavingID == id)
        return m_leavingLevel;
    return 0;
}

void InventoryHighlight::ease(qreal target, std::chrono::milliseconds duration)
{
    m_motion->stop();
    m_levelFrom = m_level;
    m_levelTo = target;
    m_leavingFrom = m_leavingLevel;
    m_motion->setDuration(int(duration.count()));
    m_motion->setCurrentTime(0);
    m_motion->start();
}

void InventoryHighlight::flash(const QString& id)
{
    if (m_flashedID != id) {
        if (m_flashedID) {
            // The row that had the highlight lets go of it as the new one takes it.
            m_leavingID = m_flashedID;
            m_leavingLevel = m_level;
            m_level = 0;
        } else if (m_leavingID == id) {
            // Taken again as it fades: it eases back in from where it stands.
            m_level = m_leavingLevel;
            m_leavingID.reset();
            m_leavingLevel = 0;
        } else {
            m_level = 0;
        }
    }
    m_flashedID = id;
    m_fading = false;
    ease(1, kEaseIn);
    Q_EMIT changed();
    m_delay(kHold, this, [this, id] {
        // Another row took the highlight since: its own timer clears it. The
        // same row highlighted again is cleared by the first timer.
        if (m_flashedID != id)
            return;
        m_flashedID.reset();
        m_leavingID = id;
        m_leavingLevel = m_level;
        m_level = 0;
        m_fading = true;
        ease(0, kFade);
        Q_EMIT changed();
        m_delay(kFade, this, [this, id] {
            // Highlighted again meanwhile, this one or another row: the fade gave way.
            if (!m_fading || m_leavingID != id)
                return;
            m_motion->stop();
            m_leavingID.reset();
            m_leavingLevel = 0;
            m_fading = false;
            Q_EMIT changed();
        });
    });
}

void InventoryHighlight::apply(const DomainBroadcast& broadcast)
{
    if (broadcast.type != DomainEventType::TagChanged && broadcast.type != DomainEventType::AccountChanged)
        return;
    if (!broadcast.entityId)
        return;
    flash(*broadcast.entityId);
}

} // namespace pennafor

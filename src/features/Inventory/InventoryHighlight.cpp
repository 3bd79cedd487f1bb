#include "features/Inventory/InventoryHighlight.h"

namespace pennafor {

InventoryHighlight::InventoryHighlight(Delay delay, QObject* parent)
    : QObject(parent)
    , m_delay(std::move(delay))
{ }

void InventoryHighlight::flash(const QString& id)
{
    m_flashedID = id;
    m_fading = false;
    const quint64 generation = ++m_generation;
    Q_EMIT changed();
    m_delay(kHold, this, [this, id, generation] {
        // Another highlight since: its own timer clears it.
        if (m_flashedID != id || m_generation != generation)
            return;
        m_fading = true;
        Q_EMIT changed();
        m_delay(kFade, this, [this, id, generation] {
            if (m_flashedID != id || m_generation != generation)
                return;
            m_flashedID.reset();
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

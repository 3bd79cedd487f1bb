#pragma once

#include "core/realtime/DomainBroadcast.h"
#include "support/Delay.h"

#include <QObject>

#include <optional>

namespace pennafor {

/// The one highlighted row of the inventory (an account or a tag id): set by
/// a focus request or another member's change, it fades after 2.5 s. A newer
/// highlight outlives the timers of older ones.
class InventoryHighlight : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHold { 2500 };
    static constexpr std::chrono::milliseconds kFade { 600 };

    explicit InventoryHighlight(Delay delay, QObject* parent = nullptr);

    const std::optional<QString>& flashedID() const { return m_flashedID; }
    /// True during the last 0.6 s, while the highlight fades out.
    bool isFading() const { return m_fading; }

    /// Highlights `id` and starts its timer.
    void flash(const QString& id);
    /// A tag or account change with an entity flashes that row; everything else is ignored.
    void apply(const DomainBroadcast& broadcast);

Q_SIGNALS:
    void changed();

private:
    Delay m_delay;
    std::optional<QString> m_flashedID;
    bool m_fading = false;
    quint64 m_generation = 0;
};

} // namespace pennafor

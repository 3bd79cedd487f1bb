#pragma once

#include "core/realtime/DomainBroadcast.h"
#include "support/Delay.h"

#include <QObject>

#include <optional>

class QVariantAnimation;

namespace pennafor {

/// The one highlighted row of the inventory (an account or a tag id): set by
/// a focus request or another member's change, it fades 2.5 s later. Each
/// highlight's timer clears the row it was started for when that row still
/// has the highlight: another row highlighted since outlives it, the same row
/// highlighted again does not. The tint eases in when a row is highlighted
/// (the row it replaces eases out), and eases out as it fades.
class InventoryHighlight : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHold { 2500 };
    static constexpr std::chrono::milliseconds kFade { 600 };
    /// How long a new highlight takes to ease in.
    static constexpr std::chrono::milliseconds kEaseIn { 500 };

    explicit InventoryHighlight(Delay delay, QObject* parent = nullptr);

    const std::optional<QString>& flashedID() const { return m_flashedID; }
    /// True for the 0.6 s after a highlight's time is up, while its row fades
    /// out; the row no longer counts as highlighted then.
    bool isFading() const { return m_fading; }
    /// How much of the full tint the row of `id` shows now, 0 to 1.
    qreal level(const QString& id) const;
    /// The easing that moves the tint; tests step it.
    QVariantAnimation* motion() const { return m_motion; }

    /// Highlights `id` and starts its timer.
    void flash(const QString& id);
    /// A tag or account change with an entity flashes that row; everything else is ignored.
    void apply(const DomainBroadcast& broadcast);

Q_SIGNALS:
    void changed();

private:
    /// Eases the highlighted row from its level now to `target`, and the row
    /// it replaced (if any) to none, over `duration`.
    void ease(qreal target, std::chrono::milliseconds duration);

    Delay m_delay;
    std::optional<QString> m_flashedID;
    std::optional<QString> m_leavingID;
    bool m_fading = false;
    QVariantAnimation* m_motion;
    qreal m_level = 0;
    qreal m_levelFrom = 0;
    qreal m_levelTo = 0;
    qreal m_leavingLevel = 0;
    qreal m_leavingFrom = 0;
};

} // namespace pennafor

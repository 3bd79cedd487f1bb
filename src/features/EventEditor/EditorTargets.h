#pragma once

#include "core/models/EventDTO.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pennafor {

/// The prefill of a new event.
struct EventEditorSeed {
    QString subject;
    double amount = 0;
    std::optional<QString> accountID;
    std::optional<QString> forDate; ///< wire day
    QStringList tags;
    bool operator==(const EventEditorSeed&) const = default;
};

/// What the event editor edits: a new event in a group and account (with an
/// optional prefill), an existing event, or a new copy of one.
struct EventEditorTarget {
    enum class Kind { Create, Edit, Duplicate };
    Kind kind = Kind::Create;
    QString groupID;
    QString accountID;
    std::optional<EventEditorSeed> seed;
    EventDTO event; ///< for Edit and Duplicate

    static EventEditorTarget create(QString groupID, QString accountID, std::optional<EventEditorSeed> seed = {})
    {
        return { Kind::Create, std::move(groupID), std::move(accountID), std::move(seed), {} };
    }
    static EventEditorTarget edit(EventDTO event) { return { Kind::Edit, {}, {}, std::nullopt, std::move(event) }; }
    static EventEditorTarget duplicate(EventDTO event)
    {
        return { Kind::Duplicate, {}, {}, std::nullopt, std::move(event) };
    }
    /// "create-<group>-<seed subject>", "edit-<id>" or "duplicate-<id>": another id replaces an open sheet.
    QString id() const
    {
        switch (kind) {
        case Kind::Create:
            return QStringLiteral("create-") + groupID + QLatin1Char('-') + (seed ? seed->subject : QString());
        case Kind::Edit:
            return QStringLiteral("edit-") + event.id;
        case Kind::Duplicate:
            return QStringLiteral("duplicate-") + event.id;
        }
        return {};
    }
    bool operator==(const EventEditorTarget&) const = default;
};

/// What the transfer editor edits: a new transfer, or one leg of an existing one.
struct TransferEditorTarget {
    enum class Kind { Create, Edit };
    Kind kind = Kind::Create;
    QString groupID;
    EventDTO event; ///< the leg, for Edit

    static TransferEditorTarget create(QString groupID) { return { Kind::Create, std::move(groupID), {} }; }
    static TransferEditorTarget edit(EventDTO leg) { return { Kind::Edit, {}, std::move(leg) }; }
    /// "create-<group>" or "edit-<id>".
    QString id() const
    {
        return kind == Kind::Create ? QStringLiteral("create-") + groupID : QStringLiteral("edit-") + event.id;
    }
    bool operator==(const TransferEditorTarget&) const = default;
};

} // namespace pennafor

#pragma once

#include "core/models/EventDTO.h"
#include "core/models/reports/DashboardDTO.h"
#include "core/models/reports/EventGroupsDTO.h"
#include "core/models/reports/TopEventsDTO.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace pennafor {

class FeedSession;

/// One event flattened for display, from any of the four records that carry
/// one. Built anew for every rendering; reads the session, changes nothing.
/// Its members' texts (subject, notes, names) are as shown, each character
/// kept to its first units (TextRules::shownCharacters): what a row lays out
/// and draws again and again; the record keeps them whole.
struct EventRowModel {
    using Source = std::variant<EventDTO, TopEventDTO, RecentEventDTO, TagTransactionItem>;
    struct Tag {
        std::optional<QString> id; ///< none when no tag of the group has that name
        QString name;
        bool operator==(const Tag&) const = default;
    };

    QString id;
    QString subject;
    std::optional<QString> notes;
    QString forDate;
    std::optional<QString> createdOn;
    double amount = 0;
    std::optional<QString> currency;
    /// The amount in the base currency; absent when no conversion applies or
    /// none is possible (never the unconverted amount).
    std::optional<double> baseAmount;
    /// The currency of `baseAmount`.
    std::optional<QString> baseCurrency;
    std::optional<QString> accountID;
    QString accountText;
    std::optional<QString> userID;
    /// The name of the member `userID` names, also in a group of one.
    std::optional<QString> memberName;
    std::optional<QString> partnerName;
    /// The member ids the partner colour is chosen among (with `userID`);
    /// absent: the tertiary label colour.
    std::optional<QStringList> partnerColorMembers;
    QList<Tag> tags;
    std::optional<QString> iconID;
    bool isHidden = false;
    bool isTransfer = false;
    QString pieces;
    QList<AttachmentDTO> attachments;

    /// `replyBase` is the base currency of the reply that brought the record
    /// (the user's base currency when it was fetched). What the service
    /// converted (a top event's or a drill-down item's base amount) is
    /// labelled with it, so a later change of the base currency relabels no
    /// figure whose number stays; absent or empty, the session's. What the
    /// row converts itself follows the session.
    static EventRowModel make(const Source& source, const FeedSession* session, const QLocale& locale = QLocale(),
        const std::optional<QString>& replyBase = std::nullopt);
    /// One (id, name) per name, the id of the first session tag of exactly that name.
    static QList<Tag> named(const QStringList& names, const FeedSession* session);
    /// "" below 2 pieces, else "3×", "1,200×" in the locale's grouping.
    static QString piecesLabel(const std::optional<qint64>& quantity, const QLocale& locale = QLocale());
};

} // namespace pennafor

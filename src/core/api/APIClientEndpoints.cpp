// The named endpoint methods: each builds its path and hands method, body and
// response kind to the typed send (or the multipart upload).
#include "core/api/APIClient.h"

#include "core/api/PathEncoding.h"
#include "core/models/TransactionFullDTO.h"

namespace pennafor {

namespace {

using PathEncoding::id;

// For an id that encoding leaves unchanged, such as g1, this gives /groups/g1. The result has no
// trailing slash, so each caller appends segments that begin with their own.
QString groupPath(const QString& groupID)
{
    return QStringLiteral("/groups/") + id(groupID);
}

// Request bodies that one method alone sends; every key always written.
struct NameReq {
    // Both createGroup and renameGroup send this body, so a key added or renamed here changes both
    // requests.
    QString name;
    Json toJson() const { return FieldWriter().always("name", name).take(); }
};

// Filled by position in inviteUser. Both fields are QString, so swapping their order here would
// still compile and would send each value under the wrong key.
struct InviteReq {
    QString email;
    QString role;
    Json toJson() const { return FieldWriter().always("email", email).always("role", role).take(); }
};

struct RespondReq {
    bool accept = false;
    bool block = false;
    Json toJson() const { return FieldWriter().always("accept", accept).always("block", block).take(); }
};

struct RoleReq {
    QString role;
    Json toJson() const { return FieldWriter().always("role", role).take(); }
};

struct CurrencyReq {
    QString currencyCode;
    Json toJson() const { return FieldWriter().always("currencyCode", currencyCode).take(); }
};

struct SupportReq {
    QString name;
    QString email;
    QString description;
    Json toJson() const
    {
        return FieldWriter().always("name", name).always("email", email).always("description", description).take();
    }
};

} // namespace

// ---- Group data, events and notifications

QCoro::Task<QList<GroupUserDTO>> APIClient::members(QString groupID)
{
    // The parameter is taken by value so that the coroutine frame holds its own copy; a reference
    // could dangle once the task suspends and the caller's string is gone. The request is a named
    // local in the same frame and lives until the reply has arrived. Nothing here catches, so an
    // exception from the send reaches whoever awaits this task. The endpoints below follow the
    // same pattern.
    auto request = get<QList<GroupUserDTO>>(groupPath(groupID) + QStringLiteral("/users"));
    co_return co_await request;
}

QCoro::Task<QList<TransactionAccountDTO>> APIClient::accounts(QString groupID)
{
    auto request = get<QList<TransactionAccountDTO>>(groupPath(groupID) + QStringLiteral("/transactionAccounts"));
    co_return co_await request;
}

QCoro::Task<EventDTO> APIClient::event(QString eventID)
{
    auto request = get<TransactionFullDTO>(QStringLiteral("/transactions/") + id(eventID));
    // The reply is decoded as the full transaction shape and only then reduced by flattened(), so
    // callers receive an EventDTO and don't handle TransactionFullDTO themselves.
    const TransactionFullDTO full = co_await request;
    co_return full.flattened();
}

QCoro::Task<> APIClient::deleteEvent(QString eventID)
{
    // An event is addressed by its own id here, without its group, whereas the attachment
    // endpoints nest the same id below the group path.
    auto request = del(QStringLiteral("/transactions/") + id(eventID));
    co_await request;
}

QCoro::Task<QList<SubjectSuggestionDTO>> APIClient::subjectSuggestions(QString groupID)
{
    auto request = get<QList<SubjectSuggestionDTO>>(groupPath(groupID) + QStringLiteral("/subjectSuggestions"));
    co_return co_await request;
}

QCoro::Task<QList<TagFlavourDTO>> APIClient::tagFlavours(QString groupID, QString subject)
{
    // The subject is free text in a query string, so it goes through queryValue and not id. Joined
    // raw, a subject such as "Food & drink" would end at the ampersand, and the rest would be read
    // as another parameter.
    auto request = get<QList<TagFlavourDTO>>(
        groupPath(groupID) + QStringLiteral("/tagFlavours?subject=") + PathEncoding::queryValue(subject));
    co_return co_await request;
}

QCoro::Task<TodayPredictionsResponseDTO> APIClient::todaysPredictions(QString groupID)
{
    auto request
        = get<TodayPredictionsResponseDTO>(groupPath(groupID) + QStringLiteral("/transactions/predictions/today"));
    co_return co_await request;
}

QCoro::Task<AttachmentDTO> APIClient::uploadAttachment(QString groupID, QString eventID, QByteArray jpeg)
{
    const QString path
        = groupPath(groupID) + QStringLiteral("/transactions/") + id(eventID) + QStringLiteral("/attachments");
    // The part name, file name and media type are fixed, and nothing here converts or checks the
    // bytes, so the caller must pass data that is already JPEG.
    QList<MultipartPart> parts { MultipartPart::file(
        QStringLiteral("file"), QStringLiteral("image.jpg"), QStringLiteral("image/jpeg"), jpeg) };
    auto request = upload<AttachmentDTO>(path, std::move(parts), false);
    co_return co_await request;
}

QCoro::Task<> APIClient::deleteAttachment(QString groupID, QString eventID, QString attachmentID)
{
    auto request = del(groupPath(groupID) + QStringLiteral("/transactions/") + id(eventID)
        + QStringLiteral("/attachments/") + id(attachmentID));
    co_await request;
}

QCoro::Task<DeleteTagPreCheckResponse> APIClient::deleteTagPreCheck(QString groupID, QString tagID)
{
    // This only asks. deleteTag doesn't call it, so a caller that wants the answer before deleting
    // must await this one first.
    auto request = get<DeleteTagPreCheckResponse>(
        groupPath(groupID) + QStringLiteral("/tags/") + id(tagID) + QStringLiteral("/deletePreCheck"));
    co_return co_await request;
}

QCoro::Task<> APIClient::setAccountArchived(QString groupID, QString accountID, bool archived)
{
    // The initialiser is positional with the account id before the group id, the reverse of this
    // method's parameters. Both are QString, so a swap would compile and put each id in the
    // other's field.
    auto request
        = put(groupPath(groupID) + QStringLiteral("/transactionAccounts/") + id(accountID) + QStringLiteral("/archive"),
            ArchiveAccountRequest { accountID, groupID, archived });
    co_await request;
}

QCoro::Task<DeleteAccountPreCheckResponse> APIClient::deleteAccountPreCheck(QString groupID, QString accountID)
{
    auto request = get<DeleteAccountPreCheckResponse>(groupPath(groupID) + QStringLiteral("/transactionAccounts/")
        + id(accountID) + QStringLiteral("/deletePreCheck"));
    co_return co_await request;
}

QCoro::Task<QString> APIClient::createAccount(QString groupID, SaveAccountRequest request)
{
    // The reply is decoded as a plain string, not as an account object. The request is moved
    // because this coroutine has no further use for its copy.
    auto sending = post<QString>(groupPath(groupID) + QStringLiteral("/transactionAccounts"), std::move(request));
    co_return co_await sending;
}

QCoro::Task<> APIClient::updateAccount(QString groupID, SaveAccountRequest request)
{
    // The path is the same as for createAccount and names only the group; the verb tells the two
    // apart, and which account to change has to come from the request body.
    auto sending = put(groupPath(groupID) + QStringLiteral("/transactionAccounts"), std::move(request));
    co_await sending;
}

QCoro::Task<> APIClient::deleteAccount(QString groupID, QString accountID, DeleteAccountRequest request)
{
    // Unlike deleteEvent, this DELETE carries a body: the account id goes into the path and the
    // caller's request travels with it.
    auto sending
        = del(groupPath(groupID) + QStringLiteral("/transactionAccounts/") + id(accountID), std::move(request));
    co_await sending;
}

QCoro::Task<QString> APIClient::createTag(QString groupID, SaveTagRequest request)
{
    auto sending = post<QString>(groupPath(groupID) + QStringLiteral("/tags"), std::move(request));
    co_return co_await sending;
}

QCoro::Task<> APIClient::updateTag(QString groupID, SaveTagRequest request)
{
    auto sending = put(groupPath(groupID) + QStringLiteral("/tags"), std::move(request));
    co_await sending;
}

QCoro::Task<> APIClient::deleteTag(QString groupID, QString tagID, DeleteTagRequest request)
{
    auto sending = del(groupPath(groupID) + QStringLiteral("/tags/") + id(tagID), std::move(request));
    co_await sending;
}

QCoro::Task<QList<LimitDTO>> APIClient::limits(QString groupID)
{
    auto request = get<QList<LimitDTO>>(groupPath(groupID) + QStringLiteral("/limits"));
    co_return co_await request;
}

QCoro::Task<> APIClient::deleteLimit(QString groupID, QString limitID)
{
    auto request = del(groupPath(groupID) + QStringLiteral("/limits/") + id(limitID));
    co_await request;
}

QCoro::Task<QList<NotificationDTO>> APIClient::notificationsPaged(qint64 pageIndex, qint64 pageSize)
{
    // Page 2 with size 50 gives /notifications/paged?pageIndex=2&pageSize=50. QString::number
    // writes plain digits whatever the locale, so the values need no encoding. No range is
    // checked: zero or negative numbers are sent as given.
    auto request = get<QList<NotificationDTO>>(QStringLiteral("/notifications/paged?pageIndex=")
        + QString::number(pageIndex) + QStringLiteral("&pageSize=") + QString::number(pageSize));
    co_return co_await request;
}

QCoro::Task<> APIClient::dismissNotification(QString notificationID)
{
    // The path holds the whole instruction, so the body is EmptyBody. The reply is read as Empty,
    // and a caller learns of success only by the task finishing without an exception.
    auto request = post<Empty>(
        QStringLiteral("/notifications/") + id(notificationID) + QStringLiteral("/dismiss"), EmptyBody {});
    co_await request;
}

QCoro::Task<> APIClient::markNotificationsSeen(QString uptoID)
{
    auto request = patch(QStringLiteral("/notifications/") + id(uptoID) + QStringLiteral("/markSeen"));
    co_await request;
}

// ---- Membership, preferences, hints, set-up, support, receipt scans

QCoro::Task<InvitationDTO> APIClient::inviteUser(QString groupID, QString email, QString role)
{
    auto request = post<InvitationDTO>(groupPath(groupID) + QStringLiteral("/invitations"), InviteReq { email, role });
    co_return co_await request;
}

QCoro::Task<QList<InvitationDTO>> APIClient::groupInvitations(QString groupID)
{
    auto request = get<QList<InvitationDTO>>(groupPath(groupID) + QStringLiteral("/invitations"));
    co_return co_await request;
}

QCoro::Task<> APIClient::cancelInvitation(QString groupID, QString invitationID)
{
    auto request = del(groupPath(groupID) + QStringLiteral("/invitations/") + id(invitationID));
    co_await request;
}

QCoro::Task<> APIClient::respondToInvitation(QString invitationID, bool accept, bool block)
{
    // Accept comes first, then block; both are bool, so the compiler won't notice a swap. The
    // flags are sent as given, with no check on how they combine.
    auto request = post<Empty>(
        QStringLiteral("/invitations/") + id(invitationID) + QStringLiteral("/respond"), RespondReq { accept, block });
    co_await request;
}

QCoro::Task<> APIClient::removeMember(QString groupID, QString userID)
{
    auto request = del(groupPath(groupID) + QStringLiteral("/users/") + id(userID));
    co_await request;
}

QCoro::Task<> APIClient::leaveGroup(QString groupID)
{
    // The request names no user, unlike removeMember, which puts the id of the member to remove in
    // the path.
    auto request = post<Empty>(groupPath(groupID) + QStringLiteral("/leave"), EmptyBody {});
    co_await request;
}

QCoro::Task<> APIClient::changeRole(QString groupID, QString userID, QString role)
{
    auto request
        = put(groupPath(groupID) + QStringLiteral("/users/") + id(userID) + QStringLiteral("/role"), RoleReq { role });
    co_await request;
}

QCoro::Task<GroupDTO> APIClient::createGroup(QString name)
{
    auto request = post<GroupDTO>(QStringLiteral("/groups"), NameReq { name });
    co_return co_await request;
}

QCoro::Task<GroupDTO> APIClient::renameGroup(QString groupID, QString name)
{
    // Goes through sendPublic because the reply, the group as a GroupDTO, is handed back to the
    // caller. The put calls in the other endpoints here yield no value.
    auto request = sendPublic<GroupDTO, NameReq>(groupPath(groupID), QByteArray("PUT"), NameReq { name });
    co_return co_await request;
}

QCoro::Task<UserPreferencesDTO> APIClient::preferences(QString userID)
{
    auto request = get<UserPreferencesDTO>(QStringLiteral("/users/") + id(userID) + QStringLiteral("/preferences"));
    co_return co_await request;
}

QCoro::Task<> APIClient::markHint(QString key, QString action)
{
    // The path says "me" where preferences() takes a user id, so this works without one. Key and
    // action are encoded separately, and the slash between them is added afterwards so that it
    // stays a separator.
    auto request
        = post<Empty>(QStringLiteral("/users/me/hints/") + id(key) + QLatin1Char('/') + id(action), EmptyBody {});
    co_await request;
}

QCoro::Task<> APIClient::completeSetupCurrency(QString code)
{
    auto request = post<Empty>(QStringLiteral("/users/me/initial-setup/currency"), CurrencyReq { code });
    co_await request;
}

QCoro::Task<> APIClient::submitSupportInquiry(QString name, QString email, QString description)
{
    auto request = post<Empty>(QStringLiteral("/support/inquiry"), SupportReq { name, email, description });
    co_await request;
}

QCoro::Task<ReceiptScanResultDTO> APIClient::scanReceipt(QString scanID, QString groupID, QList<QByteArray> segments)
{
    // The scan id comes from the caller, who needs the same id later to read, update, commit or
    // discard the scan. Both ids are form fields here, not path segments, so they are passed
    // without id().
    QList<MultipartPart> parts { MultipartPart::field(QStringLiteral("scanId"), scanID),
        MultipartPart::field(QStringLiteral("groupId"), groupID) };
    // Every image uses the part name "segments", and the file name carries its one-based position:
    // three images become segment-1.jpg, segment-2.jpg and segment-3.jpg, in list order. An empty
    // list adds nothing, and the upload then holds just the two id fields.
    for (qsizetype i = 0; i < segments.size(); ++i) {
        parts.append(MultipartPart::file(QStringLiteral("segments"), QStringLiteral("segment-%1.jpg").arg(i + 1),
            QStringLiteral("image/jpeg"), segments[i]));
    }
    auto request = upload<ReceiptScanResultDTO>(QStringLiteral("/receipt-scans"), std::move(parts), true);
    co_return co_await request;
}

QCoro::Task<ReceiptScanBatchDTO> APIClient::receiptScanBatch(QString scanID)
{
    auto request = get<ReceiptScanBatchDTO>(QStringLiteral("/receipt-scans/") + id(scanID) + QStringLiteral("/events"));
    co_return co_await request;
}

QCoro::Task<ReceiptScanBatchDeleteResultDTO> APIClient::deleteReceiptScanBatch(QString scanID)
{
    // Uses sendPublic and not del because the reply is decoded and returned. EmptyBody merely
    // fills the template's body type; std::nullopt means that no body value is passed.
    auto request = sendPublic<ReceiptScanBatchDeleteResultDTO, EmptyBody>(
        QStringLiteral("/receipt-scans/") + id(scanID) + QStringLiteral("/events"), QByteArray("DELETE"), std::nullopt);
    co_return co_await request;
}

QCoro::Task<> APIClient::discardReceiptScan(QString scanID)
{
    // Targets the scan itself, whereas deleteReceiptScanBatch targets the /events path below it
    // and returns a result. The two aren't interchangeable.
    auto request = del(QStringLiteral("/receipt-scans/") + id(scanID));
    co_await request;
}

QCoro::Task<ReceiptScanCommitResultDTO> APIClient::commitReceiptScan(QString scanID, ReceiptScanCommitRequest request)
{
    auto sending = post<ReceiptScanCommitResultDTO>(
        QStringLiteral("/receipt-scans/") + id(scanID) + QStringLiteral("/commit"), std::move(request));
    co_return co_await sending;
}

QCoro::Task<ReceiptScanBatchUpdateResultDTO> APIClient::updateReceiptScanBatch(
    QString scanID, ReceiptScanBatchUpdateRequest request)
{
    // Shares its path with receiptScanBatch and deleteReceiptScanBatch; only the verb differs, so
    // a change to the path has to be made in all three.
    auto sending = sendPublic<ReceiptScanBatchUpdateResultDTO, ReceiptScanBatchUpdateRequest>(
        QStringLiteral("/receipt-scans/") + id(scanID) + QStringLiteral("/events"), QByteArray("PUT"),
        std::move(request));
    co_return co_await sending;
}

} // namespace pennafor

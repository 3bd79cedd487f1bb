#pragma once

#include "core/api/APIError.h"
#include "core/api/NetworkReachability.h"
#include "core/api/NetworkTransfer.h"
#include "core/api/ResponseNames.h"
#include "core/models/AccountTagRequests.h"
#include "core/models/EventDTO.h"
#include "core/models/GroupDTO.h"
#include "core/models/InvitationDTO.h"
#include "core/models/JsonFields.h"
#include "core/models/LimitDTO.h"
#include "core/models/NotificationDTO.h"
#include "core/models/PageDTO.h"
#include "core/models/PredictionDTOs.h"
#include "core/models/SubjectSuggestionDTO.h"
#include "core/models/TransactionAccountDTO.h"
#include "core/models/UserPreferencesDTO.h"
#include "core/models/receipts/ReceiptBatchDTO.h"
#include "core/models/receipts/ReceiptScanResultDTO.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace pennafor {

Q_DECLARE_LOGGING_CATEGORY(lcApi)

struct TokenResponse;

/// The one road to the service's REST interface. Lives on the GUI thread;
/// every operation is a coroutine, so any number of requests overlap while
/// the client's own state (the running token refresh and the live channel's
/// connection id) is only touched between suspensions.
///
/// Every authorised request takes a token that lives more than 30 more
/// seconds (one shared refresh otherwise), repeats itself exactly once after
/// HTTP 401 with a freshly refreshed token, and turns any other final status
/// outside 200..299 into the APIError read from the reply's body.
///
/// Typed and raw requests to a service off this machine wait while the system
/// says the network is down, and go out once it is back; their time limit runs
/// only once sent. Multipart uploads never wait: offline they fail at once.
class APIClient : public QObject {
    Q_OBJECT
public:
    /// Where requests go. The app uses the compiled-in deployment; tests point
    /// a client of their own at a loopback server.
    struct Endpoints {
        QUrl apiBaseURL; ///< origin without a trailing slash
        QUrl tokenEndpoint;
        QString clientID;
    };
    static Endpoints deploymentEndpoints();

    /// The app's client, created on first use on the GUI thread with the
    /// deployment's endpoints (tests repoint it with `setEndpoints`).
    static APIClient& shared();

    explicit APIClient(Endpoints endpoints, QObject* parent = nullptr);
    ~APIClient() override;

    /// Response marker: only the status counts, the body is never read.
    struct Empty { };
    /// The body without fields: sent as {} with the JSON content type.
    struct EmptyBody {
        Json toJson() const { return Json::object(); }
    };
    /// One part of a multipart/form-data body. Names and file names are the
    /// callers' fixed texts and are written between quotes unescaped.
    struct MultipartPart {
        enum class Kind { Field, File };
        Kind kind = Kind::Field;
        QString name;
        QString value; ///< a field's text, sent as UTF-8
        QString fileName;
        QString mimeType;
        QByteArray data; ///< a file's bytes, sent as they are

        static MultipartPart field(QString name, QString value);
        static MultipartPart file(QString name, QString fileName, QString mimeType, QByteArray data);
    };

    /// The live channel's connection id, sent on every non-GET typed request
    /// while held. Absent clears it.
    /// Stores the hub's connection id (none clears it). An id that could not
    /// go into a header (a control character) is dropped.
    void setSignalrConnectionID(std::optional<QString> id);
    const std::optional<QString>& signalrConnectionID() const { return m_signalrConnectionID; }

    /// A usable access token, for callers that connect on their own (the hub).
    QCoro::Task<QString> currentAccessToken() { return validAccessToken(); }
    /// A newly refreshed access token, for callers whose own request was
    /// refused with the current one (the hub's negotiate).
    QCoro::Task<QString> refreshedAccessToken() { return forceRefresh(); }

    // ---- Typed requests. R: a record, QList<record>, PageDTO<...>, qint64, QString or Empty.
    // B: a record with `Json toJson() const`, EmptyBody, or Json.

    /// A typed reply whose body is larger than this is read on a worker
    /// thread, so that a long list (a subject's whole history) never holds the
    /// GUI thread; a smaller one is read at once. Replies may therefore end in
    /// another order than their requests went out.
    static constexpr qsizetype kWorkerReadBytes = 64 * 1024;

    template <class R>
    QCoro::Task<R> get(QString path)
    {
        return send<R, EmptyBody>(std::move(path), QByteArrayLiteral("GET"), std::nullopt);
    }
    /// A GET whose reply is read on a worker thread whatever its size: for
    /// small replies that come many in a row (the pages of a long window
    /// fetched again), whose reads would otherwise hold the GUI thread one
    /// after another.
    template <class R>
    QCoro::Task<R> getOnWorker(QString path)
    {
        return send<R, EmptyBody>(std::move(path), QByteArrayLiteral("GET"), std::nullopt, 0);
    }
    template <class R, class B>
    QCoro::Task<R> post(QString path, B body)
    {
        return send<R, B>(std::move(path), QByteArrayLiteral("POST"), std::move(body));
    }
    template <class B>
    QCoro::Task<> put(QString path, B body)
    {
        auto request = send<Empty, B>(std::move(path), QByteArray("PUT"), std::move(body));
        co_await request;
    }
    /// DELETE without a body.
    QCoro::Task<> del(QString path);
    template <class B>
    QCoro::Task<> del(QString path, B body)
    {
        auto request = send<Empty, B>(std::move(path), QByteArray("DELETE"), std::move(body));
        co_await request;
    }
    QCoro::Task<> patch(QString path);
    /// Any method; an absent body sends no body and no Content-Type.
    template <class R, class B = EmptyBody>
    QCoro::Task<R> sendPublic(QString path, QByteArray method, std::optional<B> body = std::nullopt)
    {
        return send<R, B>(std::move(path), std::move(method), std::move(body));
    }

    // ---- Raw bytes and multipart uploads.

    /// An authorised request whose reply bytes are returned as they are
    /// (photos, PDF reports, export archives). A transfer failure is thrown as
    /// the TransportError it is; a server-given path that leaves the API
    /// origin is refused.
    QCoro::Task<QByteArray> bytes(
        QString path, QByteArray method = QByteArrayLiteral("GET"), std::optional<Json> jsonBody = std::nullopt);

    /// A multipart/form-data POST, "X-Locale" only when `locale`. A transfer
    /// failure becomes APIError status 0; a 2xx reply that does not read as R
    /// throws the reader's DecodeError as it is.
    template <class R>
    QCoro::Task<R> upload(QString path, QList<MultipartPart> parts, bool locale)
    {
        auto exchanging = uploadExchange(std::move(path), std::move(parts), locale);
        const QByteArray data = co_await exchanging;
        auto reading = readReply<R>(m_uploadSession, data);
        co_return co_await reading;
    }
    template <class R>
    QCoro::Task<R> upload(QString path, QByteArray fileData, QString fileName, QString mimeType)
    {
        return upload<R>(std::move(path),
            { MultipartPart::file(
                QStringLiteral("file"), std::move(fileName), std::move(mimeType), std::move(fileData)) },
            false);
    }

    /// The exact multipart body for `parts` framed by `boundary`.
    static QByteArray multipartBody(const QList<MultipartPart>& parts, const QByteArray& boundary);

    // ---- Errors and query builders.

    static APIError decodeError(int status, const QByteArray& data) { return APIError::fromReply(status, data); }

    /// prefix + "accountIds=<id>"... "userIds=<id>"... "tagIds=<id>"... joined
    /// by "&"; the empty text (no prefix) when there are no ids.
    static QString filterQuery(
        const QStringList& accountIds, const QStringList& memberIds, const QStringList& tagIds, const QString& prefix);
    /// "&accountIds=<id>"... "&userIds=<id>"...
    static QString filterTail(const QStringList& accountIds, const QStringList& memberIds);
    /// "?from=<from>&to=<to>", "&accountId=<id>" when given, "&userIds=<id>"...
    static QString reportTail(
        const QString& from, const QString& to, const std::optional<QString>& accountId, const QStringList& memberIds);

    // ---- Endpoint methods: group data, events and notifications. Ids go into
    // the path as encoded segments; an empty id fails before sending.

    QCoro::Task<QList<GroupUserDTO>> members(QString groupID);
    QCoro::Task<QList<TransactionAccountDTO>> accounts(QString groupID);
    /// The single event, read whole and flattened into the feed's record.
    QCoro::Task<EventDTO> event(QString id);
    QCoro::Task<> deleteEvent(QString id);
    QCoro::Task<QList<SubjectSuggestionDTO>> subjectSuggestions(QString groupID);
    QCoro::Task<QList<TagFlavourDTO>> tagFlavours(QString groupID, QString subject);
    QCoro::Task<TodayPredictionsResponseDTO> todaysPredictions(QString groupID);
    /// One JPEG as the "file" part "image.jpg"; no "X-Locale".
    QCoro::Task<AttachmentDTO> uploadAttachment(QString groupID, QString eventID, QByteArray jpeg);
    QCoro::Task<> deleteAttachment(QString groupID, QString eventID, QString attachmentID);
    QCoro::Task<DeleteTagPreCheckResponse> deleteTagPreCheck(QString groupID, QString tagID);
    QCoro::Task<> setAccountArchived(QString groupID, QString accountID, bool archived);
    QCoro::Task<DeleteAccountPreCheckResponse> deleteAccountPreCheck(QString groupID, QString accountID);
    /// POST to the group's accounts; the new id as the service answers it.
    QCoro::Task<QString> createAccount(QString groupID, SaveAccountRequest request);
    /// PUT to the group's accounts; the id travels in the body.
    QCoro::Task<> updateAccount(QString groupID, SaveAccountRequest request);
    /// DELETE with the strategy in the body.
    QCoro::Task<> deleteAccount(QString groupID, QString accountID, DeleteAccountRequest request);
    QCoro::Task<QString> createTag(QString groupID, SaveTagRequest request);
    QCoro::Task<> updateTag(QString groupID, SaveTagRequest request);
    QCoro::Task<> deleteTag(QString groupID, QString tagID, DeleteTagRequest request);
    QCoro::Task<QList<LimitDTO>> limits(QString groupID);
    QCoro::Task<> deleteLimit(QString groupID, QString limitID);
    QCoro::Task<QList<NotificationDTO>> notificationsPaged(qint64 pageIndex, qint64 pageSize);
    QCoro::Task<> dismissNotification(QString id);
    QCoro::Task<> markNotificationsSeen(QString uptoID);

    // ---- Endpoint methods: membership, preferences, hints, set-up, support, receipt scans.

    QCoro::Task<InvitationDTO> inviteUser(QString groupID, QString email, QString role);
    QCoro::Task<QList<InvitationDTO>> groupInvitations(QString groupID);
    QCoro::Task<> cancelInvitation(QString groupID, QString invitationID);
    QCoro::Task<> respondToInvitation(QString id, bool accept, bool block);
    QCoro::Task<> removeMember(QString groupID, QString userID);
    QCoro::Task<> leaveGroup(QString groupID);
    QCoro::Task<> changeRole(QString groupID, QString userID, QString role);
    QCoro::Task<GroupDTO> createGroup(QString name);
    QCoro::Task<GroupDTO> renameGroup(QString groupID, QString name);
    QCoro::Task<UserPreferencesDTO> preferences(QString userID);
    /// The key and action go into the path as encoded segments.
    QCoro::Task<> markHint(QString key, QString action);
    QCoro::Task<> completeSetupCurrency(QString code);
    /// A 429 reaches the caller as APIError status 429 (rate limited).
    QCoro::Task<> submitSupportInquiry(QString name, QString email, QString description);
    /// The receipt's photo segments as one multipart POST with "X-Locale":
    /// the fields "scanId" and "groupId", then "segments" files
    /// "segment-1.jpg", "segment-2.jpg", ... in order.
    QCoro::Task<ReceiptScanResultDTO> scanReceipt(QString scanID, QString groupID, QList<QByteArray> segments);
    QCoro::Task<ReceiptScanBatchDTO> receiptScanBatch(QString scanID);
    /// DELETE without a body; the reply lists what was deleted.
    QCoro::Task<ReceiptScanBatchDeleteResultDTO> deleteReceiptScanBatch(QString scanID);
    QCoro::Task<> discardReceiptScan(QString scanID);
    /// POST of the reviewed events of a read scan.
    QCoro::Task<ReceiptScanCommitResultDTO> commitReceiptScan(QString scanID, ReceiptScanCommitRequest request);
    /// PUT of a saved scan's edited events.
    QCoro::Task<ReceiptScanBatchUpdateResultDTO> updateReceiptScanBatch(
        QString scanID, ReceiptScanBatchUpdateRequest request);

    // ---- Test seams.

    /// Tests only: send to a loopback server instead of the deployment.
    void setEndpoints(Endpoints endpoints) { m_endpoints = std::move(endpoints); }
    const Endpoints& endpoints() const { return m_endpoints; }
    /// Per-transfer limits: `request` without progress (every request),
    /// `upload` for a whole multipart upload.
    struct TimeLimits {
        std::chrono::milliseconds request { 60'000 };
        std::chrono::milliseconds upload { 300'000 };
    };
    /// Tests only: shorter limits.
    void setTimeLimits(TimeLimits limits) { m_limits = limits; }
    /// Where typed and raw requests learn whether the network is down; the
    /// system's source when none is set (or the one set has gone).
    void setReachability(NetworkReachability* reachability) { m_reachability = reachability; }
    /// Seconds since 1970 with fractions; the system clock by default.
    void setClock(std::function<double()> now) { m_now = std::move(now); }
    /// The clock token expiries are reckoned on.
    double now() const { return m_now(); }
    /// Whether the app still holds a session that has not ended. A refresh the
    /// identity provider refuses for good announces the session's end only
    /// then, so the end is announced once and a late 401 after sign-out says
    /// nothing. Without a check, a stored token counts as a session.
    void setSessionCheck(std::function<bool()> holdsSession) { m_holdsSession = std::move(holdsSession); }

Q_SIGNALS:
    /// A refresh grant went out to the identity provider (observed by tests).
    void refreshGrantSent();

private:
    struct Reply {
        int status = 0;
        QByteArray data;
    };
    using BodyWriter = std::function<QByteArray()>;

    /// `workerReadBytes`: a reply body larger than this is read on a worker.
    template <class R, class B>
    QCoro::Task<R> send(
        QString path, QByteArray method, std::optional<B> body, qsizetype workerReadBytes = kWorkerReadBytes)
    {
        BodyWriter writer;
        if (body) {
            writer = [record = std::move(*body)]() -> QByteArray {
                if constexpr (std::is_same_v<B, Json>)
                    return QByteArray::fromStdString(record.dump());
                else
                    return QByteArray::fromStdString(record.toJson().dump());
            };
        }
        auto exchanging = exchange(path, method, std::move(writer));
        const Reply reply = co_await exchanging;
        if constexpr (std::is_same_v<R, Empty>) {
            co_return Empty {};
        } else {
            try {
                auto reading = readReply<R>(m_session, reply.data, workerReadBytes);
                co_return co_await reading;
            } catch (const DecodeError& error) {
                throw decodeFailure(ResponseName<R>::name(), path, error, reply.status);
            } catch (const Json::exception&) {
                // The library's text quotes the body; only the kind is kept.
                throw decodeFailure(ResponseName<R>::name(), path, DecodeError({}, "unreadable value"), reply.status);
            }
        }
    }

    /// Gives the memory a worker's read freed back to the system: the
    /// allocator keeps it for that thread otherwise, long after the read.
    static void returnFreedMemory();

    template <class R>
    static R readNow(const QByteArray& data)
    {
        return fromJson<R>(parseJson(std::string_view(data.constData(), std::size_t(data.size()))));
    }

    /// Reads a reply body as R: at once, or on a worker thread when larger
    /// than `workerReadBytes`. The reader's failure is thrown here, on the
    /// awaiting thread. A read still running when the client goes ends as a
    /// cancel (through `session`, like a request still out); the worker then
    /// runs on to its end and its value is dropped.
    template <class R>
    QCoro::Task<R> readReply(
        QNetworkAccessManager& session, QByteArray data, qsizetype workerReadBytes = kWorkerReadBytes)
    {
        if (data.size() <= workerReadBytes)
            co_return readNow<R>(data);
        // A small read frees little: the heap is trimmed after large ones only.
        const bool large = data.size() > kWorkerReadBytes;
        struct Read {
            std::optional<R> value;
            std::exception_ptr failure;
        };
        const auto outcome = std::make_shared<Read>();
        const QFuture<void> reading = QtConcurrent::run([outcome, data = std::move(data), large] {
            try {
                outcome->value = readNow<R>(data);
            } catch (...) {
                outcome->failure = std::current_exception();
            }
            if (large)
                returnFreedMemory();
        });
        try {
            auto waiting = waitForWork(session, reading);
            co_await waiting;
        } catch (const TransportError& error) {
            throw error.toAPIError();
        }
        if (outcome->failure)
            std::rethrow_exception(outcome->failure);
        co_return std::move(*outcome->value);
    }

    /// Token, request, one retry after 401, status check: the 2xx reply.
    bool holdsSession() const;
    QCoro::Task<Reply> authorised(std::function<QCoro::Task<Reply>(const QString&)> attempt);
    QCoro::Task<Reply> exchange(QString path, QByteArray method, BodyWriter body);
    /// The typed request builder: one request with the common headers.
    QCoro::Task<Reply> perform(
        const QString& path, const QByteArray& method, const BodyWriter& body, const QString& token);
    QCoro::Task<Reply> performRaw(
        const QString& path, const QByteArray& method, const std::optional<QByteArray>& body, const QString& token);
    QCoro::Task<Reply> uploadAttempt(
        const QString& path, const QList<MultipartPart>& parts, bool locale, const QString& token);
    QCoro::Task<QByteArray> uploadExchange(QString path, QList<MultipartPart> parts, bool locale);
    /// Logs the decode failure (type, path without its query, the reader's
    /// reason; never the body) and makes the "decode" error.
    static APIError decodeFailure(const QString& typeName, const QString& path, const DecodeError& error, int status);

    /// Base address + path, or nothing when that does not parse or leaves
    /// the API origin.
    std::optional<QUrl> requestURL(const QString& path) const;
    /// Holds a request for `url` back while the network is down (never for
    /// this machine); a cancel while waiting is thrown as a TransportError.
    QCoro::Task<> waitForNetworkTo(const QUrl& url);

    QCoro::Task<QString> validAccessToken();
    QCoro::Task<QString> forceRefresh();
    QCoro::Task<QString> runRefresh();
    QCoro::Task<TokenResponse> postRefreshGrant(QString refreshToken);

    Endpoints m_endpoints;
    QNetworkAccessManager m_session; ///< typed and raw requests
    QNetworkAccessManager m_uploadSession; ///< multipart uploads
    QNetworkAccessManager m_identitySession; ///< the identity provider's form posts
    std::optional<QString> m_signalrConnectionID;
    class RefreshFlight;
    std::shared_ptr<RefreshFlight> m_refresh; ///< the refresh now running
    std::function<double()> m_now;
    std::function<bool()> m_holdsSession;
    TimeLimits m_limits;
    QPointer<NetworkReachability> m_reachability;
};

} // namespace pennafor

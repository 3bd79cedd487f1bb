/*
 * Gives the events feed its view of the app's session through the `FeedSession` interface, so feed
 * code can depend on that interface rather than on `Session` itself. The adapter does not own the
 * session and may outlive it.
 */
#pragma once

#include "core/events/FeedSession.h"

#include <QPointer>

namespace pennafor {

class Session;

/// The app's `Session` as the events feed reads it.
class SessionFeedAdapter : public FeedSession {
    Q_OBJECT
public:
    // Takes a reference because a session must exist when the signals are connected; later it may
    // go away. `parent` owns the adapter in the usual Qt way and need not be the session.
    explicit SessionFeedAdapter(Session& session, QObject* parent = nullptr);

    std::optional<QString> activeGroupID() const override;
    std::optional<GroupDTO> activeGroup() const override;
    QList<TransactionAccountDTO> accounts() const override;
    QList<TagDTO> tags() const override;
    QList<GroupUserDTO> members() const override;
    QList<CurrencyDTO> currencies() const override;
    std::optional<UserPreferencesDTO> preferences() const override;
    std::optional<CurrencyRatesResponseDTO> rates() const override;
    std::optional<ReceiptScanAvailabilityDTO> receiptScanning() const override;
    bool canEdit() const override;
    bool canModify(const std::optional<QString>& ownerID) const override;
    QString roleExplanation(const std::optional<QString>& ownerID) const override;
    std::optional<QString> eventIcon(const QStringList& tagIDs) const override;
    std::optional<QString> eventIconForTagNames(const QStringList& tagNames) const override;
    std::optional<QString> tagIcon(const std::optional<QString>& tagID) const override;

    QCoro::Task<> loadRates() override;
    QCoro::Task<> loadCurrencies() override;
    QCoro::Task<> loadReceiptScanAvailability() override;
    QCoro::Task<> loadGroupContext() override;

private:
    // Not owned. It becomes null by itself when the session is destroyed, so test it before each
    // use.
    QPointer<Session> m_session;
};

} // namespace pennafor

/*
 * Holds the form state of a transfer between two accounts and turns it into a create or update
 * request. Setters store a changed value and emit changed(). seed() fills the form once, from the
 * active accounts or from the opened leg, and keeps a snapshot of that starting state.
 * fillMarketRate() and save() are coroutines: both copy what they need before waiting and check
 * that the model still exists before touching it again. Amounts stay as typed text and are parsed
 * by TransferNumber wherever a number is needed.
 */
#include "features/EventEditor/TransferEditorModel.h"

#include "core/AmountExpression.h"
#include "core/AppNotices.h"
#include "core/CFormat.h"
#include "core/Format.h"
#include "core/api/APIClient.h"
#include "core/api/CreateOnce.h"
#include "core/models/CreateEventRequest.h"
#include "core/models/TransferDTOs.h"
#include "core/session/Session.h"
#include "features/EventEditor/TransferNumber.h"

#include <QPointer>

#include <cmath>

namespace pennafor {

namespace {

// Unreadable text, zero, negative values and values outside AmountExpression's bound all give
// false.
bool readsPositive(const QString& text)
{
    const auto value = TransferNumber::read(text);
    return value && *value > 0 && AmountExpression::withinBound(*value);
}

} // namespace

TransferEditorModel::TransferEditorModel(
    Session& session, TransferEditorTarget target, std::optional<EventDTO> counterpart, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_target(std::move(target))
    , m_counterpart(std::move(counterpart))
{ }

// Fills members directly rather than through the setters, so listeners get one changed() for the
// whole form. A repeated call returns early and leaves the user's edits alone.
void TransferEditorModel::seed()
{
    if (m_seeded)
        return;
    if (m_target.kind == TransferEditorTarget::Kind::Create) {
        const QList<TransactionAccountDTO> active = m_session.activeAccounts();
        // With a single active account the destination stays empty, and isValid() refuses the form
        // until one is chosen.
        m_sourceID = active.size() > 0 ? active[0].id : QString();
        m_destinationID = active.size() > 1 ? active[1].id : QString();
    } else {
        seedFromLeg(m_target.event);
    }
    m_seeded = true;
    // Taken after every field is filled, so the snapshot matches the untouched form.
    m_seededState = currentState();
    Q_EMIT changed();
}

// Either leg may be the one opened, and the sign of its amount tells which. A leg of -50 is the
// debit, so the counterpart serves as the credit; a leg of 50 is the credit and the counterpart
// the debit. Amounts are shown without sign.
void TransferEditorModel::seedFromLeg(const EventDTO& leg)
{
    m_sourceID = leg.transferFromAccountId.value_or(leg.transactionAccountId);
    m_destinationID = leg.transferToAccountId.value_or(leg.transactionAccountId);
    const bool openedDebit = leg.amount < 0;
    const std::optional<EventDTO> debit = openedDebit ? std::optional<EventDTO>(leg) : m_counterpart;
    const std::optional<EventDTO> credit = openedDebit ? m_counterpart : std::optional<EventDTO>(leg);
    const bool cross = isCrossCurrency();
    const int sourceDigits = m_session.currencyDecimals(m_sourceID);
    // Without a debit leg, the opened leg's amount can stand in only when both accounts share a
    // currency. Across currencies it is the destination's figure, so the source amount stays
    // blank.
    if (debit)
        m_amountText = Format::editableAmount(std::abs(debit->amount), sourceDigits);
    else if (!cross)
        m_amountText = Format::editableAmount(std::abs(leg.amount), sourceDigits);
    if (cross && credit)
        m_destinationAmountText
            = Format::editableAmount(std::abs(credit->amount), m_session.currencyDecimals(m_destinationID));
    // A day that can't be parsed falls back to today.
    m_date = Format::wireDay().day(leg.forDate).value_or(QDate::currentDate());
    m_notes = leg.notes;
    m_isHidden = leg.isHidden;
    m_selectedTags = QSet<QString>(leg.tags.begin(), leg.tags.end());
}

void TransferEditorModel::setSourceID(const QString& id)
{
    if (id == m_sourceID)
        return;
    m_sourceID = id;
    // Called by the setters of the accounts and both amounts, the values fillMarketRate() reads or
    // writes. Date, notes, visibility and tags play no part in the conversion.
    supersedeRate();
    Q_EMIT changed();
}

void TransferEditorModel::setDestinationID(const QString& id)
{
    if (id == m_destinationID)
        return;
    m_destinationID = id;
    supersedeRate();
    Q_EMIT changed();
}

void TransferEditorModel::setAmountText(const QString& text)
{
    if (text == m_amountText)
        return;
    m_amountText = text;
    supersedeRate();
    Q_EMIT changed();
}

void TransferEditorModel::setDestinationAmountText(const QString& text)
{
    if (text == m_destinationAmountText)
        return;
    m_destinationAmountText = text;
    supersedeRate();
    Q_EMIT changed();
}

void TransferEditorModel::setDate(QDate date)
{
    if (date == m_date)
        return;
    m_date = date;
    Q_EMIT changed();
}

void TransferEditorModel::setNotes(const QString& text)
{
    if (text == m_notes)
        return;
    m_notes = text;
    Q_EMIT changed();
}

void TransferEditorModel::setHidden(bool hidden)
{
    if (hidden == m_isHidden)
        return;
    m_isHidden = hidden;
    Q_EMIT changed();
}

void TransferEditorModel::setSelectedTags(const QSet<QString>& tags)
{
    if (tags == m_selectedTags)
        return;
    m_selectedTags = tags;
    Q_EMIT changed();
}

QList<TransactionAccountDTO> TransferEditorModel::transferableAccounts() const
{
    return m_session.selectableAccounts(
        QList<std::optional<QString>> { std::optional<QString>(m_sourceID), std::optional<QString>(m_destinationID) });
}

// Leaves out the source, since isValid() refuses a transfer from an account to itself.
QList<TransactionAccountDTO> TransferEditorModel::destinationChoices() const
{
    QList<TransactionAccountDTO> accounts = transferableAccounts();
    accounts.removeIf([&](const TransactionAccountDTO& a) { return a.id == m_sourceID; });
    return accounts;
}

std::optional<QString> TransferEditorModel::sourceCurrency() const
{
    return m_session.currencyCode(m_sourceID);
}

std::optional<QString> TransferEditorModel::destinationCurrency() const
{
    return m_session.currencyCode(m_destinationID);
}

// False also when either currency is unknown; the destination amount is then neither required by
// isValid() nor sent by save().
bool TransferEditorModel::isCrossCurrency() const
{
    const auto from = sourceCurrency();
    const auto to = destinationCurrency();
    return from && to && *from != *to;
}

std::optional<QString> TransferEditorModel::destinationReceives() const
{
    const auto value = TransferNumber::read(m_destinationAmountText);
    if (!value || *value <= 0)
        return std::nullopt;
    return tr("Destination receives ") + Format::amount(*value, destinationCurrency());
}

TransferEditorSnapshot TransferEditorModel::currentState() const
{
    // A QSet has no fixed iteration order, so the tags are sorted to make equal selections give
    // equal snapshots.
    QStringList tags(m_selectedTags.begin(), m_selectedTags.end());
    tags.sort();
    return { m_sourceID, m_destinationID, m_amountText, m_destinationAmountText, m_date, m_notes, m_isHidden, tags };
}

bool TransferEditorModel::isValid() const
{
    if (m_sourceID.isEmpty() || m_destinationID.isEmpty())
        return false;
    if (m_sourceID == m_destinationID)
        return false;
    if (!readsPositive(m_amountText))
        return false;
    if (m_selectedTags.isEmpty())
        return false;
    if (isCrossCurrency() && !readsPositive(m_destinationAmountText))
        return false;
    return true;
}

// Converts the source amount at the session's rate into the destination text. It leaves the text
// as it is when the amount is unreadable, a currency is unknown, or the result is not a finite
// positive number.
QCoro::Task<> TransferEditorModel::fillMarketRate()
{
    const auto amount = TransferNumber::read(m_amountText);
    if (!amount)
        co_return;
    const auto from = sourceCurrency();
    const auto to = destinationCurrency();
    if (!from || !to)
        co_return;
    // Each run takes a new number. If a second run starts while the first waits, the counter goes
    // from 1 to 2, and the first finds the mismatch on resuming and writes nothing.
    const quint64 generation = ++m_rateGeneration;
    QPointer<TransferEditorModel> self(this);
    Session* session = &m_session;
    co_await session->loadRates();
    if (!self || m_rateGeneration != generation)
        co_return;
    const auto converted = session->convert(*amount, *from, *to);
    if (!converted || !std::isfinite(*converted) || *converted <= 0)
        co_return;
    m_destinationAmountText = cFormat("%.2f", *converted);
    Q_EMIT changed();
}

QString TransferEditorModel::groupID() const
{
    return m_target.kind == TransferEditorTarget::Kind::Create ? m_target.groupID : m_target.event.groupId;
}

void TransferEditorModel::showError(std::optional<QString> error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    Q_EMIT changed();
}

// Stops silently when a save is already running, the amount is unreadable or the group is empty.
// The remaining form rules are checked only by isValid().
QCoro::Task<> TransferEditorModel::save(std::function<void()> onSaved, std::function<void()> dismiss)
{
    if (m_isSaving)
        co_return;
    const auto amount = TransferNumber::read(m_amountText);
    if (!amount)
        co_return;
    const QString group = groupID();
    if (group.isEmpty())
        co_return;
    // Set before the first wait, so a second call meanwhile returns at once.
    m_isSaving = true;
    m_error.reset();
    Q_EMIT changed();

    // Destination text left from an earlier cross-currency choice is not sent once the currencies
    // match.
    const std::optional<double> destinationAmount
        = isCrossCurrency() ? TransferNumber::read(m_destinationAmountText) : std::nullopt;
    const QString day = Format::wireDay().format(m_date);
    const QStringList tags(m_selectedTags.begin(), m_selectedTags.end());
    APIClient& api = m_session.api();
    QPointer<TransferEditorModel> self(this);
    const bool creating = m_target.kind == TransferEditorTarget::Kind::Create;
    // The id is kept after a failed try, so a retry names the same transfer instead of making a
    // second one.
    if (creating && !m_newTransferID)
        m_newTransferID = CreateEventRequest::newId();
    // An existing transfer is found by its debit leg, which a new one takes the client's id for.
    const UpdateTransferRequest update { creating ? *m_newTransferID : m_target.event.id, group, m_sourceID,
        m_destinationID, *amount, destinationAmount, day, m_notes, m_isHidden, tags };
    try {
        if (creating) {
            const CreateTransferRequest request { *m_newTransferID, group, m_sourceID, m_destinationID, *amount,
                destinationAmount, day, m_notes, m_isHidden, tags };
            const auto post = [&api, &request] {
                return api.post<TransferCreatedDTO>(QStringLiteral("/transactions/transfer"), request);
            };
            // What an earlier try stored may hold the form as it was then: it is sent again as a change.
            const auto overwrite
                = [&api, &update] { return api.put(QStringLiteral("/transactions/transfer"), update); };
            co_await createOnce(post, overwrite);
        } else {
            co_await api.put(QStringLiteral("/transactions/transfer"), update);
        }
    } catch (const std::exception& error) {
        // The form keeps its values and the saving flag is cleared, so the user can try again.
        if (self) {
            m_isSaving = false;
            m_error = Session::describe(error);
            Q_EMIT changed();
        }
        co_return;
    }
    // Posted before the check on self, as the transfer is stored even if the editor closed during
    // the request. onSaved runs for the same reason.
    AppNotices::instance().postDomain(
        DomainBroadcast::changedHere(creating ? DomainEventType::EventCreated : DomainEventType::EventUpdated, group));
    if (onSaved)
        onSaved();
    // Either callback may destroy the model, so self is checked after each. The saving flag stays
    // set while they run, which makes a nested save() return.
    if (!self)
        co_return;
    if (dismiss)
        dismiss();
    if (!self)
        co_return;
    m_isSaving = false;
    Q_EMIT changed();
}

} // namespace pennafor

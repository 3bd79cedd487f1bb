#pragma once

#include "core/models/TransactionAccountDTO.h"
#include "features/EventEditor/EditorTargets.h"

#include <QDate>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace pennafor {

class Session;

/// What the user can change in the transfer editor, compared field by field.
/// Tags are kept sorted and the date as its day, so neither pick order nor
/// time of day counts as a change.
struct TransferEditorSnapshot {
    QString sourceID;
    QString destinationID;
    QString amountText;
    QString destinationAmountText;
    QDate day;
    QString notes;
    bool isHidden = false;
    QStringList sortedTags;
    bool operator==(const TransferEditorSnapshot&) const = default;
};

/// The transfer editor's form state without widgets: seeding from a target
/// (and the other leg when the host has it), validity, the market rate and
/// the save.
class TransferEditorModel : public QObject {
    Q_OBJECT
public:
    TransferEditorModel(
        Session& session, TransferEditorTarget target, std::optional<EventDTO> counterpart, QObject* parent = nullptr);

    const TransferEditorTarget& target() const { return m_target; }
    /// Fills the form from the target the first time only, then takes the
    /// seeded snapshot; later calls keep what the user typed.
    void seed();
    bool isSeeded() const { return m_seeded; }

    QString sourceID() const { return m_sourceID; }
    void setSourceID(const QString& id);
    QString destinationID() const { return m_destinationID; }
    void setDestinationID(const QString& id);
    QString amountText() const { return m_amountText; }
    void setAmountText(const QString& text);
    QString destinationAmountText() const { return m_destinationAmountText; }
    void setDestinationAmountText(const QString& text);
    QDate date() const { return m_date; }
    void setDate(QDate date);
    QString notes() const { return m_notes; }
    void setNotes(const QString& text);
    bool isHidden() const { return m_isHidden; }
    void setHidden(bool hidden);
    QSet<QString> selectedTags() const { return m_selectedTags; }
    void setSelectedTags(const QSet<QString>& tags);

    /// The accounts "From" offers: unarchived ones plus the two chosen.
    QList<TransactionAccountDTO> transferableAccounts() const;
    /// What "To" offers: the same without the source.
    QList<TransactionAccountDTO> destinationChoices() const;
    std::optional<QString> sourceCurrency() const;
    std::optional<QString> destinationCurrency() const;
    /// Both currencies known and different.
    bool isCrossCurrency() const;
    /// "Destination receives <amount>" while the arriving amount reads above zero.
    std::optional<QString> destinationReceives() const;

    TransferEditorSnapshot currentState() const;
    bool hasChanges() const { return m_seeded && currentState() != m_seededState; }
    /// Whether Save may run, rules in order.
    bool isValid() const;

    /// Fills "Arrives as" from the current rates. A reply is dropped when a
    /// later click or an edit of the amounts or accounts came in between.
    QCoro::Task<> fillMarketRate();

    /// The transfer's group: the target's for a new one, the leg's own otherwise.
    QString groupID() const;
    bool isSaving() const { return m_isSaving; }
    std::optional<QString> error() const { return m_error; }
    /// The form's message line, for failures of the form's helpers (tag creation).
    void showError(std::optional<QString> error);
    /// Sends the transfer; on success `onSaved`, then `dismiss`.
    QCoro::Task<> save(std::function<void()> onSaved, std::function<void()> dismiss);

Q_SIGNALS:
    void changed();

private:
    void seedFromLeg(const EventDTO& leg);
    /// An edit that makes a running market-rate reply stale.
    void supersedeRate() { ++m_rateGeneration; }

    Session& m_session;
    TransferEditorTarget m_target;
    std::optional<EventDTO> m_counterpart;
    bool m_seeded = false;
    QString m_sourceID;
    QString m_destinationID;
    QString m_amountText;
    QString m_destinationAmountText;
    QDate m_date = QDate::currentDate();
    QString m_notes;
    bool m_isHidden = false;
    QSet<QString> m_selectedTags;
    bool m_isSaving = false;
    /// The new transfer's id, kept across retries so a create whose reply was
    /// lost is not stored twice.
    std::optional<QString> m_newTransferID;
    std::optional<QString> m_error;
    TransferEditorSnapshot m_seededState;
    quint64 m_rateGeneration = 0;
};

} // namespace pennafor

#pragma once

#include "core/Measures.h"
#include "core/models/TagDTO.h"
#include "core/models/receipts/ReceiptBatchDTO.h"
#include "core/models/receipts/ReceiptCommitDTO.h"
#include "core/models/receipts/ReceiptScanResultDTO.h"
#include "core/receipts/CurrencyLookup.h"
#include "core/receipts/LandingEvent.h"

#include <QMap>
#include <QSet>

#include <functional>
#include <optional>

namespace pennafor {

/// A field the reading service asks the user to check.
enum class ReviewField { Subject, Amount };

template <>
struct EnumText<ReviewField> {
    static constexpr std::array cases { EnumCase { ReviewField::Subject, "subject" },
        EnumCase { ReviewField::Amount, "amount" } };
};

/// A tag to be created together with the save.
struct DraftTag {
    QString id; ///< lower-case UUID
    QString name;
    std::optional<qint64> iconId;
    std::optional<TagKind> kind;
    bool operator==(const DraftTag&) const = default;
};

/// One event of a receipt under review.
struct DraftEvent {
    struct DraftItem {
        QString text;
        std::optional<double> amount;
        bool operator==(const DraftItem&) const = default;
    };

    QString id; ///< new lower-case UUID, or the saved event's id in a batch
    QString candidateId;
    QString subject;
    bool subjectRequired = false;
    QString amountText; ///< the magnitude as typed
    bool isIncome = false;
    QStringList tagIds;
    QString notes;
    QList<ReviewField> check;
    QList<DraftItem> items;
    QString date; ///< wire day
    bool hidden = false;
    MeasuresDraft measures;
    /// `measures` as the review opened it. The inputs show the scanned or
    /// saved values rounded, so while they are unchanged those values stand.
    MeasuresDraft openedMeasures;
    std::optional<double> discountPercent;
    std::optional<QString> accountId; ///< batch: the saved event's account
    std::optional<double> savedAmount; ///< batch: signed, in its account's currency
    /// The values the review opened with: the candidate's in a new scan, the
    /// saved event's in a batch.
    std::optional<EventMeasuresDTO> originalMeasures;

    bool operator==(const DraftEvent&) const = default;
};

/// Signed amounts of a draft: in the receipt's currency (only valid amounts
/// have a key) and as saved in the account's currency.
struct DraftAmounts {
    QMap<QString, double> receipt;
    QMap<QString, std::optional<double>> saved; ///< a key without value: no charged amount yet
    std::optional<double> charged;
};

/// What still stops a save.
struct DraftProblems {
    struct EventProblems {
        bool subject = false;
        bool amount = false;
        bool tags = false;
        bool measures = false;
        bool any() const { return subject || amount || tags || measures; }
        bool operator==(const EventProblems&) const = default;
    };

    bool accountMissing = false;
    bool currencyMissing = false;
    bool chargedMissing = false;
    QMap<QString, EventProblems> events; ///< only events with a problem
    bool ok = false;

    bool operator==(const DraftProblems&) const = default;
};

/// The events' total against the printed one, exact in hundredths.
struct DraftTotalCheck {
    enum class Status { Matches, Mismatch, AmountsMissing, TotalNotRead };
    Status status = Status::TotalNotRead;
    std::optional<double> receiptTotal;
    double eventsTotal = 0;
    std::optional<double> difference;
};

/// The editable model of one scanned receipt, from the service's reading (or
/// a saved batch) to the save request. Plain value code: no session, network
/// or widgets; batch mode is told by `deletedEventIds` being present.
struct ReceiptDraft {
    using NewID = std::function<QString()>;

    QString scanId;
    QString groupId;
    std::optional<QString> accountId;
    std::optional<QString> proposalName;
    QString proposalCurrency;
    bool currencyUnknown = false;
    std::optional<QString> receiptCurrency; ///< three upper-case letters
    QString chargedText;
    bool resplit = true;
    QString date; ///< wire day
    bool dateNeedsReview = false;
    std::optional<double> receiptTotal;
    std::optional<double> receiptDiscountPercent;
    std::optional<double> receiptDiscountAmount;
    QList<DraftTag> newTags;
    QList<DraftEvent> events;
    std::optional<QStringList> deletedEventIds;

    bool operator==(const ReceiptDraft&) const = default;
    bool isBatch() const { return deletedEventIds.has_value(); }

    /// A lower-case random UUID.
    static QString randomID();

    // ---- Making a draft

    /// From a reading. `knownCurrencies` absent accepts any three-letter code.
    /// A day the reading gives that is no wire day is replaced by `today`,
    /// flagged for review.
    static ReceiptDraft build(const ReceiptScanResultDTO& result, const QString& groupID, const QString& today,
        const QList<TagDTO>& existingTags, MeasurementSystem system,
        const std::optional<QSet<QString>>& knownCurrencies, const NewID& newID = randomID);
    /// From the events a scan saved, for editing them again.
    static ReceiptDraft fromBatch(
        const ReceiptScanBatchDTO& batch, const QString& today, const CurrencyLookup& lookup, MeasurementSystem system);

    // ---- Editing

    void setEventSubject(const QString& eventID, const QString& text);
    void setEventAmount(const QString& eventID, const QString& text);
    void removeEvent(const QString& eventID);
    void toggleEventTag(const QString& eventID, const QString& tagID);
    void addTagToAll(const QString& tagID);
    void toggleTagForAll(const QString& tagID);
    /// The id of the tag named `name` (group tags first, then the draft's new
    /// tags, ignoring case and outer blanks), adding a new draft tag when
    /// needed; absent for a blank name. Puts the tag on no event.
    std::optional<QString> ensureTag(
        const QList<TagDTO>& tags, const QString& name, TagKind kind, const NewID& newID = randomID);

    QStringList tagsOnEveryEvent() const;
    bool allHidden() const;
    QList<DraftTag> usedNewTags() const;
    /// Only Unicode numbers, "." and ",".
    static QString digitsOnly(const QString& text);

    // ---- Amounts and checks

    /// A typed amount: trimmed, "," read as ".", above 0, finite, at most 1e12.
    static std::optional<double> validAmount(const QString& text);
    /// The receipt's currency differs from the chosen account's.
    bool needsConversion(const CurrencyLookup& lookup) const;
    DraftAmounts amounts(const CurrencyLookup& lookup) const;
    DraftProblems problems(const CurrencyLookup& lookup) const;
    DraftTotalCheck totalCheck() const;

    // ---- Save requests

    std::optional<ReceiptScanCommitRequest> commitRequest(const CurrencyLookup& lookup) const;
    std::optional<ReceiptScanBatchUpdateRequest> batchUpdateRequest(const CurrencyLookup& lookup) const;
    /// The latest-dated event (the first among equals), or none.
    static std::optional<LandingEvent> landingEvent(const QList<ReceiptCommitEventRequest>& events);

    /// Key-sorted JSON text of a request; empty when it cannot be written.
    template <class R>
    static QString canonical(const R& request)
    {
        try {
            return QString::fromUtf8(QByteArray::fromStdString(sortedJsonText(request.toJson())));
        } catch (const std::exception&) {
            return {};
        }
    }

    /// The editable text of an amount: whole numbers plain, else at most
    /// `digits` fraction digits without trailing zeros.
    static QString textOf(double value, int digits);
};

} // namespace pennafor

#pragma once

#include "core/receipts/ReceiptDraft.h"
#include "core/receipts/ReceiptScanAttempt.h"
#include "features/ReceiptScan/ReceiptScanService.h"
#include "features/ReceiptScan/ReceiptScanTypes.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace pennafor {

/// The two stages of a save, in the order the progress view lists them.
enum class ReceiptSaveStep { Saving, Placing };

/// Where the receipt-scan sheet is. `Saving` carries a `ReceiptSaveStep`.
struct ReceiptScanStep {
    enum class Kind { Saving, Photos, Sending, Summary, Review };
    Kind kind = Kind::Photos;
    ReceiptSaveStep save = ReceiptSaveStep::Saving;

    static ReceiptScanStep saving(ReceiptSaveStep step) { return { Kind::Saving, step }; }
    static ReceiptScanStep of(Kind kind) { return { kind, ReceiptSaveStep::Saving }; }
    bool isSaving() const { return kind == Kind::Saving; }
    bool operator==(const ReceiptScanStep& other) const
    {
        return kind == other.kind && (kind != Kind::Saving || save == other.save);
    }
};

/// The sheet's one alert.
struct ReceiptScanAlert {
    enum class Kind { Retake, NotReceipt, Refused, Disabled, Failed, BatchLoadFailed, SaveFailed };
    Kind kind = Kind::Failed;
    QString title;
    QString message;

    /// Closing it closes the sheet.
    bool closesSheet() const { return kind == Kind::Disabled || kind == Kind::BatchLoadFailed; }
    /// Offers "Choose again" beside "Cancel".
    bool offersChooseAgain() const { return kind == Kind::Retake || kind == Kind::NotReceipt; }
    bool operator==(const ReceiptScanAlert&) const = default;
};

/// The state and operations of the receipt-scan sheet, without widgets: the
/// photo attempt and its sending, the summary and the draft, the save of a
/// new scan or of an opened batch. Views read it and call its operations; it
/// asks them to close through `dismissRequested` after handing the outcome
/// over through `saved`. Its coroutines hold a guard and stop touching it
/// once it is gone.
class ReceiptScanFlow : public QObject {
    Q_OBJECT
public:
    ReceiptScanFlow(ReceiptScanMode mode, std::shared_ptr<ReceiptScanService> service, QObject* parent = nullptr);
    ~ReceiptScanFlow() override;

    /// Tests: the day taken as today (wire day); the current day by default.
    void setToday(std::function<QString()> today) { m_today = std::move(today); }
    /// Tests: how a chosen file becomes a photo; `ReceiptPhotos::prepare` by default.
    void setPhotoPreparer(std::function<std::optional<ReceiptSegment>(const QString&)> prepare)
    {
        m_prepare = std::move(prepare);
    }

    // ---- State
    const ReceiptScanMode& mode() const { return m_mode; }
    bool isBatch() const { return m_mode.kind == ReceiptScanMode::Kind::Batch; }
    ReceiptScanStep step() const { return m_step; }
    const ReceiptScanAttempt& attempt() const { return m_attempt; }
    const std::optional<ReceiptScanResultDTO>& result() const { return m_result; }
    const std::optional<ReceiptDraft>& draft() const { return m_draft; }
    const std::optional<ReceiptScanBatchDTO>& batch() const { return m_batch; }
    bool batchLoading() const { return m_batchLoading; }
    const std::optional<QString>& savedBaseline() const { return m_savedBaseline; }
    /// A save was refused for problems: the review shows its markers from now on.
    bool attempted() const { return m_attempted; }
    /// The first event with a problem after a refused save; the review scrolls to it.
    const std::optional<QString>& scrollToEventID() const { return m_scrollToEventID; }
    const std::optional<ReceiptScanAlert>& alert() const { return m_alert; }
    bool confirmingDeletions() const { return m_confirmingDeletions; }
    /// Nothing is running that a close would cut off: not sending, not saving.
    bool canDismiss() const;
    ReceiptScanService& service() const { return *m_service; }

    // ---- Derived
    QString groupName() const;
    std::optional<QString> receiptCurrencyID() const;
    struct LanguageChange {
        QString before;
        QString after;
    };
    /// The sentence around the settings link, split where the link goes.
    static LanguageChange languageChange();
    bool batchChanged() const;
    QString deletionsTitle() const;
    QString deletionsBody() const;
    /// The session's accounts and currencies as they are now.
    SessionCurrencies lookup() const;

    // ---- Photos (Choosing and sending)
    /// Local files only; each is prepared in turn, up to the limit of eight.
    void addPhotos(const QList<QUrl>& files);
    /// Photos handed in when the sheet opens; taken only while it has none.
    void adoptInitialSegments(const QList<ReceiptSegment>& segments);
    void clearPhotos();
    void remove(const QString& segmentID);
    QCoro::Task<> send();

    // ---- Review, save, close
    /// "Review events" on the summary.
    void reviewEvents();
    /// "Back" on the review of a new scan.
    void backToSummary();
    /// Changes the draft in place (the review form's edits).
    void editDraft(const std::function<void(ReceiptDraft&)>& change);
    QCoro::Task<> save();
    /// The summary's "Close": discards the read scan on the service in the
    /// background and asks to close at once.
    void close();
    /// Closing the alert (any button but "Choose again").
    void dismissAlert();
    /// "Choose again": clears the photos and asks for the file chooser.
    void chooseAgain();

    // ---- Batch
    QCoro::Task<> loadBatch();
    QCoro::Task<> saveBatch(bool confirmed);
    void cancelDeletions();

Q_SIGNALS:
    void stepChanged();
    void photosChanged();
    /// The result, the draft, the batch or its loading changed.
    void draftChanged();
    void alertChanged();
    /// `attempted` or `scrollToEventID` changed.
    void problemsShown();
    void confirmingDeletionsChanged();
    /// The file chooser should open ("Choose again").
    void importerRequested();
    /// The one outcome of a successful save, just before `dismissRequested`.
    void saved(const ReceiptSaveOutcome& outcome);
    void dismissRequested();

private:
    void setStep(ReceiptScanStep step);
    void setAlert(ReceiptScanAlert::Kind kind, const QString& title, const QString& message);
    void clearUnanswered();
    QString today() const;
    void handleReading(const ReceiptScanResultDTO& answer);
    void handleSendFailure(const std::exception_ptr& error);
    std::optional<ReceiptScanBatchUpdateRequest> currentBatchRequest() const;

    ReceiptScanMode m_mode;
    std::shared_ptr<ReceiptScanService> m_service;
    std::function<QString()> m_today;
    std::function<std::optional<ReceiptSegment>(const QString&)> m_prepare;

    ReceiptScanStep m_step;
    ReceiptScanAttempt m_attempt;
    std::optional<ReceiptScanResultDTO> m_result;
    std::optional<ReceiptDraft> m_draft;
    std::optional<ReceiptScanBatchDTO> m_batch;
    bool m_batchLoading = false;
    std::optional<QString> m_savedBaseline;
    bool m_attempted = false;
    std::optional<QString> m_scrollToEventID;
    std::optional<ReceiptScanAlert> m_alert;
    bool m_confirmingDeletions = false;
};

} // namespace pennafor

#pragma once

#include "core/receipts/ReceiptScanAttempt.h"
#include "features/ReceiptScan/ReceiptScanTypes.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include <functional>

class QStackedWidget;

namespace pennafor {

class DiscardPrompt;
class ReceiptPhotoPane;
class ReceiptPhotosStep;
class ReceiptReviewForm;
class ReceiptSaveProgress;
class ReceiptScanBottomBar;
class ReceiptScanFlow;
class Session;
class TokenLabel;

/// The window-modal sheet in which a member turns photos of a receipt into
/// events, or edits the events an earlier scan saved. Its state and operations
/// are the flow's; the sheet shows them: a header, one page per step and the
/// bottom bar, plus the file chooser, the account editor, alerts and the
/// confirmations it raises over itself.
class ReceiptScanSheet : public QDialog {
    Q_OBJECT
public:
    /// `initialSegments`: photos handed in at opening, taken over when the sheet
    /// is first shown with none of its own (at most eight of them).
    ReceiptScanSheet(Session& session, ReceiptScanMode mode, std::function<void(const ReceiptSaveOutcome&)> onSaved,
        QList<ReceiptSegment> initialSegments = {}, std::function<void()> openSettings = {}, QWidget* parent = nullptr);
    ~ReceiptScanSheet() override;

    ReceiptScanFlow* flow() const { return m_flow; }
    ReceiptScanBottomBar* bottomBar() const { return m_bar; }
    ReceiptPhotosStep* photosStep() const { return m_photos; }
    ReceiptReviewForm* reviewForm() const { return m_form; }
    ReceiptPhotoPane* photoPane() const { return m_pane; }
    ReceiptSaveProgress* saveProgress() const { return m_progress; }
    QString titleText() const;
    bool headerSpinnerShown() const;
    bool badgeShown() const;
    /// What shows over the sheet now, if anything.
    QFileDialog* fileDialog() const { return m_fileDialog; }
    QMessageBox* alertBox() const { return m_alertBox; }
    QMessageBox* deletionsBox() const { return m_deletionsBox; }
    QDialog* accountEditor() const { return m_accountEditor; }
    /// The page on screen: "photos", "sending", "summary", "review" or "saving".
    QString pageName() const;

    /// Escape and the window's close button: refused while sending or saving;
    /// otherwise what the bar's leading button does.
    void reject() override;

    /// Opens the window-modal file chooser for images.
    void choosePhotos();

protected:
    void showEvent(QShowEvent* event) override;
    /// A close the app makes itself (another sheet taking this one's place)
    /// leaves a scan's review as Close does; the user's close goes Back.
    void closeEvent(QCloseEvent* event) override;

private:
    void sync();
    void syncAlert();
    void syncConfirmations();
    void showSummary();
    void showReview();
    /// Where the keyboard goes when the sheet comes to its current step.
    QWidget* stepEntry() const;
    void dismiss();

    Session& m_session;
    ReceiptScanMode m_mode;
    QList<ReceiptSegment> m_initialSegments;
    bool m_shownOnce = false;
    std::function<void()> m_openSettings;
    ReceiptScanFlow* m_flow;
    DiscardPrompt* m_discard;

    QWidget* m_headerSpinner = nullptr;
    QWidget* m_badge = nullptr;
    TokenLabel* m_title = nullptr;
    QStackedWidget* m_pages = nullptr;
    ReceiptPhotosStep* m_photos = nullptr;
    QWidget* m_sendingPage = nullptr;
    QWidget* m_summaryPage = nullptr;
    QWidget* m_reviewPage = nullptr;
    ReceiptSaveProgress* m_progress = nullptr;
    ReceiptPhotoPane* m_pane = nullptr;
    QWidget* m_paneBox = nullptr;
    QWidget* m_summaryHost = nullptr;
    QWidget* m_reviewHost = nullptr;
    ReceiptReviewForm* m_form = nullptr;
    QWidget* m_reviewSpinner = nullptr;
    ReceiptScanBottomBar* m_bar = nullptr;

    QPointer<QFileDialog> m_fileDialog;
    QPointer<QMessageBox> m_alertBox;
    QPointer<QMessageBox> m_deletionsBox;
    QPointer<QDialog> m_accountEditor;
    bool m_summaryStale = true;
    QString m_shownStep;
    bool m_leaving = false;
};

} // namespace pennafor

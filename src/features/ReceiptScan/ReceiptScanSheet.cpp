/*
 * Shows the receipt-scan flow as a fixed-size, window-modal dialog. The flow owns the state; its
 * change signals lead to sync(), which reads that state again and brings header, pages, bottom
 * bar, alert and deletion prompt into line, so it has to bear being called repeatedly. User
 * actions travel the other way, from pages and bar into the flow's operations. Leaving ends in
 * dismiss(), by way of the flow when a read scan has to be discarded, and after that sync() does
 * nothing.
 */
#include "features/ReceiptScan/ReceiptScanSheet.h"

#include "core/Measures.h"
#include "core/receipts/ReceiptLanguages.h"
#include "core/session/Session.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/Alert.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/KeptFileDialog.h"
#include "design/kit/OpenAsSheet.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/StatusBadge.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "features/Inventory/AccountEditor.h"
#include "features/ReceiptScan/ReceiptPhotoPane.h"
#include "features/ReceiptScan/ReceiptPhotosStep.h"
#include "features/ReceiptScan/ReceiptReviewForm.h"
#include "features/ReceiptScan/ReceiptSaveProgress.h"
#include "features/ReceiptScan/ReceiptScanBottomBar.h"
#include "features/ReceiptScan/ReceiptScanFlow.h"
#include "features/ReceiptScan/ReceiptSummaryView.h"
#include "features/ReceiptScan/ReceiptViewParts.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace pennafor {

namespace {

constexpr int kPaneWidth = 403; // 403.2 points in the design

using FlowStep = ReceiptScanStep::Kind;
using BarStep = ReceiptScanBottomBar::Step;

// Saving leaves the switch by `break` and is returned after it. There is no default label, so a
// compiler can warn when a new kind has no case here.
BarStep barStep(FlowStep step)
{
    switch (step) {
    case FlowStep::Photos:
        return BarStep::Photos;
    case FlowStep::Sending:
        return BarStep::Sending;
    case FlowStep::Summary:
        return BarStep::Summary;
    case FlowStep::Review:
        return BarStep::Review;
    case FlowStep::Saving:
        break;
    }
    return BarStep::Saving;
}

// The name serves as a key: sync() compares it with m_shownStep to notice a change of page. Both
// save stages give "saving", so going from Saving to Placing is no new page and does not move the
// keyboard.
QString pageOf(FlowStep step)
{
    switch (step) {
    case FlowStep::Photos:
        return QStringLiteral("photos");
    case FlowStep::Sending:
        return QStringLiteral("sending");
    case FlowStep::Summary:
        return QStringLiteral("summary");
    case FlowStep::Review:
        return QStringLiteral("review");
    case FlowStep::Saving:
        break;
    }
    return QStringLiteral("saving");
}

// The flow accepts local files only, so a path has to become a file URL; a QUrl made directly from
// "/a/b.png" would have no scheme and would not count as local.
QList<QUrl> urlsOf(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

/// A page that puts the photo pane beside its content in scan mode.
QWidget* paneAndContent(QWidget* parent, QWidget*& host)
{
    auto* page = new QWidget(parent);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The host takes the stretch, and the pane box is later inserted before it at index 0. The
    // page's layout has to stay a QHBoxLayout, because the constructor and sync() cast to it
    // without a check.
    host = new QWidget(page);
    auto* hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(host, 1);
    return page;
}

// The order is kept, so an image's index is also its segment's index, which the removal by index
// depends on. QImage shares its pixels, so no image data is copied.
QList<QImage> imagesOf(const QList<ReceiptSegment>& segments)
{
    QList<QImage> images;
    for (const auto& s : segments)
        images.append(s.image);
    return images;
}

} // namespace

// Builds the fixed pages once and leaves it to sync() to fill them and choose between them. The
// service made here borrows the session, so the session must outlive the sheet; the flow is the
// sheet's child and goes with it.
ReceiptScanSheet::ReceiptScanSheet(Session& session, ReceiptScanMode mode,
    std::function<void(const ReceiptSaveOutcome&)> onSaved, QList<ReceiptSegment> initialSegments,
    std::function<void()> openSettings, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_mode(mode)
    , m_initialSegments(std::move(initialSegments))
    , m_openSettings(std::move(openSettings))
    , m_flow(new ReceiptScanFlow(mode, std::make_shared<SessionReceiptScanService>(session), this))
    , m_discard(new DiscardPrompt(this))
{
    namespace parts = ReceiptViewParts;
    const bool batch = mode.kind == ReceiptScanMode::Kind::Batch;
    setObjectName(QStringLiteral("receipt-sheet"));
    setWindowModality(Qt::WindowModal);
    // In scan mode the pane's 403 leaves 557 of the 960 for its rule and the content. A batch has
    // no pane, so its content gets the full 640.
    setFixedSize(batch ? 640 : 960, 660);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("receipt-sheet-title"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 16, 12);
    headerRow->setSpacing(10);
    headerRow->addWidget(new SymbolView(QStringLiteral("doc.text.viewfinder"), Theme::secondaryLabel(), 16, header));
    m_title = parts::text(QString(), Theme::label(), 15, QFont::DemiBold, false, header);
    m_title->setObjectName(QStringLiteral("receipt-sheet-title-text"));
    headerRow->addWidget(m_title);
    m_badge = new StatusBadge(tr("Experimental"), header);
    headerRow->addWidget(m_badge);
    headerRow->addStretch(1);
    m_headerSpinner = new BusySpinner(BusySpinner::Size::Small, header);
    m_headerSpinner->setObjectName(QStringLiteral("receipt-header-spinner"));
    headerRow->addWidget(m_headerSpinner);
    column->addWidget(header);
    column->addWidget(new SeparatorLine(Qt::Horizontal, this));

    m_pages = new QStackedWidget(this);
    m_photos = new ReceiptPhotosStep(m_pages);
    m_pages->addWidget(m_photos);
    connect(m_photos, &ReceiptPhotosStep::addRequested, this, &ReceiptScanSheet::choosePhotos);
    connect(m_photos, &ReceiptPhotosStep::filesDropped, this,
        [this](const QStringList& paths) { m_flow->addPhotos(urlsOf(paths)); });
    connect(m_photos, &ReceiptPhotosStep::removeRequested, this, [this](int index) {
        // A copy of the list, not a reference: the id is passed to remove() by reference and has
        // to stay valid while the flow changes its own list. An index outside the list is ignored.
        const auto segments = m_flow->attempt().segments;
        if (index >= 0 && index < segments.size())
            m_flow->remove(segments[index].id);
    });
    connect(m_photos, &ReceiptPhotosStep::settingsRequested, this, [this] {
        // The callback is optional, and calling an empty std::function would throw.
        if (m_openSettings)
            m_openSettings();
    });
    m_sendingPage = new QWidget(m_pages);
    // Holds the keyboard while the photos are read: both buttons wait then.
    m_sendingPage->setAccessibleName(tr("Reading the receipt…"));
    // Gives the page an empty layout, which sync() fills each time a sending starts.
    new QVBoxLayout(m_sendingPage);
    m_pages->addWidget(m_sendingPage);

    // Scan mode shows the photos beside the summary and the review.
    QWidget* summaryContent = nullptr;
    QWidget* reviewContent = nullptr;
    if (!batch) {
        m_summaryPage = paneAndContent(m_pages, summaryContent);
        m_reviewPage = paneAndContent(m_pages, reviewContent);
        // The pane and its rule move between the summary and the review.
        m_paneBox = new QWidget(m_summaryPage);
        auto* paneRow = new QHBoxLayout(m_paneBox);
        paneRow->setContentsMargins(0, 0, 0, 0);
        paneRow->setSpacing(0);
        m_pane = new ReceiptPhotoPane(m_paneBox);
        m_pane->setFixedWidth(kPaneWidth);
        paneRow->addWidget(m_pane);
        paneRow->addWidget(new SeparatorLine(Qt::Vertical, m_paneBox));
        static_cast<QHBoxLayout*>(m_summaryPage->layout())->insertWidget(0, m_paneBox);
    } else {
        // A batch page is its own host and no pane is created, which is why sync() tests m_pane
        // before placing it.
        m_summaryPage = new QWidget(m_pages);
        summaryContent = m_summaryPage;
        new QVBoxLayout(m_summaryPage);
        m_reviewPage = new QWidget(m_pages);
        reviewContent = m_reviewPage;
        new QVBoxLayout(m_reviewPage);
    }
    // Matters to the two batch pages, whose new layouts start with the style's default margins;
    // the scan pages have none already.
    for (QWidget* page : { m_summaryPage, m_reviewPage }) {
        if (page->layout())
            page->layout()->setContentsMargins(0, 0, 0, 0);
    }
    m_summaryHost = summaryContent;
    m_reviewHost = reviewContent;
    m_pages->addWidget(m_summaryPage);
    m_pages->addWidget(m_reviewPage);
    // The spinner stays in the review host's layout while the form comes and goes; showReview()
    // decides when it is seen.
    m_reviewSpinner = new BusySpinner(BusySpinner::Size::Small, m_reviewHost);
    m_reviewSpinner->setObjectName(QStringLiteral("receipt-review-spinner"));
    static_cast<QVBoxLayout*>(m_reviewHost->layout())->addWidget(m_reviewSpinner, 1, Qt::AlignCenter);
    m_progress = new ReceiptSaveProgress(m_pages);
    m_pages->addWidget(m_progress);
    column->addWidget(m_pages, 1);
    column->addWidget(new SeparatorLine(Qt::Horizontal, this));

    // The bar gets these callbacks as plain functions, not as connections, so nothing disconnects
    // them when the sheet is destroyed. The QPointer makes a late call harmless: the first then
    // answers false and the second does nothing.
    QPointer<ReceiptScanSheet> self(this);
    m_bar = new ReceiptScanBottomBar([self] { return self && self->m_flow->batchChanged(); }, m_discard,
        [self] {
            if (self)
                self->dismiss();
        },
        this);
    column->addWidget(m_bar);
    connect(m_bar, &ReceiptScanBottomBar::cancelRequested, this, &ReceiptScanSheet::dismiss);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited, and the outcome comes back through the flow's signals. The same goes for
    // save(), loadBatch() and saveBatch().
    connect(m_bar, &ReceiptScanBottomBar::sendRequested, this, [this] { m_flow->send(); });
    connect(m_bar, &ReceiptScanBottomBar::closeRequested, this, [this] { m_flow->close(); });
    connect(m_bar, &ReceiptScanBottomBar::reviewRequested, this, [this] { m_flow->reviewEvents(); });
    connect(m_bar, &ReceiptScanBottomBar::backRequested, this, [this] { m_flow->backToSummary(); });
    connect(m_bar, &ReceiptScanBottomBar::saveRequested, this, [this] { m_flow->save(); });

    // The loop works because these signals share one type, with no arguments; a signal that has a
    // parameter must be connected separately.
    for (auto signal : { &ReceiptScanFlow::stepChanged, &ReceiptScanFlow::photosChanged, &ReceiptScanFlow::draftChanged,
             &ReceiptScanFlow::alertChanged, &ReceiptScanFlow::confirmingDeletionsChanged })
        connect(m_flow, signal, this, &ReceiptScanSheet::sync);
    connect(m_flow, &ReceiptScanFlow::problemsShown, this, [this] {
        // Runs first, so that the form exists and knows of the refused save before it is asked to
        // scroll.
        sync();
        if (!m_form)
            return;
        // The flow asks once per refused save; the form clears the request by scrolling.
        if (m_flow->scrollToEventID())
            m_form->scrollToEvent(*m_flow->scrollToEventID());
        // The keyboard goes to what the save refused, which says why.
        m_form->focusProblem(m_flow->scrollToEventID());
    });
    connect(m_flow, &ReceiptScanFlow::importerRequested, this, &ReceiptScanSheet::choosePhotos);
    connect(m_flow, &ReceiptScanFlow::saved, this, [onSaved = std::move(onSaved)](const ReceiptSaveOutcome& outcome) {
        if (onSaved)
            onSaved(outcome);
    });
    connect(m_flow, &ReceiptScanFlow::dismissRequested, this, &ReceiptScanSheet::dismiss);

    // Group and language of the photos step.
    m_photos->setGroupName(m_flow->groupName());
    const auto& preferences = m_session.preferences();
    // The user's own choice comes first, then the app's language, then English. The second lookup
    // covers missing preferences as well as a stored code the list does not have.
    auto language = ReceiptLanguages::find(preferences ? preferences->receiptLanguage : std::nullopt);
    if (!language)
        language = ReceiptLanguages::find(ReceiptLanguages::appLanguageCode());
    m_photos->setLanguageName(language ? language->name : QStringLiteral("English"));
    const auto change = ReceiptScanFlow::languageChange();
    m_photos->setLanguageChange(change.before, change.after);

    // The coroutine runs to its first suspension inside this call, so the sync() below already
    // draws whatever state it has set by then.
    if (batch)
        m_flow->loadBatch();
    sync();
}

ReceiptScanSheet::~ReceiptScanSheet() = default;

void ReceiptScanSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again, for instance after being hidden, and
    // the photos must be handed over once.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The photos handed in at opening, when the attempt has none yet.
    const QList<ReceiptSegment> initial = std::exchange(m_initialSegments, {});
    m_flow->adoptInitialSegments(initial);
}

QString ReceiptScanSheet::titleText() const
{
    return m_title->text();
}
bool ReceiptScanSheet::headerSpinnerShown() const
{
    // isHidden() reads the widget's own flag, so the answer holds before the sheet is on screen
    // too, when isVisible() would be false whatever the flag says.
    return !m_headerSpinner->isHidden();
}
bool ReceiptScanSheet::badgeShown() const
{
    return !m_badge->isHidden();
}

QString ReceiptScanSheet::pageName() const
{
    return pageOf(m_flow->step().kind);
}

// Does not know which signal brought it here, so the costly parts first compare with what is
// already shown. The order counts: pages and bar must be up to date before the keyboard enters the
// new step, and the alert and the deletion prompt open last, on top of a finished sheet.
void ReceiptScanSheet::sync()
{
    // Signals that arrive while the sheet is closing must not rebuild its pages or open a box on
    // it.
    if (m_leaving)
        return;
    const bool batch = m_mode.kind == ReceiptScanMode::Kind::Batch;
    const FlowStep step = m_flow->step().kind;
    const QString page = pageOf(step);
    // A new step takes the keyboard to its own content: noted before the old
    // page and buttons go, so it is not handed to whatever comes next meanwhile.
    std::optional<FocusKeeper> keepFocus;
    // The name is empty on the first run, when there is no earlier page to take the keyboard from.
    // A run that stays on the same page does not lift the focus, so a redraw does not pull it away
    // from the user's work.
    if (!m_shownStep.isEmpty() && m_shownStep != page) {
        keepFocus.emplace(this);
        keepFocus->lift();
    }

    // Header.
    if (step == FlowStep::Photos || step == FlowStep::Sending)
        m_title->setText(tr("Send for processing"));
    else if (step == FlowStep::Summary)
        m_title->setText(tr("Scanned receipt"));
    else
        m_title->setText(batch ? tr("Edit scanned batch") : tr("Review events"));
    // The window takes the sheet's heading as its title.
    setWindowTitle(m_title->text());
    m_badge->setVisible(step == FlowStep::Photos || step == FlowStep::Sending);
    m_headerSpinner->setVisible(step == FlowStep::Sending || m_flow->batchLoading());

    // Pages.
    const auto& segments = m_flow->attempt().segments;
    m_photos->setPhotos(imagesOf(segments));
    // The sending view is made afresh on entering the step, because it shows the first photo of
    // the current attempt; further runs during the same sending keep it.
    if (page == QStringLiteral("sending") && m_shownStep != page) {
        // takeAt() hands over the layout item but not its widget, so the widgets are deleted
        // separately below. On the first sending the layout is empty, takeAt() gives null, and
        // deleting null does nothing.
        delete m_sendingPage->layout()->takeAt(0);
        // Direct children only: a recursive list would also hold their descendants, which die with
        // their parents, and qDeleteAll would then delete them a second time.
        const auto children = m_sendingPage->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        qDeleteAll(children);
        m_sendingPage->layout()->addWidget(
            new ReceiptSendingStep(segments.isEmpty() ? QImage() : segments.front().image, m_sendingPage));
    }
    if (m_pane && (page == QStringLiteral("summary") || page == QStringLiteral("review"))) {
        QWidget* target = page == QStringLiteral("summary") ? m_summaryPage : m_reviewPage;
        // setParent() takes the box out of the old page and hides it, so it has to be inserted
        // again left of the content and shown explicitly.
        if (m_paneBox->parentWidget() != target) {
            auto* row = static_cast<QHBoxLayout*>(target->layout());
            m_paneBox->setParent(target);
            row->insertWidget(0, m_paneBox);
            m_paneBox->show();
        }
        if (m_pane->photoCount() != segments.size())
            m_pane->setPhotos(imagesOf(segments));
    }
    // A new reading arrives only through a sending.
    if (page == QStringLiteral("sending") || page == QStringLiteral("photos"))
        m_summaryStale = true;
    if (page == QStringLiteral("summary"))
        showSummary();
    // The form is kept up to date under the progress page too, so it is ready if the flow returns
    // to the review after a save.
    if (page == QStringLiteral("review") || page == QStringLiteral("saving"))
        showReview();
    if (step == FlowStep::Saving) {
        const auto& draft = m_flow->draft();
        // A draft with 3 events gives the progress view a count of 3; without a draft the count is
        // 0.
        m_progress->setState(draft ? int(draft->events.size()) : 0,
            m_flow->step().save == ReceiptSaveStep::Placing ? ReceiptSaveProgress::Step::Placing
                                                            : ReceiptSaveProgress::Step::Saving,
            batch);
    }
    // The last branch is the saving page. The casts bring the different page classes to QWidget*,
    // since the conditional operator needs a common type.
    QWidget* shown = page == QStringLiteral("photos") ? static_cast<QWidget*>(m_photos)
        : page == QStringLiteral("sending")           ? m_sendingPage
        : page == QStringLiteral("summary")           ? m_summaryPage
        : page == QStringLiteral("review")            ? m_reviewPage
                                                      : static_cast<QWidget*>(m_progress);
    m_pages->setCurrentWidget(shown);
    // Recorded only now, because the focus and sending checks above compare with the page shown
    // before this run.
    m_shownStep = page;

    // Bar.
    ReceiptScanBottomBar::State bar;
    bar.step = barStep(step);
    bar.batch = batch;
    bar.photoCount = int(segments.size());
    bar.resultHasEvents = m_flow->result() && !m_flow->result()->events.isEmpty();
    // Without a draft canSave keeps its default. A draft with no events left can still be saved
    // when it carries deletions: if both events of a batch were removed, `events` is empty but two
    // deleted ids remain, so Save stays possible.
    if (const auto& draft = m_flow->draft())
        bar.canSave = !draft->events.isEmpty() || (draft->deletedEventIds && !draft->deletedEventIds->isEmpty());
    m_bar->setState(bar);
    // Only the bar's primary button answers Return.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        // A QPushButton inside a QDialog is auto-default from the start, so one created since the
        // last run would answer Return while focused. That is why the whole tree is searched on
        // each run.
        if (button != m_bar->defaultButton())
            button->setAutoDefault(false);
    }
    if (keepFocus) {
        keepFocus->enter(stepEntry());
        keepFocus.reset(); // before an alert notes where to give the keyboard back
    }

    syncAlert();
    syncConfirmations();
}

// Reads the form and the bar's default button as they stand, so it gives the right widget only
// after sync() has run showReview() and the bar's setState() for the new step.
QWidget* ReceiptScanSheet::stepEntry() const
{
    switch (m_flow->step().kind) {
    case FlowStep::Photos:
        return m_photos;
    case FlowStep::Summary:
        // What Return presses: "Review events", or "Close" when nothing was read.
        return m_bar->defaultButton() ? m_bar->defaultButton() : m_bar->cancelButton();
    case FlowStep::Review:
        // Without a draft there is no form yet, and the page itself takes the keyboard.
        return m_form ? static_cast<QWidget*>(m_form) : m_reviewPage;
    case FlowStep::Sending:
        return m_sendingPage;
    case FlowStep::Saving:
        break;
    }
    return m_progress;
}

void ReceiptScanSheet::showSummary()
{
    const auto& result = m_flow->result();
    auto* existing = m_summaryHost->findChild<ReceiptSummaryView*>(QString(), Qt::FindDirectChildrenOnly);
    // A view that is still current is kept, so coming back from the review finds it as it was
    // left, scroll position included.
    if (existing && result && !m_summaryStale)
        return;
    delete existing;
    // Can be cleared even when there is no result: the old view is gone, so the next call with a
    // result finds none and builds one.
    m_summaryStale = false;
    if (!result)
        return;
    const auto system
        = enumFromRaw<MeasurementSystem>(m_session.measurementSystemRaw()).value_or(MeasurementSystem::metric);
    auto* view = new ReceiptSummaryView(*result, m_session.tags(), system, m_summaryHost);
    // The keyboard scrolls what was read; it reads as the step's heading.
    view->setAccessibleName(tr("Scanned receipt"));
    m_summaryHost->layout()->addWidget(view);
}

// Creates the form with the first draft, keeps it across later runs and drops it when the draft
// goes. The form holds no reference to the flow's draft but reads and writes it through the
// binding.
void ReceiptScanSheet::showReview()
{
    const auto& draft = m_flow->draft();
    m_reviewSpinner->setVisible(!draft && m_flow->batchLoading());
    if (!draft) {
        if (m_form) {
            // deleteLater() keeps the form alive until control is back in the event loop, so a
            // call that came from the form can still unwind. The pointer is cleared at once, so
            // the next draft gets a new form.
            m_form->deleteLater();
            m_form = nullptr;
        }
        return;
    }
    if (!m_form) {
        // These inputs are collected once, when the form is made; later runs only pass on the
        // attempted flag and refresh it.
        ReceiptReviewForm::Inputs inputs;
        inputs.batchMode = m_mode.kind == ReceiptScanMode::Kind::Batch;
        if (m_flow->batch())
            inputs.batchLocation = m_flow->batch()->location();
        const auto& result = m_flow->result();
        // The result, its receipt and the receipt's currency can each be missing, and readCurrency
        // is set only when the whole chain is there.
        if (result && result->receipt && result->receipt->currency)
            inputs.readCurrency = result->receipt->currency->code;
        // The binding looks the draft up through the flow at each call, because the flow may
        // replace or drop it. The QPointer covers the case that the flow is destroyed before the
        // form while the sheet is torn down.
        QPointer<ReceiptScanFlow> flow(m_flow);
        ReceiptReviewForm::Binding binding {
            [flow]() -> ReceiptDraft {
                if (flow && flow->draft())
                    return *flow->draft();
                // Never shown without a draft; a blank one keeps the form sound.
                ReceiptDraft blank;
                blank.groupId = flow ? flow->mode().groupID : QString();
                blank.currencyUnknown = true;
                blank.resplit = true;
                return blank;
            },
            [flow](const ReceiptDraft& d) {
                // A write that comes when there is no draft is dropped. The edited copy replaces
                // the whole draft; `d` is captured by reference, which holds only as long as
                // editDraft() runs the function before it returns.
                if (flow && flow->draft())
                    flow->editDraft([&d](ReceiptDraft& draft) { draft = d; });
            },
        };
        m_form = new ReceiptReviewForm(m_session, std::move(binding), std::move(inputs), m_reviewHost);
        m_reviewHost->layout()->addWidget(m_form);
        connect(m_form, &ReceiptReviewForm::newAccountRequested, this, [this] {
            if (m_accountEditor)
                return;
            auto* editor = new AccountEditor(
                AccountEditorTarget::create(), &m_session, m_flow->receiptCurrencyID(),
                [flow = QPointer<ReceiptScanFlow>(m_flow)](const QString& id) {
                    // The editor answers later, when the flow or its draft may be gone; the new
                    // account is then not assigned to anything.
                    if (!flow || !flow->draft())
                        return;
                    // Account and resplit flag change in one edit, so nobody who listens to the
                    // flow sees the new account without the flag.
                    flow->editDraft([&id](ReceiptDraft& d) {
                        d.accountId = id;
                        d.resplit = true;
                    });
                },
                this);
            m_accountEditor = editor;
            openAsSheet(editor);
        });
    }
    // Set before the refresh, for a new form and an old one alike, so that refresh() already knows
    // whether a save was refused.
    m_form->setAttempted(m_flow->attempted());
    m_form->refresh();
}

void ReceiptScanSheet::syncAlert()
{
    const auto& alert = m_flow->alert();
    if (!alert) {
        // The flow has dropped its alert, so the box goes too. Its finished handler then finds no
        // alert in the flow and does nothing.
        if (m_alertBox)
            m_alertBox->close();
        return;
    }
    // A box that is already open is left alone, so repeated runs do not stack alerts.
    if (m_alertBox)
        return;
    Alert built(this, alert->title, alert->message);
    built.named(QStringLiteral("receipt-alert"));
    QMessageBox* box = built.box();
    QPushButton* again = nullptr;
    if (alert->offersChooseAgain()) {
        built.addButton(tr("Cancel"), Alert::Role::Cancel);
        again = built.addButton(tr("Choose again"), Alert::Role::Default);
        again->setObjectName(QStringLiteral("receipt-alert-choose-again"));
    } else {
        auto* gotIt = built.addButton(tr("Got it"), Alert::Role::Default);
        gotIt->setObjectName(QStringLiteral("receipt-alert-got-it"));
    }
    // Any way of closing the alert closes it in the flow too; "Choose again"
    // clears the photos and asks for the file chooser, and the flow closes the
    // sheet after an alert that ends it.
    connect(box, &QMessageBox::finished, this, [this, box, again] {
        // The null test is needed: an alert without "Choose again" leaves `again` null, and a box
        // that ends with no clicked button would otherwise match it and count as chosen.
        const bool chosen = again && box->clickedButton() == again;
        // Queued, so the box has finished closing before the flow opens the file chooser or closes
        // the sheet. The choice is read beforehand, since the box may be gone by then, and the
        // alert is checked again because the flow may have cleared it meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, chosen] {
                if (!m_flow->alert())
                    return;
                if (chosen)
                    m_flow->chooseAgain();
                else
                    m_flow->dismissAlert();
            },
            Qt::QueuedConnection);
    });
    m_alertBox = box;
    openAsSheet(box);
}
void ReceiptScanSheet::syncConfirmations()
{
    // The flag stays set while the user decides, so the open box has to be checked as well, or
    // each run would open another.
    if (!m_flow->confirmingDeletions() || m_deletionsBox)
        return;
    Alert alert(this, m_flow->deletionsTitle(), m_flow->deletionsBody());
    alert.named(QStringLiteral("receipt-deletions"));
    auto* remove = alert.addButton(tr("Delete"), Alert::Role::Destructive, QStringLiteral("trash"));
    remove->setObjectName(QStringLiteral("receipt-deletions-delete"));
    // Cancel is the default, so Return keeps the events; deleting them takes a deliberate choice
    // of the other button.
    alert.setDefault(alert.addButton(tr("Cancel"), Alert::Role::Cancel, QStringLiteral("xmark")));
    QMessageBox* box = alert.box();
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        // Only the Delete button counts as consent; Cancel, Escape or closing the box leads to
        // cancelDeletions(). The choice is read now and acted on from the event loop, as for the
        // alert.
        const bool go = box->clickedButton() == remove;
        QMetaObject::invokeMethod(
            this,
            [this, go] {
                if (go)
                    m_flow->saveBatch(true);
                else
                    m_flow->cancelDeletions();
            },
            Qt::QueuedConnection);
    });
    m_deletionsBox = box;
    openAsSheet(box);
}

void ReceiptScanSheet::choosePhotos()
{
    // Both the photos step and "Choose again" lead here; a request made while a chooser is open is
    // ignored.
    if (m_fileDialog)
        return;
    QPointer<ReceiptScanSheet> self(this);
    m_fileDialog = KeptFileDialog::open(
        this,
        [](QFileDialog& dialog) {
            dialog.setWindowTitle(tr("Choose from photos"));
            dialog.setObjectName(QStringLiteral("receipt-file-chooser"));
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFiles);
            dialog.setNameFilter(tr("Images (*.jpg *.jpeg *.png *.heic *.heif *.webp *.tif *.tiff *.bmp *.gif)"));
            dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        },
        [self](const QStringList& files) {
            if (!self)
                return;
            // Cleared before the files are looked at, on an empty choice too, so that the check at
            // the top lets the next chooser open.
            self->m_fileDialog = nullptr;
            if (!files.isEmpty())
                self->m_flow->addPhotos(urlsOf(files));
        });
}

// QDialog calls this for Escape and, from its own closeEvent(), for a close of the window. It
// picks the way out that fits the step; the base version, which really ends the dialog, is called
// from dismiss().
void ReceiptScanSheet::reject()
{
    const FlowStep step = m_flow->step().kind;
    if (!m_flow->canDismiss())
        return; // the request runs on; leaving now would lose its answer
    // The review's leading button: Back to the summary for a scan (the read scan and
    // the edits stay), the discard-guarded Cancel for a batch.
    if (step == FlowStep::Review) {
        // Clicking the button instead of calling its handler keeps the bar's own rules in force,
        // the discard guard among them, and a disabled button ignores the click.
        if (m_bar->cancelButton())
            m_bar->cancelButton()->click();
        return;
    }
    // Nothing has been read at this step, so the sheet closes directly. Sending and saving were
    // ruled out above, which leaves the summary for the call at the end.
    if (step == FlowStep::Photos) {
        dismiss();
        return;
    }
    // A read scan that is left is discarded on the service.
    m_flow->close();
}

void ReceiptScanSheet::closeEvent(QCloseEvent* event)
{
    const bool scanReview = m_flow->step().kind == FlowStep::Review && m_mode.kind == ReceiptScanMode::Kind::Scan;
    // QDialog's own handling calls reject(), which on the review of a new scan means Back. That
    // suits a close that comes from the window system, but a close() made by code on that review
    // has to end the sheet, so it goes through the flow instead.
    if (event->spontaneous() || !scanReview || !isVisible() || !m_flow->canDismiss()) {
        QDialog::closeEvent(event);
        return;
    }
    // A read scan that is left is discarded on the service.
    m_flow->close();
    // The flow asks to close at once, so the sheet is normally hidden by now and the event is
    // accepted. If it is still visible, the close is refused.
    event->setAccepted(!isVisible());
}

void ReceiptScanSheet::dismiss()
{
    if (m_leaving)
        return;
    // Set before anything is closed, because closing the alert or the dialog can lead back here or
    // into sync().
    m_leaving = true;
    if (m_alertBox)
        m_alertBox->close();
    // Calls the base version by name; the override would send the request back through the flow or
    // to the bar's button.
    QDialog::reject();
}

} // namespace pennafor

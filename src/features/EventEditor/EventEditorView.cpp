/*
 * Shows the event editor as a fixed-size, window-modal sheet over an EventEditorModel, which holds
 * the form state while the widgets here display it. An edit goes from a widget's signal to a model
 * setter; the model's `changed` then brings `refresh` round to write back whatever differs.
 * Widgets that also signal on programmatic writes are silenced or compared first, so a write-back
 * is not taken for an edit. The subject field feeds a suggestions panel worked by the keyboard
 * through the event filter. The model must be seeded before the widgets are built, since building
 * reads from it.
 */
#include "features/EventEditor/EventEditorView.h"

#include "core/Format.h"
#include "core/Measures.h"
#include "core/SettingsStore.h"
#include "core/session/Session.h"
#include "design/keyboard/BusyHolder.h"
#include "design/keyboard/ControlLabel.h"
#include "design/keyboard/DisclosureAccessible.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/NamePicker.h"
#include "design/kit/NotesEdit.h"
#include "design/kit/PickerRow.h"
#include "design/kit/PopoverPanel.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/SheetButtonRow.h"
#include "design/kit/TokenLabel.h"
#include "design/lists/KeyedRows.h"
#include "design/records/PhotoDisclaimer.h"
#include "design/records/PhotoPicker.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/EventEditor/EditorSheetFrame.h"
#include "features/EventEditor/EventDetailsFields.h"
#include "features/EventEditor/EventEditorModel.h"
#include "features/EventEditor/EventPhotosRow.h"
#include "features/EventEditor/HiddenToggle.h"
#include "features/EventEditor/ReceiptScanMark.h"
#include "features/EventEditor/SessionTagField.h"
#include "features/EventEditor/TagCombinationsBanner.h"
#include "features/EventEditor/TagField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pennafor {

namespace {

/// The suggestions' room inside their panel.
constexpr int kSuggestionsPadding = 8;

// A function rather than a constant, so the text is looked up in the translator installed when the
// sheet is built, not at program start.
QString hiddenInfo()
{
    return EventEditorView::tr(
        "Only you can see a hidden event. Other group members won't find it in their events, charts, reports or "
        "account balances, and won't be notified about it. For you it's an ordinary event: it counts in your "
        "balances, charts, reports and personal budgets — but not in group budgets.");
}

} // namespace

// The model is a child of the dialog and goes with it. The order of the steps below matters: seed,
// build, fill quietly, and only then listen to the model.
EventEditorView::EventEditorView(
    Session& session, EventEditorTarget target, std::function<void(const EventDTO&)> onSave, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_model(new EventEditorModel(session, std::move(target), this))
    , m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("eventEditor"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(460, 560);
    const auto kind = m_model->target().kind;
    setWindowTitle(kind == EventEditorTarget::Kind::Edit ? tr("Edit Event") : tr("New Event"));
    // Comes before `build`, which reads the account, the tags and the measurement system from the
    // model while it creates the fields.
    m_model->seed();
    build();
    // Puts the seeded values in with signals blocked. The `refresh` below adds what depends on
    // them, such as the amount's colour, the hint, the summary and the state of Save.
    showModel();
    connect(m_model, &EventEditorModel::changed, this, &EventEditorView::refresh);
    refresh();
    // The task is not awaited: the sheet opens without waiting for the suggestions.
    m_model->loadSuggestions();
    // Called by hand for the focus that seeding chose, because `focusMoved` is connected just
    // after it and serves later moves.
    takeModelFocus();
    connect(m_model, &EventEditorModel::focusMoved, this, &EventEditorView::takeModelFocus);
}

EventEditorView::~EventEditorView() = default;

// Gives the keyboard to the field the model names. Without a named field it goes to the subject,
// so a freshly opened sheet can be typed into at once.
void EventEditorView::takeModelFocus()
{
    switch (m_model->focus().value_or(EventEditorModel::Field::subject)) {
    case EventEditorModel::Field::amount:
        m_amount->setFocus();
        return;
    case EventEditorModel::Field::notes:
        m_notes->setFocus();
        return;
    case EventEditorModel::Field::subject:
        break;
    }
    m_subject->setFocus();
}

// Creates the widgets from top to bottom and connects them to the model at the end. It runs once,
// from the constructor; later changes of state go through `refresh`, so a choice made here, such
// as the button texts for editing or adding, stays for the life of the sheet.
void EventEditorView::build()
{
    const bool edit = m_model->target().kind == EventEditorTarget::Kind::Edit;
    const EditorSheetFrame::Frame frame = EditorSheetFrame::build(*this);
    QVBoxLayout* outer = frame.outer;
    GroupedForm* sections = frame.form;
    // While the event is saved, the keyboard waits on the form; a refused save gives it back to the button.
    m_busy = new BusyHolder(sections, tr("Saving the event…"));

    GroupedSection* main = sections->addSection();
    QWidget* host = main->card();
    QFormLayout* form = main->form();
    if (edit && m_model->target().event.receiptScanId) {
        auto* mark = new ReceiptScanMark(host);
        form->addRow(mark);
    }

    m_subject = new QLineEdit(host);
    m_subject->setPlaceholderText(tr("Groceries, rent, salary…"));
    form->addRow(tr("Subject"), m_subject);

    // The hint has a widget of its own so that `refresh` can hide the whole row at once and the
    // event filter can give it the height its wrapped text needs.
    m_hintRow = new QWidget(host);
    auto* hint = new QHBoxLayout(m_hintRow);
    hint->setContentsMargins(0, 0, 0, 0);
    hint->setSpacing(8);
    hint->addWidget(new SymbolView(QStringLiteral("lightbulb"), Theme::warning(), 10, m_hintRow), 0, Qt::AlignTop);
    auto* hintText = new TokenLabel(tr("Reads like an item list — short names group better in charts and suggestions."),
        Theme::secondaryLabel(), Typography::systemFont(10.5), m_hintRow);
    hintText->setWrapped();
    hint->addWidget(hintText, 1);
    auto* move = new QPushButton(Symbols::icon(QStringLiteral("text.alignleft")), tr("Move to Notes"), m_hintRow);
    auto* dismiss = new BorderlessButton(QStringLiteral("xmark"), m_hintRow);
    dismiss->setText(tr("Dismiss"));
    dismiss->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    move->setObjectName(QStringLiteral("moveSubjectToNotes"));
    dismiss->setObjectName(QStringLiteral("dismissSubjectHint"));
    setSmallControlSize(move);
    setSmallControlSize(dismiss);
    hint->addWidget(move);
    hint->addWidget(dismiss);
    form->addRow(m_hintRow);

    auto* amountRow = new QHBoxLayout;
    amountRow->setSpacing(8);
    // The segments carry the model's `isExpense` as their value: true for Spent, false for
    // Received. The same bool comes back through `valueChanged` and is compared in `refresh`.
    m_sign = new IconSegmentedPicker({ { tr("Spent"), QString(), true }, { tr("Received"), QString(), false } }, host);
    // Its own label is hidden; it reads as part of the row it stands in.
    m_sign->setAccessibleName(tr("Amount"));
    amountRow->addWidget(m_sign);
    m_amount = new QLineEdit(host);
    m_amount->setPlaceholderText(QStringLiteral("0.00"));
    m_amount->setAlignment(Qt::AlignRight);
    // 110 wide while the row has room; beside an expression's result in a
    // narrow sheet it gives up to 30 of them, so the row stays in the sheet.
    m_amount->setMaximumWidth(110);
    m_amount->setMinimumWidth(80);
    m_amount->setFont(Typography::systemFont(13, QFont::DemiBold));
    amountRow->addWidget(m_amount);
    m_currency = new TokenLabel(QString(), Theme::amountNegative(), Typography::rowSecondary(), host);
    m_currency->setObjectName(QStringLiteral("amountCurrency"));
    amountRow->addWidget(m_currency);
    // Doubles as display and button: it reads "= " and the result while the amount holds an
    // evaluated expression, and a click has the model apply that result to the amount.
    m_result = new QPushButton(host);
    m_result->setObjectName(QStringLiteral("expressionResult"));
    setSmallControlSize(m_result);
    amountRow->addWidget(m_result);
    amountRow->addStretch(1);
    form->addRow(tr("Amount"), amountRow);
    // The row's title is also the amount field's own, hidden, title.
    ControlLabel::attach(qobject_cast<QLabel*>(form->labelForField(amountRow)), m_amount);

    m_date = new DayEdit(host);
    form->addRow(tr("Date"), m_date);

    m_account = new NamePicker(host);
    // Each item carries the account's id as its data. The id, not the position or the name, is
    // what goes to the model and what `findData` looks up when the model's account is shown.
    for (const auto& a : m_session.selectableAccounts(std::optional<QString>(m_model->accountID())))
        m_account->addItem(a.name, a.id);
    form->addRow(tr("Account"), m_account);

    m_banner = new TagCombinationsBanner(*m_model, m_session, sections);
    m_tags = sessionTagField(m_session, m_model->selectedTags(), m_model, sections);
    m_tagHint = EditorSheetFrame::addTagsSection(*sections, { m_banner, m_tags });

    GroupedSection* notes = sections->addSection();
    m_notes = new NotesEdit(2, 5, notes);
    notes->form()->addRow(tr("Notes"), m_notes);

    // The 0 stands until the first `refresh` puts in the real count. The 3 is part of the
    // translated text, here and in `refresh`, so a change of the model's `photoLimit` needs both
    // texts changed as well.
    GroupedSection* photos = sections->addSection(tr("Photos (%1/3)").arg(0));
    m_photosHeader = photos->header();
    m_photos = new EventPhotosRow(*m_model, photos);
    photos->rows()->addWidget(m_photos);

    GroupedSection* hidden = sections->addSection();
    m_hidden = new HiddenToggle(
        hiddenInfo(), tr("The event stays in your feed but is left out of group totals and reports."), hidden);
    hidden->rows()->addWidget(m_hidden);

    GroupedSection* details = sections->addSection();
    auto* detailsRow = new QHBoxLayout;
    m_detailsToggle = new BorderlessButton(details);
    m_detailsToggle->setObjectName(QStringLiteral("event-details-section"));
    m_detailsToggle->setText(tr("More details"));
    m_detailsToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_detailsToggle->setCheckable(true);
    // A press acts on what shows: one on a section an error holds open stores
    // "closed", which takes effect once the error is gone, and the button
    // stays checked as the section stays open. Connected before the reader's
    // side hears the toggle, so it tells the state the button is left in.
    connect(m_detailsToggle, &QToolButton::toggled, this, [this](bool open) {
        // Runs for a press, not for a state set by the code: `showModel` and `refresh` block the
        // button's signals when they set it. Otherwise a section opened by an error would be
        // stored as the user's own choice.
        SettingsStore::shared().setValue(QString::fromLatin1(detailsOpenKey), open);
        refresh();
    });
    readAsDisclosure(m_detailsToggle);
    detailsRow->addWidget(m_detailsToggle);
    detailsRow->addStretch(1);
    m_detailsSummary = new TokenLabel(QString(), Theme::secondaryLabel(), Typography::systemFont(11), details);
    m_detailsSummary->setObjectName(QStringLiteral("event-details-summary"));
    m_detailsSummary->setElided(true);
    detailsRow->addWidget(m_detailsSummary);
    details->rows()->addLayout(detailsRow);

    m_details = new QWidget(details);
    auto* detailFields = new QFormLayout(m_details);
    detailFields->setContentsMargins(12, 0, 0, 0);
    m_measures = new EventMeasuresFields(m_model->measurementSystem(), m_details);
    detailFields->addRow(m_measures);
    m_discount = new EventDiscountField(m_details);
    detailFields->addRow(m_discount);
    details->rows()->addWidget(m_details);

    m_error = sections->addFailureSection();

    QHBoxLayout* bar = sheetButtonRow();
    if (edit) {
        bar->addWidget(new TokenLabel(tr("Edited events sync to everyone in the group."), Theme::tertiaryLabel(),
            Typography::systemFont(10), this));
    }
    bar->addStretch(1);
    // The change check is a callback, so it is asked of the form as it stands at that moment. It
    // compares with the seeded snapshot: a subject changed from "Rent" to "Rents" and back again
    // counts as no change.
    m_cancel = new DiscardGuardButton([this] { return m_model->hasChanges(); }, nullptr, [this] { reject(); }, this);
    bar->addWidget(m_cancel);
    m_save = new ProminentButton(edit ? tr("Save") : tr("Add"), Theme::accent(), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setIcon(Symbols::icon(edit ? QStringLiteral("checkmark") : QStringLiteral("plus"),
        ThemeColor([](Appearance, const QPalette&) { return QColor(Qt::white); })));
    // As the default button it is pressed by Return in a line edit. The event filter therefore has
    // to take Return first when a suggestion is current.
    m_save->setDefault(true);
    m_save->setAutoDefault(true);
    bar->addWidget(m_save);
    outer->addLayout(bar);

    // In the sheet, not a window of its own: the keyboard stays in the subject.
    m_suggestions = new PopoverPanel(this);
    m_suggestions->setObjectName(QStringLiteral("subjectSuggestions"));
    m_suggestionsColumn = new QVBoxLayout(m_suggestions);
    m_suggestionsColumn->setContentsMargins(
        kSuggestionsPadding, kSuggestionsPadding, kSuggestionsPadding, kSuggestionsPadding);
    m_suggestionsColumn->setSpacing(2);
    // Rows are keyed by subject, so a subject stands for one row. The second function builds the
    // row for a suggestion.
    m_suggestionRowsBySubject = std::make_unique<KeyedRows<SubjectSuggestionDTO>>(
        m_suggestionsColumn, [](const SubjectSuggestionDTO& s) { return s.subject; },
        [this](const SubjectSuggestionDTO& s) { return suggestionRow(s); });
    // Both widgets report to the one `eventFilter` of this dialog, which tells them apart by the
    // watched object.
    m_subject->installEventFilter(this);
    m_hintRow->installEventFilter(this);
    // `textEdited` comes from the user's typing and not from `setText`, so `refresh` can write the
    // model's subject into the field without sending it back as an edit. The amount below relies
    // on the same.
    connect(m_subject, &QLineEdit::textEdited, m_model, &EventEditorModel::setSubject);
    connect(move, &QPushButton::clicked, m_model, &EventEditorModel::moveSubjectToNotes);
    connect(dismiss, &QPushButton::clicked, m_model, &EventEditorModel::dismissSubjectHint);
    connect(m_sign, &IconSegmentedPicker::valueChanged, m_model,
        [this](const QVariant& v) { m_model->setExpense(v.toBool()); });
    connect(m_amount, &QLineEdit::textEdited, m_model, &EventEditorModel::setAmountText);
    connect(m_result, &QPushButton::clicked, m_model, &EventEditorModel::applyExpressionResult);
    connect(m_date, &QDateEdit::dateChanged, m_model, &EventEditorModel::setDate);
    // `activated` fires when the user picks an item, not on `setCurrentIndex`, so showing the
    // model's account does not set it again.
    connect(m_account, &QComboBox::activated, m_model,
        [this](int i) { m_model->setAccountID(m_account->itemData(i).toString()); });
    connect(m_tags, &TagField::selectedChanged, m_model, &EventEditorModel::setSelectedTags);
    // `textChanged` also fires when the text is set by code and carries no text, hence the
    // comparison: a text the model already holds is not reported back to it.
    connect(m_notes, &QPlainTextEdit::textChanged, m_model, [this] {
        if (m_notes->toPlainText() != m_model->notes())
            m_model->setNotes(m_notes->toPlainText());
    });
    connect(m_hidden, &HiddenToggle::toggled, m_model, &EventEditorModel::setHidden);
    connect(m_measures, &EventMeasuresFields::draftEdited, m_model, &EventEditorModel::setMeasuresDraft);
    connect(m_discount, &EventDiscountField::draftEdited, m_model, &EventEditorModel::setDiscountDraft);
    connect(m_save, &QPushButton::clicked, this, &EventEditorView::startSave);
    m_error->describe(m_save);
    connect(m_photos, &EventPhotosRow::addRequested, this, &EventEditorView::addPhoto);
}

// Fills the fields from the seeded model. The widgets are already connected by now, so their
// signals are blocked for the duration; without that the date would report itself as an edit and
// the details button would write to the settings store.
void EventEditorView::showModel()
{
    const EventEditorModel& m = *m_model;
    const QList<QObject*> controls { m_subject, m_amount, m_date, m_account, m_notes, m_hidden, m_detailsToggle,
        m_sign };
    for (QObject* c : controls)
        c->blockSignals(true);
    m_subject->setText(m.subject());
    m_amount->setText(m.amountText());
    m_sign->setValue(m.isExpense());
    // The limit goes in before the date, so that a seeded day ahead of today is already within
    // range when it is set. With today 3 May and a seeded 4 May, `latestDay` is 4 May and the
    // field can show it.
    m_date->setLatestDay(m.latestDay());
    m_date->setDate(m.date());
    // An id that is not in the list gives -1, which leaves the picker without a selection instead
    // of showing some other account.
    const int account = m_account->findData(m.accountID());
    m_account->setCurrentIndex(account);
    m_notes->setPlainText(m.notes());
    m_hidden->setOn(m.isHidden());
    m_detailsToggle->setChecked(detailsExpanded());
    for (QObject* c : controls)
        c->blockSignals(false);
}

// The section is open by the user's stored choice, closed unless set, or because a field inside
// has an error. With a stored "closed", an unreadable measure opens it, and correcting that
// measure closes it again at the next `refresh`. The choice lives in the shared settings, so it
// carries over to the next sheet.
bool EventEditorView::detailsExpanded() const
{
    return SettingsStore::shared().value(QString::fromLatin1(detailsOpenKey), false).toBool()
        || m_model->detailsHaveError();
}

// Brings the widgets in line with the model. It can run at any time and repeatedly: after a model
// change, a palette change, a toggle of the details or the start of a save. Texts and selections
// are compared before they are written, so a run without differences leaves them alone.
void EventEditorView::refresh()
{
    const EventEditorModel& m = *m_model;
    // `setText` would move the cursor to the end and drop the undo history, so the field is
    // written just when the model's text differs, as after "Move to Notes" or a picked suggestion.
    // While the user types, the two are equal.
    if (m_subject->text() != m.subject())
        m_subject->setText(m.subject());
    if (m_amount->text() != m.amountText())
        m_amount->setText(m.amountText());
    if (m_notes->toPlainText() != m.notes()) {
        // Unlike the line edits' signal, the notes' `textChanged` fires for text set by code too.
        // It is blocked here so that the write does not go back into the model from within its own
        // update.
        const QSignalBlocker quiet(m_notes);
        m_notes->setPlainText(m.notes());
    }
    m_hintRow->setVisible(m.showsSubjectHint());
    if (m_tags->selected() != m.selectedTags())
        m_tags->setSelected(m.selectedTags());
    if (m_account->currentData().toString() != m.accountID())
        m_account->setCurrentIndex(m_account->findData(m.accountID()));
    if (m_sign->value() != QVariant(m.isExpense())) {
        const QSignalBlocker quiet(m_sign);
        m_sign->setValue(m.isExpense());
    }
    // The currency and the amount share one tone, so both turn when Spent and Received are
    // switched. The amount is a plain line edit and gets the tone as a resolved colour in its own
    // palette, which is why `changeEvent` has to run this again when the appearance changes.
    const ThemeColor tone = m.isExpense() ? Theme::amountNegative() : Theme::amountPositive();
    m_currency->setColor(tone);
    m_currency->setText(m.currencyCode().value_or(QString()));
    QPalette amountPalette = m_amount->palette();
    amountPalette.setColor(QPalette::Text, tone.resolve(this));
    m_amount->setPalette(amountPalette);
    const auto result = m.expressionResult();
    m_result->setVisible(result.has_value());
    if (result)
        m_result->setText(QStringLiteral("= ") + *result);
    m_tagHint->setVisible(m.selectedTags().isEmpty());
    m_banner->sync();
    m_photosHeader->setText(tr("Photos (%1/3)").arg(m.attachmentCount()));
    m_photos->sync();
    // Read once and used for the button, the arrow, the fields and the summary, so they agree
    // within one pass.
    const bool expanded = detailsExpanded();
    // The button reads and toggles as the section shows, also while an error holds it open.
    // The store keeps the member's own choice only.
    if (m_detailsToggle->isChecked() != expanded) {
        const QSignalBlocker quiet(m_detailsToggle);
        m_detailsToggle->setChecked(expanded);
    }
    m_detailsToggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    // A section closing with the keyboard in it (a close pressed while an
    // error held it open, taking effect as the error goes) hands the keyboard
    // straight to the button that closed it, already read closed, rather than
    // leave Qt to pass it on to the top of the form.
    if (!expanded && m_details->isAncestorOf(focusWidget()))
        m_detailsToggle->setFocus(Qt::OtherFocusReason);
    m_details->setVisible(expanded);
    const QString summary = m.detailsSummary();
    m_detailsSummary->setText(summary);
    // The summary stands in for the folded fields: it is hidden while they show, and also when
    // there is nothing to sum up.
    m_detailsSummary->setVisible(!expanded && !summary.isEmpty());
    // The drafts are read afresh on each pass, so the error marks belong to the text now shown,
    // not to an earlier one.
    m_measures->setState(m.measuresDraft(), Measures::read(m.measuresDraft()).errors);
    m_discount->setState(
        m.discountDraft(), m.currencyCode().value_or(QString()), Discount::read(m.discountDraft()).error);
    // A model without an error gives an empty text, which clears the message of an earlier failed
    // attempt.
    m_error->setText(m.error().value_or(QString()));
    // Save is enabled for a valid form that is not being saved; the last argument tells the holder
    // that a save is under way. `startSave` tests the same two conditions.
    m_busy->enable(m_save, m.isValid() && !m.isSaving(), m.isSaving());
    // Comes along with every pass because the matches follow the typed subject and may also arrive
    // late, once the suggestions have loaded.
    refreshSuggestions();
}

void EventEditorView::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The amount's tone is a palette entry: take it again when the appearance changes.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        refresh();
}

// Sees the events of the hint row and the subject field before they do. Returning true keeps an
// event from the widget; whatever is not handled here goes on as usual.
bool EventEditorView::eventFilter(QObject* watched, QEvent* event)
{
    // The form sizes a full-width row by its size hint, not by what its wrapped
    // text needs at the width it got: the hint's row keeps that height itself.
    // Raised so, the row is taller than this resize tells its own layout,
    // which then lays the row out again at the height it has.
    if (watched == m_hintRow && event->type() == QEvent::Resize) {
        m_hintRow->setMinimumHeight(m_hintRow->heightForWidth(m_hintRow->width()));
        if (m_hintRow->size() != static_cast<QResizeEvent*>(event)->size())
            m_hintRow->layout()->invalidate();
    }
    if (watched == m_subject) {
        // Qt has already moved the focus when it sends these events, so `hasFocus` in
        // `refreshSuggestions` gives the new state: the list opens as the keyboard arrives and
        // closes as it leaves.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            refreshSuggestions();
        // Escape closes the suggestions before the Cancel shortcut sees it.
        if (event->type() == QEvent::ShortcutOverride && m_suggestions->isVisible()
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Accepting the override tells Qt to deliver the key as an ordinary press instead of
            // running a shortcut. That press then arrives in the branch below, which closes the
            // list.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && m_suggestions->isVisible()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                m_model->dismissSuggestions();
                return true;
            }
            // The arrows move over the rows while the keyboard stays in the subject.
            const int rows = int(m_suggestionRows.size());
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
                const int step = key->key() == Qt::Key_Down ? 1 : -1;
                // The position stays within the list and does not wrap. With eight rows and none
                // current (-1), Down gives 0, and Up gives -2, clamped to 0, so either key starts
                // at the first row; Down on row 7 stays on 7.
                makeSuggestionCurrent(std::clamp(m_currentSuggestion + step, 0, rows - 1));
                return true;
            }
            // Return picks a suggestion just when the arrows have made one current. Otherwise it
            // passes on to the field and from there to the default button, so a subject typed in
            // full can be saved with the list still open.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_currentSuggestion >= 0) {
                pickSuggestion(m_currentSuggestion);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Builds one row of the panel; `m_suggestionRowsBySubject` calls it for a suggestion that needs a
// row.
PickerRow* EventEditorView::suggestionRow(const SubjectSuggestionDTO& suggestion)
{
    // The subject on the left, its amount right-aligned in the secondary colour.
    auto* row = new PickerRow(m_suggestions);
    row->setAccessibleName(suggestion.subject);
    row->line()->setSpacing(16);
    auto* subject = new TokenLabel(suggestion.subject, Theme::label(), Typography::systemFont(13), row);
    subject->setObjectName(QStringLiteral("suggestionSubject"));
    subject->setElided(true);
    row->addToLine(subject, 1);
    // The currency is that of the suggestion's own account, which may differ from the account now
    // chosen in the form.
    auto* amount
        = new TokenLabel(Format::amount(suggestion.amount, m_session.currencyCode(suggestion.transactionAccountId)),
            Theme::secondaryLabel(), Typography::systemFont(11), row);
    amount->setObjectName(QStringLiteral("suggestionAmount"));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addToLine(amount);
    // The field keeps the keyboard: the list closes as the keyboard leaves it.
    row->setFocusPolicy(Qt::NoFocus);
    // The position is looked up at the click, not captured when the row is built, because the same
    // row may stand elsewhere after the list has changed.
    connect(row, &QAbstractButton::clicked, this, [this, row] { pickSuggestion(int(m_suggestionRows.indexOf(row))); });
    // Shown with the list already open, not on the layout's next pass: the panel is sized from its rows now.
    row->show();
    return row;
}

// Shows, updates or hides the panel for the present subject and focus. Hiding returns early and
// keeps the rows and the current position; they are brought up to date when the panel shows again.
void EventEditorView::refreshSuggestions()
{
    const bool shown = m_model->suggestionsShown(m_subject->hasFocus());
    if (!shown) {
        m_suggestions->hide();
        return;
    }
    const auto visible = m_model->visibleSuggestions();
    // A copy taken before `sync`, to tell afterwards whether the list is another one. With the
    // same subjects in the same order the current row is kept, so a refresh for an unrelated
    // change does not lose the user's place.
    const QStringList before = m_suggestionRowsBySubject->keys();
    m_suggestionRowsBySubject->sync(visible);
    // Rebuilt in the order of the keys, so that a position here and in `keys()` means the same
    // suggestion; `pickSuggestion` depends on that. The cast holds because `suggestionRow` makes
    // the rows and returns a PickerRow.
    m_suggestionRows.clear();
    for (const QString& subject : m_suggestionRowsBySubject->keys())
        m_suggestionRows << static_cast<PickerRow*>(m_suggestionRowsBySubject->row(subject));
    // Another list: the arrow keys start again from its top.
    if (m_suggestionRowsBySubject->keys() != before)
        makeSuggestionCurrent(-1);
    m_shownSuggestions = visible;
    // The layout is recomputed at once, as the height asked for next must count the rows just
    // added or removed.
    m_suggestionsColumn->invalidate();
    m_suggestionsColumn->activate();
    // As wide as the subject field but at least 280: a field of 300 gives 300, one of 200 gives
    // 280. The height is what the rows need.
    m_suggestions->placeBeside(
        m_subject, QSize(std::max(280, m_subject->width()), m_suggestionsColumn->totalSizeHint().height()));
    m_suggestions->raise();
    m_suggestions->show();
}

// Marks one row as current and clears the mark on the others. With -1 no index matches, so no row
// is marked and Return is left to the form.
void EventEditorView::makeSuggestionCurrent(int row)
{
    m_currentSuggestion = row;
    for (qsizetype i = 0; i < m_suggestionRows.size(); ++i)
        m_suggestionRows[i]->setCurrent(i == row);
}

// Turns a row's position into its subject and applies the suggestion with that subject. It goes
// through the subject because the rows and `m_shownSuggestions` can differ in length when a
// subject is listed twice.
void EventEditorView::pickSuggestion(int row)
{
    const QStringList& subjects = m_suggestionRowsBySubject->keys();
    // A click on a row that is no longer listed arrives as -1, the answer of `indexOf`, and is
    // ignored here.
    if (row < 0 || row >= subjects.size())
        return;
    // A subject listed twice has one row: the first of them.
    for (const SubjectSuggestionDTO& suggestion : std::as_const(m_shownSuggestions)) {
        if (suggestion.subject == subjects.at(row)) {
            m_model->applySuggestion(suggestion);
            return;
        }
    }
}

void EventEditorView::addPhoto()
{
    if (!m_model->canAddPhoto())
        return;
    // The disclaimer and the picker answer through callbacks, by which time the sheet may be gone.
    // Each callback therefore tests the guarded pointer before it goes on.
    QPointer<EventEditorView> self(this);
    PhotoDisclaimer::request(this, [self] {
        if (!self)
            return;
        PhotoPicker::pick(self, [self](std::optional<QString> path) {
            // A cancelled pick changes nothing and says nothing.
            if (self && path)
                self->m_model->addPhotoFile(*path);
        });
    });
}

// Starts the save and leaves closing to the model: the sheet is accepted when the model calls the
// second callback, so it stays open with its contents until then.
void EventEditorView::startSave()
{
    // The same conditions that enable the button, tested again at the moment of the press, so that
    // a second save cannot start while one is running.
    if (!m_model->isValid() || m_model->isSaving())
        return;
    QPointer<EventEditorView> self(this);
    // A copy, so that the callback reporting the saved event does not reach into the dialog, which
    // may no longer exist. The closing callback does need the dialog and checks its pointer.
    auto onSave = m_onSave;
    m_model->save(
        [onSave](const EventDTO& e) {
            if (onSave)
                onSave(e);
        },
        [self] {
            if (self)
                self->accept();
        });
    // Shows the state right after the start, such as the disabled button while saving.
    refresh();
}

} // namespace pennafor

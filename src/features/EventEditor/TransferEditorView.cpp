/*
 * Builds the transfer sheet's form and keeps it in step with a TransferEditorModel, which holds
 * the values. An edit goes from a field to a model setter, and the model's changed signal brings
 * refresh(), which writes the state back into the fields. The loop does not feed itself, because
 * fields are written where they differ, with signals blocked, or through calls their user-only
 * signals ignore. The form must exist before the first refresh(), and the model is seeded only
 * when the sheet is first shown. A save runs through startSave() and its callbacks.
 */
#include "features/EventEditor/TransferEditorView.h"

#include "core/session/Session.h"
#include "design/keyboard/BusyHolder.h"
#include "design/keyboard/ControlLabel.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/NamePicker.h"
#include "design/kit/NotesEdit.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/SheetButtonRow.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/EventEditor/EditorSheetFrame.h"
#include "features/EventEditor/HiddenToggle.h"
#include "features/EventEditor/SessionTagField.h"
#include "features/EventEditor/TagField.h"
#include "features/EventEditor/TransferEditorModel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace pennafor {

namespace {

// A free function has no tr() of its own, so it borrows the dialog's, which also files the text
// under the dialog's translation context.
QString hiddenTransferInfo()
{
    return TransferEditorView::tr(
        "Only you can see a hidden transfer. Other group members won't find it in their events, reports or account "
        "balances, and won't be notified about it. For you it's an ordinary transfer: it counts in your balances and "
        "reports.");
}

/// An amount field: named by the title of its row, which labels it.
QLineEdit* amountEdit(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(QStringLiteral("0.00"));
    field->setAlignment(Qt::AlignRight);
    // Both amount rows share this width, so the currency codes beside them line up.
    field->setFixedWidth(110);
    field->setFont(Typography::systemFont(13, QFont::DemiBold));
    return field;
}

} // namespace

// The model is a child of the dialog and is destroyed with it. The session is kept by reference
// and has to outlive the sheet.
TransferEditorView::TransferEditorView(Session& session, TransferEditorTarget target,
    std::optional<EventDTO> counterpart, std::function<void()> onSaved, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_model(new TransferEditorModel(session, std::move(target), std::move(counterpart), this))
    , m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("transferEditor"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(460, 480);
    // Asked of the model because the target parameter was moved into it above.
    const bool edit = m_model->target().kind == TransferEditorTarget::Kind::Edit;
    setWindowTitle(edit ? tr("Edit Transfer") : tr("New Transfer"));
    // Has to come before the connection and the first refresh(), which use the widgets created
    // here without null checks.
    build();
    connect(m_model, &TransferEditorModel::changed, this, &TransferEditorView::refresh);
    refresh();
}

// Seeding waits for the first show, so hasChanges() stays false until then. Focus is put on the
// amount that one time only; a later show does not move it.
void TransferEditorView::showEvent(QShowEvent* event)
{
    // Seeds once: showing the sheet again keeps what the user typed.
    if (!m_model->isSeeded()) {
        m_model->seed();
        m_amount->setFocus();
    }
    QDialog::showEvent(event);
}

// Runs once, from the constructor. Widgets are created first and connected last, so values set
// while building do not reach the model as edits.
void TransferEditorView::build()
{
    const bool edit = m_model->target().kind == TransferEditorTarget::Kind::Edit;
    const EditorSheetFrame::Frame frame = EditorSheetFrame::build(*this);
    QVBoxLayout* outer = frame.outer;
    GroupedForm* sections = frame.form;
    // While the transfer is saved, the keyboard waits on the form; a refused save gives it back to the button.
    m_busy = new BusyHolder(sections, tr("Saving the transfer…"));

    GroupedSection* main = sections->addSection();
    QWidget* host = main->card();
    QFormLayout* form = main->form();

    m_source = new NamePicker(host);
    m_source->setObjectName(QStringLiteral("transferFrom"));
    form->addRow(tr("From"), m_source);
    m_destination = new NamePicker(host);
    m_destination->setObjectName(QStringLiteral("transferTo"));
    form->addRow(tr("To"), m_destination);

    auto* amountRow = new QHBoxLayout;
    amountRow->setSpacing(6);
    m_amount = amountEdit(host);
    amountRow->addWidget(m_amount);
    m_sourceCode = new TokenLabel(QString(), Theme::secondaryLabel(), Typography::rowSecondary(), host);
    amountRow->addWidget(m_sourceCode);
    amountRow->addStretch(1);
    form->addRow(tr("Amount"), amountRow);
    // The field of this row is a layout, for which the form layout sets no label buddy, so the
    // row's label is looked up and tied to the amount by hand.
    ControlLabel::attach(qobject_cast<QLabel*>(form->labelForField(amountRow)), m_amount);

    // "Arrives as" and the market rate: rows of the form, shown across currencies.
    m_arrivesRow = new QHBoxLayout;
    m_arrivesRow->setSpacing(6);
    m_destinationAmount = amountEdit(host);
    m_arrivesRow->addWidget(m_destinationAmount);
    m_destinationCode = new TokenLabel(QString(), Theme::secondaryLabel(), Typography::rowSecondary(), host);
    m_arrivesRow->addWidget(m_destinationCode);
    m_arrivesRow->addStretch(1);
    form->addRow(tr("Arrives as"), m_arrivesRow);
    ControlLabel::attach(qobject_cast<QLabel*>(form->labelForField(m_arrivesRow)), m_destinationAmount);
    m_rateRow = new QWidget(host);
    auto* rateRow = new QHBoxLayout(m_rateRow);
    rateRow->setContentsMargins(0, 0, 0, 0);
    m_marketRate
        = new QPushButton(Symbols::icon(QStringLiteral("chart.line.uptrend.xyaxis")), tr("Use Market Rate"), m_rateRow);
    m_marketRate->setObjectName(QStringLiteral("useMarketRate"));
    setSmallControlSize(m_marketRate);
    rateRow->addWidget(m_marketRate);
    rateRow->addStretch(1);
    m_receives = new TokenLabel(QString(), Theme::secondaryLabel(), Typography::systemFont(10.5), m_rateRow);
    rateRow->addWidget(m_receives);
    form->addRow(m_rateRow);
    // Kept for refresh(), which shows and hides the two cross-currency rows through the form
    // layout.
    m_form = form;

    m_date = new DayEdit(host);
    // No future day; a later day the transfer already holds widens it.
    m_date->setLatestDay();
    form->addRow(tr("Date"), m_date);

    // The model is not seeded at this point, so the set passed here is still empty; refresh()
    // hands over the seeded tags later.
    m_tags = sessionTagField(m_session, m_model->selectedTags(), m_model, sections);
    m_tagHint = EditorSheetFrame::addTagsSection(*sections, { m_tags });

    GroupedSection* notes = sections->addSection();
    m_notes = new NotesEdit(2, 4, notes);
    notes->form()->addRow(tr("Notes"), m_notes);
    m_hidden = new HiddenToggle(hiddenTransferInfo(), std::nullopt, notes);
    notes->form()->addRow(m_hidden);

    m_error = sections->addFailureSection();

    QHBoxLayout* bar = sheetButtonRow();
    auto* arrows = new SymbolView(QStringLiteral("arrow.left.arrow.right"), Theme::brandBlue(), 14, this);
    bar->addWidget(arrows, 0, Qt::AlignVCenter);
    auto* caption = new TokenLabel(tr("Moves money between accounts — day totals aren't affected."),
        Theme::tertiaryLabel(), Typography::systemFont(10), this);
    caption->setWrapped();
    bar->addWidget(caption, 1, Qt::AlignVCenter);
    // Passed as a function rather than a value, since the answer changes with the edits made after
    // the button is built.
    m_cancel = new DiscardGuardButton([this] { return m_model->hasChanges(); }, nullptr, [this] { reject(); }, this);
    bar->addWidget(m_cancel);
    m_save = new ProminentButton(edit ? tr("Save") : tr("Transfer"), Theme::accent(), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    // The icon colour ignores appearance and palette: it stays white in light and dark alike.
    m_save->setIcon(Symbols::icon(edit ? QStringLiteral("checkmark") : QStringLiteral("arrow.left.arrow.right"),
        ThemeColor([](Appearance, const QPalette&) { return QColor(Qt::white); })));
    // As the default button it is also pressed by Return from a line edit of the dialog.
    m_save->setDefault(true);
    m_save->setAutoDefault(true);
    bar->addWidget(m_save);
    outer->addLayout(bar);

    // activated comes only from a choice by the user, so the refilling in fillAccounts() never
    // reaches the setters. The item's data carries the account id, which is what the model stores.
    connect(m_source, &QComboBox::activated, m_model,
        [this](int i) { m_model->setSourceID(m_source->itemData(i).toString()); });
    connect(m_destination, &QComboBox::activated, m_model,
        [this](int i) { m_model->setDestinationID(m_destination->itemData(i).toString()); });
    // textEdited, unlike textChanged, is silent on setText(), so what refresh() writes is not sent
    // back as an edit.
    connect(m_amount, &QLineEdit::textEdited, m_model, &TransferEditorModel::setAmountText);
    connect(m_destinationAmount, &QLineEdit::textEdited, m_model, &TransferEditorModel::setDestinationAmountText);
    // The returned task is not awaited: a QCoro task starts at once and goes on after its handle
    // is dropped.
    connect(m_marketRate, &QPushButton::clicked, m_model, [this] { m_model->fillMarketRate(); });
    connect(m_date, &QDateEdit::dateChanged, m_model, &TransferEditorModel::setDate);
    connect(m_tags, &TagField::selectedChanged, m_model, &TransferEditorModel::setSelectedTags);
    // textChanged also fires for changes made in code, so only text that differs from the model's
    // is passed on.
    connect(m_notes, &QPlainTextEdit::textChanged, m_model, [this] {
        if (m_notes->toPlainText() != m_model->notes())
            m_model->setNotes(m_notes->toPlainText());
    });
    connect(m_hidden, &HiddenToggle::toggled, m_model, &TransferEditorModel::setHidden);
    connect(m_save, &QPushButton::clicked, this, &TransferEditorView::startSave);
    m_error->describe(m_save);
}

// Rebuilds both lists, since the choice of source decides what the destination may offer. With
// accounts A, B and C, source B and destination C, "From" lists all three at index 1, while "To"
// lists A and C, also at index 1. The selection is therefore found by id, never by a remembered
// index.
void TransferEditorView::fillAccounts()
{
    const auto refill = [](QComboBox* box, const QList<TransactionAccountDTO>& accounts, const QString& current) {
        // Clearing and refilling move the current index by themselves; those steps are not choices
        // and stay unheard.
        const QSignalBlocker quiet(box);
        box->clear();
        for (const auto& a : accounts)
            box->addItem(a.name, a.id);
        box->setCurrentIndex(box->findData(current)); // -1 shows no choice
    };
    refill(m_source, m_model->transferableAccounts(), m_model->sourceID());
    refill(m_destination, m_model->destinationChoices(), m_model->destinationID());
}

// Copies the whole model state into the widgets, whatever part of it changed, so it must be cheap
// to repeat and must not disturb the field being typed in.
void TransferEditorView::refresh()
{
    const TransferEditorModel& m = *m_model;
    fillAccounts();
    // setText() puts the cursor at the end, so writing an equal text would make it jump while the
    // user types in the middle.
    if (m_amount->text() != m.amountText())
        m_amount->setText(m.amountText());
    if (m_destinationAmount->text() != m.destinationAmountText())
        m_destinationAmount->setText(m.destinationAmountText());
    m_sourceCode->setText(m.sourceCurrency().value_or(QString()));
    m_destinationCode->setText(m.destinationCurrency().value_or(QString()));
    // Hiding the row through the form takes its label and spacing along, which hiding the field
    // alone would not.
    m_form->setRowVisible(m_arrivesRow, m.isCrossCurrency());
    m_form->setRowVisible(m_rateRow, m.isCrossCurrency());
    const auto receives = m.destinationReceives();
    m_receives->setText(receives.value_or(QString()));
    m_receives->setVisible(receives.has_value());
    if (m_date->date() != m.date()) {
        // No future day can be picked, but a stored one (another member's time
        // zone) shows as it is, so the field shows the day that is saved.
        m_date->setLatestDay(m.date());
        // The latest day is set before the date because a date edit keeps its value within its
        // range. The blocker keeps the model's own day from coming back as an edit.
        const QSignalBlocker quiet(m_date);
        m_date->setDate(m.date());
    }
    if (m_tags->selected() != m.selectedTags())
        m_tags->setSelected(m.selectedTags());
    m_tagHint->setVisible(m.selectedTags().isEmpty());
    // setPlainText() resets the cursor and the undo history, so it runs only when the text really
    // differs.
    if (m_notes->toPlainText() != m.notes()) {
        const QSignalBlocker quiet(m_notes);
        m_notes->setPlainText(m.notes());
    }
    if (m_hidden->isOn() != m.isHidden()) {
        const QSignalBlocker quiet(m_hidden);
        m_hidden->setOn(m.isHidden());
    }
    m_error->setText(m.error().value_or(QString()));
    // Save is enabled only for a valid form at rest. Valid and saving gives false with busy true;
    // invalid and idle gives false with busy false, so the two disabled cases stay distinct.
    m_busy->enable(m_save, m.isValid() && !m.isSaving(), m.isSaving());
}

void TransferEditorView::startSave()
{
    // Checked here as well as through the button's state, so a save is not started twice or with
    // an invalid form.
    if (!m_model->isValid() || m_model->isSaving())
        return;
    // The save finishes later, when the sheet may be gone. The callbacks therefore hold a copy of
    // onSaved and a guarded pointer instead of this.
    QPointer<TransferEditorView> self(this);
    auto onSaved = m_onSaved;
    m_model->save(
        [onSaved] {
            // Calling an empty std::function throws, and a host may pass none.
            if (onSaved)
                onSaved();
        },
        [self] {
            // Closes with the accepted result, where Cancel ends in reject().
            if (self)
                self->accept();
        });
}

} // namespace pennafor

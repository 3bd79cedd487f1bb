/*
 * Edits one event of a scanned receipt's draft. The form holds the draft, and this widget keeps
 * the event's id rather than a copy of the event. A user's edit takes a copy of the whole draft
 * from the form, changes the event with that id and writes the draft back, while sync() carries
 * the form's state into the fields. sync() raises m_syncing so that filling a field isn't taken
 * for an edit. The constructor leaves the event's values blank, so sync() has to follow before the
 * section shows anything real.
 */
#include "features/ReceiptScan/ReceiptEventSection.h"

#include "core/Discount.h"
#include "core/Format.h"
#include "core/Measures.h"
#include "core/receipts/ReceiptReviewFlags.h"
#include "core/session/Session.h"
#include "design/keyboard/ControlLabel.h"
#include "design/keyboard/Described.h"
#include "design/keyboard/DisclosureAccessible.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/DestructiveButton.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/NotesEdit.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/EventEditor/EventDetailsFields.h"
#include "features/EventEditor/HiddenToggle.h"
#include "features/EventEditor/TagField.h"
#include "features/ReceiptScan/ReceiptReviewForm.h"
#include "features/ReceiptScan/ReceiptViewParts.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pennafor {

namespace {

QString hiddenScanInfo()
{
    return ReceiptEventSection::tr(
        "Only you can see a hidden event. Other group members won't find it in their events, charts, reports or "
        "account balances, and won't be notified about it. For you it's an ordinary event: it counts in your "
        "balances, charts, reports and personal budgets — but not in group budgets.");
}

// Makes the small warning line that stands under a field. The constructor creates these lines
// once, and sync() shows or hides them.
SymbolLabel* marker(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), text, Theme::amountNegative(),
        Typography::systemFont(11), parent);
    label->setName(name);
    return label;
}

// This sentence serves both the visible marker and the field's description in describeProblems(),
// so what is seen and what is spoken stay the same. The amount and tags sentences work alike.
QString subjectProblem()
{
    return ReceiptEventSection::tr("Give this event a subject.");
}

QString amountProblem()
{
    return ReceiptEventSection::tr("Enter the amount.");
}

QString tagsProblem()
{
    return ReceiptEventSection::tr("Pick at least one tag.");
}

// A stored value that matches no known system falls back to metric.
MeasurementSystem systemOf(const Session& session)
{
    return enumFromRaw<MeasurementSystem>(session.measurementSystemRaw()).value_or(MeasurementSystem::metric);
}

/// Sets a field's text colour, resolved against the palette around it.
void tint(QWidget* field, const ThemeColor& color)
{
    // The colour is resolved against the parent's palette, not the field's own, which an earlier
    // tint has already changed. A field without a parent uses the application's palette.
    const QPalette around = field->parentWidget() ? field->parentWidget()->palette() : QApplication::palette();
    QPalette p = field->palette();
    p.setColor(QPalette::Text, color.resolve(around));
    field->setPalette(p);
}

} // namespace

// Builds the rows and connects their signals. The number goes into the object names: with 2, the
// subject field is "receipt-edit-subject-2". Edits don't use it; they find their event by id.
ReceiptEventSection::ReceiptEventSection(ReceiptReviewForm& form, QString eventID, int number, QWidget* parent)
    : QWidget(parent)
    , m_form(form)
    , m_id(std::move(eventID))
    , m_number(number)
{
    namespace parts = ReceiptViewParts;
    const QString n = QString::number(number);
    setObjectName(QStringLiteral("receipt-edit-event-") + n);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_section = new GroupedSection(QString(), this);
    outer->addWidget(m_section);
    QWidget* card = m_section->card();
    QVBoxLayout* rows = m_section->rows();

    auto* subjectRow = new QHBoxLayout;
    auto* subjectTitle = parts::text(tr("Subject"), Theme::label(), 13, QFont::Normal, false, card);
    subjectRow->addWidget(subjectTitle);
    m_subject = new QLineEdit(card);
    m_subject->setObjectName(QStringLiteral("receipt-edit-subject-") + n);
    ControlLabel::attach(subjectTitle, m_subject);
    subjectRow->addWidget(m_subject, 1);
    rows->addLayout(subjectRow);
    // textEdited fires when the user types but not on setText(), so this handler needs no
    // m_syncing check.
    connect(m_subject, &QLineEdit::textEdited, this, [this](const QString& text) {
        ReceiptDraft d = m_form.draft();
        d.setEventSubject(m_id, text);
        m_form.writeDraft(d);
    });
    m_subjectMarker = marker(subjectProblem(), QStringLiteral("receipt-edit-subject-marker-") + n, card);
    rows->addWidget(m_subjectMarker);

    auto* amountRow = new QHBoxLayout;
    amountRow->setSpacing(6);
    auto* amountTitle = parts::text(tr("Amount"), Theme::label(), 13, QFont::Normal, false, card);
    amountRow->addWidget(amountTitle);
    amountRow->addStretch(1);
    m_amount = new QLineEdit(card);
    m_amount->setObjectName(QStringLiteral("receipt-edit-amount-") + n);
    ControlLabel::attach(amountTitle, m_amount);
    m_amount->setPlaceholderText(QStringLiteral("0.00"));
    m_amount->setAlignment(Qt::AlignRight);
    m_amount->setFixedWidth(110);
    m_amount->setFont(Typography::systemFont(13, QFont::DemiBold));
    amountRow->addWidget(m_amount);
    m_amountCode = new TokenLabel(QString(), Theme::secondaryLabel(), Typography::rowSecondary(), card);
    m_amountCode->setMinimumWidth(28);
    amountRow->addWidget(m_amountCode);
    rows->addLayout(amountRow);
    // The text goes into the draft as typed, unparsed, so a half-written amount such as "12." is
    // kept as it stands.
    connect(m_amount, &QLineEdit::textEdited, this, [this](const QString& text) {
        ReceiptDraft d = m_form.draft();
        d.setEventAmount(m_id, text);
        m_form.writeDraft(d);
    });
    m_amountMarker = marker(amountProblem(), QStringLiteral("receipt-edit-amount-marker-") + n, card);
    rows->addWidget(m_amountMarker);
    m_share = parts::text(QString(), Theme::secondaryLabel(), 11, QFont::Normal, false, card);
    m_share->setAlignment(Qt::AlignRight);
    m_share->setObjectName(QStringLiteral("receipt-edit-share-") + n);
    rows->addWidget(m_share);
    m_discounted = parts::text(QString(), Theme::accent(), 11, QFont::Normal, false, card);
    m_discounted->setAlignment(Qt::AlignRight);
    m_discounted->setObjectName(QStringLiteral("receipt-edit-discounted-") + n);
    rows->addWidget(m_discounted);

    // The callback captures the form weakly and the id by value, and nothing of this section. Once
    // the form is deleted the QPointer is null, and the answer is "no tag".
    QPointer<ReceiptReviewForm> host(&m_form);
    const QString id = m_id;
    m_tags = new TagField(
        m_form.tagItems(), {}, true,
        [host, id](QString name, TagKind kind) -> QCoro::Task<std::optional<QString>> {
            co_return host ? host->quickAddTag(name, kind, id) : std::nullopt;
        },
        card);
    m_tags->setObjectName(QStringLiteral("receipt-edit-tags-") + n);
    rows->addWidget(m_tags);
    // The field reports the whole selection, while the draft changes one tag at a time, so the two
    // sets are compared and the tags that differ are toggled. With {food, home} in the draft and
    // {home, gifts} chosen, gifts is toggled on and food off; home is left alone, since toggling
    // it would remove it.
    connect(m_tags, &TagField::selectedChanged, this, [this](const QSet<QString>& chosen) {
        if (m_syncing)
            return;
        ReceiptDraft d = m_form.draft();
        QSet<QString> current;
        for (const auto& e : d.events) {
            if (e.id == m_id) {
                current = QSet<QString>(e.tagIds.begin(), e.tagIds.end());
                break;
            }
        }
        for (const QString& tag : chosen) {
            if (!current.contains(tag))
                d.toggleEventTag(m_id, tag);
        }
        for (const QString& tag : current) {
            if (!chosen.contains(tag))
                d.toggleEventTag(m_id, tag);
        }
        m_form.writeDraft(d);
    });
    // Unlike the markers with a fixed sentence, this one starts empty and gets its text from the
    // form's tagError() in sync().
    m_tagError = marker(QString(), QStringLiteral("receipt-edit-tag-error-") + n, card);
    rows->addWidget(m_tagError);
    m_tagsMarker = marker(tagsProblem(), QStringLiteral("receipt-edit-tags-marker-") + n, card);
    rows->addWidget(m_tagsMarker);

    auto* dateRow = new QHBoxLayout;
    auto* dateTitle = parts::text(tr("Date of this event"), Theme::label(), 13, QFont::Normal, false, card);
    dateRow->addWidget(dateTitle);
    dateRow->addStretch(1);
    m_date = new DayEdit(card);
    m_date->setObjectName(QStringLiteral("receipt-edit-date-") + n);
    ControlLabel::attach(dateTitle, m_date);
    m_date->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    dateRow->addWidget(m_date);
    rows->addLayout(dateRow);
    // dateChanged also fires when sync() calls setDate(). Without the check, the day shown for a
    // missing or unreadable date would be written into the draft as if the user had picked it.
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (m_syncing)
            return;
        // The draft keeps the day as ISO text, such as "2024-03-05", whatever format the locale
        // shows. That is the ten-character form sync() reads back.
        const QString day = date.toString(Qt::ISODate);
        edit([&](DraftEvent& e) { e.date = day; });
    });

    m_hidden = new HiddenToggle(hiddenScanInfo(), std::nullopt, card);
    m_hidden->setObjectName(QStringLiteral("receipt-edit-hidden-") + n);
    rows->addWidget(m_hidden);
    connect(m_hidden, &HiddenToggle::toggled, this, [this](bool on) {
        if (m_syncing)
            return;
        edit([&](DraftEvent& e) { e.hidden = on; });
    });

    auto* detailsRow = new QHBoxLayout;
    m_detailsToggle = new BorderlessButton(card);
    m_detailsToggle->setObjectName(QStringLiteral("receipt-edit-details-") + n);
    m_detailsToggle->setText(tr("More details"));
    m_detailsToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_detailsToggle->setCheckable(true);
    readAsDisclosure(m_detailsToggle);
    detailsRow->addWidget(m_detailsToggle);
    detailsRow->addStretch(1);
    m_detailsSummary = parts::text(QString(), Theme::secondaryLabel(), 11, QFont::Normal, false, card);
    m_detailsSummary->setObjectName(QStringLiteral("receipt-edit-details-summary-") + n);
    m_detailsSummary->setElided(true);
    detailsRow->addWidget(m_detailsSummary);
    rows->addLayout(detailsRow);
    // The click has already flipped the button, so "open" is the new state. It is stored in the
    // form, and sync() sets the button from there; setChecked() doesn't emit clicked, so that
    // causes no second call.
    connect(m_detailsToggle, &QToolButton::clicked, this, [this](bool open) { m_form.setDetailsOpen(m_id, open); });
    m_details = new QWidget(card);
    auto* detailsColumn = new QVBoxLayout(m_details);
    detailsColumn->setContentsMargins(12, 0, 0, 0);
    m_measures = new EventMeasuresFields(systemOf(m_form.session()), m_details);
    detailsColumn->addWidget(m_measures);
    rows->addWidget(m_details);
    connect(m_measures, &EventMeasuresFields::draftEdited, this, [this](const MeasuresDraft& measures) {
        if (m_syncing)
            return;
        edit([&](DraftEvent& e) { e.measures = measures; });
    });

    auto* notesRow = new QHBoxLayout;
    auto* notesLabel = parts::text(tr("Notes"), Theme::label(), 13, QFont::Normal, false, card);
    m_notes = new NotesEdit(1, 4, card);
    m_notes->setObjectName(QStringLiteral("receipt-edit-notes-") + n);
    ControlLabel::attach(notesLabel, m_notes);
    // The label stands on the baseline of the notes' first line, however many lines they grow to.
    const int firstBaseline
        = m_notes->frameWidth() + qRound(m_notes->document()->documentMargin()) + m_notes->fontMetrics().ascent();
    // The label is pushed down by the difference between the two baselines. With a frame of 1, a
    // document margin of 4 and an ascent of 12 in the notes, their baseline is at 17; a label with
    // an ascent of 11 gets a top margin of 6. The lower bound of 0 covers a label font taller than
    // that.
    notesLabel->setContentsMargins(0, std::max(0, firstBaseline - notesLabel->fontMetrics().ascent()), 0, 0);
    notesRow->addWidget(notesLabel, 0, Qt::AlignTop);
    notesRow->addWidget(m_notes, 1);
    rows->addLayout(notesRow);
    // textChanged fires for setPlainText() too, unlike a line edit's textEdited, so the m_syncing
    // check is needed here.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (m_syncing)
            return;
        const QString text = m_notes->toPlainText();
        edit([&](DraftEvent& e) { e.notes = text; });
    });

    m_check = new SymbolLabel(QStringLiteral("questionmark.circle"), QString(), Theme::warning(),
        Typography::systemFont(12, QFont::Medium), card);
    m_check->setName(QStringLiteral("receipt-edit-check-") + n);
    rows->addWidget(m_check);
    m_printed = parts::text(QString(), Theme::tertiaryLabel(), 11, QFont::Normal, true, card);
    m_printed->setObjectName(QStringLiteral("receipt-edit-printed-") + n);
    rows->addWidget(m_printed);

    auto* remove = new BorderlessButton(QStringLiteral("trash"), card);
    remove->setText(tr("Delete this entry"));
    remove->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    applyDestructiveLook(remove);
    remove->setObjectName(QStringLiteral("receipt-edit-delete-") + n);
    m_delete = remove;
    rows->addWidget(remove, 0, Qt::AlignLeft);
    connect(remove, &QToolButton::clicked, this, [this] {
        // Removal changes the event list rather than a field of the event, so it goes through the
        // draft's own method instead of edit().
        ReceiptDraft d = m_form.draft();
        d.removeEvent(m_id);
        m_form.writeDraft(d);
    });
}

// Repaints both fields from the tints the last sync() chose, so a palette change needs no new
// sync. While m_tinting is set, changeEvent() leaves palette changes alone, as these may come from
// the tinting itself.
void ReceiptEventSection::applyTints()
{
    m_tinting = true;
    tint(m_subject, m_subjectTint);
    tint(m_amount, m_amountTint);
    m_tinting = false;
}

void ReceiptEventSection::changeEvent(QEvent* event)
{
    // Colours follow a live appearance switch.
    if (event->type() == QEvent::PaletteChange && !m_tinting)
        applyTints();
    QWidget::changeEvent(event);
}

// The change works on a reference into the local copy, so nothing reaches the form until
// writeDraft(). If the draft no longer has an event with this id, nothing is written.
template <typename Change>
void ReceiptEventSection::edit(Change change)
{
    ReceiptDraft d = m_form.draft();
    for (auto& e : d.events) {
        if (e.id == m_id) {
            change(e);
            m_form.writeDraft(d);
            return;
        }
    }
}

// Brings the fields in line with the form. The event must be the one with this section's id:
// amounts and open details are looked up by event.id, while the tag error and later edits go by
// m_id.
void ReceiptEventSection::sync(const DraftEvent& event, const QString& header,
    const std::optional<DraftProblems::EventProblems>& problems, const DraftAmounts& amounts,
    const DraftConversion& conversion)
{
    // The flag stays up until the last line. An early return added in between would leave it set,
    // and the date, tags, hidden, measures and notes handlers would then ignore the user's edits.
    m_syncing = true;
    m_problems = problems;
    m_section->setHeader(header);
    // Two separate signals meet here: fields listed in event.check get the warning colour, while
    // the problems decide which markers appear. A field can have either, both or neither.
    const bool subjectCheck = event.check.contains(ReviewField::Subject);
    const bool amountCheck = event.check.contains(ReviewField::Amount);

    // setText() moves the cursor to the end and clears the undo history, so it is skipped when the
    // text already matches. Otherwise a sync after a keystroke in the middle of the subject would
    // throw the cursor out of place.
    if (m_subject->text() != event.subject)
        m_subject->setText(event.subject);
    // The entry reads as the event it is: its subject, named anew only when that changes.
    const QString entryName = event.subject.trimmed().isEmpty() ? tr("Untitled") : spokenText(event.subject.trimmed());
    if (m_section->card()->accessibleName() != entryName)
        m_section->card()->setAccessibleName(entryName);
    m_subject->setPlaceholderText(
        event.subjectRequired ? tr("Give this event a subject.") : tr("Groceries, rent, salary…"));
    m_subjectTint = subjectCheck ? Theme::warning() : Theme::label();
    m_subjectMarker->setVisible(problems && problems->subject);

    if (m_amount->text() != event.amountText)
        m_amount->setText(event.amountText);
    // A pending check outranks the sign: an income amount to be checked is shown in the warning
    // colour, not the positive one.
    m_amountTint = amountCheck ? Theme::warning() : event.isIncome ? Theme::amountPositive() : Theme::amountNegative();
    // Both tints have to be chosen before this call, since it repaints both fields.
    applyTints();
    m_amountCode->setText(m_form.moneyCode());
    m_amountMarker->setVisible(problems && problems->amount);

    const auto saved = amounts.saved.value(event.id);
    // The charged amount is shown when the draft needs conversion and a converted value exists for
    // this event. An entry without a value hides the line, and the value is read below only once
    // this has been checked.
    const bool shareShown = conversion.needed && amounts.saved.contains(event.id) && saved.has_value();
    m_share->setVisible(shareShown);
    // The sign is dropped, so -1250 and 1250 give the same text.
    if (shareShown)
        m_share->setText(
            tr("%1 charged").arg(Format::amount(std::abs(*saved), conversion.accountCurrency.value_or(QString()))));
    // No discount and a discount of 0 both hide the line.
    const bool discounted = event.discountPercent && *event.discountPercent > 0;
    m_discounted->setVisible(discounted);
    if (discounted)
        m_discounted->setText(tr("discounted %1").arg(Discount::formatPercent(*event.discountPercent)));

    // The list of tags is refreshed before the selection, so that a tag the form has just gained
    // is known to the field when it is selected.
    m_tags->setTags(m_form.tagItems());
    const QSet<QString> chosen(event.tagIds.begin(), event.tagIds.end());
    // Compared as sets, so tags in another order don't count as a change.
    if (m_tags->selected() != chosen)
        m_tags->setSelected(chosen);
    const QString tagError = m_form.tagError(m_id);
    m_tagError->setVisible(!tagError.isEmpty());
    m_tagError->setContent(QStringLiteral("exclamationmark.triangle.fill"), tagError, Theme::amountNegative());
    m_tagsMarker->setVisible(problems && problems->tags);

    m_date->setLatestDay();
    QDate day = QDate::fromString(event.date, Qt::ISODate);
    // Text that is no real day, such as "2024-02-30", or that isn't exactly ten characters long,
    // such as "2024-03-05T10:00", shows today instead. This is for display: with m_syncing set,
    // the draft keeps its own text.
    if (!day.isValid() || event.date.size() != 10)
        day = QDate::currentDate();
    if (m_date->date() != day)
        m_date->setDate(day);

    m_hidden->setVisible(m_form.offersHidden(event.id));
    if (m_hidden->isOn() != event.hidden)
        m_hidden->setOn(event.hidden);

    const MeasurementSystem system = systemOf(m_form.session());
    const Measures::Reading reading = Measures::read(event.measures);
    const bool invalid = reading.errors.quantity || reading.errors.weight || reading.errors.volume;
    // Measures that can't be read force the details open, so the faulty field is never folded
    // away. The form's own setting is left as it was and applies again once the values can be
    // read.
    const bool open = m_form.detailsOpen(event.id) || invalid;
    m_detailsToggle->setChecked(open);
    m_detailsToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    const QString summary = Measures::format(reading.measures, system);
    m_detailsSummary->setText(summary);
    m_detailsSummary->setVisible(!summary.isEmpty() && !m_form.detailsOpen(event.id));
    m_details->setVisible(open);
    m_measures->setState(event.measures, reading.errors);

    // setPlainText() resets the cursor and the undo history, so notes that already match are left
    // alone.
    if (m_notes->toPlainText() != event.notes)
        m_notes->setPlainText(event.notes);

    const auto sentence = ReceiptReviewFlags::checkSentence(event.check);
    m_check->setVisible(sentence.has_value());
    if (sentence)
        m_check->setContent(QStringLiteral("questionmark.circle"), *sentence, Theme::warning());
    // A single printed line is shown when the event has something to check, so the user can
    // compare. Two or more are always shown: three items appear without a check, one item without
    // a check doesn't, and no items never do.
    const bool printedShown = event.items.size() >= 2 || (event.items.size() == 1 && !event.check.isEmpty());
    m_printed->setVisible(printedShown);
    if (printedShown) {
        m_printed->setText(tr("On the receipt: %1").arg(ReceiptReviewFlags::printedLines(event.items)));
    }
    describeProblems();
    m_syncing = false;
}

// Goes over all three fields at each sync, with an empty text for those in order. The tags
// sentence goes to the search field inside the tag field, the same widget faultyField() returns
// for that problem.
void ReceiptEventSection::describeProblems()
{
    const DraftProblems::EventProblems shown = m_problems.value_or(DraftProblems::EventProblems {});
    describeAs(m_subject, shown.subject ? subjectProblem() : QString());
    describeAs(m_amount, shown.amount ? amountProblem() : QString());
    describeAs(m_tags->searchField(), shown.tags ? tagsProblem() : QString());
}

// Answers from the problems the last sync() stored, so it is null before the first one. With both
// the amount and the tags at fault, it returns the amount field.
QWidget* ReceiptEventSection::faultyField() const
{
    if (!m_problems)
        return nullptr;
    if (m_problems->subject)
        return m_subject;
    if (m_problems->amount)
        return m_amount;
    if (m_problems->tags)
        return m_tags->searchField();
    // The measures fields pick which of their own inputs is at fault. sync() keeps the details
    // open while a quantity, weight or volume can't be read, so that input is on screen.
    if (m_problems->measures)
        return m_measures->faultyField();
    return nullptr;
}

} // namespace pennafor

/*
 * Two form widgets that edit event details as drafts and leave the value itself to their host. A
 * keystroke is filtered, a new draft is built from what the inputs show, and draftEdited carries
 * it out; the host then passes a draft and its messages back through setState, which redraws the
 * inputs. The connections use textEdited and activated, which Qt emits for user actions and not
 * for changes made by code, so showing a draft does not report it as an edit.
 */
#include "features/EventEditor/EventDetailsFields.h"

#include "design/keyboard/ControlLabel.h"
#include "design/keyboard/Described.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

namespace pennafor {

// The filters keep every numeric character of any script, walked by code
// point so that digits beyond the basic plane survive too. The readers judge
// them afterwards: what they cannot read stays in view and shows as invalid
// instead of vanishing as it is typed.
QString DetailsInput::decimal(const QString& text)
{
    // A sign, letter or space is dropped, and so is a separator after the first one, whichever of
    // the two it is: "-1.234,5" becomes "1.2345".
    QString out;
    bool separator = false;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isNumber(c)) {
            out += QChar::fromUcs4(c);
        } else if ((c == U'.' || c == U',') && !separator) {
            separator = true;
            out += QChar::fromUcs4(c);
        }
    }
    return out;
}

// With separators dropped too, "1,000" gives "1000", and text without a numeral gives an empty
// string.
QString DetailsInput::wholeNumber(const QString& text)
{
    QString out;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isNumber(c))
            out += QChar::fromUcs4(c);
    }
    return out;
}

namespace {

// The form label belongs to the row widget that holds the field, so the line edit needs an
// accessible name of its own.
QLineEdit* numberField(const QString& label, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setAccessibleName(label);
    field->setPlaceholderText(QStringLiteral("—"));
    field->setAlignment(Qt::AlignRight);
    field->setFixedWidth(90);
    return field;
}

/// Writes the filtered text back only when the filter changed it.
void filtered(QLineEdit* field, const std::function<QString(const QString&)>& filter)
{
    // setText moves the cursor to the end, so text the filter leaves alone is not written again;
    // otherwise typing in the middle of a number would throw the caret to its end.
    const QString clean = filter(field->text());
    if (clean != field->text()) {
        const QSignalBlocker quiet(field);
        field->setText(clean);
    }
}

// A widget holds one graphics effect, so the row's opacity effect is made on the first call and
// reused afterwards. Disabling the row also disables the field and the picker inside it.
void dim(QWidget* row, bool dimmed)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(row);
        row->setGraphicsEffect(effect);
    }
    effect->setOpacity(dimmed ? DisabledLook::kOpacity : 1.0);
    row->setEnabled(!dimmed);
}

// Rebuilds the list and stores the unit's integer value as item data, which emitDraft casts back.
// A current unit that is not in the list would leave the picker at index -1; setState avoids this
// by passing the list through offered().
template <class Unit>
void fillUnits(QComboBox* picker, const QList<Unit>& units, Unit current)
{
    const QSignalBlocker quiet(picker);
    picker->clear();
    for (Unit u : units)
        picker->addItem(symbol(u), int(u));
    picker->setCurrentIndex(picker->findData(int(current)));
}

} // namespace

// Builds three rows, each followed by its message, and ends by showing an empty draft, so the unit
// pickers and the note are filled before the host sends anything.
EventMeasuresFields::EventMeasuresFields(MeasurementSystem system, QWidget* parent)
    : QWidget(parent)
    , m_system(system)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    auto* quantityRow = new QWidget(this);
    auto* q = new QHBoxLayout(quantityRow);
    q->setContentsMargins(0, 0, 0, 0);
    q->setSpacing(6);
    m_quantity = numberField(tr("Quantity"), quantityRow);
    q->addWidget(m_quantity);
    q->addWidget(new TokenLabel(tr("pcs"), Theme::secondaryLabel(), Typography::systemFont(13), quantityRow));
    q->addStretch(1);
    form->addRow(tr("Quantity"), quantityRow);
    m_quantityError = new InlineFailure(this);
    form->addRow(m_quantityError);

    m_weightRow = new QWidget(this);
    auto* w = new QHBoxLayout(m_weightRow);
    w->setContentsMargins(0, 0, 0, 0);
    w->setSpacing(6);
    m_weight = numberField(tr("Weight"), m_weightRow);
    m_weightUnit = new QComboBox(m_weightRow);
    ControlLabel::attachHidden(m_weightUnit, tr("Unit"));
    w->addWidget(m_weight);
    w->addWidget(m_weightUnit);
    w->addStretch(1);
    form->addRow(tr("Weight"), m_weightRow);
    m_weightError = new InlineFailure(this);
    form->addRow(m_weightError);

    m_volumeRow = new QWidget(this);
    auto* v = new QHBoxLayout(m_volumeRow);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    m_volume = numberField(tr("Volume"), m_volumeRow);
    m_volumeUnit = new QComboBox(m_volumeRow);
    ControlLabel::attachHidden(m_volumeUnit, tr("Unit"));
    v->addWidget(m_volume);
    v->addWidget(m_volumeUnit);
    v->addStretch(1);
    form->addRow(tr("Volume"), m_volumeRow);
    m_volumeError = new InlineFailure(this);
    form->addRow(m_volumeError);

    m_note = new TokenLabel(QString(), Theme::tertiaryLabel(), Typography::systemFont(10.5), this);
    m_note->setWrapped();
    form->addRow(m_note);

    // The filter runs before emitDraft reads the field, so the draft carries the cleaned text.
    connect(m_quantity, &QLineEdit::textEdited, this, [this] {
        filtered(m_quantity, DetailsInput::wholeNumber);
        emitDraft();
    });
    connect(m_weight, &QLineEdit::textEdited, this, [this] {
        filtered(m_weight, DetailsInput::decimal);
        emitDraft();
    });
    connect(m_volume, &QLineEdit::textEdited, this, [this] {
        filtered(m_volume, DetailsInput::decimal);
        emitDraft();
    });
    connect(m_weightUnit, &QComboBox::activated, this, &EventMeasuresFields::emitDraft);
    connect(m_volumeUnit, &QComboBox::activated, this, &EventMeasuresFields::emitDraft);
    setState(MeasuresDraft {}, MeasuresErrors {});
}

// Starts from the last draft shown, so whatever the inputs do not cover keeps its value. m_draft
// itself stays as it is until the host calls setState.
void EventMeasuresFields::emitDraft()
{
    MeasuresDraft d = m_draft;
    d.quantityText = m_quantity->text();
    d.weightText = m_weight->text();
    d.volumeText = m_volume->text();
    // With no item selected, currentData() would convert to 0 and pass for a unit, so the draft's
    // previous unit is kept instead.
    if (m_weightUnit->currentIndex() >= 0)
        d.weightUnit = WeightUnit(m_weightUnit->currentData().toInt());
    if (m_volumeUnit->currentIndex() >= 0)
        d.volumeUnit = VolumeUnit(m_volumeUnit->currentData().toInt());
    Q_EMIT draftEdited(d);
}

QString EventMeasuresFields::note() const
{
    return m_note->text();
}

void EventMeasuresFields::setState(const MeasuresDraft& draft, const MeasuresErrors& errors)
{
    m_draft = draft;
    // The host may send back the very text just typed; skipping equal text keeps the caret in
    // place.
    for (auto [field, text] : { std::pair { m_quantity, draft.quantityText }, std::pair { m_weight, draft.weightText },
             std::pair { m_volume, draft.volumeText } }) {
        if (field->text() != text) {
            const QSignalBlocker quiet(field);
            field->setText(text);
        }
    }
    // A draft in a unit from the other system keeps it: offered() puts that unit first, ahead of
    // the system's own.
    fillUnits(m_weightUnit, DetailsInput::offered(Measures::weightUnits(m_system), draft.weightUnit), draft.weightUnit);
    fillUnits(m_volumeUnit, DetailsInput::offered(Measures::volumeUnits(m_system), draft.volumeUnit), draft.volumeUnit);
    const bool weightTyped = !draft.weightText.trimmed().isEmpty();
    const bool volumeTyped = !draft.volumeText.trimmed().isEmpty();
    // Typing a weight dims the volume row and the reverse. When both hold text neither is dimmed,
    // so the user can clear either one. Text made of spaces counts as empty.
    dim(m_weightRow, volumeTyped && !weightTyped);
    dim(m_volumeRow, weightTyped && !volumeTyped);
    m_note->setText(weightTyped != volumeTyped
            ? tr("An event has a weight or a volume, not both.")
            : tr("Weight and volume are for the whole event — all the pieces together."));
    m_quantityError->setText(errors.quantity.value_or(QString()));
    m_weightError->setText(errors.weight.value_or(QString()));
    m_volumeError->setText(errors.volume.value_or(QString()));
    // A field describes what is wrong with it to assistive technology.
    describeAs(m_quantity, errors.quantity.value_or(QString()));
    describeAs(m_weight, errors.weight.value_or(QString()));
    describeAs(m_volume, errors.volume.value_or(QString()));
}

// Reads the accessible descriptions instead of stored messages, so the answer reflects the errors
// last given to setState.
QLineEdit* EventMeasuresFields::faultyField() const
{
    for (QLineEdit* field : { m_quantity, m_weight, m_volume }) {
        if (!field->accessibleDescription().isEmpty())
            return field;
    }
    return nullptr;
}

EventDiscountField::EventDiscountField(QWidget* parent)
    : QWidget(parent)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    auto* row = new QWidget(this);
    auto* r = new QHBoxLayout(row);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(6);
    m_text = numberField(tr("Discount"), row);
    m_mode = new QComboBox(row);
    ControlLabel::attachHidden(m_mode, tr("Percentage or amount"));
    // The order matters: setState renames the item at index 1 to the currency code, so the amount
    // has to stay second.
    m_mode->addItem(QStringLiteral("%"), int(Discount::Mode::percent));
    m_mode->addItem(tr("Amount"), int(Discount::Mode::amount));
    r->addWidget(m_text);
    r->addWidget(m_mode);
    r->addStretch(1);
    form->addRow(tr("Discount"), row);
    m_error = new InlineFailure(this);
    form->addRow(m_error);
    auto* note = new TokenLabel(tr("A percentage of the price before the discount, or the amount taken off. The amount "
                                   "above is what you paid."),
        Theme::tertiaryLabel(), Typography::systemFont(10.5), this);
    note->setWrapped();
    form->addRow(note);
    connect(m_text, &QLineEdit::textEdited, this, [this] {
        filtered(m_text, DetailsInput::decimal);
        emitDraft();
    });
    connect(m_mode, &QComboBox::activated, this, &EventDiscountField::emitDraft);
    m_error->setText(QString());
}

// The two inputs make up the whole draft, so no earlier copy is needed here.
void EventDiscountField::emitDraft()
{
    Q_EMIT draftEdited({ m_text->text(), Discount::Mode(m_mode->currentData().toInt()) });
}

void EventDiscountField::setState(
    const Discount::Draft& draft, const QString& currencyCode, const std::optional<QString>& error)
{
    if (m_text->text() != draft.text) {
        const QSignalBlocker quiet(m_text);
        m_text->setText(draft.text);
    }
    // Without a currency code the item goes back to the general word, so the code of a previous
    // currency does not linger.
    m_mode->setItemText(1, currencyCode.isEmpty() ? tr("Amount") : currencyCode);
    const QSignalBlocker quiet(m_mode);
    m_mode->setCurrentIndex(m_mode->findData(int(draft.mode)));
    m_error->setText(error.value_or(QString()));
}

} // namespace pennafor

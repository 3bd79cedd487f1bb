/*
 * Runs the sheet around one LimitForm: a change in a control is written to m_form by its handler,
 * and refresh() then derives labels, visibility, the summary sentence and the button's state from
 * it. Setup has a fixed order: seed m_form, build the controls, fill them, take the fingerprint
 * that hasChanges() compares with, refresh. save() is a coroutine that sends a copy of the form
 * and may finish after the sheet is gone, so what it needs after the wait is held in locals and a
 * guarded pointer.
 */
#include "features/Budgets/LimitEditor.h"

#include "core/api/APIClient.h"
#include "core/api/CreateOnce.h"
#include "core/api/PathEncoding.h"
#include "core/session/Session.h"
#include "design/keyboard/BusyHolder.h"
#include "design/keyboard/ControlLabel.h"
#include "design/kit/DayEdit.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/SheetButtonRow.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Budgets/AccountsPicker.h"
#include "features/Budgets/LimitRules.h"
#include "features/EventEditor/TagField.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QSpinBox>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace pennafor {

// The session is kept by reference and read again at each refresh, so it must outlive the sheet.
LimitEditor::LimitEditor(Target target, Session& session, std::function<void()> onSaved, QWidget* parent)
    : QDialog(parent)
    , m_target(std::move(target))
    , m_session(session)
    , m_onSaved(std::move(onSaved))
{
    setWindowModality(Qt::WindowModal);
    // The sheet shows no title; a screen reader names it all the same.
    setAccessibleName(m_target.limit ? tr("Edit Budget") : tr("New Budget"));
    setFixedSize(480, 520);
    // Seeding comes before buildForm(), which hands m_form's account and tag ids to their pickers;
    // showForm() does not fill those two.
    if (m_target.limit)
        m_form = LimitForm::seeded(*m_target.limit);
    buildForm();
    showForm();
    // Taken once the controls are filled and before the user can change anything, so an untouched
    // sheet reports no changes.
    m_seededState = m_form.fingerprint();
    refresh();
}

QList<TransactionAccountDTO> LimitEditor::scopeableAccounts() const
{
    QList<TransactionAccountDTO> list;
    for (const TransactionAccountDTO& a : m_session.accounts()) {
        // An archived account that the budget already counts stays in the list, so its filter can
        // be seen and removed. Once unticked, it drops out at the next refresh.
        if (!a.archived || m_form.accountIDs.contains(a.id))
            list << a;
    }
    return list;
}

// Creates the controls first and connects them last: a combo box already reports a new index when
// its first item is added, and with a handler in place that would overwrite the type or scope in
// m_form.
void LimitEditor::buildForm()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Taller than the sheet in the grouped look: it scrolls above the button row.
    auto* sections = new GroupedForm;
    // While the budget is saved, the keyboard waits on the form; a refused save gives it back to the button.
    m_busy = new BusyHolder(sections, tr("Saving the budget…"));

    GroupedSection* what = sections->addSection();
    QWidget* formHost = what->card();
    QFormLayout* form = what->form();
    m_name = new QLineEdit(formHost);
    m_name->setPlaceholderText(tr("Groceries, eating out…"));
    form->addRow(tr("Name"), m_name);

    m_amount = new QLineEdit(formHost);
    m_amount->setPlaceholderText(QStringLiteral("0"));
    m_amount->setAlignment(Qt::AlignRight);
    m_amount->setFixedWidth(110);
    m_amount->setFont(Typography::systemFont(13, QFont::DemiBold));
    form->addRow(tr("Amount"), m_amount);

    m_type = new QComboBox(formHost);
    // The item data is what goes into the form and the request; the visible text changes with the
    // language.
    m_type->addItem(tr("Every month"), QStringLiteral("monthly"));
    m_type->addItem(tr("One-off"), QStringLiteral("fixed"));
    form->addRow(tr("Repeats"), m_type);

    m_scope = new QComboBox(formHost);
    m_scope->addItem(tr("Whole group"), QStringLiteral("group"));
    m_scope->addItem(tr("Only me"), QStringLiteral("individual"));
    form->addRow(tr("Tracks"), m_scope);

    GroupedSection* when = sections->addSection();
    formHost = when->card();
    form = when->form();
    m_hint = new TokenLabel(QString(), Theme::tertiaryLabel(), Typography::systemFont(10.5), formHost);
    m_hint->setWrapped();
    form->addRow(m_hint);

    m_start = new DayEdit(formHost);
    m_startLabel = new QLabel(formHost);
    form->addRow(m_startLabel, m_start);
    ControlLabel::attach(m_startLabel, m_start);
    m_end = new DayEdit(formHost);
    m_endLabel = new QLabel(tr("To"), formHost);
    form->addRow(m_endLabel, m_end);
    ControlLabel::attach(m_endLabel, m_end);

    auto* warn = new QHBoxLayout;
    m_slider = new QSlider(Qt::Horizontal, formHost);
    m_slider->setRange(0, 100);
    m_slider->setSingleStep(1);
    m_triggerField = new QSpinBox(formHost);
    // Wider than 0...100 so a typed 150 or -3 reaches us and is clamped.
    m_triggerField->setRange(-999, 999);
    m_triggerField->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_triggerField->setAlignment(Qt::AlignRight);
    m_triggerField->setFixedWidth(44);
    warn->addWidget(m_slider, 1);
    warn->addWidget(m_triggerField);
    warn->addWidget(new TokenLabel(QStringLiteral("%"), Theme::secondaryLabel(), Typography::systemFont(13), formHost));
    form->addRow(tr("Warn at"), warn);
    // The row's title names the slider; the field beside it has the same title, hidden.
    ControlLabel::attach(qobject_cast<QLabel*>(form->labelForField(warn)), m_slider);
    ControlLabel::attachHidden(m_triggerField, tr("Warn at"));

    GroupedSection* summary = sections->addSection();
    m_summary = new TokenLabel(QString(), Theme::secondaryLabel(), Typography::systemFont(11), summary);
    m_summary->setWrapped();
    summary->rows()->addWidget(m_summary);
    summary->showOnlyWith(m_summary);

    GroupedSection* filters = sections->addSection(tr("Only count (optional)"));
    m_filters = filters;
    formHost = filters->card();
    form = filters->form();
    m_accounts = new AccountsPicker(scopeableAccounts(), m_form.accountIDs, formHost);
    m_accountsLabel = new QLabel(tr("Accounts"), formHost);
    form->addRow(m_accountsLabel, m_accounts);
    ControlLabel::attach(m_accountsLabel, m_accounts);
    m_tags = new TagField(m_session.tags(), m_form.tagIDs, false, {}, formHost);
    m_tagsLabel = new QLabel(tr("Tags"), formHost);
    form->addRow(m_tagsLabel, m_tags);
    ControlLabel::attach(m_tagsLabel, m_tags);

    m_errorLabel = sections->addFailureSection();
    outer->addWidget(sections->scrolling(this), 1);

    outer->addWidget(new SeparatorLine(Qt::Horizontal, this));

    QHBoxLayout* bar = sheetButtonRow();
    bar->addStretch(1);
    m_cancel = new DiscardGuardButton([this] { return hasChanges(); }, nullptr, [this] { reject(); }, this);
    bar->addWidget(m_cancel);
    m_primary = new ProminentButton(m_target.limit ? tr("Save") : tr("Add"), Theme::accent(), this);
    m_primary->setIcon(Symbols::icon(m_target.limit ? QStringLiteral("checkmark") : QStringLiteral("plus"),
        ThemeColor([](Appearance, const QPalette&) { return QColor(Qt::white); })));
    m_primary->setDefault(true);
    m_primary->setAutoDefault(true);
    bar->addWidget(m_primary);
    outer->addLayout(bar);
    m_errorLabel->describe(m_primary);

    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_form.name = t;
        refresh();
    });
    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_form.amountText = t;
        refresh();
    });
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An index of -1 means no item is chosen; the form then keeps its last value.
        if (i >= 0)
            m_form.type = m_type->itemData(i).toString();
        refresh();
    });
    connect(m_scope, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            m_form.scope = m_scope->itemData(i).toString();
        refresh();
    });
    connect(m_start, &QDateEdit::dateChanged, this, [this](QDate d) {
        m_form.startDate = d;
        limitEnd();
        refresh();
    });
    connect(m_end, &QDateEdit::dateChanged, this, [this](QDate d) {
        m_form.endDate = d;
        // A later end can raise the bound: with the start on 25 May and the end moved from 20 to
        // 28 May, the minimum goes from 20 to 25 May.
        limitEnd();
        refresh();
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        // A stored level with a fraction, say 72.5, stays exact in m_form until the slider or the
        // field changes it; from then on it is whole.
        m_form.trigger = v;
        const QSignalBlocker quiet(m_triggerField);
        m_triggerField->setValue(v);
        refresh();
    });
    connect(m_triggerField, &QSpinBox::valueChanged, this, [this](int v) {
        // Typing 150 into an empty field arrives as 1, 15 and 150. The last is clamped, so whole
        // is 100 and differs from v: the field is rewritten to 100 and the slider follows. Both
        // are muted while they are set, which keeps the two handlers from calling each other.
        m_form.trigger = LimitRules::clampTrigger(v);
        const int whole = LimitRules::wholeTrigger(m_form.trigger);
        if (whole != v) {
            const QSignalBlocker quiet(m_triggerField);
            m_triggerField->setValue(whole);
        }
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(whole);
        refresh();
    });
    connect(m_accounts, &AccountsPicker::selectedChanged, this, [this](const QSet<QString>& ids) {
        m_form.accountIDs = ids;
        refresh();
    });
    connect(m_tags, &TagField::selectedChanged, this, [this](const QSet<QString>& ids) {
        m_form.tagIDs = ids;
        refresh();
    });
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle.
    connect(m_primary, &QPushButton::clicked, this, [this] { save(); });
}

void LimitEditor::limitEnd()
{
    // Days from the start on, but never below the chosen end: a start moved
    // past the end leaves the end as it is, and the service judges the pair.
    const QSignalBlocker quiet(m_end);
    // With the start on 10 May and the end on 20 May the bound is 10 May. Move the start to 25 May
    // and it becomes 20 May; a bound of 25 May would make the date edit jump there, and with its
    // signal muted m_form would still hold 20 May.
    m_end->setMinimumDate(std::min(m_form.startDate, m_form.endDate));
}

void LimitEditor::showForm()
{
    // Fill the controls without letting them write back partial values.
    const LimitForm seeded = m_form;
    const QList<QObject*> controls { m_name, m_amount, m_type, m_scope, m_start, m_end, m_slider, m_triggerField };
    for (QObject* c : controls)
        c->blockSignals(true);
    m_name->setText(seeded.name);
    m_amount->setText(seeded.amountText);
    const int typeIndex = m_type->findData(seeded.type);
    // A type this sheet does not offer shows as One-off, and an unknown scope below as Whole
    // group. Only the display falls back: m_form keeps the stored text, which is sent again unless
    // the user picks another item.
    m_type->setCurrentIndex(typeIndex < 0 ? 1 : typeIndex);
    const int scopeIndex = m_scope->findData(seeded.scope);
    m_scope->setCurrentIndex(scopeIndex < 0 ? 0 : scopeIndex);
    m_start->setDate(seeded.startDate);
    // The bound goes in before the date, because a date edit forces a new date into the bounds it
    // has at that moment.
    m_end->setMinimumDate(std::min(seeded.startDate, seeded.endDate));
    m_end->setDate(seeded.endDate);
    const int whole = LimitRules::wholeTrigger(seeded.trigger);
    m_slider->setValue(whole);
    m_triggerField->setValue(whole);
    for (QObject* c : controls)
        c->blockSignals(false);
    m_form = seeded;
}

void LimitEditor::refresh()
{
    const bool monthly = m_form.isMonthly();
    m_hint->setText(monthly ? tr("Tracks each calendar month and starts over on your chosen day.")
                            : tr("One fixed window with a start and an end — for a trip, a project, a season."));
    m_startLabel->setText(monthly ? tr("Resets on") : tr("From"));
    // Stricter than the wording above, which treats whatever is not monthly as one-off: the end
    // row needs exactly "fixed", so a type that is neither gets the one-off texts and no end row.
    const bool fixed = m_form.type == QLatin1String("fixed");
    m_end->setVisible(fixed);
    m_endLabel->setVisible(fixed);

    const std::optional<QString> base
        = m_session.preferences() ? m_session.preferences()->baseCurrency : std::optional<QString>();
    const std::optional<QString> summary = m_form.summary(base);
    m_summary->setText(summary.value_or(QString()));
    m_summary->setVisible(summary.has_value());

    const QList<TransactionAccountDTO> offered = scopeableAccounts();
    if (offered != m_accounts->accounts())
        m_accounts->setAccounts(offered);
    m_accounts->setVisible(!offered.isEmpty());
    m_accountsLabel->setVisible(!offered.isEmpty());
    const bool hasTags = !m_session.tags().isEmpty();
    m_tags->setVisible(hasTags);
    m_tagsLabel->setVisible(hasTags);
    m_filters->setVisible(!offered.isEmpty() || hasTags);

    // m_error changes only when a save is refused, so the message stays through later edits and
    // during the next try.
    m_errorLabel->setText(m_error.value_or(QString()));
    m_busy->enable(m_primary, m_form.canSave() && !m_isSaving, m_isSaving);
}

QCoro::Task<> LimitEditor::save()
{
    // Without a group there is no path to send to, and request() would turn an unreadable amount
    // into 0, so both cases end here before anything is marked as saving.
    const std::optional<QString> group = m_session.activeGroupID();
    if (!group || !m_form.amount())
        co_return;
    QPointer<LimitEditor> self(this);
    m_isSaving = true;
    refresh();
    const bool creating = !m_target.limit;
    // The id is made on the first try and kept. If that try was stored but its answer got lost,
    // the next one still names the same budget instead of a second one.
    if (creating && !m_newLimitID)
        m_newLimitID = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // A copy of the form as it is now: edits made while the request runs are not sent.
    const SaveLimitRequest body = m_form.request(creating ? *m_newLimitID : m_target.limit->id, *group);
    // The callback outlives the sheet: a save that ends after Cancel still reloads the list.
    const std::function<void()> onSaved = m_onSaved;
    const QString path = QStringLiteral("/groups/") + PathEncoding::id(*group) + QStringLiteral("/limits");
    std::optional<QString> failure;
    try {
        APIClient& api = APIClient::shared();
        // The lambdas refer to locals of this coroutine, whose frame lives through the wait even
        // when the sheet does not.
        const auto post = [&api, &path, &body] { return api.post<QString>(path, body); };
        // What an earlier try stored may hold older values: the form is written over it.
        const auto overwrite = [&api, &path, &body] { return api.put(path, body); };
        if (creating)
            co_await createOnce(post, overwrite);
        else
            co_await api.put(path, body);
    } catch (const std::exception& error) {
        failure = Session::describe(error);
    }
    if (!failure) {
        // The callback runs whether or not the sheet still stands. It could also end the sheet, so
        // self is tested after it.
        if (onSaved)
            onSaved();
        if (self) {
            self->accept();
            self->m_isSaving = false;
        }
        co_return;
    }
    if (!self)
        co_return;
    // The sheet stays open with its values, and refresh() enables the button again for another
    // try.
    m_error = failure;
    m_isSaving = false;
    refresh();
}

} // namespace pennafor

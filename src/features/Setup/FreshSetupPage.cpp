/*
 * Lays out the page that sets up a new group with its base currency, first account and tags, and
 * ties it to the SetupModel. User input goes straight into the model; the model's changed signal
 * and the session's currenciesChanged call refresh(), which writes the current values back into
 * the widgets. The page therefore keeps no set-up values of its own. The main button, pressed
 * directly or through Return, calls completeFresh() only if the model allows it.
 */
#include "features/Setup/FreshSetupPage.h"

#include "core/session/Session.h"
#include "design/keyboard/BusyHolder.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/ProminentButton.h"
#include "design/layout/FlowLayout.h"
#include "features/Setup/CustomTagRow.h"
#include "features/Setup/InvitationsSection.h"
#include "features/Setup/SetupForm.h"
#include "features/Setup/SetupModel.h"
#include "features/Setup/StarterTagToggle.h"
#include "features/Setup/StarterTags.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace pennafor {

FreshSetupPage::FreshSetupPage(SetupModel* model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("setupFresh"));
    // While the set-up or a join runs, the keyboard waits on the page, read as
    // the main button reads then, rather than on the first field.
    m_busy = new BusyHolder(this, tr("Setting up…"));
    // The sections below go into the form that beginPage() returns; finishPage() is called after
    // the last of them and supplies the main button.
    const SetupForm::Page layout = SetupForm::beginPage(this, model);
    GroupedForm* form = layout.form;
    m_invitations = layout.invitations;

    GroupedSection* group = form->addSection(tr("Group"));
    m_groupName = new QLineEdit(group);
    m_groupName->setObjectName(QStringLiteral("groupName"));
    group->form()->addRow(tr("Name"), m_groupName);

    GroupedSection* money = form->addSection(tr("Money"));
    m_currency = new QComboBox(money);
    m_currency->setObjectName(QStringLiteral("baseCurrency"));
    money->form()->addRow(tr("Base currency"), m_currency);
    m_accountName = new QLineEdit(money);
    m_accountName->setObjectName(QStringLiteral("accountName"));
    m_accountName->setPlaceholderText(tr("Cash, Card…"));
    money->form()->addRow(tr("First account"), m_accountName);

    GroupedSection* starters = form->addSection(tr("Starter tags — untick any you don't want"));
    auto* chips = new QWidget(starters);
    auto* flow = new FlowLayout(6, chips);
    for (const StarterTags::StarterTag& starter : StarterTags::all()) {
        auto* toggle = new StarterTagToggle(starter.name, starter.icon, chips);
        // `starter` ends with its loop pass, so the lambda keeps its own copy of the name. clicked
        // is not emitted by setChecked(), so refresh() can set the toggles without writing to the
        // model.
        connect(toggle, &QAbstractButton::clicked, this,
            [this, name = starter.name](bool on) { m_model->setStarterTag(name, on); });
        flow->addWidget(toggle);
        m_toggles.append(toggle);
    }
    starters->rows()->addWidget(chips);
    m_custom = new CustomTagRow(
        model, [this] { m_model->submitFreshCustomTag(); }, starters);
    starters->rows()->addWidget(m_custom);

    m_error = form->addFailureSection();
    m_error->setObjectName(QStringLiteral("setupError"));
    m_start = SetupForm::finishPage(this, layout, tr("Start Tracking"), QStringLiteral("startTracking"));
    m_start->setAutoDefault(true);

    connect(m_groupName, &QLineEdit::textEdited, this, [this](const QString& text) { m_model->setGroupName(text); });
    connect(
        m_accountName, &QLineEdit::textEdited, this, [this](const QString& text) { m_model->setAccountName(text); });
    // activated reports the user's choice and stays silent when code fills the list or selects an
    // entry. The code comes from the entry's data, so it does not depend on the text shown.
    connect(m_currency, &QComboBox::activated, this,
        [this](int index) { m_model->setCurrencyCode(m_currency->itemData(index).toString()); });
    // Return anywhere on the page presses the main button; the custom tag's field keeps it to add the tag.
    for (int key : { Qt::Key_Return, Qt::Key_Enter }) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // The shortcut works while the focus is on the page or on a widget inside it. click() does
        // nothing on a disabled button, so Return is bound by the same state as the mouse.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, m_start, &QPushButton::click);
    }
    connect(m_start, &QPushButton::clicked, this, [this] {
        // The model is asked again at the moment of the click, so starting does not rest on the
        // button's state alone.
        if (m_model->canStartFresh())
            m_model->completeFresh();
    });
    connect(m_model, &SetupModel::changed, this, &FreshSetupPage::refresh);
    // Currencies can arrive after the page is built, and this refills the list when they do.
    // Without a session the list is left as it is.
    if (Session* session = m_model->session())
        connect(session, &Session::currenciesChanged, this, &FreshSetupPage::refresh);
    refresh();
}

void FreshSetupPage::refresh()
{
    // Only a real difference is written, because setText() would move the cursor to the end while
    // the user types. It emits no textEdited, so the value does not loop back into the model.
    if (m_groupName->text() != m_model->groupName())
        m_groupName->setText(m_model->groupName());
    if (m_accountName->text() != m_model->accountName())
        m_accountName->setText(m_model->accountName());
    if (Session* session = m_model->session())
        SetupForm::fillCurrencies(m_currency, session->currencies(), m_model->currencyCode());
    // A chip is on when the model's tags contain its name, so a change made elsewhere in the model
    // shows here too. std::as_const keeps the loop from detaching the list.
    for (StarterTagToggle* toggle : std::as_const(m_toggles))
        toggle->setChecked(m_model->tags().contains(toggle->name()));
    m_error->setText(m_model->error().value_or(QString()));
    m_error->setVisible(m_model->error().has_value());
    m_start->setText(m_model->isWorking() ? tr("Setting up…") : tr("Start Tracking"));
    m_busy->enable(m_start, m_model->canStartFresh(), m_model->isWorking());
    // The two button texts differ in length, so the layout is told to ask for the button's size
    // again.
    m_start->updateGeometry();
}

} // namespace pennafor

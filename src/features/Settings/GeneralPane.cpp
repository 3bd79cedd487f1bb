/*
 * Builds the general settings form and keeps its widgets in step with two sources: settings of
 * this computer (interface language, tray icon) and the user's preferences held by the session. A
 * preference control hands savePreferences() a small function that changes one field, and sync()
 * later shows the session's values again when the session signals a change. Until preferences
 * exist, a spinner stands in for their sections. The currency list is requested only when
 * preferences are present and the pane is visible. The first sync() needs every widget built, so
 * it ends the constructor.
 */
#include "features/Settings/GeneralPane.h"

#include "core/Measures.h"
#include "core/receipts/ReceiptLanguages.h"
#include "core/session/Session.h"
#include "design/keyboard/ControlLabel.h"
#include "design/kit/CurrencyPickerButton.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Settings/SettingsForm.h"
#include "features/Settings/SettingsPicker.h"
#include "support/AppRelauncher.h"
#include "support/MenuBarExtraSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace pennafor {

using SettingsForm::caption;
using SettingsForm::settingToggle;

namespace {

// The order here is the order of the entries in the units picker.
const std::array kSystems { MeasurementSystem::metric, MeasurementSystem::us, MeasurementSystem::uk };

// Lays out one line with the title at the left and the control at the right edge. The row becomes
// the control's parent, so a control created without one, such as the units picker, is owned from
// here on.
QWidget* settingRow(const QString& label, QWidget* value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(label, row);
    layout->addWidget(title);
    layout->addStretch();
    value->setParent(row);
    layout->addWidget(value);
    ControlLabel::attach(title, value);
    return row;
}

} // namespace

// The session is kept by reference and must outlive the pane; the environment is copied, so the
// caller's object may go away.
GeneralPane::GeneralPane(Session& session, const ShellEnvironment& env, InterfaceLanguage language, QWidget* parent)
    : GroupedForm(parent)
    , m_session(session)
    , m_env(env)
    , m_language(std::move(language))
{
    setObjectName(QStringLiteral("generalPane"));

    // Language: stored for the next start.
    GroupedSection* languageBox = addSection();
    QVBoxLayout* languageColumn = languageBox->rows();
    m_languagePicker = new SettingsPicker(languageBox);
    m_languagePicker->setObjectName(QStringLiteral("language"));
    // The code travels as item data, so chooseLanguage() and sync() work with codes and never
    // depend on the shown label or its position.
    for (const InterfaceLanguage::Option& option : InterfaceLanguage::options())
        m_languagePicker->addItem(option.label, option.code);
    languageColumn->addWidget(settingRow(tr("Language"), m_languagePicker, languageBox));
    m_relaunchRow = new QWidget(languageBox);
    m_relaunchRow->setObjectName(QStringLiteral("relaunchRow"));
    auto* relaunchLayout = new QHBoxLayout(m_relaunchRow);
    relaunchLayout->setContentsMargins(0, 0, 0, 0);
    relaunchLayout->addWidget(
        new SymbolView(QStringLiteral("arrow.triangle.2.circlepath"), Theme::secondaryLabel(), 12, m_relaunchRow));
    relaunchLayout->addWidget(new TokenLabel(
        tr("Takes effect after a relaunch."), Theme::secondaryLabel(), Typography::systemFont(11), m_relaunchRow));
    relaunchLayout->addStretch();
    m_relaunch = new QPushButton(
        Symbols::icon(QStringLiteral("arrow.triangle.2.circlepath")), tr("Relaunch Now"), m_relaunchRow);
    m_relaunch->setObjectName(QStringLiteral("relaunch"));
    setSmallControlSize(m_relaunch);
    // Without a relauncher the row can still tell the user that a restart is needed, but the
    // button stays disabled.
    m_relaunch->setEnabled(m_env.relauncher != nullptr);
    relaunchLayout->addWidget(m_relaunch);
    languageColumn->addWidget(m_relaunchRow);
    m_relaunchFailure = new InlineFailure(languageBox);
    m_relaunchFailure->setObjectName(QStringLiteral("relaunchFailure"));
    languageColumn->addWidget(m_relaunchFailure);
    // Both start hidden: sync() shows the row once a language has been chosen in this pane, and
    // relaunch() shows the failure text when there is one.
    m_relaunchRow->hide();
    m_relaunchFailure->hide();

    // The tray icon: a setting of this computer.
    GroupedSection* trayBox = addSection();
    // settingToggle() returns the whole row and hands the check box back through its third
    // argument, so m_tray is set only after this call.
    trayBox->rows()->addWidget(settingToggle(tr("Show in the system tray"),
        tr("Today's spending and one-click quick add from the system tray. Pennafor² keeps running there after you "
           "close its window."),
        m_tray, trayBox));
    m_tray->setObjectName(QStringLiteral("trayToggle"));
    m_tray->setChecked(MenuBarExtraSetting::enabled());

    // The spinner and the preference sections take turns: sync() shows exactly one of them,
    // depending on whether the session has preferences.
    m_prefsSpinner = SettingsForm::spinner(this);
    add(m_prefsSpinner, Qt::AlignHCenter);
    m_prefs = new QWidget(this);
    m_prefs->setObjectName(QStringLiteral("preferenceSections"));
    buildPreferenceSections();
    add(m_prefs);

    // activated is emitted for a choice made by the user and not for setCurrentIndex(), so sync()
    // can move the picker without storing a language again.
    connect(m_languagePicker, &QComboBox::activated, this, &GeneralPane::chooseLanguage);
    connect(m_relaunch, &QPushButton::clicked, this, &GeneralPane::relaunch);
    // The setting is written before the callback runs, so a callback that reads it finds the new
    // value. The callback is optional.
    connect(m_tray, &QCheckBox::clicked, this, [this](bool on) {
        MenuBarExtraSetting::setEnabled(on);
        if (m_env.syncTray)
            m_env.syncTray();
    });
    // Both signals lead to the same full refresh, because the currency row needs the preferences
    // for its code and the currencies for its list.
    connect(&m_session, &Session::preferencesChanged, this, &GeneralPane::sync);
    connect(&m_session, &Session::currenciesChanged, this, &GeneralPane::sync);
    // Preferences may already be loaded, in which case no signal need follow; this call shows them
    // at once.
    sync();
}

// Creates the sections inside m_prefs, which must exist by now. The controls get no values here
// except their choices; sync() fills in the rest. Each switch is registered through bindSwitch(),
// while pickers and the currency button connect to the session directly.
void GeneralPane::buildPreferenceSections()
{
    auto* column = new QVBoxLayout(m_prefs);
    column->setContentsMargins(0, 0, 0, 0);
    // The nested column takes the outer form's spacing, so these sections stand as far apart as
    // those added to the form itself. The class name is needed because the local variable hides
    // the inherited method.
    column->setSpacing(GroupedForm::column()->spacing());

    // Base currency.
    auto* currencyBox = new GroupedSection(QString(), m_prefs);
    QVBoxLayout* currencyColumn = currencyBox->rows();
    auto* loading = new QWidget(currencyBox);
    auto* loadingLayout = new QHBoxLayout(loading);
    loadingLayout->setContentsMargins(0, 0, 0, 0);
    loadingLayout->addWidget(SettingsForm::spinner(loading));
    loadingLayout->addWidget(
        new TokenLabel(tr("Loading currencies…"), Theme::secondaryLabel(), Typography::systemFont(11), loading));
    // Two rows carry the same title: this one with a spinner, and one with the picker below.
    // sync() shows this one while the session's currency list is empty and the other once it has
    // entries.
    m_currencyLoading = settingRow(tr("Base currency"), loading, currencyBox);
    m_currencyLoading->setObjectName(QStringLiteral("currencyLoading"));
    currencyColumn->addWidget(m_currencyLoading);
    // Starts with no code and no currencies; sync() supplies both from the session.
    m_currency = new CurrencyPickerButton(std::nullopt, {}, tr("Not set"), {});
    m_currency->setObjectName(QStringLiteral("baseCurrency"));
    m_currency->setToolTip(tr("Totals, charts and budgets convert into this currency."));
    m_currencyRow = settingRow(tr("Base currency"), m_currency, currencyBox);
    m_currencyRow->setToolTip(m_currency->toolTip());
    currencyColumn->addWidget(m_currencyRow);
    currencyColumn->addWidget(
        caption(tr("Every mixed-currency total in the app is shown in this currency."), 10.5, currencyBox));
    // The code is captured by value, so the edit does not depend on the signal's argument still
    // existing when the session applies it.
    connect(m_currency, &CurrencyPickerButton::codeChanged, this, [this](const QString& code) {
        m_session.savePreferences([code](UserPreferencesDTO& p) { p.baseCurrency = code; });
    });
    column->addWidget(currencyBox);

    // Group management has its own window.
    auto* groupBox = new GroupedSection(QString(), m_prefs);
    QVBoxLayout* groupColumn = groupBox->rows();
    m_groupButton = new QPushButton(Symbols::icon(QStringLiteral("person.2")), tr("Group Management…"));
    m_groupButton->setObjectName(QStringLiteral("groupManagement"));
    groupColumn->addWidget(settingRow(tr("Group"), m_groupButton, groupBox));
    groupColumn->addWidget(caption(tr("Members, roles, invitations, renaming — in its own window."), 10.5, groupBox));
    connect(m_groupButton, &QPushButton::clicked, this, [this] {
        if (m_env.openWindow)
            m_env.openWindow(QStringLiteral("groupManagement"));
    });
    column->addWidget(groupBox);

    // Display.
    auto* displayBox = new GroupedSection(QString(), m_prefs);
    QVBoxLayout* displayColumn = displayBox->rows();
    // One variable serves several switches: each settingToggle() call overwrites it with the new
    // box. bindSwitch() therefore has to follow before the next call, while the pointer still
    // names the right box.
    QCheckBox* box = nullptr;
    displayColumn->addWidget(settingToggle(tr("Show days without events"),
        tr("Quiet days appear in the feed as empty rows, so gaps are visible."), box, displayBox));
    bindSwitch(
        box, [](const UserPreferencesDTO& p) { return p.showDaysWithoutEvents; },
        [](UserPreferencesDTO& p, bool on) { p.showDaysWithoutEvents = on; });
    displayColumn->addWidget(settingToggle(tr("Tag icons"),
        tr("Shows the icon of each event's tag next to it in your events. Synced across your devices."), box,
        displayBox));
    // This field is optional. A user who never set it sees the switch on, and showing that default
    // stores nothing; the first click writes an explicit value.
    bindSwitch(
        box, [](const UserPreferencesDTO& p) { return p.showTagIcons.value_or(true); },
        [](UserPreferencesDTO& p, bool on) { p.showTagIcons = on; });
    displayColumn->addWidget(settingToggle(tr("Show “Did you know?” hints"),
        tr("Occasional cards on the Overview that point out features you haven't tried."), box, displayBox));
    bindSwitch(
        box, [](const UserPreferencesDTO& p) { return p.showHints; },
        [](UserPreferencesDTO& p, bool on) { p.showHints = on; });
    displayColumn->addWidget(settingToggle(
        tr("Predictions (beta)"), tr("Suggests the amount and tags for events you enter regularly."), box, displayBox));
    bindSwitch(
        box, [](const UserPreferencesDTO& p) { return p.predictionsEnabled; },
        [](UserPreferencesDTO& p, bool on) { p.predictionsEnabled = on; });
    displayColumn->addWidget(settingToggle(tr("Tag flavours in the editor"),
        tr("One-tap refinements under a chosen tag — e.g. Groceries → Snacks."), box, displayBox));
    // Here a missing value counts as off, unlike the other optional switches in this pane, which
    // default to on.
    bindSwitch(
        box, [](const UserPreferencesDTO& p) { return p.tagFlavoursEnabled.value_or(false); },
        [](UserPreferencesDTO& p, bool on) { p.tagFlavoursEnabled = on; });

    auto* units = new QWidget(displayBox);
    auto* unitsColumn = new QVBoxLayout(units);
    unitsColumn->setContentsMargins(0, 0, 0, 0);
    unitsColumn->setSpacing(2);
    m_units = new SettingsPicker;
    m_units->setObjectName(QStringLiteral("units"));
    // The raw text of each system is the item data. It is also what gets saved and what sync()
    // searches for, so all three must use the same spelling.
    for (MeasurementSystem system : kSystems)
        m_units->addItem(titleWithUnits(system), enumRawText(system));
    unitsColumn->addWidget(settingRow(tr("Units of measure"), m_units, units));
    unitsColumn->addWidget(caption(tr("How an event's weight and volume are shown and typed. They're always stored the "
                                      "same way, so switching changes nothing in your events. Synced across your "
                                      "devices."),
        10.5, units));
    displayColumn->addWidget(units);
    connect(m_units, &QComboBox::activated, this, [this](int index) {
        const QString raw = m_units->itemData(index).toString();
        m_session.savePreferences([raw](UserPreferencesDTO& p) { p.measurementSystem = raw; });
    });
    column->addWidget(displayBox);

    // Receipt scanning.
    auto* receiptBox = new GroupedSection(tr("Receipt scanning"), m_prefs);
    QVBoxLayout* receiptColumn = receiptBox->rows();
    receiptColumn->addWidget(settingToggle(tr("Parse receipt entries as nouns"),
        tr("Each receipt line becomes an event whose subject is what was bought — “Milk” for “Albalact Lapte 1L” — "
           "matched to a subject you already use when there is one. Off: the line as printed becomes the subject."),
        m_parseNouns, receiptBox));
    // The default of true is repeated in sync(), where the same field decides whether the details
    // row is enabled; change both together.
    bindSwitch(
        m_parseNouns, [](const UserPreferencesDTO& p) { return p.receiptParseNouns.value_or(true); },
        [](UserPreferencesDTO& p, bool on) { p.receiptParseNouns = on; });
    // The whole row is kept, not just its box, so that sync() can disable the title, the
    // explanation and the switch in one call.
    m_detailsRow = settingToggle(tr("Save entry details to the event's notes"),
        tr("The rest of the line — brand, size, count — is put in the event's notes (“Albalact 1L”)."), box,
        receiptBox);
    m_detailsRow->setObjectName(QStringLiteral("receiptDetailsRow"));
    receiptColumn->addWidget(m_detailsRow);
    bindSwitch(
        box, [](const UserPreferencesDTO& p) { return p.receiptDetailsToNotes.value_or(true); },
        [](UserPreferencesDTO& p, bool on) { p.receiptDetailsToNotes = on; });

    auto* receiptLanguage = new QWidget(receiptBox);
    auto* receiptLanguageColumn = new QVBoxLayout(receiptLanguage);
    receiptLanguageColumn->setContentsMargins(0, 0, 0, 0);
    receiptLanguageColumn->setSpacing(2);
    m_receiptLanguage = new SettingsPicker;
    m_receiptLanguage->setObjectName(QStringLiteral("receiptLanguage"));
    // Item data holds the language code, which receiptLanguageShown() must return for sync() to
    // find the entry.
    for (const ReceiptLanguage& language : ReceiptLanguages::all())
        m_receiptLanguage->addItem(language.name, language.code);
    receiptLanguageColumn->addWidget(
        settingRow(tr("Parse receipt entries in this language"), m_receiptLanguage, receiptLanguage));
    receiptLanguageColumn->addWidget(caption(tr("New subjects and tags from a scan are named in this language — useful "
                                                "when your history is kept in a different language from the app. "
                                                "Subjects and tags you already use are always matched as they are. "
                                                "Until you choose one, the app's language is used."),
        10.5, receiptLanguage));
    receiptColumn->addWidget(receiptLanguage);
    // Only an explicit choice stores a language. The fallback shown before that is never written,
    // so it can still follow the app's language.
    connect(m_receiptLanguage, &QComboBox::activated, this, [this](int index) {
        const QString code = m_receiptLanguage->itemData(index).toString();
        m_session.savePreferences([code](UserPreferencesDTO& p) { p.receiptLanguage = code; });
    });
    column->addWidget(receiptBox);
}

// Ties a box to one preference field in both directions. The read function is stored with the box
// for sync() to use; the write function lives in the click handler, which passes the session an
// edit of that single field. With tag icons on, for example, a click sends on = false, and the
// edit sets showTagIcons to false and leaves the other fields alone.
void GeneralPane::bindSwitch(QCheckBox* box, std::function<bool(const UserPreferencesDTO&)> read,
    std::function<void(UserPreferencesDTO&, bool)> write)
{
    m_switches.append({ box, read });
    // Only the user's clicks write; showing a value never does.
    connect(box, &QCheckBox::clicked, this,
        [this, write](bool on) { m_session.savePreferences([write, on](UserPreferencesDTO& p) { write(p, on); }); });
}

// Compares the displayed, translated text exactly, and the first match wins. The tray switch is
// checked separately because it is no user preference and so is not in m_switches.
QCheckBox* GeneralPane::toggle(const QString& title) const
{
    if (m_tray && m_tray->text() == title)
        return m_tray;
    for (const auto& [box, read] : m_switches) {
        if (box->text() == title)
            return box;
    }
    return nullptr;
}

// A stored code that the list of receipt languages does not know is treated like a missing one and
// falls through to the app's language. The result is for display only.
QString GeneralPane::receiptLanguageShown(const std::optional<UserPreferencesDTO>& preferences)
{
    if (const auto stored = ReceiptLanguages::find(preferences ? preferences->receiptLanguage : std::nullopt))
        return stored->code;
    if (const auto app = ReceiptLanguages::find(ReceiptLanguages::appLanguageCode()))
        return app->code;
    return QStringLiteral("en");
}

// Covers preferences that arrived while the pane was hidden: sync() skipped the currency request
// then, so it is made up for here.
void GeneralPane::showEvent(QShowEvent* event)
{
    GroupedForm::showEvent(event);
    loadCurrenciesIfNeeded();
}

// Writes the choice to the settings without switching the running interface. The flag is never
// cleared, so the relaunch hint stays for the life of the pane, even if the user goes back to the
// earlier language.
void GeneralPane::chooseLanguage(int index)
{
    m_language.choose(m_languagePicker->itemData(index).toString());
    m_relaunchNeeded = true;
    sync();
}

void GeneralPane::relaunch()
{
    if (!m_env.relauncher)
        return;
    // An empty optional means no failure was reported. The label is then emptied and hidden, which
    // also clears the message of an earlier failed try.
    const std::optional<QString> failure = m_env.relauncher->relaunch();
    m_relaunchFailure->setText(failure.value_or(QString()));
    m_relaunchFailure->setVisible(failure.has_value());
}

// Called on show and at the end of sync(), since either condition can be met last. During
// construction the pane is not visible, so merely creating it requests nothing.
void GeneralPane::loadCurrenciesIfNeeded()
{
    if (m_session.preferences() && isVisible())
        m_session.loadCurrenciesIfNone();
}

// Pushes the current state into the widgets and can be run any number of times. The language part
// comes first because it does not depend on the session and must work even when there are no
// preferences.
void GeneralPane::sync()
{
    // A code that is not among the options gives -1, which leaves the picker without a selection.
    const int languageIndex = m_languagePicker->findData(m_language.current());
    m_languagePicker->setCurrentIndex(languageIndex);
    m_relaunchRow->setVisible(m_relaunchNeeded);

    const std::optional<UserPreferencesDTO>& prefs = m_session.preferences();
    m_prefsSpinner->setVisible(!prefs);
    m_prefs->setVisible(prefs.has_value());
    // Everything below reads the preferences, so stop here while there are none; the sections are
    // already hidden.
    if (!prefs)
        return;
    const bool hasCurrencies = !m_session.currencies().isEmpty();
    m_currencyLoading->setVisible(!hasCurrencies);
    m_currencyRow->setVisible(hasCurrencies);
    m_currency->setCurrencies(m_session.currencies());
    m_currency->setCode(prefs->baseCurrency);
    for (const auto& [box, read] : std::as_const(m_switches)) {
        // setChecked() does not emit clicked, so nothing is saved in any case; the blocker also
        // silences toggled and the other signals of the box.
        const QSignalBlocker blocker(box);
        box->setChecked(read(*prefs));
    }
    // A stored "off" for nouns leaves the details switch showing its value, disabled.
    m_detailsRow->setEnabled(prefs->receiptParseNouns.value_or(true));
    // The value comes from the session's own accessor and not from the preferences field, so the
    // session decides what an unset system means.
    m_units->setCurrentIndex(m_units->findData(m_session.measurementSystemRaw()));
    m_receiptLanguage->setCurrentIndex(m_receiptLanguage->findData(receiptLanguageShown(prefs)));
    loadCurrenciesIfNeeded();
}

} // namespace pennafor

#pragma once

#include "core/models/UserPreferencesDTO.h"
#include "features/Settings/InterfaceLanguage.h"
#include "support/ShellEnvironment.h"

#include "design/kit/GroupedForm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace pennafor {

class CurrencyPickerButton;
class InlineFailure;
class Session;

/// The settings of this computer (interface language, tray icon), the
/// user's server-side preferences (each change saved through the session,
/// one field at a time) and the way to group management.
class GeneralPane : public GroupedForm {
    Q_OBJECT
public:
    GeneralPane(Session& session, const ShellEnvironment& env, InterfaceLanguage language = InterfaceLanguage(),
        QWidget* parent = nullptr);

    /// The language code the picker shows as chosen.
    QString currentLanguage() const { return m_language.current(); }
    bool relaunchNeeded() const { return m_relaunchNeeded; }
    /// The receipt language the picker shows: the stored one, else the
    /// app's language when it is a receipt language, else "en".
    static QString receiptLanguageShown(const std::optional<UserPreferencesDTO>& preferences);

    QComboBox* languagePicker() const { return m_languagePicker; }
    QWidget* relaunchRow() const { return m_relaunchRow; }
    QPushButton* relaunchButton() const { return m_relaunch; }
    InlineFailure* relaunchFailure() const { return m_relaunchFailure; }
    QCheckBox* trayToggle() const { return m_tray; }
    QWidget* preferencesSpinner() const { return m_prefsSpinner; }
    QWidget* preferenceSections() const { return m_prefs; }
    QWidget* currencyLoadingRow() const { return m_currencyLoading; }
    CurrencyPickerButton* currencyPicker() const { return m_currency; }
    QPushButton* groupManagementButton() const { return m_groupButton; }
    /// The switch titled `title`, or null.
    QCheckBox* toggle(const QString& title) const;
    QComboBox* unitsPicker() const { return m_units; }
    QComboBox* receiptLanguagePicker() const { return m_receiptLanguage; }
    QWidget* receiptDetailsRow() const { return m_detailsRow; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildPreferenceSections();
    void bindSwitch(QCheckBox* box, std::function<bool(const UserPreferencesDTO&)> read,
        std::function<void(UserPreferencesDTO&, bool)> write);
    void chooseLanguage(int index);
    void relaunch();
    void sync();
    void loadCurrenciesIfNeeded();

    Session& m_session;
    ShellEnvironment m_env;
    InterfaceLanguage m_language;
    bool m_relaunchNeeded = false;

    QComboBox* m_languagePicker = nullptr;
    QWidget* m_relaunchRow = nullptr;
    QPushButton* m_relaunch = nullptr;
    InlineFailure* m_relaunchFailure = nullptr;
    QCheckBox* m_tray = nullptr;
    QWidget* m_prefsSpinner = nullptr;
    QWidget* m_prefs = nullptr;
    QWidget* m_currencyLoading = nullptr;
    QWidget* m_currencyRow = nullptr;
    CurrencyPickerButton* m_currency = nullptr;
    QPushButton* m_groupButton = nullptr;
    QComboBox* m_units = nullptr;
    QComboBox* m_receiptLanguage = nullptr;
    QCheckBox* m_parseNouns = nullptr;
    QWidget* m_detailsRow = nullptr;
    /// Each switch with how it reads its field.
    QList<std::pair<QCheckBox*, std::function<bool(const UserPreferencesDTO&)>>> m_switches;
};

} // namespace pennafor

#pragma once

#include "design/kit/MenuButton.h"

#include <QList>
#include <QWidget>

#include <functional>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace pennafor {

class BusySpinner;
class ChartsChoices;
class ChartsStore;
class IconSegmentedPicker;
class Navigator;
class Popover;
class Session;
class ShellSession;

/// The 42-pt row over a charts canvas: period presets, steps, the period label
/// with its custom-range popup, measure, account and members; on the Charts
/// screen also the refresh indicator, "Jump to" and "Export".
class ChartsCommandBar : public QWidget {
    Q_OBJECT
public:
    enum class AccountPicker { Always, WithTwoAccounts, Never };
    struct Parts {
        bool refreshIndicator = true;
        bool jumpTo = true;
        bool exportMenu = true;
        /// `WithTwoAccounts` counts archived accounts too.
        AccountPicker accountPicker = AccountPicker::Always;
        /// One chosen member is counted ("1 partner") rather than named.
        bool countedMembers = false;
        /// The account picker shows its "Account" label beside it.
        bool accountLabel = false;
    };
    enum class Anchor { Pulse, Cashflow, Categories, Events, Partners, Patterns };
    static QString anchorTitle(Anchor anchor);

    ChartsCommandBar(ChartsChoices& choices, ChartsStore& store, ShellSession* session, Session* appSession,
        Navigator* navigator, Parts parts, QWidget* parent = nullptr);

    QString memberLabel() const;
    QList<Anchor> visibleAnchors() const;
    /// Opens the custom-range popup (also what the period label does).
    void openCustomRange();
    QWidget* customRangePopup() const;
    QDateEdit* fromField() const { return m_from; }
    QDateEdit* toField() const { return m_to; }
    void applyCustomRange();
    /// Rebuilds the account and member menus from the session.
    void refreshMenus();
    MenuButton* memberMenuButton() const { return m_members; }
    MenuButton* jumpButton() const { return m_jump; }
    QComboBox* accountPicker() const { return m_account; }
    IconSegmentedPicker* periodPicker() const { return m_presets; }
    IconSegmentedPicker* measurePicker() const { return m_measure; }

Q_SIGNALS:
    void jumpRequested(Anchor anchor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void pickPreset(int index);

    ChartsChoices& m_choices;
    ChartsStore& m_store;
    ShellSession* m_session;
    Session* m_appSession;
    Navigator* m_navigator;
    Parts m_parts;
    IconSegmentedPicker* m_presets = nullptr;
    QPushButton* m_label = nullptr;
    IconSegmentedPicker* m_measure = nullptr;
    QComboBox* m_account = nullptr;
    QWidget* m_accountLabel = nullptr;
    MenuButton* m_members = nullptr;
    BusySpinner* m_busy = nullptr;
    MenuButton* m_jump = nullptr;
    Popover* m_popup = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
};

} // namespace pennafor

/*
 * Keeps the widgets of a first-run form as members and hands them out through plain getters, so
 * other code can reach the fields, buttons and error line without searching the widget tree. The
 * model pointer has no getter and serves the page's own code.
 */
#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QLineEdit;

namespace pennafor {

class BusyHolder;
class CustomTagRow;
class InlineFailure;
class InvitationsSection;
class ProminentButton;
class SetupModel;
class StarterTagToggle;

/// The first-run form: group name, base currency, first account and starter
/// tags, with the pending invitations above and "Start Tracking" below.
class FreshSetupPage : public QWidget {
    Q_OBJECT
public:
    explicit FreshSetupPage(SetupModel* model, QWidget* parent = nullptr);

    QLineEdit* groupField() const { return m_groupName; }
    QComboBox* currencyPicker() const { return m_currency; }
    QLineEdit* accountField() const { return m_accountName; }
    // Refers to the member list itself, so the reference lives no longer than the page.
    const QList<StarterTagToggle*>& starterToggles() const { return m_toggles; }
    CustomTagRow* customTagRow() const { return m_custom; }
    InvitationsSection* invitations() const { return m_invitations; }
    InlineFailure* errorLabel() const { return m_error; }
    ProminentButton* startButton() const { return m_start; }

private:
    void refresh();

    SetupModel* m_model;
    InvitationsSection* m_invitations;
    QLineEdit* m_groupName;
    QComboBox* m_currency;
    QLineEdit* m_accountName;
    QList<StarterTagToggle*> m_toggles;
    CustomTagRow* m_custom;
    InlineFailure* m_error;
    ProminentButton* m_start;
    // Null until set; the pointers above have no initial value and must be assigned before a
    // getter is called.
    BusyHolder* m_busy = nullptr;
};

} // namespace pennafor

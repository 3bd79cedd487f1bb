#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QToolButton;

namespace pennafor {

class BusyHolder;
class FlowLayout;
class CustomTagRow;
class InlineFailure;
class InvitationsSection;
class ProminentButton;
class SetupModel;
class TokenLabel;

/// The page of an unfinished set-up: only the open steps (base currency, the
/// group's tags), the pending invitations, and "Continue".
class ResumeSetupPage : public QWidget {
    Q_OBJECT
public:
    explicit ResumeSetupPage(SetupModel* model, QWidget* parent = nullptr);

    QWidget* currencySection() const { return m_currencySection; }
    QComboBox* currencyPicker() const { return m_currency; }
    QWidget* tagsSection() const { return m_tagsSection; }
    /// The remove buttons, one per tag chip, named "remove-<tag id>".
    QList<QToolButton*> removeButtons() const;
    TokenLabel* noTagsLabel() const { return m_noTags; }
    CustomTagRow* customTagRow() const { return m_custom; }
    InvitationsSection* invitations() const { return m_invitations; }
    InlineFailure* errorLabel() const { return m_error; }
    ProminentButton* continueButton() const { return m_continue; }

private:
    void refresh();
    void rebuildTags();

    SetupModel* m_model;
    InvitationsSection* m_invitations;
    QWidget* m_currencySection;
    QComboBox* m_currency;
    QWidget* m_tagsSection;
    QWidget* m_chips;
    FlowLayout* m_flow;
    TokenLabel* m_noTags;
    CustomTagRow* m_custom;
    InlineFailure* m_error;
    ProminentButton* m_continue;
    BusyHolder* m_busy = nullptr;
};

} // namespace pennafor

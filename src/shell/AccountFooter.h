#pragma once

#include "design/kit/PlainButton.h"
#include "shell/ProfilePopover.h"
#include "support/ShellEnvironment.h"

#include <QPointer>

namespace pennafor {

class TokenLabel;

/// The account button under the sidebar: brand mark, the user's name and
/// e-mail, a red dot for unread notifications; opens the profile popover.
class AccountFooter : public PlainButton {
    Q_OBJECT
public:
    explicit AccountFooter(const ShellEnvironment& env, QWidget* parent = nullptr);

    QString primaryLine() const;
    /// Empty and hidden when the user has no name.
    QString secondaryLine() const;
    bool showsUnreadDot() const;
    bool isProfilePresented() const { return m_popover; }
    ProfilePopover* popover() const { return m_popover; }

    void presentProfile();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    ShellEnvironment m_env;
    TokenLabel* m_primary = nullptr;
    TokenLabel* m_secondary = nullptr;
    QWidget* m_dot = nullptr;
    QPointer<ProfilePopover> m_popover;
};

} // namespace pennafor

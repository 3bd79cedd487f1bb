#pragma once

#include "core/models/UserDTO.h"
#include "design/kit/Popover.h"
#include "design/theme/ThemeColor.h"
#include "support/ShellEnvironment.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pennafor {

class IconSegmentedPicker;

/// The panel that opens from the sidebar's account footer: who is signed in,
/// the appearance choice, the latest notifications, Settings… and Sign Out.
class ProfilePopover : public Popover {
    Q_OBJECT
public:
    explicit ProfilePopover(const ShellEnvironment& env, QWidget* parent = nullptr);

    /// Opens beside `anchor` (its trailing edge), kept on the anchor's screen.
    void popup(QWidget* anchor);

    /// The avatar's character: the name's first, else the e-mail's, "?" without a user.
    static QString avatarInitial(const std::optional<UserDTO>& user);
    /// "" for none, the count below 100, else "99+".
    static QString badgeText(qint64 unseen);
    /// The stored appearance choice ("system" when absent).
    static QString storedAppearance();

    QString nameLine() const;
    QString emailLine() const;
    QString avatarText() const;
    QLabel* badge() const { return m_badge; }
    /// The notification rows shown now (at most five).
    QList<QPushButton*> notificationRows() const { return m_rows; }
    QPushButton* emptyButton() const { return m_empty; }
    QPushButton* settingsButton() const { return m_settings; }
    QPushButton* signOutButton() const { return m_signOut; }
    IconSegmentedPicker* appearancePicker() const { return m_appearance; }

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QCoro::Task<> loadOnAppearance();
    void refreshIdentity();
    void refreshBadge();
    void refreshRows();
    void goToNotifications();
    QPushButton* actionRow(const QString& title, const QString& symbol, const ThemeColor& tint);

    ShellEnvironment m_env;
    QLabel* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_email = nullptr;
    IconSegmentedPicker* m_appearance = nullptr;
    QLabel* m_badge = nullptr;
    QPushButton* m_header = nullptr;
    QWidget* m_rowsBox = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<QPushButton*> m_rows;
    QPushButton* m_empty = nullptr;
    QPushButton* m_settings = nullptr;
    QPushButton* m_signOut = nullptr;
    quint64 m_loadGeneration = 0;
};

} // namespace pennafor

#pragma once

#include "support/AppSection.h"
#include "support/ShellEnvironment.h"

#include <QListWidget>
#include <QPointer>

#include <optional>

namespace pennafor {

class Navigator;
class ShellNotifications;

/// The sidebar's section list: Overview, Events, Charts; "Manage" with
/// Accounts & Tags and Budgets; then Notifications with its unread badge.
/// The groups section has no row. A row named by the navigator's spotlight is
/// highlighted for 2.2 s, then the spotlight is cleared.
class Sidebar : public QListWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSpotlight { 2200 };

    explicit Sidebar(const ShellEnvironment& env, QWidget* parent = nullptr);
    ~Sidebar() override;

    /// The sections with a row, top to bottom.
    QList<AppSection> rowSections() const;
    /// The row item of a section; none for the groups section.
    QListWidgetItem* itemFor(AppSection section) const;
    /// The badge text of the Notifications row; empty when hidden.
    QString badgeText() const;
    /// Which row is highlighted now.
    std::optional<AppSection> highlighted() const;

    static constexpr int kSectionRole = Qt::UserRole + 1;
    static constexpr int kBadgeRole = Qt::UserRole + 2;
    static constexpr int kSpotlightRole = Qt::UserRole + 3;

private:
    void addSectionRow(AppSection section, const QString& title, const QString& image);
    void addHeader(const QString& title);
    void syncSelection();
    void syncBadge();
    void spotlightChanged();
    void userPicked(QListWidgetItem* item);

    QPointer<Navigator> m_navigator;
    QPointer<ShellNotifications> m_notifications;
    Delay m_delay;
    quint64 m_spotlightGeneration = 0;
    bool m_syncing = false;
};

} // namespace pennafor

#pragma once

#include "support/AppSection.h"
#include "support/ShellEnvironment.h"

#include <QHash>
#include <QListWidget>
#include <QPointer>

#include <optional>

class QVariantAnimation;

namespace pennafor {

class Navigator;
class ShellNotifications;

/// The sidebar's section list: Overview, Events, Charts; "Manage" with
/// Accounts & Tags and Budgets; then Notifications with its unread badge.
/// The groups section has no row. A row named by the navigator's spotlight is
/// highlighted for 2.2 s, then the spotlight is cleared. The highlight eases
/// in over 0.5 s and, when its time is up, fades out over 0.6 s.
class Sidebar : public QListWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSpotlight { 2200 };
    static constexpr std::chrono::milliseconds kSpotlightEase { 500 };
    static constexpr std::chrono::milliseconds kSpotlightFadeOut { 600 };

    explicit Sidebar(const ShellEnvironment& env, QWidget* parent = nullptr);
    ~Sidebar() override;

    /// The sections with a row, top to bottom.
    QList<AppSection> rowSections() const;
    /// The row item of a section; none for the groups section.
    QListWidgetItem* itemFor(AppSection section) const;
    /// The badge text of the Notifications row; empty when hidden.
    QString badgeText() const;
    /// Which row is highlighted now (the one the highlight is easing to).
    std::optional<AppSection> highlighted() const;
    /// How much of a row's highlight is painted now, 0 to 1.
    qreal spotlightLevel(AppSection section) const;
    /// The motion of a row's highlight; none before its first change.
    QVariantAnimation* spotlightMotion(AppSection section) const;

    static constexpr int kSectionRole = Qt::UserRole + 1;
    static constexpr int kBadgeRole = Qt::UserRole + 2;
    static constexpr int kSpotlightRole = Qt::UserRole + 3;
    static constexpr int kSpotlightLevelRole = Qt::UserRole + 4;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    /// A row is current only while the keyboard is in the list: Qt reads the
    /// current row as focused, wherever the keyboard is. Taking the keyboard,
    /// the list goes on from the selected section's row.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void addSectionRow(AppSection section, const QString& title, const QString& image);
    void addHeader(const QString& title);
    void syncSelection();
    void syncBadge();
    void spotlightChanged();
    void moveSpotlight(AppSection section, bool on, std::chrono::milliseconds duration);
    void userPicked(QListWidgetItem* item);

    QPointer<Navigator> m_navigator;
    QPointer<ShellNotifications> m_notifications;
    Delay m_delay;
    quint64 m_spotlightGeneration = 0;
    QHash<int, QVariantAnimation*> m_spotlightMotion;
    /// The spotlight being cleared is one whose time ran out: it fades slower.
    bool m_spotlightExpiring = false;
    bool m_syncing = false;
};

} // namespace pennafor

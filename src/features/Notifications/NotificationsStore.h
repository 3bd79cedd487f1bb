#pragma once

#include "core/MergedLoad.h"
#include "support/ShellNotifications.h"

#include <QPointer>

#include <optional>

namespace pennafor {

class NotificationsService;
class SystemNotifier;

/// The signed-in user's in-app notifications: the loaded pages (newest
/// first), the unseen count, paging and the last failure. One lives for the
/// app's lifetime; sign-out resets it.
class NotificationsStore : public ShellNotifications {
    Q_OBJECT
    Q_PROPERTY(qint64 unseenCount READ unseenCount NOTIFY unseenCountChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
public:
    static constexpr qint64 pageSize = 30;

    /// `notifier` may be absent (no banners then).
    NotificationsStore(NotificationsService& service, SystemNotifier* notifier, QObject* parent = nullptr);
    ~NotificationsStore() override;

    /// The app's store (the last one made); weak.
    static NotificationsStore* shared();

    qint64 unseenCount() const override { return m_unseenCount; }
    QList<NotificationDTO> notifications() const override { return m_notifications; }
    QSet<QString> remotelyDismissed() const override { return m_remotelyDismissed; }
    bool isLoading() const { return m_isLoading; }
    bool hasMore() const { return m_hasMore; }
    const std::optional<QString>& error() const { return m_error; }
    void clearError() { setError(std::nullopt); }
    /// The index of the next page to ask for.
    qint64 pageIndex() const { return m_pageIndex; }

    QCoro::Task<> refreshCount() override;
    void reset();
    QCoro::Task<> loadFirstPage() override;
    QCoro::Task<> loadMore();
    QCoro::Task<> markSeen();
    QCoro::Task<> dismiss(const NotificationDTO& notification) override;
    QCoro::Task<> dismissAll();
    void retract(const std::optional<QString>& subjectID);
    void apply(const DomainBroadcast& broadcast) override;

    QString describe(const NotificationDTO& notification) const override;
    QString systemImage(qint64 action) const override;
    QColor tint(qint64 action) const override;

Q_SIGNALS:
    void isLoadingChanged();
    void hasMoreChanged();
    void errorChanged();

private:
    QCoro::Task<> refreshThenLoad();
    /// The count from the service, or none when the request failed.
    QCoro::Task<std::optional<qint64>> readCount();
    void setUnseenCount(qint64 count);
    void setLoading(bool loading);
    void setHasMore(bool hasMore);
    void setError(const std::optional<QString>& error);
    void setNotifications(QList<NotificationDTO> list);
    void addRemotelyDismissed(const QStringList& ids);
    void removeAllBanners();
    void removeBanner(const QString& id);

    NotificationsService& m_service;
    QPointer<SystemNotifier> m_notifier;
    QList<NotificationDTO> m_notifications;
    qint64 m_unseenCount = 0;
    bool m_isLoading = false;
    bool m_hasMore = true;
    std::optional<QString> m_error;
    qint64 m_pageIndex = 0;
    QSet<QString> m_remotelyDismissed;
    /// Bumped by every restart; a page reply of an older one is dropped.
    quint64 m_generation = 0;
    /// Reloads after notices: a burst of them costs one running and one waiting.
    MergedLoad m_noticeReloads { [this] { return refreshThenLoad(); } };
};

} // namespace pennafor

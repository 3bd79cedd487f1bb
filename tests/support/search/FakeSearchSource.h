#pragma once

// A scripted search service: answers event searches from per-page lists keyed
// by "<query>#<page>", records every path, can hold requests until released
// and fail the ones whose path contains a given text.

#include "core/api/APIError.h"
#include "support/HeldRequests.h"
#include "support/SearchSource.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <coroutine>
#include <vector>

namespace pennafor::testing {

inline EventDTO searchEvent(const QString& id, const QString& subject = {})
{
    EventDTO e;
    e.id = id;
    e.userId = QStringLiteral("u1");
    e.groupId = QStringLiteral("g1");
    e.transactionAccountId = QStringLiteral("a1");
    e.forDate = QStringLiteral("2026-03-01");
    e.subject = subject.isEmpty() ? QStringLiteral("Subject ") + id : subject;
    e.amount = -5;
    return e;
}

/// `count` events with ids "<prefix>0".."<prefix>N-1".
inline QList<EventDTO> searchEvents(const QString& prefix, int count)
{
    QList<EventDTO> out;
    for (int i = 0; i < count; ++i)
        out.append(searchEvent(prefix + QString::number(i)));
    return out;
}

class FakeSearchService {
public:
    /// "<group>/<query>#<page>" -> the page's events; a missing key answers [].
    QHash<QString, QList<EventDTO>> pages;
    QHash<QString, QList<LimitDTO>> budgets; ///< group -> budgets
    QStringList paths; ///< every request in order ("limits:<group>" for budgets)
    QStringList failing; ///< a request whose path contains one of these fails
    bool hold = false;

    static QString key(const QString& group, const QString& query, int page)
    {
        return group + QLatin1Char('/') + query + QLatin1Char('#') + QString::number(page);
    }

    int held() const { return m_held.count(); }
    void release(int count = 1) { m_held.release(count); }
    void releaseAll() { release(held()); }

    QCoro::Task<QList<EventDTO>> events(QString path)
    {
        co_await gate(path);
        const QUrl url(QStringLiteral("http://x") + path);
        const QUrlQuery query(url);
        const QString group = url.path().section(QLatin1Char('/'), 2, 2);
        const QString text = query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
        const int page = query.queryItemValue(QStringLiteral("pageIndex")).toInt();
        co_return pages.value(key(group, text, page));
    }

    QCoro::Task<QList<LimitDTO>> limits(QString group)
    {
        co_await gate(QStringLiteral("limits:") + group);
        co_return budgets.value(group);
    }

private:
    QCoro::Task<> gate(QString path)
    {
        paths.append(path);
        if (hold)
            co_await m_held.hold();
        for (const QString& f : failing) {
            if (path.contains(f))
                throw APIError(500, std::nullopt, QStringLiteral("Server trouble"));
        }
    }

    HeldRequests m_held;
};

class FakeSearchSource : public SearchSource {
public:
    explicit FakeSearchSource(FakeSearchService& service)
        : m_service(&service)
    { }
    QCoro::Task<QList<EventDTO>> events(QString path) override { return m_service->events(std::move(path)); }
    QCoro::Task<QList<LimitDTO>> limits(QString groupID) override { return m_service->limits(std::move(groupID)); }

private:
    FakeSearchService* m_service;
};

} // namespace pennafor::testing

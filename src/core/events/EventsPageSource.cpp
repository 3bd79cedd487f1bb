#include "core/events/EventsPageSource.h"

#include "core/api/APIClient.h"

namespace pennafor {

QCoro::Task<qint64> APIPageSource::number(QString path)
{
    co_return co_await m_api.get<qint64>(std::move(path));
}

QCoro::Task<QList<EventDTO>> APIPageSource::page(QString path)
{
    auto page = co_await m_api.get<PageDTO<EventDTO>>(std::move(path));
    co_return std::move(page.items);
}

QCoro::Task<> APIPageSource::remove(QString path)
{
    co_await m_api.del(std::move(path));
}

} // namespace pennafor

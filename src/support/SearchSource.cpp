#include "support/SearchSource.h"

#include "core/api/APIClient.h"

namespace pennafor {

QCoro::Task<QList<EventDTO>> APISearchSource::events(QString path)
{
    co_return co_await m_api.get<QList<EventDTO>>(std::move(path));
}

QCoro::Task<QList<LimitDTO>> APISearchSource::limits(QString groupID)
{
    co_return co_await m_api.limits(std::move(groupID));
}

} // namespace pennafor

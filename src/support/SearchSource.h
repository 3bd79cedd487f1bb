#pragma once

#include "core/models/EventDTO.h"
#include "core/models/LimitDTO.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace pennafor {

class APIClient;

/// Where the search model's requests go: the API client in the app, a
/// scripted source in tests. Paths are relative to the API base.
class SearchSource {
public:
    virtual ~SearchSource() = default;
    /// A GET answered by a plain list of events.
    virtual QCoro::Task<QList<EventDTO>> events(QString path) = 0;
    /// The group's budgets.
    virtual QCoro::Task<QList<LimitDTO>> limits(QString groupID) = 0;
};

/// The app's source: typed requests through an API client.
class APISearchSource : public SearchSource {
public:
    explicit APISearchSource(APIClient& api)
        : m_api(api)
    { }
    QCoro::Task<QList<EventDTO>> events(QString path) override;
    QCoro::Task<QList<LimitDTO>> limits(QString groupID) override;

private:
    APIClient& m_api;
};

} // namespace pennafor

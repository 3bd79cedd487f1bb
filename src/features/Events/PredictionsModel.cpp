/*
 * Turns the session's active group and predictions preference into one Face for a view to draw.
 * Session signals reach sync(), which compares a key and passes a new one on to load(); load()
 * awaits the fetch and stores either the reply or a failure text. changed() goes out when a load
 * starts, when the latest one ends, on a group switch and on a dismissal, and listeners then read
 * face() and visible() afresh.
 */
#include "features/Events/PredictionsModel.h"

#include "core/api/APIClient.h"
#include "core/session/Session.h"

#include <QPointer>

namespace pennafor {

PredictionsModel::PredictionsModel(Session& session, Fetch fetch, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_fetch(std::move(fetch))
{
    // The default fetch keeps a pointer to the session's API client, and m_session is a reference,
    // so the session must outlive the model.
    if (!m_fetch)
        m_fetch = [api = &session.api()](QString groupID) { return api->todaysPredictions(std::move(groupID)); };
    connect(&session, &Session::activeGroupIDChanged, this, &PredictionsModel::sync);
    connect(&session, &Session::preferencesChanged, this, &PredictionsModel::sync);
}

QString PredictionsModel::reloadKey() const
{
    const auto& prefs = m_session.preferences();
    const bool enabled = prefs && prefs->predictionsEnabled;
    // Group "g1" with predictions on gives "g1|true"; with no active group the part before the bar
    // is empty.
    return m_session.activeGroupID().value_or(QString()) + QLatin1Char('|')
        + (enabled ? QStringLiteral("true") : QStringLiteral("false"));
}

void PredictionsModel::sync()
{
    const QString key = reloadKey();
    if (m_key == key)
        return;
    // Stored before the load starts, so a repeated signal with the same group and preference
    // returns above instead of fetching again. The key also stays after a failure, which is why a
    // retry has to call load() itself.
    m_key = key;
    if (m_group != m_session.activeGroupID()) {
        // Another group's cards must not stand for this group's.
        m_group = m_session.activeGroupID();
        m_response.reset();
        m_loadError.reset();
        Q_EMIT changed();
    }
    load();
}

PredictionsModel::Face PredictionsModel::face() const
{
    const auto& prefs = m_session.preferences();
    if (!prefs)
        return Face::PreferencesLoading;
    if (!prefs->predictionsEnabled)
        return Face::Disabled;
    // An answer outranks both loading and failure: reloading the same group keeps its cards on
    // view, and a failed reload leaves them there.
    if (m_response) {
        if (!m_response->eligibility.eligible)
            return Face::Collecting;
        return visible().isEmpty() ? Face::CaughtUp : Face::Cards;
    }
    if (m_loading)
        return Face::Analyzing;
    if (m_loadError)
        return Face::Failed;
    return Face::Nothing;
}

QList<PredictionDTO> PredictionsModel::visible() const
{
    QList<PredictionDTO> out;
    if (!m_response)
        return out;
    for (const auto& p : m_response->predictions) {
        if (!m_dismissed.contains(p.identity()))
            out.append(p);
    }
    return out;
}

void PredictionsModel::dismiss(const PredictionDTO& prediction)
{
    m_dismissed.insert(prediction.identity());
    Q_EMIT changed();
}

QString PredictionsModel::patternLabel(PredictionPattern pattern)
{
    switch (pattern) {
    case PredictionPattern::Monthly:
        return tr("Monthly");
    case PredictionPattern::Weekly:
        return tr("Weekly");
    case PredictionPattern::Daily:
        return tr("Daily");
    case PredictionPattern::Other:
        return tr("Pattern");
    }
    return tr("Pattern");
}

void PredictionsModel::enable()
{
    m_session.savePreferences([](UserPreferencesDTO& p) { p.predictionsEnabled = true; });
    // Does nothing while the preference still reads as off; in that case preferencesChanged leads
    // to the load through sync(), whose key then ends in "true".
    load();
}

QCoro::Task<> PredictionsModel::load()
{
    const auto& prefs = m_session.preferences();
    if (!prefs || !prefs->predictionsEnabled)
        co_return;
    const auto group = m_session.activeGroupID();
    if (!group)
        co_return;
    // If load 1 is still waiting when load 2 starts, the counter reads 2; load 1 then resumes
    // holding 1 and leaves.
    const quint64 generation = ++m_generation;
    m_loading = true;
    Q_EMIT changed();
    QPointer<PredictionsModel> self(this);
    std::optional<TodayPredictionsResponseDTO> reply;
    std::optional<QString> failure;
    try {
        auto request = m_fetch(*group);
        reply = co_await request;
    } catch (const std::exception& e) {
        failure = Session::describe(e);
    }
    // An overtaken load touches neither the answer nor `loading`.
    if (!self || generation != self->m_generation)
        co_return;
    if (reply) {
        m_response = std::move(reply);
        m_loadError.reset();
    } else {
        m_loadError = failure;
    }
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<EventEditorSeed> PredictionsModel::seed(PredictionDTO prediction)
{
    EventEditorSeed seed;
    seed.subject = prediction.subject;
    seed.amount = prediction.expectedAmount;
    seed.accountID = prediction.accountId;
    if (prediction.sampleEventId) {
        APIClient& api = m_session.api();
        try {
            auto request = api.event(*prediction.sampleEventId);
            const EventDTO sample = co_await request;
            seed.tags = sample.tags;
            // The prediction was passed by value and lives in the coroutine's frame, so it can
            // still be read after the wait.
            if (!prediction.accountId)
                seed.accountID = sample.transactionAccountId;
        } catch (...) {
            // The editor still opens with the prediction's own fields.
        }
    }
    co_return seed;
}

} // namespace pennafor

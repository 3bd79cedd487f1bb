#pragma once

#include "core/models/PredictionDTOs.h"
#include "features/EventEditor/EditorTargets.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

namespace pennafor {

class Session;

/// Today's predicted events of the active group, for the inspector's panel.
/// Loads when the group or the predictions preference changes; the answer or
/// failure of an overtaken load is dropped, and a group switch clears the
/// previous group's answer. Cards put aside stay hidden for the model's life.
class PredictionsModel : public QObject {
    Q_OBJECT
public:
    enum class Face { PreferencesLoading, Disabled, Analyzing, Failed, Nothing, Cards, CaughtUp, Collecting };

    using Fetch = std::function<QCoro::Task<TodayPredictionsResponseDTO>(QString groupID)>;

    /// `fetch`: the session's API client when unset.
    explicit PredictionsModel(Session& session, Fetch fetch = {}, QObject* parent = nullptr);

    Face face() const;
    const std::optional<TodayPredictionsResponseDTO>& response() const { return m_response; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    /// The answer's predictions without those put aside, in the service's order.
    QList<PredictionDTO> visible() const;
    void dismiss(const PredictionDTO& prediction);
    static QString patternLabel(PredictionPattern pattern);

    /// Turns predictions on and loads.
    void enable();
    QCoro::Task<> load();
    /// The editor's prefill: the prediction's subject, amount and account,
    /// the sample event's tags (and its account when the prediction has none).
    QCoro::Task<EventEditorSeed> seed(PredictionDTO prediction);
    /// Starts the load the current group and preference call for, if new.
    void sync();

Q_SIGNALS:
    void changed();

private:
    QString reloadKey() const;

    Session& m_session;
    Fetch m_fetch;
    std::optional<TodayPredictionsResponseDTO> m_response;
    bool m_loading = false;
    std::optional<QString> m_loadError;
    QSet<QString> m_dismissed;
    std::optional<QString> m_key;
    std::optional<QString> m_group;
    quint64 m_generation = 0;
};

} // namespace pennafor

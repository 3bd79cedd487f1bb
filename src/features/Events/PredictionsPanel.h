#pragma once

#include "features/EventEditor/EditorTargets.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace pennafor {

class PredictionsModel;
class Session;

/// The inspector's "Predictions" section: today's likely events as cards
/// that open the editor prefilled, or why there are none.
class PredictionsPanel : public QWidget {
    Q_OBJECT
public:
    PredictionsPanel(Session& session, std::function<void(const EventEditorSeed&)> onPick, QWidget* parent = nullptr);

    PredictionsModel& model() const { return *m_model; }
    /// Picks the card of that index (tests).
    void pick(int index);

private:
    void rebuild();

    Session& m_session;
    std::function<void(const EventEditorSeed&)> m_onPick;
    PredictionsModel* m_model;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace pennafor

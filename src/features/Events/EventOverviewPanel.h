#pragma once

#include "core/events/EventOverviewModel.h"
#include "core/models/EventDTO.h"

#include <QWidget>

#include <array>

class QDateEdit;
class QGridLayout;
class QVBoxLayout;

namespace pennafor {

class AmountButton;
class IconSegmentedPicker;
class Session;
class TokenLabel;

/// The subject's history under the single event's details: a range picker,
/// count, money in, out and balance in the base currency, and a cumulative
/// chart when there are two items or more.
class EventOverviewPanel : public QWidget {
    Q_OBJECT
public:
    /// `fetch`: the shared API client when unset.
    EventOverviewPanel(Session& session, EventOverviewModel::Fetch fetch = {}, QWidget* parent = nullptr);

    void setEvent(const EventDTO& event);
    EventOverviewModel& model() const { return *m_model; }
    /// The base currency, else the event account's currency.
    std::optional<QString> baseCurrency() const;
    /// "label: value" of the four metric cells (tests).
    QStringList metricTexts() const;
    bool chartShown() const;

private:
    void rebuild();
    /// The figures of `metrics` in the cells standing, and the chart drawn for them.
    void showFigures(const EventOverviewModel::Metrics& metrics, const std::optional<QString>& base);

    Session& m_session;
    EventDTO m_event;
    EventOverviewModel* m_model;
    IconSegmentedPicker* m_modes = nullptr;
    QWidget* m_customRow = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    /// "Loading…", built once and shown while the history is read.
    QWidget* m_loading = nullptr;
    QVBoxLayout* m_body = nullptr;
    QWidget* m_chartBlock = nullptr; ///< the chart with its caption and days
    TokenLabel* m_count = nullptr; ///< the events' count, while the figures show
    std::array<AmountButton*, 3> m_amounts {}; ///< in, out and balance, while the figures show
    /// What the body shows. The model tells of every step of a reload (the
    /// notice, the request, the answer); a step that shows the same keeps the
    /// widgets, and with them the keyboard where it is, told nothing; new
    /// figures change in the widgets standing.
    struct Shown {
        bool loadingRow = false;
        bool failed = false;
        EventOverviewModel::Metrics metrics;
        std::optional<QString> base;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> m_shown;
};

} // namespace pennafor

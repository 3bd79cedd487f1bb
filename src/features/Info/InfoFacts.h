#pragma once

#include "core/info/InfoTexts.h"

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace pennafor {

class AmountButton;
class IconSegmentedPicker;
class InfoCard;
class InfoSpendChart;
class ItemInfoStore;
class Navigator;
class Placard;
class Session;

/// The information sheet's left column: the target's own details, the measure
/// and period pickers, the all-time headline, the chosen window's chart and
/// figures, and a retry when the figures did not load.
class InfoFacts : public QWidget {
    Q_OBJECT
public:
    InfoFacts(ItemInfoStore& store, Session* session, Navigator* navigator, std::function<void()> dismiss,
        QWidget* parent = nullptr);

    IconSegmentedPicker* measurePicker() const { return m_measure; }
    IconSegmentedPicker* periodPicker() const { return m_period; }
    InfoSpendChart* chart() const { return m_chart; }

    /// The figures from the store's report.
    void refresh();

private:
    void addTargetDetails(QVBoxLayout* column);
    static AmountButton* reshaped(AmountButton* button, bool magnitude);
    static QColor toneColor(InfoTexts::Tone tone, const QWidget* widget);

    ItemInfoStore& m_store;
    Session* m_session;
    Navigator* m_navigator;
    std::function<void()> m_dismiss;
    IconSegmentedPicker* m_measure = nullptr;
    IconSegmentedPicker* m_period = nullptr;
    QLabel* m_caption = nullptr;
    AmountButton* m_figure = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_events = nullptr;
    QLabel* m_dynamicsTitle = nullptr;
    InfoSpendChart* m_chart = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_edges = nullptr;
    QLabel* m_firstDay = nullptr;
    QLabel* m_lastDay = nullptr;
    AmountButton* m_total = nullptr;
    QLabel* m_periodCount = nullptr;
    Placard* m_failure = nullptr;
};

} // namespace pennafor

/*
 * Holds what the search tests share: budgets whose figures agree, the environment around the
 * model, and a scroll helper. Text set on the model becomes a request once the clock passes the
 * pause, and the service records its path for searches() to read back.
 */
#pragma once

// A signed-in screen environment whose search model answers from a scripted
// search service and waits on the fake clock.

#include "support/FeatureEnv.h"
#include "support/search/FakeSearchSource.h"

#include "support/AwaitTask.h"

#include <QScrollArea>
#include <QScrollBar>

namespace pennafor::testing {

// Spending is twice the percentage because the limit is 200: 40 gives 80 of 200. The triggered
// flag is set separately and does not follow from the percentage.
inline LimitDTO searchBudget(const QString& id, const QString& name, double percentage = 40, bool triggered = false)
{
    LimitDTO l;
    l.id = id;
    l.name = name;
    l.amountLimit = 200;
    l.currentSpending = 2 * percentage;
    l.currentPercentage = percentage;
    l.isTriggered = triggered;
    return l;
}

struct SearchEnv {
    explicit SearchEnv(const QString& role = QStringLiteral("admin"))
        : features(role)
    {
        source = std::make_shared<FakeSearchSource>(service);
        features.search.setSource(source);
        features.search.setDelay(features.clock.delay());
        features.search.setSession(&features.bridge);
    }

    ShellEnvironment env() { return features.env(); }
    SearchModel& search() { return features.search; }
    Navigator& navigator() { return features.navigator; }

    /// Types into the shared model and lets the pause run out.
    void type(const QString& text)
    {
        features.search.setText(text);
        features.clock.advance(SearchModel::kPause);
        QCoreApplication::processEvents();
    }

    // Budget requests, marked by the limits: prefix, are left out so that they do not upset counts
    // of event searches.
    QStringList searches() const
    {
        QStringList out;
        for (const QString& p : service.paths) {
            if (!p.startsWith(QLatin1String("limits:")))
                out << p;
        }
        return out;
    }

    FeatureEnv features;
    FakeSearchService service;
    std::shared_ptr<FakeSearchSource> source;
};

// The first event round settles the layout, as an outdated maximum would stop short of the end;
// the second lets the columns react to the move.
inline void scrollToEnd(QScrollArea* area)
{
    QCoreApplication::processEvents();
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
}

} // namespace pennafor::testing

/*
 * Builds an EventInspector lazily over a fake service, a fake events source and a selection that
 * the test controls. A test adds its routes, calls load() to create the store, and then select()
 * or inspector(), which create the view on first use. The hooks record edited ids and created
 * seeds in plain lists for the test to read.
 */
#pragma once

// The inspector over a signed-in session on a loopback service (Ada, u1, in
// "Home", g1) and an events store filled from a list.

#include "core/events/EventsStore.h"
#include "features/Events/EventInspector.h"
#include "support/AwaitTask.h"
#include "support/FakeEventsServer.h"
#include "support/FeatureEnv.h"

#include <QApplication>

#include <memory>

namespace pennafor::testing {

inline EventDTO homeEvent(const QString& id, const QString& subject, double amount, const QString& account = "a1",
    const QString& user = "u1", const QString& day = "2026-03-10")
{
    EventDTO e = makeEvent(id, day, "12:00:00", amount, account, user);
    e.groupId = "g1";
    e.subject = subject;
    return e;
}

struct InspectorEnv {
    explicit InspectorEnv(const QString& role = QStringLiteral("admin"))
        : env(role)
    {
        env.service.routes.insert("GET /groups/g1/reporting/events/grouped/items", json(200, "[]"));
        env.service.routes.insert("GET /groups/g1/transactions/predictions/today",
            json(200, R"({"eligibility":{"eligible":true,"totalEvents":80},"predictions":[]})"));
    }

    /// Turns the predictions preference on, as the session saves it.
    void enablePredictions()
    {
        env.service.routes.insert("PUT /users/u1/preferences", json(200, ""));
        // The saves run asynchronously, so the wait below keeps the test from going on while one
        // is pending.
        env.session().savePreferences([](UserPreferencesDTO& p) { p.predictionsEnabled = true; });
        test::waitUntil([this] { return !env.session().hasPendingPreferenceSaves(); });
    }

    void load(const QList<EventDTO>& events)
    {
        server.events = events;
        store = std::make_unique<EventsStore>(server.source(), nullptr, 50);
        // A fixed today keeps results the same whatever day the tests run.
        store->setToday([] { return QDate(2026, 3, 31); });
        test::awaitVoid(store->load("g1"));
    }

    EventInspector& inspector()
    {
        // load() must have run before this, since the store is dereferenced here. The selection is
        // read through a callback, so select() only has to change the set and refresh.
        if (!view) {
            EventInspector::Hooks hooks;
            hooks.onEdit = [this](const EventDTO& e) { edited << e.id; };
            hooks.onCreate = [this](const EventEditorSeed& s) { created << s; };
            hooks.navigator = &env.navigator;
            view = std::make_unique<EventInspector>(
                env.session(), *store, [this] { return selection; }, hooks);
            view->resize(300, 900);
        }
        return *view;
    }
    void select(const QSet<QString>& ids)
    {
        selection = ids;
        inspector().refresh();
        settle();
    }
    static void settle()
    {
        // Several passes, because handling one event can post others.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    FeatureEnv env;
    FakeEventsServer server;
    std::unique_ptr<EventsStore> store;
    QSet<QString> selection;
    QStringList edited;
    QList<EventEditorSeed> created;
    // Declared last so that it is destroyed first, while the session and store it refers to still
    // exist.
    std::unique_ptr<EventInspector> view;
};

} // namespace pennafor::testing

#pragma once

// A screen's environment over a signed-in service: the app's Session behind
// the shell's bridge, a navigator, a search model and a fake clock for
// timed highlights.

#include "core/events/SessionFeedAdapter.h"
#include "shell/SessionBridge.h"
#include "support/FakeClock.h"
#include "support/ShellNotifications.h"
#include "support/SignedInService.h"

#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/ShellEnvironment.h"
#include <QPointer>
#include <vector>

namespace pennafor::testing {

struct FeatureEnv {
    explicit FeatureEnv(const QString& role = QStringLiteral("admin"), bool adaCreatedGroup = true)
        : service(role, adaCreatedGroup)
        , bridge(*service.session)
        , feed(*service.session)
    { }

    ShellEnvironment env()
    {
        ShellEnvironment e;
        e.session = &bridge;
        e.navigator = &navigator;
        e.notifications = &notifications;
        e.search = &search;
        e.openWindow = [this](const QString& id) { opened << id; };
        e.delay = clock.delay();
        e.appSession = service.session.get();
        e.feedSession = &feed;
        return e;
    }

    Session& session() { return *service.session; }

    /// Two currencies, euro and pound, with their rates to the dollar.
    void answerEuroAndPound()
    {
        service.routes["GET /currencies"] = json(200,
            R"([{"id":"c1","code":"EUR","description":"Euro","decimalDigits":2},)"
            R"({"id":"c2","code":"GBP","description":"Pound Sterling","decimalDigits":2}])");
        service.routes["GET /currencies/currentRates"] = json(200,
            R"({"fetchedOn":"2026-12-12T10:00:00Z","rates":[{"currencyCode":"EUR","rateToUsd":0.9},)"
            R"({"currencyCode":"GBP","rateToUsd":0.8}]})");
    }

    SignedInService service;
    SessionBridge bridge;
    SessionFeedAdapter feed; ///< the session as event rows read it
    NoNotifications notifications;
    Navigator navigator;
    SearchModel search;
    FakeClock clock;
    QStringList opened;
};

} // namespace pennafor::testing

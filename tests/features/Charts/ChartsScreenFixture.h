/*
 * Runs the real view, store and API client against a local server, so a test steers the screen by
 * changing what the server answers. SetUp puts the keychain and tokens in place before it makes
 * the client, open() builds the view and waits for its first load, and TearDown drops the view
 * first. The handler reads eventCount at each request, so a new value shows from the next load on.
 */
#pragma once

// The Charts screen against a loopback service answering from the fixtures:
// the shared fixture of the screen's tests.

#include "ChartsFakeSession.h"
#include "ChartsFixtures.h"
#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/Keychain.h"
#include "core/charts/ChartsPeriod.h"
#include "core/charts/ChartsStore.h"
#include "features/Charts/ChartsChoices.h"
#include "features/Charts/ChartsView.h"
#include "support/AwaitTask.h"
#include "support/CannedTokens.h"

#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace pennafor::testing {

using pennafor::test::waitUntil;

inline ChartsPeriod january()
{
    // Noon in the middle of the month keeps the anchor well away from a month's edge.
    ChartsPeriod period(QDateTime(QDate(2025, 1, 15), QTime(12, 0)));
    return period;
}

class ChartsScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        Keychain::setStore(&keychain);
        storeUnexpiredTokens();
        server.setHandler([this](const RecordedRequest& r) {
            const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
            CannedReply out;
            out.status = 200;
            // Only this first handler looks at failing; the ones set by answerAfter and holdBack
            // answer 200 whatever it holds.
            if (failing.contains(report)) {
                out.status = failing.value(report);
                out.body = R"({"error":"x","message":"The reports are resting."})";
                return out;
            }
            out.body = chartsFixture(report, eventCount);
            return out;
        });
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { server.baseURL(), server.baseURL().resolved(QUrl("/token")), "client" });
        t.session.setActiveGroupID(QString("g1"));
        t.session.setMembers({ chartsMember("u1", "Ada Lovelace"), chartsMember("u2", "Bob") });
    }
    void TearDown() override
    {
        // The view was given pointers to api and to the session's parts, so it goes before
        // anything it uses.
        view.reset();
        Keychain::setStore(nullptr);
    }

    void open()
    {
        // When a test calls this again, the new view is built before the old one is destroyed.
        view = std::make_unique<ChartsView>(t.env(), nullptr, api.get());
        view->resize(1100, 800);
        view->choices().setPeriod(january());
        settle();
    }
    void settle()
    {
        // A failed assertion leaves this helper and not the calling test, which goes on with its
        // next line.
        ASSERT_TRUE(waitUntil([&] { return !view->store().firstLoad() && !view->store().refreshing(); }));
        QApplication::processEvents();
    }
    /// Every report from the fixtures, the tag report after `tagMs` and the
    /// others after `othersMs`.
    void answerAfter(int tagMs, int othersMs = 0)
    {
        server.setHandler([this, tagMs, othersMs](const RecordedRequest& r) {
            const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
            CannedReply out;
            out.status = 200;
            out.body = chartsFixture(report, eventCount);
            out.delayMs = report == "tags" ? tagMs : othersMs;
            return out;
        });
    }
    /// Every report from the fixtures, but those named in `held` never come.
    void holdBack(const QStringList& held)
    {
        server.setHandler([this, held](const RecordedRequest& r) {
            const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
            CannedReply out;
            out.status = 200;
            out.body = chartsFixture(report, eventCount);
            if (held.contains(report)) {
                // With no byte of the body sent, the request stays open and the report counts as
                // loading for as long as the test needs.
                out.ending = CannedReply::Ending::StallMidBody;
                out.sentBodyBytes = 0;
            }
            return out;
        });
    }
    qsizetype sent(const QString& report) const
    {
        qsizetype n = 0;
        for (const auto& r : server.requests)
            n += QString::fromUtf8(r.path()).endsWith(QStringLiteral("/reporting/") + report) ? 1 : 0;
        return n;
    }

    MemoryKeychainStore keychain;
    LoopbackServer server;
    QHash<QString, int> failing;
    int eventCount = 42;
    std::unique_ptr<APIClient> api;
    ChartsTestEnv t;
    std::unique_ptr<ChartsView> view;
};

} // namespace pennafor::testing

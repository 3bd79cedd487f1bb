/*
 * Exercises the currency converter end to end: a session signs in against a loopback HTTP service
 * with canned JSON, a real view is shown, and the checks read both the model and the text in its
 * fields. Two currencies matter throughout: the source, which heads the rows and has no remove
 * button, and the pivot, whose amount the other rows are computed from. Tests change routes or set
 * a navigator seed first, then open the view, since sign-in and loading consume both. Number
 * reading and formatting are checked without a session, and a last test writes screenshots.
 */
#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "core/session/SessionTestSupport.h"
#include "design/kit/KitStyle.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "design/theme/Theme.h"
#include "features/Converter/ConverterModel.h"
#include "features/Converter/ConverterView.h"
#include "support/BusySpinnerCheck.h"
#include "support/CannedTokens.h"
#include "support/Navigator.h"
#include "support/SmallControl.h"

#include <QApplication>
#include <QDir>

#include <QAbstractButton>
#include <QDateTime>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace pennafor;
using pennafor::testing::CannedReply;
using pennafor::testing::LoopbackServer;
using pennafor::testing::NoBrowser;
using pennafor::testing::RecordedRequest;
using pennafor::testing::reply;
using pennafor::testing::SpinnerCheck;
using pennafor::testing::waitUntil;

namespace {

// Despite the key's name, the expected texts treat each rate as units per one USD: an amount is
// divided by its own rate and multiplied by the target's, so 1 EUR gives 1 / 0.9 * 0.8 = 0.89 GBP.
// XXX has a zero rate on purpose, and the code ZZZ, used further down, is left out on purpose.
// Changing a rate changes the literal amounts in the tests.
const QByteArray kRates = R"({"fetchedOn":"2026-12-12T10:00:00Z","rates":[)"
                          R"({"currencyCode":"USD","rateToUsd":1},{"currencyCode":"EUR","rateToUsd":0.9},)"
                          R"({"currencyCode":"GBP","rateToUsd":0.8},{"currencyCode":"CHF","rateToUsd":0.88},)"
                          R"({"currencyCode":"SEK","rateToUsd":10.5},{"currencyCode":"JPY","rateToUsd":150},)"
                          R"({"currencyCode":"XXX","rateToUsd":0},{"currencyCode":"AUD","rateToUsd":1.5}]})";
// Covers fewer currencies than the rates do, so the picker is also tested with codes that have no
// description here.
const QByteArray kCurrencies = R"([{"id":"c1","code":"EUR","description":"Euro"},)"
                               R"({"id":"c2","code":"JPY","description":"Japanese Yen"},)"
                               R"({"id":"c3","code":"AUD","description":"Australian Dollar"}])";

/// A signed-in session against a loopback service, and the converter over it.
class ConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings outlive a test, so leftovers from an earlier one would otherwise reach this
        // one.
        QSettings().clear();
        // The in-memory store has to be in place before the tokens are stored and before a session
        // looks for them.
        Keychain::setStore(&keychain);
        pennafor::testing::storeUnexpiredTokens();
        routes = {
            { "GET /users/me", reply(200, R"({"id":"u1","email":"ada@example.com","name":"Ada"})") },
            { "GET /groups/my", reply(200, "[]") },
            { "GET /users/me/terms-accepted", reply(200, R"({"isAccepted":true})") },
            { "GET /users/me/initial-setup", reply(200, R"({"isCompleted":true})") },
            { "GET /users/u1/preferences", reply(200, R"({"preferredCurrencies":["EUR","GBP"]})") },
            { "PUT /users/u1/preferences", reply(204, "") },
            { "GET /currencies", reply(200, kCurrencies) },
            { "GET /currencies/currentRates", reply(200, kRates) },
        };
        // Looks the route up when a request arrives, so a test may replace an entry at any time
        // before the request it concerns. Keys are the method, a space and the path; a request
        // without an entry gets a 404.
        server.setHandler([this](const RecordedRequest& r) {
            return routes.value(r.method + ' ' + r.path(), reply(404, R"({"message":"No route"})"));
        });
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { server.baseURL(), server.baseURL().resolved(QUrl("/token")), "client" });
        auth = std::make_unique<AuthService>(&browser);
        invitations = std::make_unique<InvitationsStore>(*api);
        session = std::make_unique<Session>(*api, *auth, *invitations);
    }
    void TearDown() override
    {
        // The view goes first because it works on the session, the navigator and the client.
        view.reset();
        // The installed store is a member of this fixture, so the global pointer to it must be
        // cleared before the fixture dies.
        Keychain::setStore(nullptr);
    }

    /// Signs in, then opens the converter and waits for its load to end.
    void open()
    {
        bool restored = false;
        auto restoring = session->restore();
        restoring.then([&] { restored = true; });
        ASSERT_TRUE(waitUntil([&] { return restored; }));
        view = std::make_unique<ConverterView>(session.get(), &navigator, *api);
        view->show();
        // Waits for the end of loading, not for success: a failed load passes too, which the load
        // failure test relies on.
        ASSERT_TRUE(waitUntil([&] { return model()->phase() != ConverterModel::Phase::Loading; }));
        QCoreApplication::processEvents();
    }
    ConverterModel* model() const { return view->model(); }
    QString shown(const QString& code) const
    {
        // A missing row yields a marker text, so a comparison fails with a readable message
        // instead of dereferencing null.
        QLineEdit* edit = view->field(code);
        return edit ? edit->text() : QStringLiteral("<no row>");
    }
    void focus(const QString& code, bool in)
    {
        // Sends the focus event straight to the field, so the result doesn't depend on the window
        // being active on the test platform. The row must exist.
        QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut);
        QCoreApplication::sendEvent(view->field(code), &event);
        QCoreApplication::processEvents();
    }
    void type(const QString& code, const QString& text)
    {
        QLineEdit* edit = view->field(code);
        // One edit for the whole text, as a paste: every prefix of "1e999" would read.
        edit->selectAll();
        // The whole text is selected at this point, so a single Backspace empties the field.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            edit->insert(text);
        QCoreApplication::processEvents();
    }
    // Counts the requests to the preferences path and takes off the one GET made at sign-in. The
    // result is the number of saves only while preferences have been fetched exactly once.
    qsizetype puts() const { return server.to("/users/u1/preferences").size() - 1; }

    // Members are destroyed in reverse order, so the session goes before the invitations store,
    // the auth service and the client it was built from, and the server outlives them all.
    MemoryKeychainStore keychain;
    NoBrowser browser;
    LoopbackServer server;
    QHash<QByteArray, CannedReply> routes;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<InvitationsStore> invitations;
    std::unique_ptr<Session> session;
    Navigator navigator;
    std::unique_ptr<ConverterView> view;
};

TEST_F(ConverterTest, OpeningChoosesTheSourceFromThePreferences)
{
    struct Case {
        const char* name;
        CannedReply preferences;
        QString source;
        QStringList rows;
        QStringList texts;
    };
    // With remembered currencies the first one becomes the source; with none, the base currency
    // does; when preferences can't be loaded, USD does. The amount starts at 1.
    const QList<Case> cases {
        { "remembered EUR, GBP", reply(200, R"({"preferredCurrencies":["EUR","GBP"]})"), "EUR", { "EUR", "GBP" },
            { "1.00", "0.89" } },
        { "no preferences", reply(500, R"({"message":"down"})"), "USD", { "USD" }, { "1.00" } },
        { "base SEK", reply(200, R"({"preferredCurrencies":[],"baseCurrency":"SEK"})"), "SEK", { "SEK" }, { "1.00" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so each case tears that state down and builds
        // a new session before setting its own preferences reply.
        TearDown();
        SetUp();
        routes["GET /users/u1/preferences"] = c.preferences;
        open();
        EXPECT_EQ(model()->sourceCode(), c.source);
        EXPECT_EQ(model()->displayCodes(), c.rows);
        QStringList texts;
        for (const QString& code : c.rows)
            texts.append(shown(code));
        EXPECT_EQ(texts, c.texts);
        EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("sourceBadge")));
        EXPECT_FALSE(view->findChild<QToolButton*>(QStringLiteral("remove-") + c.source));
    }
}

TEST_F(ConverterTest, PreferencesMissedAtSignInAreLoadedBeforeTheSourceIsChosen)
{
    // open() doesn't fit here, because the reply has to change between sign-in and the creation of
    // the view.
    routes["GET /users/u1/preferences"] = reply(500, R"({"message":"down"})");
    bool restored = false;
    auto restoring = session->restore();
    restoring.then([&] { restored = true; });
    ASSERT_TRUE(waitUntil([&] { return restored; }));
    ASSERT_FALSE(session->preferences());

    // The second fetch now succeeds. If the converter didn't ask again while loading, the source
    // would fall back to USD, as in the case without preferences above.
    routes["GET /users/u1/preferences"] = reply(200, R"({"preferredCurrencies":[],"baseCurrency":"EUR"})");
    view = std::make_unique<ConverterView>(session.get(), &navigator, *api);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return model()->phase() != ConverterModel::Phase::Loading; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(model()->sourceCode(), "EUR");
    EXPECT_EQ(model()->displayCodes(), QStringList { "EUR" });
    EXPECT_EQ(shown("EUR"), "1.00");
}

TEST_F(ConverterTest, SeedsBecomeTheSourceOnceAndEndAnEdit)
{
    // Set before the view exists, so the seed is taken over while opening. The amount loses its
    // sign, CHF goes ahead of the remembered EUR and GBP, and the navigator's seed is empty
    // afterwards.
    navigator.setConverterSeed(Navigator::ConverterSeed { -12.5, QStringLiteral("CHF") });
    open();
    EXPECT_EQ(model()->sourceCode(), "CHF");
    EXPECT_EQ(model()->pivotCode(), "CHF");
    EXPECT_EQ(shown("CHF"), "12.50");
    EXPECT_FALSE(navigator.converterSeed());
    EXPECT_EQ(model()->displayCodes(), (QStringList { "CHF", "EUR", "GBP" }));

    // A seed without a code keeps the source and takes the magnitude.
    navigator.setConverterSeed(Navigator::ConverterSeed { -3, std::nullopt });
    QCoreApplication::processEvents();
    EXPECT_EQ(model()->sourceCode(), "CHF");
    EXPECT_EQ(shown("CHF"), "3.00");

    // A second amount while editing: the new source at once, the edit ends,
    // the previous source (not remembered) goes away.
    focus("GBP", true);
    type("GBP", "7");
    ASSERT_EQ(model()->editingCode(), "GBP");
    // EUR moves from an ordinary row to the source, so it loses its remove button. GBP drops the
    // typed 7 and follows the new pivot: 20 / 0.9 * 0.8 = 17.78.
    navigator.setConverterSeed(Navigator::ConverterSeed { 20, QStringLiteral("EUR") });
    QCoreApplication::processEvents();
    EXPECT_FALSE(model()->editingCode());
    EXPECT_EQ(model()->displayCodes(), (QStringList { "EUR", "GBP" }));
    EXPECT_EQ(shown("EUR"), "20.00");
    EXPECT_EQ(shown("GBP"), "17.78");
    EXPECT_FALSE(view->findChild<QToolButton*>(QStringLiteral("remove-EUR")));
    EXPECT_TRUE(view->findChild<QToolButton*>(QStringLiteral("remove-GBP")));
}

TEST_F(ConverterTest, TypingMovesThePivotOnlyForReadableNumbers)
{
    open();
    focus("GBP", true);
    // The comma is read as a decimal sign: 12.5 / 0.8 * 0.9 = 14.0625, shown as 14.06. The pivot
    // moves to GBP while EUR stays the source, and the field being edited keeps the text as typed.
    type("GBP", "12,5");
    EXPECT_EQ(model()->pivotCode(), "GBP");
    EXPECT_EQ(model()->pivotAmount(), 12.5);
    EXPECT_EQ(model()->sourceCode(), "EUR");
    EXPECT_EQ(shown("EUR"), "14.06");
    EXPECT_EQ(shown("GBP"), "12,5");

    // Unreadable text stays in the field, but the pivot keeps its last good amount, so the other
    // rows don't move.
    for (const char* unreadable : { "inf", "nan", "0x10", "1e999", "12.5.1", "" }) {
        SCOPED_TRACE(unreadable);
        type("GBP", unreadable);
        EXPECT_EQ(model()->pivotAmount(), 12.5);
        EXPECT_EQ(shown("EUR"), "14.06");
        EXPECT_EQ(shown("GBP"), QString::fromLatin1(unreadable));
    }
    type("GBP", "1e3");
    EXPECT_EQ(model()->pivotAmount(), 1000);
    EXPECT_EQ(shown("EUR"), "1125.00");

    // Only leaving the field replaces the typed "1e3" with the formatted amount.
    focus("GBP", false);
    EXPECT_EQ(shown("GBP"), "1000.00");
}

TEST_F(ConverterTest, FocusStartsFromTheShownValueSelected)
{
    // A zero amount opens as an empty field, so there is no "0.00" to delete before typing.
    navigator.setConverterSeed(Navigator::ConverterSeed { 0, QStringLiteral("EUR") });
    open();
    focus("EUR", true);
    EXPECT_EQ(shown("EUR"), "");
    focus("EUR", false);

    navigator.setConverterSeed(Navigator::ConverterSeed { 3.2, QStringLiteral("EUR") });
    QCoreApplication::processEvents();
    // Any other amount keeps its shown text, fully selected, so the first key replaces it.
    focus("EUR", true);
    EXPECT_EQ(shown("EUR"), "3.20");
    EXPECT_EQ(view->field("EUR")->selectedText(), "3.20");
}

TEST_F(ConverterTest, RowsThatCannotBeConvertedShowADash)
{
    routes["GET /users/u1/preferences"] = reply(200, R"({"preferredCurrencies":["EUR","XXX","ZZZ","GBP"]})");
    open();
    // A zero rate and a missing rate convert nothing.
    EXPECT_EQ(shown("XXX"), "—");
    EXPECT_EQ(shown("ZZZ"), "—");
    EXPECT_EQ(shown("GBP"), "0.89");
    // Typed in a currency without a usable rate: only that row has a value.
    focus("XXX", true);
    type("XXX", "5");
    focus("XXX", false);
    EXPECT_EQ(shown("XXX"), "5.00");
    EXPECT_EQ(shown("EUR"), "—");
    EXPECT_EQ(shown("GBP"), "—");
}

TEST_F(ConverterTest, RemovingThePivotRowKeepsTheOtherValues)
{
    routes["GET /users/u1/preferences"] = reply(200, R"({"preferredCurrencies":["EUR","GBP","JPY"]})");
    open();
    focus("GBP", true);
    type("GBP", "8");
    focus("GBP", false);
    // 8 GBP is 8 / 0.8 = 10 USD, hence 1500 JPY and 9.00 EUR. The JPY text is kept from before the
    // removal to compare with.
    const QString jpy = shown("JPY");
    QTest::mouseClick(view->findChild<QToolButton*>(QStringLiteral("remove-GBP")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(model()->displayCodes(), (QStringList { "EUR", "JPY" }));
    EXPECT_EQ(shown("JPY"), jpy);
    EXPECT_EQ(shown("EUR"), "9.00");
    // The pivot stays on GBP although its row is gone; moving it to another row would recompute
    // from a rounded or different amount.
    EXPECT_EQ(model()->pivotCode(), "GBP");
    ASSERT_TRUE(waitUntil([&] { return puts() == 1; }));
}

TEST_F(ConverterTest, ProgressIndicatorsAreSmallSpinners)
{
    pennafor::testing::expectSpinners({
        { "\"Loading rates…\"",
            [&](const SpinnerCheck& check) {
                // The rates reply stalls with no body bytes sent, which holds the model in
                // Loading. open() can't be used, as it waits for that phase to end.
                CannedReply never = reply(200, kRates);
                never.ending = CannedReply::Ending::StallMidBody;
                never.sentBodyBytes = 0;
                routes["GET /currencies/currentRates"] = never;
                bool restored = false;
                auto restoring = session->restore();
                restoring.then([&] { restored = true; });
                ASSERT_TRUE(waitUntil([&] { return restored; }));
                view = std::make_unique<ConverterView>(session.get(), &navigator, *api);
                view->show();
                QCoreApplication::processEvents();
                ASSERT_EQ(model()->phase(), ConverterModel::Phase::Loading);
                check(view->findChild<QWidget*>(QStringLiteral("ratesSpinner")));
                view.reset();
            } },
    });
}

TEST_F(ConverterTest, LoadFailureStaysAndASeedIsStillTakenOver)
{
    routes["GET /currencies/currentRates"] = reply(503, R"({"message":"Rates are resting"})");
    open();
    EXPECT_EQ(model()->phase(), ConverterModel::Phase::Failed);
    EXPECT_EQ(model()->error(), "Rates are resting");
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("loadFailure"))->isVisible());
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("addCurrency"))->isVisible());

    // Taking over a seed needs no rates: source and pivot change, the sign is dropped, and the
    // phase stays Failed.
    navigator.setConverterSeed(Navigator::ConverterSeed { -4, QStringLiteral("CHF") });
    QCoreApplication::processEvents();
    EXPECT_FALSE(navigator.converterSeed());
    EXPECT_EQ(model()->sourceCode(), "CHF");
    EXPECT_EQ(model()->pivotAmount(), 4);
    EXPECT_EQ(model()->phase(), ConverterModel::Phase::Failed);
}

TEST_F(ConverterTest, PickerOffersUnshownCodesAndAddingSavesOnce)
{
    open();
    model()->setAddPickerShown(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->picker());
    // "Search currencies…" at the small control size.
    EXPECT_TRUE(pennafor::testing::isSmallControl(view->picker()->findChild<QLineEdit*>()));
    // Asks the view for its rows on each call, since the query changes them.
    const auto codes = [&] {
        QStringList shown;
        for (QAbstractButton* row : view->pickerRows())
            shown.append(row->property("currencyCode").toString());
        return shown;
    };
    // The eight codes with rates, less the shown EUR and GBP, in alphabetical order. XXX is
    // offered despite its zero rate.
    EXPECT_EQ(codes(), (QStringList { "AUD", "CHF", "JPY", "SEK", "USD", "XXX" }));

    // A query made only of white space, including no-break, em and ideographic spaces, must filter
    // nothing out.
    for (const QString& blank : { QStringLiteral(" \t"), QStringLiteral("\u00A0"), QStringLiteral("\u2003\u3000") }) {
        model()->setAddQuery(blank);
        EXPECT_EQ(model()->availableToAdd().size(), 6) << blank.toStdString();
    }
    // Matches the description "Japanese Yen" regardless of case; the code JPY doesn't contain
    // these letters. The model filters at once, while the rows are read after events have run.
    model()->setAddQuery(QStringLiteral("yen"));
    ASSERT_EQ(model()->availableToAdd().size(), 1);
    EXPECT_EQ(model()->availableToAdd().first().currencyCode, "JPY");
    QCoreApplication::processEvents();
    ASSERT_EQ(codes(), QStringList { "JPY" });

    // Anywhere on the row, also past the end of its text.
    QAbstractButton* row = view->pickerRows().first();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 3, row->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_FALSE(model()->addPickerShown());
    EXPECT_EQ(model()->addQuery(), "");
    EXPECT_EQ(model()->displayCodes(), (QStringList { "EUR", "GBP", "JPY" }));
    ASSERT_TRUE(waitUntil([&] { return puts() == 1; }));
    const auto body = nlohmann::json::parse(server.to("/users/u1/preferences").last().body.toStdString());
    EXPECT_EQ(body["preferredCurrencies"], nlohmann::json({ "EUR", "GBP", "JPY" }));
    // Leaves time for a second save to arrive, which the wait for the first one would miss.
    QTest::qWait(50);
    EXPECT_EQ(puts(), 1);
}

TEST(ConverterNumbers, ReadsThePartsSyntaxFiniteOnly)
{
    // The whole text must be a finite decimal number. Overflow (1e999) and underflow (1e-999) are
    // both refused, as are hexadecimal forms and a leading space. A comma is a decimal sign, never
    // a thousands separator, so "1,000.5" has one sign too many.
    const QList<std::pair<QString, std::optional<double>>> cases {
        { "12,5", 12.5 },
        { "1e3", 1000 },
        { "-2", -2 },
        { "+.5", 0.5 },
        { "3.", 3 },
        { "inf", std::nullopt },
        { "nan", std::nullopt },
        { "0x1p3", std::nullopt },
        { "1e999", std::nullopt },
        { "1e-999", std::nullopt },
        { "12.5.1", std::nullopt },
        { "", std::nullopt },
        { " 1", std::nullopt },
        { "1,000.5", std::nullopt },
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ConverterModel::readNumber(text), expected);
    }
    // 0.125 is exact in binary and so a true tie between 0.12 and 0.13; it goes to the even digit.
    EXPECT_EQ(ConverterModel::formatted(0.125), "0.12");
}

} // namespace

namespace {

TEST_F(ConverterTest, ScreenshotsInLightAndDark)
{
    initDesignResources();
    BrandFonts::registerFonts();
    KitStyle::install();
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // tests that run later in the same process.
    const QPalette original = QApplication::palette();
    const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    ASSERT_TRUE(QDir().mkpath(dir.path()));
    routes["GET /users/u1/preferences"] = reply(200, R"({"preferredCurrencies":["EUR","GBP","JPY"]})");
    navigator.setConverterSeed(Navigator::ConverterSeed { -42.5, QStringLiteral("CHF") });
    open();
    for (Appearance appearance : { Appearance::Light, Appearance::Dark }) {
        QApplication::setPalette(Theme::palette(appearance));
        QCoreApplication::processEvents();
        const QString name = appearance == Appearance::Light ? "converter-light.png" : "converter-dark.png";
        // Checks only that the image could be written, not how it looks. Files from an earlier run
        // are overwritten.
        EXPECT_TRUE(view->grab().toImage().save(dir.filePath(name)));
        // The add picker, a window of its own.
        model()->setAddPickerShown(true);
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->picker());
        EXPECT_TRUE(view->picker()->grab().toImage().save(dir.filePath(QStringLiteral("converter-picker-")
            + (appearance == Appearance::Light ? "light" : "dark") + QStringLiteral(".png"))));
        // Closed again so that the next appearance opens its picker under the new palette.
        model()->setAddPickerShown(false);
        QCoreApplication::processEvents();
    }
    QApplication::setPalette(original);
}

} // namespace

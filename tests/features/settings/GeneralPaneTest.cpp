/*
 * Checks the general settings pane by working its widgets and reading what they show, what the PUT
 * requests to the server carry and what is left in QSettings. Most tests set the stored
 * preferences, sign in and then build the pane; a route changed after sign-in affects the requests
 * that follow. Loads and saves finish later, so their outcome is awaited with waitUntil, while a
 * widget's own change is checked right after the click. The language and tray choices live on the
 * computer, so their tests look in QSettings.
 */
#include "features/Settings/GeneralPane.h"
#include "SettingsTestSupport.h"
#include "core/receipts/ReceiptLanguages.h"
#include "design/kit/CurrencyPickerButton.h"
#include "design/kit/InlineFailure.h"
#include "design/theme/Typography.h"
#include "features/Settings/InterfaceLanguage.h"
#include "support/AppRelauncher.h"
#include "support/MenuBarExtraSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

using namespace pennafor;
using namespace pennafor::testing;
using test::waitUntil;

namespace {

class GeneralPaneTest : public SettingsFixture {
protected:
    // The system languages are injected, so the host's own list does not decide the result. The
    // lambda keeps its own copy of the list because it outlives this call. The pane is shown here
    // because isVisible() is false for every child of a window that has not been shown.
    std::unique_ptr<GeneralPane> pane(QStringList system = { QStringLiteral("en-US") })
    {
        auto made = std::make_unique<GeneralPane>(*session, env, InterfaceLanguage([system] { return system; }));
        made->show();
        return made;
    }
    // Imitates a user's choice. The entry is found by its data, the code that gets stored, and not
    // by its label. The ASSERT returns from this helper alone, so the calling test carries on
    // after a missing entry.
    void pick(QComboBox* box, const QVariant& data)
    {
        const int index = box->findData(data);
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the signal is sent by hand.
        Q_EMIT box->activated(index);
    }
    // Gives the field as JSON text, so a string keeps its quotes: the code uk compares equal to
    // "\"uk\"", and a boolean to "false". A missing key gives "absent", which keeps it apart from
    // a stored null, dumped as "null".
    QString json(const QByteArray& body, const char* key)
    {
        const Json parsed = Json::parse(body.toStdString());
        return parsed.contains(key) ? QString::fromStdString(parsed[key].dump()) : QStringLiteral("absent");
    }
};

TEST_F(GeneralPaneTest, WithoutPreferencesShowsOnlyLanguageTrayAndASpinner)
{
    // Signs in without loading the preferences, so the spinner has to stand in for the sections
    // that need them.
    signIn(false);
    auto shown = pane();
    EXPECT_TRUE(shown->languagePicker()->isVisible());
    EXPECT_TRUE(shown->trayToggle()->isVisible());
    EXPECT_TRUE(shown->trayToggle()->isChecked()); // key absent: on
    EXPECT_TRUE(shown->preferencesSpinner()->isVisible());
    EXPECT_FALSE(shown->preferenceSections()->isVisible());
    EXPECT_FALSE(shown->relaunchRow()->isVisible());
}

TEST_F(GeneralPaneTest, AbsentFieldsShowTheirDefaultsAndOpeningWritesNothing)
{
    // Two fields are stored and the rest are missing. The nouns switch is therefore off by its
    // stored value, while the other switches below show their defaults.
    preferences = R"({"receiptParseNouns":false,"measurementSystem":"UK"})";
    signIn();
    auto shown = pane();
    // Waiting for the currencies and then draining the events gives anything that reacts to the
    // load its chance to write before the PUT check at the end.
    ASSERT_TRUE(waitUntil([&] { return !session->currencies().isEmpty(); }));
    QCoreApplication::processEvents();
    // Missing does not always mean off: the tag icons and the entry details default to on.
    const std::vector<std::pair<const char*, bool>> expected {
        { "Show days without events", false },
        { "Tag icons", true },
        { "Show “Did you know?” hints", false },
        { "Predictions (beta)", false },
        { "Tag flavours in the editor", false },
        { "Parse receipt entries as nouns", false },
        { "Save entry details to the event's notes", true },
    };
    for (const auto& [title, on] : expected) {
        // The titles hold curly quotes, so they are decoded as UTF-8 before the lookup.
        QCheckBox* box = shown->toggle(QString::fromUtf8(title));
        ASSERT_NE(box, nullptr) << title;
        EXPECT_EQ(box->isChecked(), on) << title;
    }
    // The receipt switches explain themselves with a receipt line as printed.
    const std::vector<std::pair<const char*, const char*>> captions {
        { "Parse receipt entries as nouns",
            "Each receipt line becomes an event whose subject is what was bought — “Milk” for “Albalact Lapte 1L” — "
            "matched to a subject you already use when there is one. Off: the line as printed becomes the subject." },
        { "Save entry details to the event's notes",
            "The rest of the line — brand, size, count — is put in the event's notes (“Albalact 1L”)." },
    };
    for (const auto& [title, text] : captions) {
        QCheckBox* box = shown->toggle(QString::fromUtf8(title));
        ASSERT_NE(box, nullptr) << title;
        // The caption is the first label found under the switch's parent, so a label put ahead of
        // it in the same row would be picked up instead.
        auto* caption = box->parentWidget()->findChild<QLabel*>();
        ASSERT_NE(caption, nullptr) << title;
        EXPECT_EQ(caption->text(), QString::fromUtf8(text));
    }
    // Nouns stored off: the details switch shows its value but cannot change.
    EXPECT_FALSE(shown->receiptDetailsRow()->isEnabled());
    // The stored "UK" does not match the code "uk" in upper case, so the picker falls back to
    // metric.
    EXPECT_EQ(shown->unitsPicker()->currentData().toString(), QStringLiteral("metric"));
    EXPECT_EQ(shown->currencyPicker()->faceTitle(), QStringLiteral("Not set"));
    // Showing a default must not save it, or merely opening the pane would fill in the user's
    // missing fields.
    EXPECT_TRUE(sent("PUT").isEmpty());
}

TEST_F(GeneralPaneTest, AWheelPassingOverThePickersScrollsWithoutChangingThem)
{
    signIn();
    auto shown = pane();
    // A plain QComboBox steps through its entries when the wheel turns over it, which here would
    // change a setting while the user scrolls the page.
    for (QComboBox* picker : { shown->unitsPicker(), shown->receiptLanguagePicker(), shown->languagePicker() }) {
        const int before = picker->currentIndex();
        for (int turn = 0; turn < 3; ++turn) {
            // An angle delta of -120 is one notch downwards. The event is sent straight to the
            // picker, so no real pointer is needed.
            QWheelEvent wheel(QPointF(5, 5), picker->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(picker, &wheel);
        }
        EXPECT_EQ(picker->currentIndex(), before) << picker->objectName().toStdString();
    }
    EXPECT_EQ(shown->unitsPicker()->currentData().toString(), QStringLiteral("metric"));
    // A save could leave late, so the check for no PUT waits a moment first.
    QTest::qWait(50);
    EXPECT_TRUE(sent("PUT").isEmpty());
}

TEST_F(GeneralPaneTest, CurrenciesLoadOnceWhileTheRowIsShown)
{
    // Signing in against an empty list leaves the session without currencies. The route is then
    // changed, so the load made for the pane is the one that brings EUR.
    routes["GET /currencies"] = answer(200, "[]");
    signIn();
    routes["GET /currencies"] = answer(200, R"([{"id":"c1","code":"EUR","description":"Euro"}])");
    auto shown = pane();
    EXPECT_TRUE(shown->currencyLoadingRow()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !session->currencies().isEmpty(); }));
    EXPECT_FALSE(shown->currencyLoadingRow()->isVisible());
    // One request in the server's record: showing the row must not ask again for a list already on
    // its way.
    EXPECT_EQ(server.to("/currencies").size(), 1);
    EXPECT_EQ(shown->currencyPicker()->faceTitle(), QStringLiteral("EUR"));
    EXPECT_TRUE(shown->currencyPicker()->isVisible());
}

TEST_F(GeneralPaneTest, OptionalSwitchesWriteExplicitValuesAndTwoChangesLeaveInOrder)
{
    signIn();
    auto shown = pane();
    // Each save waits for the one before; hold the first to make both quick.
    routes["PUT /users/u1/preferences"].delayMs = 150;
    shown->toggle(QStringLiteral("Tag icons"))->click();
    shown->toggle(QStringLiteral("Predictions (beta)"))->click();
    // The switch turns at once, while the first save is still held back by the delay.
    EXPECT_FALSE(shown->toggle(QStringLiteral("Tag icons"))->isChecked());
    // Both conditions are needed: two requests must have arrived, and the session must have no
    // save left waiting.
    ASSERT_TRUE(waitUntil([&] { return sent("PUT").size() == 2 && !session->hasPendingPreferenceSaves(); }));
    const QList<QByteArray> puts = sent("PUT");
    // The first body was made before the second click counted, so predictions are still off in it,
    // sent as false and not left out. The second body repeats the tag icons' false beside
    // predictions' true, so the later save does not undo the earlier one.
    EXPECT_EQ(json(puts[0], "showTagIcons"), QStringLiteral("false"));
    EXPECT_EQ(json(puts[0], "predictionsEnabled"), QStringLiteral("false"));
    EXPECT_EQ(json(puts[1], "showTagIcons"), QStringLiteral("false"));
    EXPECT_EQ(json(puts[1], "predictionsEnabled"), QStringLiteral("true"));
    // Turning the switch back on sends true, although a missing field would show as on too.
    shown->toggle(QStringLiteral("Tag icons"))->click();
    ASSERT_TRUE(waitUntil([&] { return sent("PUT").size() == 3; }));
    EXPECT_EQ(json(sent("PUT")[2], "showTagIcons"), QStringLiteral("true"));
}

TEST_F(GeneralPaneTest, PickersWriteTheirCodes)
{
    // Stored in upper case this shows as metric, so picking uk is a real change, and the body must
    // carry the lower-case code.
    preferences = R"({"measurementSystem":"UK"})";
    signIn();
    auto shown = pane();
    pick(shown->unitsPicker(), QStringLiteral("uk"));
    pick(shown->receiptLanguagePicker(), QStringLiteral("ro"));
    // Both saves are awaited before the bodies are read by position; they arrive in the order of
    // the picks.
    ASSERT_TRUE(waitUntil([&] { return sent("PUT").size() == 2; }));
    EXPECT_EQ(json(sent("PUT")[0], "measurementSystem"), QStringLiteral("\"uk\""));
    EXPECT_EQ(json(sent("PUT")[1], "receiptLanguage"), QStringLiteral("\"ro\""));
    shown->currencyPicker()->click();
    ASSERT_TRUE(shown->currencyPicker()->pickRow(QStringLiteral("CHF")));
    ASSERT_TRUE(waitUntil([&] { return sent("PUT").size() == 3; }));
    EXPECT_EQ(json(sent("PUT")[2], "baseCurrency"), QStringLiteral("\"CHF\""));
}

TEST_F(GeneralPaneTest, ARejectedSaveSpringsBackToTheServersValue)
{
    signIn();
    auto shown = pane();
    // Set after sign-in, so the save is what gets rejected.
    routes["PUT /users/u1/preferences"] = answer(400, R"([{"errorCode":"x","errorMessage":"No"}])");
    QCheckBox* days = shown->toggle(QStringLiteral("Show days without events"));
    ASSERT_TRUE(days->isChecked());
    days->click();
    // The click shows its new value before the server answers. Once the rejected save is no longer
    // pending, the switch must be back on without another click.
    EXPECT_FALSE(days->isChecked());
    ASSERT_TRUE(waitUntil([&] { return !session->hasPendingPreferenceSaves(); }));
    EXPECT_TRUE(days->isChecked());
}

TEST_F(GeneralPaneTest, ReceiptLanguageShownFollowsStoredThenAppLanguage)
{
    struct Case {
        const char* stored;
        QLocale::Language app;
        const char* shown;
    };
    // " FR\t" is trimmed and lowered to fr. The unknown "xx" counts as nothing stored and gives
    // way to German. Dutch is not offered for receipts, so it ends at en. A known stored code such
    // as fil wins over the app's language.
    const Case cases[] = {
        { nullptr, QLocale::German, "de" },
        { nullptr, QLocale::Dutch, "en" },
        { " FR\t", QLocale::German, "fr" },
        { "xx", QLocale::German, "de" },
        { "fil", QLocale::English, "fil" },
    };
    // The default locale belongs to the whole process, so it is kept here and put back after the
    // loop. The loop uses EXPECT, which lets a failed case still reach that step.
    const QLocale original;
    for (const Case& c : cases) {
        QLocale::setDefault(QLocale(c.app));
        UserPreferencesDTO prefs;
        if (c.stored)
            prefs.receiptLanguage = QString::fromUtf8(c.stored);
        EXPECT_EQ(GeneralPane::receiptLanguageShown(prefs), QString::fromUtf8(c.shown)) << c.shown;
    }
    QLocale::setDefault(original);
    EXPECT_EQ(ReceiptLanguages::all().size(), 26);
    EXPECT_FALSE(ReceiptLanguages::find(std::nullopt));
}

TEST_F(GeneralPaneTest, LanguageReadsTheStoredListOrTheSystemList)
{
    struct Case {
        QVariant stored;
        QStringList system;
        const char* current;
    };
    // The first stored language counts, cut to its language part: de-CH becomes de. A single
    // string works like a list. With nothing stored the system list is used, giving en. A stored
    // empty list gives "system" and does not fall through to the system's en-US.
    const Case cases[] = {
        { QStringList { "de-CH", "en" }, { "fr-FR" }, "de" },
        { QStringLiteral("pt-BR"), { "en-US" }, "pt" },
        { QVariant(), { "en-US", "en" }, "en" },
        { QVariant(), {}, "system" },
        { QStringList(), { "en-US" }, "system" },
    };
    for (const Case& c : cases) {
        QSettings settings;
        if (c.stored.isValid())
            settings.setValue(InterfaceLanguage::key(), c.stored);
        else
            settings.remove(InterfaceLanguage::key());
        settings.sync();
        const QStringList system = c.system;
        EXPECT_EQ(InterfaceLanguage([system] { return system; }).current(), QString::fromUtf8(c.current)) << c.current;
    }
}

TEST_F(GeneralPaneTest, TheDesktopsEnglishShowsAsEnglish)
{
    struct Case {
        QLocale locale;
        const char* shown;
    };
    // The C locale is what a desktop without a chosen language runs in.
    const Case cases[] = {
        { QLocale::c(), "English" },
        { QLocale(QLocale::English, QLocale::UnitedKingdom), "English" },
        { QLocale(QLocale::German, QLocale::Switzerland), "Deutsch" },
    };
    signIn();
    for (const Case& c : cases) {
        // A stored language would win over the desktop's, so it is removed before each pane is
        // built.
        QSettings().remove(InterfaceLanguage::key());
        const QLocale locale = c.locale;
        // The region is ignored, so Swiss German shows as Deutsch, the language's own name for
        // itself.
        GeneralPane shown(
            *session, env, InterfaceLanguage([locale] { return InterfaceLanguage::desktopLanguages(locale); }));
        shown.show();
        EXPECT_EQ(shown.languagePicker()->currentText(), QString::fromUtf8(c.shown)) << c.shown;
    }
}

TEST_F(GeneralPaneTest, ChoosingALanguageStoresItAndOffersARelaunch)
{
    signIn();
    QSettings().setValue(InterfaceLanguage::key(), QStringList { "pt-BR" });
    auto shown = pane({ QStringLiteral("en-US") });
    // The stored pt-BR wins over the system's en-US, and the picker stays empty instead of
    // claiming a language that is not in use.
    EXPECT_EQ(shown->languagePicker()->currentIndex(), -1); // pt is none of the seven

    pick(shown->languagePicker(), QStringLiteral("fr"));
    // The choice replaces the earlier list with a single code.
    EXPECT_EQ(QSettings().value(InterfaceLanguage::key()).toString(), QStringLiteral("fr"));
    EXPECT_EQ(shown->languagePicker()->currentText(), QStringLiteral("Français"));
    EXPECT_TRUE(shown->relaunchRow()->isVisible());
    // "Relaunch Now" at the small control size, beside its 11-point note.
    EXPECT_EQ(shown->relaunchButton()->font(), Typography::systemFont(11));
    EXPECT_EQ(shown->relaunchButton()->iconSize(), QSize(11, 11));

    // Choosing the system removes the key instead of storing the word. The picker then shows what
    // the system list leads to, here English, and a relaunch is still offered.
    pick(shown->languagePicker(), QStringLiteral("system"));
    EXPECT_FALSE(QSettings().contains(InterfaceLanguage::key()));
    EXPECT_EQ(shown->languagePicker()->currentText(), QStringLiteral("English"));
    EXPECT_TRUE(shown->relaunchRow()->isVisible());
    EXPECT_TRUE(sent("PUT").isEmpty());
}

// Starts nothing: it counts the calls and returns the result the test chose, so both outcomes of a
// relaunch can be played.
class ScriptedLauncher : public AppLauncher {
public:
    bool succeeds = true;
    int launches = 0;
    bool launch() override
    {
        ++launches;
        return succeeds;
    }
};

TEST_F(GeneralPaneTest, RelaunchQuitsOnlyAfterASuccessfulStart)
{
    for (bool succeeds : { true, false }) {
        ScriptedLauncher launcher;
        launcher.succeeds = succeeds;
        QStringList steps;
        // Each hook writes down its name, so the order of the steps can be compared. Release comes
        // before the launch; quit follows a launch that worked and retake one that failed, so a
        // failed start leaves the app running.
        AppRelauncher relauncher(launcher,
            AppRelauncher::Hooks { [&] { steps << "release"; }, [&] { steps << "retake"; }, [&] { steps << "quit"; } });
        env.relauncher = &relauncher;
        signIn();
        auto shown = pane();
        // Choosing a language brings up the row that holds the relaunch button.
        pick(shown->languagePicker(), QStringLiteral("de"));
        shown->relaunchButton()->click();
        EXPECT_EQ(launcher.launches, 1);
        if (succeeds) {
            EXPECT_EQ(steps, QStringList({ "release", "quit" }));
            EXPECT_FALSE(shown->relaunchFailure()->isVisible());
        } else {
            EXPECT_EQ(steps, QStringList({ "release", "retake" }));
            EXPECT_TRUE(shown->relaunchFailure()->isVisible());
            EXPECT_FALSE(shown->relaunchFailure()->text().isEmpty());
        }
        // The relauncher lives for one round of the loop, so the shared environment must not keep
        // its address.
        env.relauncher = nullptr;
    }
}

TEST_F(GeneralPaneTest, TheTraySwitchStoresTheFlagAndSyncsTheTray)
{
    // No sign-in here: the tray switch works without a user.
    auto shown = pane();
    ASSERT_TRUE(shown->trayToggle()->isChecked());
    shown->trayToggle()->click();
    EXPECT_FALSE(MenuBarExtraSetting::enabled());
    // A missing key would read as false here too. The check before rules that out, because a
    // missing key means on.
    EXPECT_EQ(QSettings().value(MenuBarExtraSetting::key()).toBool(), false);
    EXPECT_EQ(traySyncs, 1);
    shown->trayToggle()->click();
    EXPECT_TRUE(MenuBarExtraSetting::enabled());
    EXPECT_EQ(traySyncs, 2);
}

TEST(MenuBarExtraSetting, ReadsBooleansAndTheirTextElseOn)
{
    // Just a boolean or the words "true" and "false" are understood; "0", "off" and the number 0
    // leave the tray on. The words matter because QSettings can hand a boolean back as text after
    // reading it from an INI file.
    const std::vector<std::pair<QVariant, bool>> cases { { QVariant(), true }, { QVariant(false), false },
        { QVariant(true), true }, { QVariant(QStringLiteral("false")), false },
        { QVariant(QStringLiteral("true")), true }, { QVariant(QStringLiteral("0")), true },
        { QVariant(QStringLiteral("off")), true }, { QVariant(0), true } };
    for (const auto& [value, on] : cases)
        EXPECT_EQ(MenuBarExtraSetting::fromValue(value), on) << value.toString().toStdString();
}

TEST_F(GeneralPaneTest, GroupManagementOpensItsWindow)
{
    signIn();
    auto shown = pane();
    shown->groupManagementButton()->click();
    // The whole list is compared, so a second window or a repeated opening would fail as well.
    EXPECT_EQ(opened, QStringList { QStringLiteral("groupManagement") });
}

} // namespace

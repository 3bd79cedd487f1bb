/*
 * Drives the tray panel through its buttons, child widgets and accessors, against a fake service
 * that answers from a table of canned replies. The usual path is to set the routes, show the
 * panel, wait until figures and suggestions are in, and then click, broadcast a notice or advance
 * the fake clock. A route counts for the requests made after it is set, so a test that needs other
 * data has to replace it before the load that reads it. The MenuBarPanelRules tests need no panel
 * and call static functions with plain values. Tests that measure positions or pixels let pending
 * events run first, so that layouts have settled.
 */
#include "features/MenuBar/MenuBarPanel.h"
#include "core/AppNotices.h"
#include "core/Format.h"
#include "core/realtime/DomainBroadcast.h"
#include "design/kit/AmountButton.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/TokenLabel.h"
#include "design/layout/MenuBarHosted.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/CutText.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/TagField.h"
#include "features/MenuBar/MenuBarStore.h"
#include "features/MenuBar/TrayIconHost.h"
#include "support/BusySpinnerCheck.h"
#include "support/FeatureEnv.h"
#include "support/MemberTexts.h"
#include "support/Screenshots.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using test::waitUntil;

namespace {

// The defaults describe an ordinary expense, since the ordering tests depend only on subject and
// rating.
SubjectSuggestionDTO suggestion(const QString& subject, int rating, double amount = -3.5, const QString& account = "a1")
{
    SubjectSuggestionDTO s;
    s.subject = subject;
    s.rating = rating;
    s.amount = amount;
    s.transactionAccountId = account;
    return s;
}

QStringList subjects(const QList<SubjectSuggestionDTO>& list)
{
    QStringList out;
    for (const auto& s : list)
        out << s.subject;
    return out;
}

/// The lowest row of `host`'s picture with ink under the letter at `index` of `text`, as
/// `part` draws it from its left edge: for a letter standing flat on the line, its baseline.
int inkBottom(const QImage& image, const QWidget* part, const QWidget* host, const QString& text, int index)
{
    const QFontMetrics metrics(part->font());
    const QPoint origin = part->mapTo(host, QPoint(0, 0));
    // The advance of the text before the letter gives its left edge, and the advance including it
    // the right edge. One pixel is taken off at both sides to keep out ink from the neighbours.
    // For index 0 the search starts at the label's left edge plus 1.
    const int from = origin.x() + metrics.horizontalAdvance(text.left(index)) + 1;
    const int to = origin.x() + metrics.horizontalAdvance(text.left(index + 1)) - 1;
    // The top left pixel of the part serves as the background colour, so no letter may reach into
    // that corner. Widget positions are used directly as pixel positions, which requires a picture
    // with one pixel per logical unit.
    const QColor ground = image.pixelColor(origin);
    // A pixel counts as ink once one colour channel differs from the background by more than 64,
    // so the faint edge of a smoothed letter is passed over. A difference of 64 is still
    // background.
    const auto inked = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return std::max({ std::abs(c.red() - ground.red()), std::abs(c.green() - ground.green()),
                   std::abs(c.blue() - ground.blue()) })
            > 64;
    };
    // Going upwards from the bottom row, the first ink found is the lowest. If the letter's
    // columns hold none, the result is -1.
    for (int y = origin.y() + part->height() - 1; y >= origin.y(); --y)
        for (int x = from; x <= to; ++x)
            if (inked(x, y))
                return y;
    return -1;
}

// A tray icon whose place on the screen the test decides. The tests emit its signals themselves in
// place of a real click on the tray.
class FakeTray : public TrayIconHost {
public:
    QRect geometry() const override { return rect; }
    QRect rect;
};

// Gives each test a fake service, a store and a panel that is built but not yet shown. The routes
// are set before the panel exists, so even a request made during its construction would find them.
class MenuBarPanelTest : public ::testing::Test {
protected:
    // GoogleTest creates fixtures without arguments, so another role can come only from a derived
    // class such as ObserverPanelTest.
    explicit MenuBarPanelTest(const QString& role = QStringLiteral("admin"))
        : fixture(role)
    {
        fixture.service.routes["GET /users/u1/dashboard"] = json(
            200, R"({"spendingToday":-12.5,"spendingThisWeek":-40,"spendingThisMonth":-120.25,"baseCurrency":"EUR"})");
        // The ratings 5 and 3 put Coffee in the first row and Salary in the second. Salary names
        // the account "zz", which the session does not know, to bring out the row's placeholder.
        fixture.service.routes["GET /groups/g1/subjectSuggestions"] = json(200,
            R"([{"subject":"Coffee","amount":-3.5,"transactionAccountId":"a1","tagIds":["t1"],"rating":5},)"
            R"({"subject":"Salary","amount":2000,"transactionAccountId":"zz","tagIds":[],"rating":3}])");
        fixture.service.routes["POST /transactions"] = json(200, R"("e-new")");
        panel = std::make_unique<MenuBarPanel>(fixture.env(), store, APIClient::shared());
    }

    // Counts the dashboard requests since the fixture was made. Tests take the number before an
    // action and compare the growth, because showing the panel already causes a request.
    int dashboards() const { return fixture.service.count("GET /users/u1/dashboard"); }

    // Figures and suggestions come from separate requests, so both have to be waited for. A failed
    // dashboard reply ends the wait as well, which the error tests rely on. The assertion leaves
    // only this helper when it fails, not the test that called it.
    void showLoaded()
    {
        panel->show();
        ASSERT_TRUE(waitUntil([&] { return !store.isLoading() && store.suggestionsLoaded(); }));
    }

    // The order of these members matters. The panel is built from the other two and, being
    // declared last, is destroyed first.
    FeatureEnv fixture;
    MenuBarStore store { APIClient::shared() };
    std::unique_ptr<MenuBarPanel> panel;
};

// The same panel for a user who may only look. The role has to be passed up the constructors
// because the environment is created with it.
class ObserverPanelTest : public MenuBarPanelTest {
protected:
    ObserverPanelTest()
        : MenuBarPanelTest(QStringLiteral("observer"))
    { }
};

TEST(MenuBarPanelRules, ContentBySignInState)
{
    using S = Session::State;
    using C = MenuBarPanel::Content;
    // The rows also fix which condition wins. In the third, the identity error comes with missing
    // terms and a pending setup, and its message is the one shown. After that, either missing
    // terms or a pending setup is enough for the gate, even when the other is in order.
    const struct {
        S state;
        bool identityError, terms, setup;
        C content;
        const char* message;
    } cases[] = {
        { S::Loading, false, true, false, C::Loading, "" },
        { S::SignedOut, false, true, false, C::Gate,
            "Sign in to see today's spending and quick-add your usual events." },
        { S::SignedIn, true, false, true, C::Gate, "Couldn't load your account" },
        { S::SignedIn, false, false, false, C::Gate, "Finish setting up Pennafor² in the main window first." },
        { S::SignedIn, false, true, true, C::Gate, "Finish setting up Pennafor² in the main window first." },
        { S::SignedIn, false, true, false, C::Overview, "" },
    };
    for (const auto& c : cases) {
        const auto [content, message] = MenuBarPanel::contentFor(c.state, c.identityError, c.terms, c.setup);
        EXPECT_EQ(content, c.content);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
    }
}

TEST(MenuBarPanelRules, PresetsAreTheTopEightWithStableTiesAndNoBlanks)
{
    // Ratings rise from 0 to 9 in input order, so the expected list is the input reversed. S1 and
    // S0 fall off the end because eight places are taken.
    QList<SubjectSuggestionDTO> ten;
    for (int i = 0; i < 10; ++i)
        ten << suggestion(QStringLiteral("S%1").arg(i), i);
    EXPECT_EQ(subjects(MenuBarPanel::presets(ten)), QStringList({ "S9", "S8", "S7", "S6", "S5", "S4", "S3", "S2" }));

    // A subject of only white space, here with a no-break space, is dropped despite the top rating
    // of 9, and so is the empty one. "Tea" and " Milk " tie at 2 and keep their order. The blanks
    // around "Milk" stay, as the subject is passed on untouched.
    const QList<SubjectSuggestionDTO> mixed { suggestion("Tea", 2), suggestion(" \t\u00a0", 9), suggestion("Bread", 4),
        suggestion(" Milk ", 2), suggestion("", 5) };
    EXPECT_EQ(subjects(MenuBarPanel::presets(mixed)), QStringList({ "Bread", "Tea", " Milk " }));
}

TEST_F(MenuBarPanelTest, ShowsTheFiguresAsSpendingAndThePresets)
{
    showLoaded();
    EXPECT_EQ(panel->content(), MenuBarPanel::Content::Overview);
    EXPECT_EQ(panel->findChild<QLabel*>("groupName")->text(), "Home");
    EXPECT_DOUBLE_EQ(panel->todayButton()->amount(), -12.5);
    // The title row stands on its first text baseline: the foot of "Today"'s T on that of the amount's 1.
    QApplication::processEvents();
    // Taken after the events above have run, so that the picture agrees with the positions
    // inkBottom() reads from the widgets.
    const QImage shown = panel->grab().toImage();
    auto* title = panel->findChild<QLabel*>("todayTitle");
    ASSERT_NE(title, nullptr);
    const QString amount = panel->todayButton()->text();
    const int titleLine = inkBottom(shown, title, panel.get(), title->text(), 0);
    // If neither letter were found, both searches would give -1 and the comparison below would
    // pass without having measured a thing.
    EXPECT_GT(titleLine, 0);
    EXPECT_EQ(titleLine, inkBottom(shown, panel->todayButton(), panel.get(), amount, int(amount.indexOf(u'1'))));
    EXPECT_EQ(panel->findChild<QLabel*>("monthAmount")->text(), Format::amount(-120.25, QStringLiteral("EUR")));
    const QList<QPushButton*> rows = panel->presetRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->property("subject").toString(), "Coffee");
    // An account the session does not know shows "—"; income reads positive.
    QStringList salary;
    for (QLabel* label : rows[1]->findChildren<QLabel*>())
        salary << label->text();
    EXPECT_TRUE(salary.contains(QStringLiteral("—")));
    EXPECT_TRUE(panel->newEventButton()->isEnabled());
}

TEST_F(MenuBarPanelTest, TodayZeroReadsPlainAnyOtherAsSpending)
{
    // Spending is shown as a negative amount whichever sign the service sends: 12.5 turns into
    // -12.5 and -7 stays -7. Zero is not spending and keeps the plain label colour.
    const struct {
        const char* today;
        double shown;
        bool negativeTone;
    } cases[] = { { "0", 0, false }, { "12.5", -12.5, true }, { "-7", -7, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today);
        fixture.service.routes["GET /users/u1/dashboard"] = json(200,
            QByteArray(R"({"spendingToday":)") + c.today
                + R"(,"spendingThisWeek":0,"spendingThisMonth":0,"baseCurrency":"EUR"})");
        // Clears the previous case's figures before the next request. The panel is never shown in
        // this test, so its button has to follow the store by itself.
        store.reset();
        test::awaitVoid(store.refresh(fixture.session()));
        EXPECT_DOUBLE_EQ(panel->todayButton()->amount(), c.shown);
        const QColor tone = panel->todayButton()->options().tone.resolve();
        EXPECT_EQ(tone, (c.negativeTone ? Theme::amountNegative() : Theme::label()).resolve());
    }
}

TEST_F(MenuBarPanelTest, APresetRowKeepsItsSubjectAndAccountNameOnOneLineEachCutAlike)
{
    // A 60-character account name with a line break, and one of four letters.
    const QString longAccount = QStringLiteral("Joint household account\nfor rent & bills at Birch Lane 12a-c");
    const QString longSubject = QStringLiteral("Weekly groceries, cleaning things and a treat for the cat");
    // JSON allows no raw line break inside a string, so the one in the name is written as an
    // escape here and becomes a real break again when parsed.
    fixture.service.routes["GET /groups/g1/transactionAccounts"] = json(200,
        QStringLiteral(R"([{"id":"a1","name":"%1","currencyId":"c1"},{"id":"a2","name":"Card","currencyId":"c1"}])")
            .arg(QString(longAccount).replace(u'\n', QStringLiteral("\\n")))
            .toUtf8());
    // The session has to load its accounts again to learn the new names. The check after it makes
    // sure that the line break survived the trip, since the row tests below depend on it.
    test::awaitVoid(fixture.session().loadGroupContext());
    ASSERT_EQ(fixture.session().account("a1")->name, longAccount);
    // The ratings fall from 9 to 6 in list order. That fixes the order of the rows, which the loop
    // below pairs with its cases by index.
    fixture.service.routes["GET /groups/g1/subjectSuggestions"] = json(200,
        QStringLiteral(R"([{"subject":"Coffee","amount":-3.5,"transactionAccountId":"a1","tagIds":[],"rating":9},)"
                       R"({"subject":"%1","amount":-42.8,"transactionAccountId":"a2","tagIds":[],"rating":8},)"
                       R"({"subject":"%1","amount":-42.8,"transactionAccountId":"a1","tagIds":[],"rating":7},)"
                       R"({"subject":"Tea","amount":-999999999999999.88,"transactionAccountId":"a1","tagIds":[],)"
                       R"("rating":6}])")
            .arg(longSubject)
            .toUtf8());
    showLoaded();
    QApplication::processEvents();
    const QList<QPushButton*> rows = panel->presetRows();
    ASSERT_EQ(rows.size(), 4);
    const struct {
        const char* what;
        bool subjectCut;
        bool accountCut;
    } cases[] = {
        { "a short subject leaves a long account name its whole room", false, false },
        { "a long subject beside a short account name", true, false },
        { "both long", true, true },
        { "a long account name beside a figure near the service's bound", false, true },
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        QPushButton* row = rows[i];
        auto* subject = row->findChild<TokenLabel*>(QStringLiteral("presetSubject"));
        auto* account = row->findChild<TokenLabel*>(QStringLiteral("presetAccount"));
        auto* amount = row->findChild<QLabel*>(QStringLiteral("presetAmount"));
        ASSERT_TRUE(subject && account && amount);
        for (TokenLabel* label : { subject, account }) {
            SCOPED_TRACE(label->objectName().toStdString());
            // One line, never under its first characters.
            EXPECT_LT(label->sizeHint().height(), 2 * label->fontMetrics().lineSpacing());
            EXPECT_FALSE(label->shownText().contains(u'\n'));
            EXPECT_GE(label->width(), CutText::leastWidth(label->text(), label->font()));
            // The character U+2026 at the end is the sign that a text was cut. The comparison
            // works both ways, so a label that is cut although it had room fails too.
            EXPECT_EQ(label->shownText().endsWith(QChar(0x2026)), label == subject ? c.subjectCut : c.accountCut)
                << label->shownText().toStdString();
        }
        // In the order the row reads, none over the next, the figure whole.
        EXPECT_LE(subject->geometry().right() + 10, account->x());
        // QRect::right() is the last pixel inside the label, so a strict "less than" already means
        // that no pixel is shared. The subject check above asks for more: with a right edge of 99,
        // the account may start at 109 at the earliest, which leaves nine pixels free.
        EXPECT_LT(account->geometry().right(), amount->x());
        EXPECT_LE(amount->geometry().right(), row->width());
        EXPECT_GE(amount->width(), amount->sizeHint().width());
    }
    // Both long, each gives way alike.
    const auto* bothSubject = rows[2]->findChild<TokenLabel*>(QStringLiteral("presetSubject"));
    const auto* bothAccount = rows[2]->findChild<TokenLabel*>(QStringLiteral("presetAccount"));
    // The size hint is the width the label would like, so hint minus width is what it gave up. If
    // the subject loses 40 pixels, the account may lose 38 to 42.
    EXPECT_NEAR(bothSubject->sizeHint().width() - bothSubject->width(),
        bothAccount->sizeHint().width() - bothAccount->width(), 2);

    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    // Events run between the change of appearance and the grab, so that the panel can take on the
    // new colours before its picture is saved.
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        QApplication::processEvents();
        EXPECT_TRUE(panel->grab().save(shots.dir().filePath("tray-panel-long-names-" + suffix + ".png")));
    }
}

TEST_F(MenuBarPanelTest, QuickAddSpinnerAndPresetSymbolSizes)
{
    showLoaded();
    const QList<QPushButton*> rows = panel->presetRows();
    ASSERT_FALSE(rows.isEmpty());
    SymbolView* plus = rows.first()->findChild<SymbolView*>();
    ASSERT_TRUE(plus);

    // A reply that stops before the first byte of its body. The request stays open, which holds
    // the panel in its waiting state for as long as the test needs it.
    CannedReply never = json(200, "[]");
    never.ending = CannedReply::Ending::StallMidBody;
    never.sentBodyBytes = 0;
    fixture.service.routes["GET /groups/g1/subjectSuggestions"] = never;
    // The fixture's store already has its suggestions from showLoaded(), so the spinner can be
    // seen only with a store that has loaded nothing.
    MenuBarStore fresh(APIClient::shared());
    MenuBarPanel loading(fixture.env(), fresh, APIClient::shared());
    loading.show();
    QCoreApplication::processEvents();
    auto* spinnerRow = loading.findChild<QWidget*>(QStringLiteral("quickAddSpinnerRow"));
    auto* spinner = loading.findChild<QWidget*>(QStringLiteral("quickAddSpinner"));
    ASSERT_TRUE(spinnerRow && spinner && spinner->isVisible());
    // The area inside the layout's margins, which is the width a row can fill at most.
    const QRect column = spinnerRow->parentWidget()->layout()->contentsRect();

    // QVariant lets names, sizes and yes-or-no results share one table. The gaps to the right and
    // below subtract 1 because right() and bottom() are the last pixels inside: in a row 200 wide,
    // a spinner of 16 at x 92 ends at 107, and 200 - 107 - 1 gives 92 again. One pixel of
    // difference is allowed, since an odd remainder cannot be halved.
    const struct {
        const char* what;
        QVariant shown;
        QVariant wanted;
    } table[] = {
        { "preset symbol", plus->name(), QStringLiteral("plus.circle.fill") },
        { "preset symbol side", plus->width(), 11 },
        { "spinner row spans the column", spinnerRow->width(), column.width() },
        { "spinner centred", std::abs(spinner->x() - (spinnerRow->width() - spinner->geometry().right() - 1)) <= 1,
            true },
        { "padding above", spinner->y(), 6 },
        { "padding below", spinnerRow->height() - spinner->geometry().bottom() - 1, 6 },
    };
    for (const auto& row : table)
        EXPECT_EQ(row.shown, row.wanted) << row.what;
}

TEST_F(MenuBarPanelTest, ProgressIndicatorsAreSmallSpinners)
{
    CannedReply never = json(200, "[]");
    never.ending = CannedReply::Ending::StallMidBody;
    never.sentBodyBytes = 0;
    // Each entry brings a panel into one waiting state and hands its spinner to the check. The
    // entries share the fixture, so a route that one of them stalls stays stalled for the next.
    expectSpinners({
        { "the panel before the sign-in is known",
            [&](const SpinnerCheck& check) {
                // Only this copy of the environment loses its session, and the fixture's own panel
                // keeps its one.
                ShellEnvironment env = fixture.env();
                env.appSession = nullptr;
                MenuBarPanel loading(env, store, APIClient::shared());
                loading.show();
                ASSERT_EQ(loading.content(), MenuBarPanel::Content::Loading);
                check(loading.findChild<QWidget*>(QStringLiteral("loadingSpinner")));
            } },
        { "header: in place of today's amount while the first load runs",
            [&](const SpinnerCheck& check) {
                fixture.service.routes["GET /users/u1/dashboard"] = never;
                panel->show();
                // The spinner stands in for the amount only while a load is running, and the
                // stalled reply keeps that load from ending.
                ASSERT_TRUE(waitUntil([&] { return store.isLoading(); }));
                QCoreApplication::processEvents();
                EXPECT_FALSE(panel->todayButton()->isVisible());
                check(panel->findChild<QWidget*>(QStringLiteral("todaySpinner")));
            } },
        { "quick add: before the suggestions arrive",
            [&](const SpinnerCheck& check) {
                fixture.service.routes["GET /groups/g1/subjectSuggestions"] = never;
                // The fixture's store may have received its suggestions while the entry before
                // this one showed its panel, so this one starts with an empty store.
                MenuBarStore fresh(APIClient::shared());
                MenuBarPanel shown(fixture.env(), fresh, APIClient::shared());
                shown.show();
                QCoreApplication::processEvents();
                ASSERT_FALSE(fresh.suggestionsLoaded());
                check(shown.findChild<QWidget*>(QStringLiteral("quickAddSpinner")));
            } },
    });
}

TEST_F(MenuBarPanelTest, AFailedFirstLoadShowsOnlyTheErrorLine)
{
    // Set before the first load, so the panel has no earlier figures to fall back on.
    fixture.service.routes["GET /users/u1/dashboard"] = json(500, R"({"error":"x","message":"Figures unavailable"})");
    showLoaded();
    // isVisibleTo() asks whether the button would show whenever the panel does, which leaves the
    // state of the panel's window out of the answer.
    EXPECT_FALSE(panel->todayButton()->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->tryAgainButton()->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->findChild<QLabel*>("errorText")->text(), "Figures unavailable");

    // The working reply has to be in place before the click, because the click sends the request.
    // It leaves out the week and the month, and today's amount must appear all the same.
    fixture.service.routes["GET /users/u1/dashboard"] = json(200, R"({"spendingToday":1,"baseCurrency":"EUR"})");
    panel->tryAgainButton()->click();
    ASSERT_TRUE(waitUntil([&] { return panel->todayButton()->isVisibleTo(panel.get()); }));
    EXPECT_FALSE(panel->tryAgainButton()->isVisibleTo(panel.get()));
}

TEST_F(MenuBarPanelTest, ThePanelsButtonsTakeTheSmallControlSize)
{
    showLoaded();
    const struct {
        const char* name;
        bool prominent;
    } cases[] = {
        { "gateOpen", true },
        { "tryAgain", false },
        { "newEvent", true },
        { "openSettings", false },
        { "openMain", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // findChild() returns hidden widgets as well, so "tryAgain" can be checked although
        // nothing has failed.
        auto* button = panel->findChild<QPushButton*>(QString::fromLatin1(c.name));
        ASSERT_TRUE(button);
        EXPECT_EQ(qobject_cast<ProminentButton*>(button) != nullptr, c.prominent);
        EXPECT_EQ(button->font(), Typography::systemFont(11));
        EXPECT_EQ(button->iconSize(), QSize(11, 11));
        // Shorter and no wider than the same button at the regular size.
        std::unique_ptr<QPushButton> regular;
        if (c.prominent)
            regular = std::make_unique<ProminentButton>(button->text(), Theme::accent());
        else
            regular = std::make_unique<QPushButton>(button->text());
        // The comparison button gets the same text and icon, so any difference in size comes from
        // the control size alone.
        regular->setIcon(button->icon());
        // QWidgetItem reports the size a layout would use, with the widget's minimum and maximum
        // applied. The button's own sizeHint() does not take those limits into account.
        const QSize small = QWidgetItem(button).sizeHint();
        EXPECT_LT(small.height(), regular->sizeHint().height());
        EXPECT_LE(small.width(), regular->sizeHint().width());
    }
    // The footer's buttons, with a title or only a symbol, line up at one height.
    QCoreApplication::processEvents();
    // The new event button is the measure for the other two. Heights are read only after the
    // pending layout has run.
    const int footer = panel->newEventButton()->height();
    for (const char* name : { "openSettings", "openMain" })
        EXPECT_EQ(panel->findChild<QPushButton*>(QString::fromLatin1(name))->height(), footer) << name;
}

TEST_F(MenuBarPanelTest, ALongFailureTakesAtMostTwoLinesBesideASmallWarning)
{
    const QString reason = QStringLiteral("The figures for today could not be loaded because the service did not "
                                          "answer in time; the connection was reset twice while waiting for the "
                                          "dashboard and the last attempt ended without a reply from the server");
    fixture.service.routes["GET /users/u1/dashboard"]
        = json(500, QStringLiteral(R"({"error":"x","message":"%1"})").arg(reason).toUtf8());
    showLoaded();
    QCoreApplication::processEvents();
    TokenLabel* text = panel->errorText();
    ASSERT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), reason);
    const int width = text->contentsRect().width();
    // Wrapped at the same width but without the label's own limit, the text must need more than
    // two lines. Otherwise the check for the ellipsis would say nothing about cutting.
    ASSERT_GT(TokenLabel::wrapLines(reason, text->font(), width, 0).size(), 2) << "long enough for three lines";
    const QStringList shown = text->shownLines(width);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.last().endsWith(QChar(0x2026))) << shown.last().toStdString();
    // The height the label asks of its layout has to stop at two lines as well, or the cut text
    // would leave an empty gap below it.
    EXPECT_EQ(text->heightForWidth(text->width()), 2 * text->fontMetrics().lineSpacing());
    EXPECT_EQ(text->font(), Typography::systemFont(10));
    EXPECT_EQ(panel->errorSymbol()->size(), QSize(9, 9));
}

TEST_F(MenuBarPanelTest, OnlyEventAccountAndResyncBroadcastsRefresh)
{
    showLoaded();
    // The deletion in "g2" must refresh even though the session works in "g1": the dashboard is
    // requested for the user, not for a group. Changes to tags, limits and groups leave the
    // figures alone.
    const struct {
        DomainEventType type;
        std::optional<QString> group;
        bool refreshes;
    } cases[] = {
        { DomainEventType::TagChanged, "g1", false },
        { DomainEventType::LimitChanged, "g1", false },
        { DomainEventType::GroupChanged, "g1", false },
        { DomainEventType::EventDeleted, "g2", true },
        { DomainEventType::EventUpdated, "g1", true },
        { DomainEventType::AccountChanged, "g1", true },
        { DomainEventType::Resync, std::nullopt, true },
    };
    for (const auto& c : cases) {
        // Read anew for each case, because the count keeps growing over the whole loop.
        const int before = dashboards();
        AppNotices::instance().postDomain({ c.type, c.group, QStringLiteral("x"), QStringLiteral("u2"), std::nullopt });
        if (c.refreshes) {
            EXPECT_TRUE(waitUntil([&] { return dashboards() == before + 1; })) << int(c.type);
        }
        // A request that must not happen cannot be waited for, so a short pause gives it time to
        // show up. For the types that do refresh, the same pause would reveal a second request.
        QTest::qWait(30);
        EXPECT_EQ(dashboards(), before + (c.refreshes ? 1 : 0)) << int(c.type);
    }
}

TEST_F(MenuBarPanelTest, APresetOpensTheEditorFilledInAndItsSaveAnnouncesTheEvent)
{
    showLoaded();
    std::optional<DomainBroadcast> heard;
    // The connection ends with this object. AppNotices outlives the test, so without a receiver on
    // the stack a later notice would call the lambda after its captured variable is gone. Declared
    // after that variable, the receiver is destroyed before it.
    QObject receiver;
    QObject::connect(
        &AppNotices::instance(), &AppNotices::domain, &receiver, [&](const DomainBroadcast& b) { heard = b; });
    const int before = dashboards();
    panel->presetRows().first()->click();
    EventEditorView* editor = panel->editor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    // The editor has to be part of the panel, not a window of its own.
    EXPECT_FALSE(editor->isWindow());
    EXPECT_FALSE(panel->presetRows().first()->isVisible()); // the editor takes the overview's place
    EXPECT_EQ(editor->subjectField()->text(), "Coffee");
    // The preset's -3.5 appears without its sign and with two decimals. The request checked below
    // must carry -3.5 again.
    EXPECT_EQ(editor->amountField()->text(), "3.50");
    EXPECT_EQ(editor->accountPicker()->currentData().toString(), "a1");
    EXPECT_FALSE(fixture.service.last("POST /transactions")); // nothing is saved before the user says so
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return heard.has_value(); }));

    const auto sent = fixture.service.last("POST /transactions");
    ASSERT_TRUE(sent);
    const Json body = Json::parse(sent->body.toStdString());
    EXPECT_EQ(body["subject"], "Coffee");
    EXPECT_EQ(body["amount"], -3.5);
    EXPECT_EQ(body["transactionAccountId"], "a1");
    EXPECT_EQ(body["groupId"], "g1");
    EXPECT_EQ(body["tags"], Json::array({ "t1" }));
    EXPECT_EQ(heard->type, DomainEventType::EventCreated);
    ASSERT_TRUE(heard->event);
    EXPECT_EQ(heard->event->subject, "Coffee");
    // The notice names the signed-in user as the one who acted.
    EXPECT_EQ(heard->actorUserId, std::optional<QString>("u1"));
    // The announced id is the one the client put into its request, not the "e-new" that the
    // service replies with.
    EXPECT_EQ(heard->entityId, std::optional<QString>(QString::fromStdString(body["id"].get<std::string>())));
    // The editor closes some time after the notice was sent, so its end has to be waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return !panel->editor(); }));
    EXPECT_EQ(panel->content(), MenuBarPanel::Content::Overview);
    EXPECT_TRUE(panel->findChild<QLabel*>("addedLine")->isVisible());
    EXPECT_EQ(panel->findChild<QLabel*>("addedLine")->text(), isolating(QStringLiteral("Added “{{Coffee}}”")));
    // The panel's own notice refreshes the figures without waiting for the hub.
    EXPECT_TRUE(waitUntil([&] { return dashboards() == before + 1; }));
}

TEST_F(MenuBarPanelTest, AMouseClickOnAPresetRowOpensTheEditorAndThePanelStaysUsable)
{
    showLoaded();
    QPushButton* row = panel->presetRows().first();
    // Records the moment the row is really destroyed, which cannot be read from the pointer
    // itself.
    bool rowGone = false;
    QObject::connect(row, &QObject::destroyed, [&rowGone] { rowGone = true; });
    // The click opens the editor, which redraws the rows while the row's own click is handled.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    EXPECT_FALSE(rowGone); // not pulled from under its own click
    EventEditorView* editor = panel->editor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->subjectField()->text(), "Coffee");
    // deleteLater() posts an event that is carried out only once control is back in the event
    // loop. Sending the posted DeferredDelete events by hand does that step here, with null
    // standing for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(rowGone); // it goes once its click is done

    // Back on the overview, the new rows answer real clicks too.
    editor->cancelButton()->click();
    // Nothing was changed in the editor, so Cancel closes it without asking.
    ASSERT_TRUE(waitUntil([&] { return !panel->editor(); }));
    ASSERT_EQ(panel->presetRows().size(), 2);
    // The rows were made anew when the overview came back, so they have to be fetched again. A
    // pointer from before the click would refer to a deleted button.
    QPushButton* second = panel->presetRows().at(1);
    ASSERT_TRUE(waitUntil([&] { return second->isVisible(); }));
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    ASSERT_TRUE(panel->editor());
    EXPECT_EQ(panel->editor()->subjectField()->text(), "Salary");
}

TEST_F(MenuBarPanelTest, AFailedSaveKeepsTheEditorOpenAndAnnouncesNothing)
{
    showLoaded();
    fixture.service.routes["POST /transactions"] = json(400, R"({"error":"x","message":"Account is archived"})");
    bool heard = false;
    QObject receiver;
    QObject::connect(&AppNotices::instance(), &AppNotices::domain, &receiver, [&] { heard = true; });
    panel->presetRows().first()->click();
    ASSERT_TRUE(panel->editor());
    panel->editor()->saveButton()->click();
    // Looks through the labels afresh on each try, since the message may arrive in a label that
    // did not exist or was hidden before. Text alone is not enough, as it has to be visible.
    const auto shows = [&] {
        for (QLabel* label : panel->editor()->findChildren<QLabel*>()) {
            if (label->text() == "Account is archived" && label->isVisible())
                return true;
        }
        return false;
    };
    // Once the message is on screen the failure has been handled, and only then does it mean
    // something that no notice was heard.
    ASSERT_TRUE(waitUntil(shows));
    EXPECT_FALSE(heard);
    EXPECT_FALSE(panel->justAdded());
    EXPECT_TRUE(panel->editor()->isVisible());
}

// Every save starts its own span of 2500 ms on the fake clock. Coffee is saved at 0 and would end
// at 2500, Untitled is saved at 1000 and ends at 3500. The step to 2500 must therefore leave
// Untitled alone, 3499 still shows it and 3500 does not.
TEST_F(MenuBarPanelTest, AddedLineLastsTwoAndAHalfSecondsPerSave)
{
    showLoaded();
    EventDTO coffee;
    coffee.subject = "Coffee";
    panel->eventSaved(coffee);
    EXPECT_EQ(panel->justAdded(), std::optional<QString>("Coffee"));
    fixture.clock.advance(std::chrono::milliseconds(1000));
    // An event without a subject is announced as "Untitled", so the line never shows an empty
    // name.
    EventDTO untitled;
    panel->eventSaved(untitled);
    EXPECT_EQ(panel->justAdded(), std::optional<QString>("Untitled"));
    fixture.clock.advance(std::chrono::milliseconds(1500)); // Coffee's time is up; it no longer shows.
    EXPECT_EQ(panel->justAdded(), std::optional<QString>("Untitled"));
    fixture.clock.advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(panel->justAdded());
    fixture.clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(panel->justAdded());
}

TEST_F(MenuBarPanelTest, NewEventPushesAnEmptyEditorAndASaveGoesBackWithTheAddedLine)
{
    showLoaded();
    std::optional<DomainBroadcast> heard;
    QObject receiver;
    QObject::connect(
        &AppNotices::instance(), &AppNotices::domain, &receiver, [&](const DomainBroadcast& b) { heard = b; });
    panel->newEventButton()->click();
    EXPECT_TRUE(panel->isVisible());
    EventEditorView* editor = panel->editor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    // The editor has to know that it sits in the tray panel, because its questions must then stay
    // inside the panel too.
    EXPECT_TRUE(isMenuBarHosted(editor));
    EXPECT_EQ(editor->subjectField()->text(), "");
    // Without a preset the account is still chosen in advance, while the subject stays empty.
    EXPECT_EQ(editor->accountPicker()->currentData().toString(), "a1");
    EXPECT_FALSE(panel->newEventButton()->isVisible());

    // Typed in lower case on purpose: the event that is announced below must read "Tea".
    QTest::keyClicks(editor->subjectField(), "tea");
    QTest::keyClicks(editor->amountField(), "4");
    editor->tagField()->choose("t1");
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !panel->editor(); }));
    // No separate wait is needed, because the editor is gone only after the save went through and
    // the notice must have been sent by then.
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->event->subject, "Tea");
    EXPECT_TRUE(panel->newEventButton()->isVisible());
    EXPECT_EQ(panel->findChild<QLabel*>("addedLine")->text(), isolating(QStringLiteral("Added “{{Tea}}”")));
}

TEST_F(MenuBarPanelTest, CancellingAnEditedEditorAsksInsideThePanel)
{
    showLoaded();
    panel->newEventButton()->click();
    ASSERT_TRUE(panel->editor());
    // Typing makes the editor count as edited. An untouched one closes on Cancel without a
    // question.
    QTest::keyClicks(panel->editor()->subjectField(), "tea");
    panel->editor()->cancelButton()->click();
    EXPECT_FALSE(panel->editor()->cancelButton()->dialog()); // no separate window
    // The question is a card among the editor's own children. The pointer is kept, because the
    // second Cancel below must bring up the same card again.
    auto* card = panel->editor()->findChild<DiscardConfirmation*>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->isShowingCard());
    card->keepEditingButton()->click();
    // Keeping on editing has to leave both the editor and the typed text as they were.
    EXPECT_TRUE(panel->editor());
    EXPECT_EQ(panel->editor()->subjectField()->text(), "Tea");
    panel->editor()->cancelButton()->click();
    ASSERT_TRUE(card->isShowingCard());
    card->discardButton()->click();
    EXPECT_TRUE(waitUntil([&] { return !panel->editor(); }));
    EXPECT_TRUE(panel->newEventButton()->isVisible());
    // A discarded event was not added, so the panel must not claim that it was.
    EXPECT_FALSE(panel->justAdded());
}

TEST_F(MenuBarPanelTest, NewEventIsDisabledWhenEveryAccountIsArchived)
{
    fixture.service.routes["GET /groups/g1/transactionAccounts"]
        = json(200, R"([{"id":"a3","name":"Old","currencyId":"c1","archived":true}])");
    // The session keeps the accounts it has loaded, so the changed route has no effect until the
    // group is read again. The wait makes sure that the single archived account is in place before
    // the panel is shown.
    test::awaitVoid(fixture.session().loadGroupContext());
    ASSERT_TRUE(waitUntil([&] { return fixture.session().accounts().size() == 1; }));
    showLoaded();
    EXPECT_FALSE(panel->newEventButton()->isEnabled());
}

TEST_F(ObserverPanelTest, AnObserverSeesTheRoleExplanationAndNoNewEvent)
{
    showLoaded();
    // The service still delivers two suggestions here, so it is the role that keeps the rows away.
    EXPECT_TRUE(panel->presetRows().isEmpty());
    EXPECT_EQ(panel->quickAddText(), fixture.session().roleExplanation(std::nullopt));
    EXPECT_FALSE(panel->newEventButton()->isEnabled());
}

TEST_F(MenuBarPanelTest, TheTrayTogglesThePanel)
{
    // The tray is a local and is destroyed before the panel, which belongs to the fixture. The
    // panel thus outlives the icon it was attached to.
    FakeTray tray;
    tray.rect = QRect(100, 0, 24, 24);
    panel->attach(&tray);
    Q_EMIT tray.activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(panel->isVisible());
    // Context is the click that asks for the icon's menu, so it must neither open nor close the
    // panel. Only Trigger switches between the two.
    Q_EMIT tray.activated(QSystemTrayIcon::Context);
    EXPECT_TRUE(panel->isVisible());
    Q_EMIT tray.activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(panel->isVisible());
    // Unlike the click, this request asks for the panel to be shown, and here it starts from a
    // hidden one.
    Q_EMIT tray.showPanelRequested();
    EXPECT_TRUE(panel->isVisible());
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(MenuBarPanelTest, APanelThatGrowsAfterOpeningStaysInsideTheScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    FakeTray tray;
    // An icon 24 high that starts at bottom - 23 ends exactly on the last free row: with a bottom
    // of 1079 it covers 1056 to 1079. The panel therefore has to open above it.
    tray.rect = QRect(available.center().x(), available.bottom() - 23, 24, 24); // a tray at the bottom edge
    panel->attach(&tray);
    Q_EMIT tray.activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_LE(panel->geometry().bottom(), tray.rect.top());
    // resize() keeps the top left corner and grows downwards. Unless the panel moves up in answer,
    // the extra 120 pixels would cover the icon and could run off the screen.
    panel->resize(panel->width(), panel->height() + 120); // what the arriving figures do
    EXPECT_TRUE(available.contains(panel->geometry())) << panel->geometry().y() << "+" << panel->height();
    EXPECT_LE(panel->geometry().bottom(), tray.rect.top());
}

} // namespace

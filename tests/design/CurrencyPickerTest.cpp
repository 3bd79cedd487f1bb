/*
 * Takes the currency picker from its ordering function up to a live popover. The ordering and face
 * cases run from tables, while the other tests build a button, most often click it open, and read
 * the rows back through shownCodes() or by searching the popover's children. A shared constant
 * list of six currencies feeds most of them, so a change to it shifts the expected lists in
 * several tests. The last test guards the state of an open list: it records focus changes while
 * the same list and code are set again.
 */
#include "design/kit/CurrencyPickerButton.h"
#include "design/kit/PickerRow.h"
#include "design/kit/Popover.h"
#include "design/symbols/SymbolView.h"
#include "support/AwaitTask.h"
#include "support/DrawnTexts.h"
#include "support/SmallControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

CurrencyDTO currency(const char* id, const char* code, const char* description)
{
    CurrencyDTO c;
    c.id = QString::fromLatin1(id);
    c.code = QString::fromLatin1(code);
    c.description = QString::fromUtf8(description);
    return c;
}

// Not in code order, so a sorted result differs from the input. The sixth code differs from the
// second by case alone: in a case-sensitive sort "eur" lands after "USD", not beside "EUR", and
// the expected lists rely on that.
const QList<CurrencyDTO> currencies { currency("1", "USD", "US Dollar"), currency("2", "EUR", "Euro"),
    currency("3", "CHF", "Swiss Franc"), currency("4", "PLN", "Polish Złoty"), currency("5", "GBP", "British Pound"),
    currency("6", "eur", "lower case") };

QStringList codes(const QList<CurrencyDTO>& list)
{
    QStringList out;
    for (const CurrencyDTO& c : list)
        out.append(c.code);
    return out;
}

} // namespace

TEST(CurrencyPicker, LikelyCodesFirstThenByCode)
{
    // Likely codes lead in the order given and the rest follow by code: with USD and PLN likely,
    // the remaining four come as CHF, EUR, GBP, eur. A query filters the likely codes too, so USD
    // is absent from the answer to "eu", which matches EUR and eur whatever their case.
    const struct {
        QStringList likely;
        QString query;
        QStringList expected;
    } cases[] = {
        { {}, "", { "CHF", "EUR", "GBP", "PLN", "USD", "eur" } },
        { { "USD", "PLN" }, "", { "USD", "PLN", "CHF", "EUR", "GBP", "eur" } },
        { { "XYZ", "PLN", "PLN" }, "", { "PLN", "CHF", "EUR", "GBP", "USD", "eur" } }, // unknown skipped, twice once
        { {}, "   ", { "CHF", "EUR", "GBP", "PLN", "USD", "eur" } }, // blanks: the full list
        { {}, "franc", { "CHF" } }, // the name finds it
        { { "USD" }, "eu", { "EUR", "eur" } }, // code prefix, stable among equals
    };
    for (const auto& c : cases)
        EXPECT_EQ(codes(CurrencyPickerButton::displayOrder(currencies, c.likely, c.query)), c.expected)
            << c.likely.join(u',').toStdString() << " / " << c.query.toStdString();
}

TEST(CurrencyPicker, FaceShowsCodeAndNameOrPlaceholder)
{
    // An absent code and a null string inside the optional both count as no choice and give the
    // placeholder. A code that the list lacks, such as XYZ, still becomes the title, but there is
    // no name to put beside it.
    const struct {
        std::optional<QString> code;
        QString title;
        QString description;
    } cases[] = { { std::nullopt, "Choose", "" }, { QString(), "Choose", "" }, { "EUR", "EUR", "Euro" },
        { "XYZ", "XYZ", "" } };
    for (const auto& c : cases) {
        CurrencyPickerButton button(c.code, currencies, "Choose", {});
        EXPECT_EQ(button.faceTitle(), c.title);
        EXPECT_EQ(button.faceDescription(), c.description);
    }
}

TEST(CurrencyPicker, PickingWritesBackClosesAndClearsTheSearch)
{
    CurrencyPickerButton button(QStringLiteral("EUR"), currencies, "Choose", { "USD" });
    button.show();
    QString picked;
    // Connected after construction, so the initial EUR is not what gets recorded; a value in
    // picked comes from a later change.
    QObject::connect(
        &button, &CurrencyPickerButton::codeChanged, &button, [&picked](const QString& code) { picked = code; });
    EXPECT_FALSE(button.isOpen());
    button.click();
    ASSERT_TRUE(button.isOpen());
    EXPECT_EQ(button.searchField()->placeholderText(), "Search currencies…");
    EXPECT_TRUE(pennafor::testing::isSmallControl(button.searchField()));
    // USD is lifted to the top as a likely code, while the current EUR keeps its sorted place and
    // gains a tick. The tick belongs to the shown text only; pickRow() below takes the bare code.
    EXPECT_EQ(button.shownCodes(), (QStringList { "USD", "CHF", "EUR ✓", "GBP", "PLN", "eur" }));

    button.searchField()->setText("polish");
    EXPECT_EQ(button.shownCodes(), QStringList { "PLN" });
    // Calling the signal emits it as the Return key would. One row is left by the filter here, and
    // even so it must not be picked.
    button.searchField()->returnPressed(); // picks nothing
    EXPECT_TRUE(button.isOpen());
    EXPECT_TRUE(button.pickRow("PLN"));
    EXPECT_EQ(picked, "PLN");
    EXPECT_EQ(button.code(), "PLN");
    EXPECT_FALSE(button.isOpen());
    EXPECT_EQ(button.faceDescription(), "Polish Złoty");

    button.click(); // the next opening starts with an empty search
    EXPECT_TRUE(button.searchField()->text().isEmpty());
    // Six is the whole list, so the "polish" filter went together with its text.
    EXPECT_EQ(button.shownCodes().size(), 6);

    // Dismissing without a pick keeps the search and writes nothing.
    button.searchField()->setText("fr");
    button.popover()->hide();
    // Still holds "PLN" from the pick above; without clearing it the last check could not tell
    // that nothing was written.
    picked.clear();
    button.click();
    EXPECT_EQ(button.searchField()->text(), "fr");
    EXPECT_TRUE(picked.isEmpty());
}

TEST(CurrencyPicker, NoCheckmarkWithoutAKnownChoiceAndEmptyList)
{
    // XYZ is the current code but has no row, so no row may carry the tick.
    CurrencyPickerButton unknown(QStringLiteral("XYZ"), currencies, "Choose", {});
    unknown.show();
    unknown.click();
    for (const QString& code : unknown.shownCodes())
        EXPECT_FALSE(code.contains(u'✓'));

    CurrencyPickerButton empty(std::nullopt, {}, "Choose", {});
    empty.show();
    empty.click();
    EXPECT_TRUE(empty.isOpen());
    EXPECT_TRUE(empty.shownCodes().isEmpty());
}

TEST(CurrencyPicker, TheFaceEndsInAnEightPointChevron)
{
    // The button is never shown, so the chevron must have its size from construction and not from
    // a later layout pass.
    CurrencyPickerButton button(QStringLiteral("EUR"), {}, QStringLiteral("Currency"), {});
    SymbolView* chevron = nullptr;
    for (auto* symbol : button.findChildren<SymbolView*>()) {
        if (symbol->name() == QLatin1String("chevron.up.chevron.down"))
            chevron = symbol;
    }
    ASSERT_TRUE(chevron);
    EXPECT_EQ(chevron->size(), QSize(8, 8));
}

TEST(CurrencyPicker, ARowShowsItsCurrencysNameOnOneLine)
{
    // Holds both a bare "\n" and a "\r\n"; each has to turn into a single space, the pair
    // included.
    const QString name = QStringLiteral("Swiss\nfranc\r\nof Liechtenstein as well");
    CurrencyDTO franc = currency("7", "CHF", "");
    franc.description = name;
    CurrencyPickerButton button(std::nullopt, { franc }, "Choose", {});
    button.show();
    button.click();
    ASSERT_TRUE(button.isOpen());
    QAbstractButton* row = nullptr;
    for (QAbstractButton* candidate : button.popover()->findChildren<QAbstractButton*>()) {
        if (candidate->accessibleName().startsWith(QLatin1String("CHF")))
            row = candidate;
    }
    ASSERT_NE(row, nullptr);
    // Reads what the row paints, not a property of it: each run has its text and the point where
    // its baseline starts.
    const QList<pennafor::testing::DrawnText> drawn
        = pennafor::testing::drawnTexts(row->size(), [row](QPainter& p) { row->render(&p); });
    QString shown;
    QList<qreal> baselines;
    // One name may be drawn in several runs, so the runs other than the code are joined, and the
    // distinct baseline heights count the lines.
    for (const auto& run : drawn) {
        if (run.text == QLatin1String("CHF"))
            continue;
        shown += run.text;
        if (!baselines.contains(run.baselineStart.y()))
            baselines.append(run.baselineStart.y());
    }
    EXPECT_EQ(baselines.size(), 1) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u'\n') || shown.contains(u'\r')) << shown.toStdString();
    // A narrow row may cut the name. "Swiss franc of…" passes, as what is left without the
    // ellipsis begins the full name.
    const QString oneLine = QStringLiteral("Swiss franc of Liechtenstein as well");
    EXPECT_TRUE(shown == oneLine || (shown.endsWith(QChar(0x2026)) && oneLine.startsWith(shown.chopped(1))))
        << shown.toStdString();
}

TEST(CurrencyPicker, TheSameListAndCodeAgainLeaveTheOpenListAndTheKeyboardOnItsRow)
{
    QWidget window;
    auto* button = new CurrencyPickerButton(QStringLiteral("EUR"), currencies, "Choose", { "USD" }, &window);
    window.resize(320, 200);
    window.show();
    window.activateWindow();
    // A widget gets the keyboard focus only in an active window, so the test stops here if
    // activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->click();
    ASSERT_TRUE(button->isOpen());
    // A QPointer turns null when its row is deleted, so a rebuilt list shows up as a failed check
    // and not as a dangling pointer.
    const QPointer<PickerRow> row = button->popover()->findChild<PickerRow*>(QStringLiteral("pick-CHF"));
    ASSERT_TRUE(row);
    row->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&row] { return row && row->hasFocus(); }));
    const QStringList shown = button->shownCodes();
    QStringList moves;
    // Watches from the moment the focus has settled on the row, so the list holds only moves made
    // from here on.
    const auto watch = QObject::connect(qApp, &QApplication::focusChanged,
        [&moves](QWidget*, QWidget* now) { moves << (now ? now->objectName() : QStringLiteral("nothing")); });

    // The host reads its settings anew: the same currencies, the same code.
    button->setCurrencies(currencies);
    button->setCode(QStringLiteral("EUR"));
    // A row dropped with deleteLater() goes when its DeferredDelete event is delivered. Sending
    // those events now makes the check on row below meaningful.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // The connection is on the application and writes to a local list; left in place, it would run
    // on later focus changes after that list is gone.
    QObject::disconnect(watch);

    EXPECT_TRUE(moves.isEmpty()) << moves.join(QStringLiteral(" > ")).toStdString();
    ASSERT_TRUE(row) << "the row the keyboard was on is gone";
    EXPECT_EQ(QApplication::focusWidget(), row.data());
    EXPECT_EQ(button->shownCodes(), shown);
    EXPECT_TRUE(button->isOpen());
}

/*
 * Drives the inventory screen, its editors, the icon picker and the delete sheets through their
 * widgets, and checks what they show and which requests they send. Most tests set the service's
 * lists or a handler, reload the session, build a view with makeView() and then act on it. The
 * view's delays run on a clock that the tests advance by hand, so highlight times are exact, while
 * network replies are awaited with waitUntil(). A sheet may delete itself after a successful save
 * or delete, which is why those tests hold it in a QPointer and read the recorded requests once it
 * has gone.
 */
#include "InventoryFixture.h"
#include "support/BusySpinnerCheck.h"
#include "support/DrawnTexts.h"
#include "support/FakeClock.h"

#include "core/AppNotices.h"
#include "core/tagicons/TagIconLabels.h"
#include "design/kit/AmountButton.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/Popover.h"
#include "design/theme/DefaultMotion.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Inventory/AccountEditor.h"
#include "features/Inventory/DeleteFlows.h"
#include "features/Inventory/InventoryHighlight.h"
#include "features/Inventory/InventoryTables.h"
#include "features/Inventory/InventoryView.h"
#include "features/Inventory/SheetParts.h"
#include "features/Inventory/TagEditor.h"
#include "features/Inventory/TagIconPicker.h"
#include "features/Inventory/TagKindPicker.h"
#include "support/Navigator.h"
#include "support/ProminentControl.h"
#include "support/SearchModel.h"
#include "support/TableScroller.h"

#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/TokenLabel.h"
#include "support/MemberTexts.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using namespace pennafor;
using namespace pennafor::testing;
using namespace std::chrono_literals;

namespace {

using ManualClock = FakeClock;

/// Lines logged under "invfocus" while it lives.
class FocusLog {
public:
    FocusLog()
    {
        s_lines = &lines;
        // Qt takes a plain function here, so the lambda cannot capture and reaches the lines
        // through the static pointer. That allows one FocusLog at a time. Messages of other
        // categories are dropped while it is installed.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (s_lines && qstrcmp(context.category, "invfocus") == 0)
                s_lines->append(text);
        });
    }
    ~FocusLog()
    {
        // The former handler goes back first, so no new message is sent to this one once its list
        // is gone.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    QStringList lines;

private:
    static inline QStringList* s_lines = nullptr;
    QtMessageHandler m_previous;
};

class InventoryViewTest : public InventoryFixture {
protected:
    // Points the view at the test's navigator, search model and clock, which have to outlive it.
    // It is returned unshown, and tests that need focus requests, painting or keys call show()
    // themselves.
    std::unique_ptr<InventoryView> makeView()
    {
        ShellEnvironment env;
        env.navigator = &navigator;
        env.search = &search;
        env.delay = clock.delay();
        env.appSession = session.get();
        auto view = std::make_unique<InventoryView>(env);
        view->resize(900, 560);
        return view;
    }
    // Reads the first column from top to bottom, so a whole order can be compared in one
    // expectation. Passing the Id role tells rows apart by id instead of by the shown name.
    QStringList column(QAbstractItemModel* model, int role = Qt::DisplayRole)
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 0).data(role).toString();
        return out;
    }

    Navigator navigator;
    SearchModel search;
    ManualClock clock;
};

TEST_F(InventoryViewTest, RowsFollowTheSessionInTheirOrders)
{
    // The archived accounts A and C are mixed in with the active B and D, so the expected order B,
    // D, A, C shows that the archived ones move to the end.
    accounts = list({ account("A", "Alpha", true), account("B", "Beta"), account("C", "Gamma", true),
        account("D", "Delta", false, "u1", -0.01) });
    tags = list({ tag("t1", "banana"), tag("t2", "Apple"), tag("t3", "apple") });
    reload();
    auto view = makeView();
    // The testers listen to the models' signals and check Qt's model rules as rows change, so they
    // have to stay alive across the second reload below.
    QAbstractItemModelTester accountsTester(view->accountsModel());
    QAbstractItemModelTester tagsTester(view->tagsModel());
    EXPECT_EQ(column(view->accountsModel(), InventoryRoles::Id), (QStringList { "B", "D", "A", "C" }));
    EXPECT_EQ(column(view->tagsModel()), (QStringList { "Apple", "apple", "banana" }));
    EXPECT_EQ(view->accountsCount()->label(), "4");
    // isHidden() asks whether the widget itself was hidden. isVisible() would be false here in
    // either case, because the view has not been shown.
    EXPECT_FALSE(view->archivedNote()->isHidden());
    EXPECT_EQ(view->accountsModel()->index(0, AccountsTableModel::Currency).data().toString(), "EUR");
    // Row 1 is D with -0.01. The sign is the true minus U+2212, not a hyphen, and stands before
    // the currency sign.
    EXPECT_EQ(view->accountsModel()->index(1, AccountsTableModel::Lifetime).data().toString(),
        QString::fromUtf8("\u2212€0.01"));

    // Going from four accounts to one tests that the existing view follows the session, and that
    // the note about archived accounts leaves with the last of them.
    accounts = list({ account("B", "Beta") });
    reload();
    EXPECT_EQ(column(view->accountsModel(), InventoryRoles::Id), (QStringList { "B" }));
    EXPECT_TRUE(view->archivedNote()->isHidden());
}

TEST_F(InventoryViewTest, RolesDecideBannerAddButtonsAndDoubleClicks)
{
    // One row for each standing in the group. opensOthers is about account "a2", created by "u2",
    // and opensOwn about "a1", created by the signed-in user. The empty role means that the user
    // is not in the member list, which gives no banner but also no right to add.
    struct Case {
        QString role;
        bool banner;
        bool canAdd;
        QString help;
        bool opensOthers;
        bool opensOwn;
    };
    const QList<Case> cases {
        { "admin", false, true, "New Account", true, true },
        { "contributor", false, true, "New Account", false, true },
        { "observer", true, false,
            "You're an observer in this group — viewing only. Ask a group admin to raise your role.", false, false },
        { "", false, false, "Only a group admin can do this.", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role.toStdString());
        setRole(c.role);
        accounts = list({ account("a1", "Mine"), account("a2", "Theirs", false, "u2") });
        // With no tags the pane switches to its empty state, where the New Tag button under test
        // lives.
        tags = "[]";
        reload();
        auto view = makeView();
        EXPECT_EQ(!view->observerBanner()->isHidden(), c.banner);
        EXPECT_EQ(view->addAccountButton()->isEnabled(), c.canAdd);
        EXPECT_EQ(view->addAccountButton()->toolTip(), c.help);
        EXPECT_EQ(view->tagsContent()->currentWidget(), view->tagsEmpty());
        EXPECT_EQ(!view->newTagButton()->isHidden(), c.canAdd);
        if (c.canAdd) {
            view->show();
            EXPECT_TRUE(isProminent(view->newTagButton())) << "New Tag";
        }

        // The other member's account comes first. A contributor gets no sheet here but does get
        // one for "a1" further down, which is the difference between those two columns.
        view->openAccount("a2");
        EXPECT_EQ(view->presentedSheet() != nullptr, c.opensOthers);
        if (view->presentedSheet())
            view->presentedSheet()->close();
        // Lets the closed sheet finish going away, so that the next check of presentedSheet() is
        // about the next account.
        QApplication::processEvents();
        view->openAccount("a1");
        EXPECT_EQ(view->presentedSheet() != nullptr, c.opensOwn);
        if (view->presentedSheet())
            view->presentedSheet()->close();
        QApplication::processEvents();
    }
}

TEST_F(InventoryViewTest, FocusRequestSelectsScrollsAndFlashesTheTag)
{
    FocusLog log;
    auto view = makeView();
    view->show();
    navigator.openInventory(QStringLiteral("t2"), QStringLiteral("a2"));
    // The view is already showing, so it takes the request at once and leaves none pending to be
    // served a second time.
    EXPECT_FALSE(navigator.pendingInventoryFocus().has_value());
    EXPECT_EQ(view->selectedTag(), QStringLiteral("t2"));
    EXPECT_EQ(view->selectedAccount(), QStringLiteral("a2"));
    // Travel is the second of the two tags and Bank the second of the two accounts, so row 1 is
    // right in both tables.
    EXPECT_EQ(view->tagsTable()->selectionModel()->currentIndex().row(), 1);
    EXPECT_EQ(view->accountsTable()->selectionModel()->currentIndex().row(), 1);
    EXPECT_EQ(view->highlight()->flashedID(), QStringLiteral("t2"));
    // Selection and highlight come at once, but scrolling waits for the clock. A token here would
    // mean that the view scrolled without its delay.
    EXPECT_FALSE(view->tagScroller()->lastToken().has_value());

    clock.advance(150ms);
    EXPECT_TRUE(view->tagScroller()->lastToken().has_value());
    EXPECT_TRUE(view->accountScroller()->lastToken().has_value());
    // Both tables scrolled, yet the log has a single scroll line, and it gives the row of the tag.
    EXPECT_EQ(log.lines, (QStringList { "consume focus tag=t2 account=a2 tags=2", "scroll row=1" }));

    // This brings the time since the request to 2650 ms, past the 2.5 s hold, so the highlight is
    // fading. The next 600 ms cover the whole fade.
    clock.advance(2500ms);
    EXPECT_TRUE(view->highlight()->isFading());
    clock.advance(600ms);
    EXPECT_FALSE(view->highlight()->flashedID().has_value());
}

TEST_F(InventoryViewTest, UnknownTagLogsMinusOneAndDoesNotScroll)
{
    FocusLog log;
    // The request is set before a view exists, so this also covers a request that waits until the
    // screen opens.
    navigator.setPendingInventoryFocus(Navigator::InventoryFocus { QStringLiteral("gone"), std::nullopt });
    auto view = makeView();
    view->show();
    clock.advance(150ms);
    // The asked id is kept although no row has it, so selectedTag() and the table's selection
    // differ here: the first says "gone", the second is empty.
    EXPECT_EQ(view->selectedTag(), QStringLiteral("gone"));
    EXPECT_FALSE(view->tagsTable()->selectionModel()->hasSelection());
    EXPECT_FALSE(view->tagScroller()->lastToken().has_value());
    // A missing account is logged as "-" and a row that was not found as -1. Two tags were loaded,
    // so the list being empty is not the reason.
    EXPECT_EQ(log.lines, (QStringList { "consume focus tag=gone account=- tags=2", "scroll row=-1" }));
}

TEST_F(InventoryViewTest, LiveNoticesFlashTagAndAccountChangesOnly)
{
    auto view = makeView();
    const auto notice = [](DomainEventType type, std::optional<QString> entity) {
        AppNotices::instance().postDomain(DomainBroadcast { type, QStringLiteral("g1"), entity, {}, {} });
    };
    // These carry the id of a real tag, so it is the type of the notice that keeps the row from
    // flashing. The next notice has the right type but no id.
    for (auto type : { DomainEventType::EventCreated, DomainEventType::GroupChanged, DomainEventType::Resync })
        notice(type, QStringLiteral("t1"));
    notice(DomainEventType::TagChanged, std::nullopt);
    EXPECT_FALSE(view->highlight()->flashedID().has_value());

    notice(DomainEventType::TagChanged, QStringLiteral("t1"));
    EXPECT_EQ(view->highlight()->flashedID(), QStringLiteral("t1"));
    // The first highlight is due to end at 2500 ms and the second, made at 2000 ms, at 4500 ms.
    // The steps below stop at both times.
    clock.advance(2000ms);
    notice(DomainEventType::AccountChanged, QStringLiteral("a1"));
    clock.advance(500ms); // the first timer finds another id
    EXPECT_EQ(view->highlight()->flashedID(), QStringLiteral("a1"));
    EXPECT_FALSE(view->highlight()->isFading());
    clock.advance(2000ms); // 2.5 s after the second notice
    EXPECT_TRUE(view->highlight()->isFading());
    clock.advance(600ms);
    EXPECT_FALSE(view->highlight()->flashedID().has_value());
}

TEST_F(InventoryViewTest, AHighlightHoldsTwoAndAHalfSecondsAndNoRowsTintJumps)
{
    // The tag t1 is highlighted at 0 and, in every case but the first, a row
    // once more later: the same row while it holds keeps the first timer, a
    // row taken while t1 fades holds 2.5 s from then. Whatever comes, each row's tint moves
    // without a jump, and the held row shows it whole before it lets go.
    struct Case {
        // The times count from the first highlight. A second one during the fade, at 2700 ms,
        // starts a new hold that ends at 2700 + 2500 = 5200 ms, while one at 1000 ms, within the
        // hold, leaves the end at 2500 ms.
        const char* name;
        std::optional<QString> again;
        std::chrono::milliseconds againAt;
        bool byNotice;
        QString held;
        std::chrono::milliseconds heldUntil;
    };
    const QString t1 = QStringLiteral("t1");
    const QString t2 = QStringLiteral("t2");
    const Case cases[] = {
        { "alone", std::nullopt, 0ms, false, t1, 2500ms },
        { "the same tag again, by a notice", t1, 1000ms, true, t1, 2500ms },
        { "the same tag again, by a focus request", t1, 1000ms, false, t1, 2500ms },
        { "the same tag again as it fades", t1, 2700ms, false, t1, 5200ms },
        { "another tag as the first fades", t2, 2700ms, true, t2, 5200ms },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = makeView();
        view->show();
        const InventoryHighlight& h = *view->highlight();
        // The tint's easing, held at each start and stepped with the clock.
        QVariantAnimation& motion = *h.motion();
        auto easedFrom = clock.now;
        // An animation runs on real time, which the test's clock does not control. Pausing it
        // whenever it starts, and noting the clock's time then, lets the loop below set its
        // position. The pause raises this signal again, and the early return ignores that.
        QObject::connect(&motion, &QAbstractAnimation::stateChanged, view.get(), [&](QAbstractAnimation::State state) {
            if (state != QAbstractAnimation::Running)
                return;
            easedFrom = clock.now;
            motion.pause();
        });
        // The clock runs on from one case to the next, so each case measures from its own start.
        const auto start = clock.now;
        std::pair<qreal, qreal> levels { 0, 0 };
        // Time moves on in steps of at most 10 ms, each timer at its own time.
        const auto at = [&](std::chrono::milliseconds t) {
            while (clock.now < start + t) {
                // A step ends early at the next due timer: at 2495 ms, with a timer due at 2500,
                // it is 5 ms long. The floor of 1 ms keeps the loop moving when a timer still in
                // the list is already due.
                auto next = std::min(start + t, clock.now + 10ms);
                for (const FakeClock::Pending& p : clock.pending)
                    next = std::min(next, std::max(p.due, clock.now + 1ms));
                // The tint is brought to the step's end before the clock fires its timers, because
                // a timer may start another animation from the level reached. The position is
                // capped at the duration.
                if (motion.state() == QAbstractAnimation::Paused)
                    motion.setCurrentTime(int(std::min<qint64>((next - easedFrom).count(), motion.duration())));
                clock.advance(next - clock.now);
                const std::pair now { h.level(t1), h.level(t2) };
                // A smooth tint changes little within 10 ms, while a row that lost or gained its
                // highlight at a stroke would move by as much as 1.
                EXPECT_LE(std::abs(now.first - levels.first), 0.1) << "t1 at " << (clock.now - start).count() << " ms";
                EXPECT_LE(std::abs(now.second - levels.second), 0.1)
                    << "t2 at " << (clock.now - start).count() << " ms";
                levels = now;
            }
        };
        navigator.openInventory(t1, std::nullopt);
        ASSERT_EQ(h.flashedID(), t1);
        if (c.again) {
            at(c.againAt);
            // Both ways into the highlight are covered, a notice from the service and a focus
            // request, and they must agree on the result.
            if (c.byNotice) {
                AppNotices::instance().postDomain(
                    DomainBroadcast { DomainEventType::TagChanged, QStringLiteral("g1"), c.again, {}, {} });
            } else {
                navigator.openInventory(c.again, std::nullopt);
            }
            EXPECT_EQ(h.flashedID(), c.again);
        }
        // One millisecond before the end the row must still be held at full tint, and at the end
        // itself it must have let go. Together the two checks pin the hold to the millisecond.
        at(c.heldUntil - 1ms);
        EXPECT_EQ(h.flashedID(), c.held) << "still highlighted just before";
        EXPECT_DOUBLE_EQ(h.level(c.held), 1);
        at(c.heldUntil);
        EXPECT_FALSE(h.flashedID().has_value()) << "let go at " << c.heldUntil.count() << " ms";
        EXPECT_TRUE(h.isFading());
        // Whatever timers are left change nothing any more.
        at(c.heldUntil + 2s);
        EXPECT_FALSE(h.flashedID().has_value());
        EXPECT_FALSE(h.isFading());
        // The levels of the last step taken, so both rows have lost their tint by now.
        EXPECT_EQ(levels, std::pair(0.0, 0.0));
    }
}

TEST_F(InventoryViewTest, HighlightEasesInAndOutAndHandsOverBetweenRows)
{
    auto view = makeView();
    InventoryHighlight& h = *view->highlight();
    QVariantAnimation& motion = *h.motion();
    // Moves the animation to a chosen time and reads the levels of both rows there. No events run
    // between the calls, so real time does not move it in between.
    const auto at = [&](int ms) {
        motion.setCurrentTime(ms);
        return std::pair { h.level(QStringLiteral("t1")), h.level(QStringLiteral("a1")) };
    };

    h.flash(QStringLiteral("t1"));
    EXPECT_EQ(motion.state(), QAbstractAnimation::Running);
    EXPECT_EQ(motion.duration(), 500);
    EXPECT_EQ(motion.easingCurve().type(), DefaultMotion::kEaseOut);
    EXPECT_EQ(at(0).first, 0);
    // 125 ms is a quarter of the 500 ms, where a steady rise would stand at exactly 0.25. Being
    // above that is what shows the easing.
    const qreal early = at(125).first;
    EXPECT_GT(early, 0.25); // eases out: most of the way in the first quarter
    EXPECT_LT(early, 1);
    EXPECT_EQ(at(500).first, 1);

    // Another row takes the highlight: it eases in as the first one lets go.
    h.flash(QStringLiteral("a1"));
    // Halfway through the handover both rows must be partly tinted. A row at 0 or 1 here would
    // have switched instead of easing.
    const auto [leaving, arriving] = at(250);
    EXPECT_GT(leaving, 0);
    EXPECT_LT(leaving, 1);
    EXPECT_GT(arriving, 0);
    EXPECT_LT(arriving, 1);
    EXPECT_EQ(at(500), std::pair(0.0, 1.0));

    // The fade after 2.5 s: 0.6 s, easing out, down to none.
    clock.advance(2500ms);
    EXPECT_TRUE(h.isFading());
    EXPECT_EQ(motion.duration(), 600);
    EXPECT_EQ(motion.easingCurve().type(), DefaultMotion::kEaseOut);
    EXPECT_EQ(at(0).second, 1);
    // Half the fade's time has gone, and easing out means that more than half of the tint has gone
    // with it.
    const qreal fading = at(300).second;
    EXPECT_GT(fading, 0);
    EXPECT_LT(fading, 0.5);
    // The clock, not the animation, ends the highlight here: the animation was last put at 300 ms,
    // yet the level must be 0.
    clock.advance(600ms);
    EXPECT_EQ(h.level(QStringLiteral("a1")), 0);
    EXPECT_FALSE(h.flashedID().has_value());
}

TEST_F(InventoryViewTest, LifetimeColumnKeepsNinety)
{
    auto view = makeView();
    view->show();
    QHeaderView* header = view->accountsTable()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(AccountsTableModel::Lifetime), 110);
    // Widths below the limit are raised to it and others are kept: 70 and 89 become 90, while 90
    // and 140 stay.
    for (const int asked : { 70, 89, 90, 140 }) {
        header->resizeSection(AccountsTableModel::Lifetime, asked);
        EXPECT_EQ(header->sectionSize(AccountsTableModel::Lifetime), std::max(asked, 90)) << asked;
    }
    // Narrowing the window takes width from the name, not from the balances.
    header->resizeSection(AccountsTableModel::Lifetime, 90);
    view->resize(560, 560);
    QApplication::processEvents();
    EXPECT_GE(header->sectionSize(AccountsTableModel::Lifetime), 90);
}

TEST_F(InventoryViewTest, ATextTooLongForItsCellEndsInAnEllipsisAndKeepsItsStart)
{
    accounts
        = list({ account("long", "Cash", false, "u1", -123456789.12), account("short", "Bank", false, "u1", -0.01) });
    // tag() always writes the same creation date, so another one is put in by replacing the text.
    tags = list({ QByteArray(tag("t1", "Food")).replace("2026-02-03", "2025-11-05") });
    reload();
    auto view = makeView();
    // Finds the row by id, so the test does not rely on the table's order. An id that is not there
    // gives an invalid index, which the assertion in the loop catches.
    const auto accountCell = [&](const QString& id) {
        QAbstractItemModel* model = view->accountsModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(InventoryRoles::Id) == id)
                return model->index(row, AccountsTableModel::Lifetime);
        return QModelIndex();
    };
    const QModelIndex created = view->tagsModel()->index(0, TagsTableModel::Created);
    struct Case {
        const char* what;
        QTableView* table;
        QModelIndex cell;
        // The width is that of a cell painted on its own, so the table's columns need not be
        // resized. whole tells whether the text is expected to fit.
        int width;
        bool whole;
    };
    const Case cases[] = {
        { "a date at the column's least width", view->tagsTable(), created, 80, false },
        { "a date at the column's ideal width", view->tagsTable(), created, 110, true },
        { "a long balance at the column's least width", view->accountsTable(), accountCell("long"), 90, false },
        { "a short balance at the column's least width", view->accountsTable(), accountCell("short"), 90, true },
    };
    // Kept free on both sides, so a cell 90 wide leaves 74 for its text and one 80 wide leaves 64.
    constexpr int kPadding = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.cell.isValid());
        QStyleOptionViewItem option;
        option.initFrom(c.table);
        option.widget = c.table;
        option.rect = QRect(0, 0, c.width, 28);
        // Runs the table's own delegate and records the texts it draws, which tells what can be
        // read in the cell without comparing pixels.
        const QList<DrawnText> drawn = drawnTexts(
            option.rect.size(), [&](QPainter& painter) { c.table->itemDelegate()->paint(&painter, option, c.cell); });
        // One line, drawn in runs where it falls back to another font.
        ASSERT_FALSE(drawn.isEmpty());
        QString shown;
        for (const DrawnText& run : drawn)
            shown += run.text;
        const QString whole = c.cell.data().toString();
        if (c.whole) {
            EXPECT_EQ(shown, whole);
        } else {
            // Makes sure that the case is a real one: if the full text fitted, a missing ellipsis
            // would prove nothing.
            ASSERT_GT(QFontMetricsF(drawn.first().font).horizontalAdvance(whole), c.width - 2 * kPadding)
                << "it would fit";
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // Its start as it is, the sign and the leading digits of a balance with it.
            EXPECT_GE(shown.size(), 4) << shown.toStdString();
            // Without its last character, the ellipsis, the drawn text must be the beginning of
            // the full one. Text cut at the front or in the middle would fail. The size check
            // above asks for at least three characters before the ellipsis.
            EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
        }
        // Half a pixel is allowed because text positions are fractional.
        EXPECT_GE(drawn.first().left(), kPadding - 0.5);
        EXPECT_LE(drawn.last().right(), c.width - kPadding + 0.5);
    }
}

TEST_F(InventoryViewTest, ATagsIconTileAndStarEachGiveTheirOwnHelpAndItsNameNone)
{
    // The three tags are the three shapes a row can take here: no icon, an icon, and an icon with
    // the priority star.
    tags = list({ tag("t1", "Beer"), tag("t2", "Fuel", "u1", R"(,"icon":"fuel")"),
        tag("t3", "Groceries", "u1", R"(,"icon":"groceries","isPriorityIcon":true)") });
    reload();
    auto view = makeView();
    view->show();
    QTableView* table = view->tagsTable();
    QWidget* viewport = table->viewport();
    ASSERT_TRUE(test::waitUntil([&] { return table->isVisible() && table->model()->rowCount() == 3; }));
    QApplication::processEvents();
    const QImage shown = viewport->grab().toImage();
    const qreal scale = shown.devicePixelRatio();
    // The image is in device pixels while the cell's rectangle is in logical ones, so at a ratio
    // of 2 the point (10, 5) is read at (20, 10).
    const auto pixel = [&](int x, int y) { return shown.pixelColor(QPoint(x, y) * scale); };

    // Each piece found where it is drawn along the row's middle: the first
    // thing from the leading edge (the tile, or the dot without an icon), the
    // last one (the star, or the name's end without it) and the name's middle.
    const auto help = [&](const QPoint& point) -> QString {
        // A tip may stay for a moment after hideText(), so the helper waits until it is gone;
        // otherwise the last point's tip could pass for this one's. If it does not go, the
        // returned text matches no expectation and the test fails.
        QToolTip::hideText();
        if (!test::waitUntil([] { return !QToolTip::isVisible(); }))
            return QStringLiteral("(a tip that never went)");
        // The event is sent straight to the viewport, so neither the pointer nor the usual hover
        // delay plays a part.
        QHelpEvent asked(QEvent::ToolTip, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &asked);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    struct Case {
        const char* what;
        QString name;
        QString atLeadingEnd;
        QString atTrailingEnd;
    };
    // Beer has no icon, so what stands at its leading end is the dot, and that gives no help.
    const Case cases[] = {
        { "no icon", "Beer", {}, {} },
        { "an icon", "Fuel", TagIconLabels::label("fuel"), {} },
        { "a priority icon", "Groceries", TagIconLabels::label("groceries"), "Icon priority" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QModelIndex index;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            if (table->model()->index(row, TagsTableModel::Name).data() == c.name)
                index = table->model()->index(row, TagsTableModel::Name);
        ASSERT_TRUE(index.isValid());
        const QRect cell = table->visualRect(index);
        const int y = cell.center().y();
        // Sampled near the cell's right edge, which has to be empty at this height. The scan stops
        // short of that spot and takes any other colour as something drawn.
        const QColor ground = pixel(cell.right() - 1, y);
        int first = -1;
        int last = -1;
        for (int x = cell.left(); x < cell.right() - 1; ++x) {
            if (pixel(x, y) != ground) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        ASSERT_GE(first, 0) << "nothing drawn";
        // Pixels tell where something is drawn but not what it is. The recorded texts give the
        // place of the name, so it can be told from the tile and the star.
        const QList<DrawnText> runs
            = drawnTexts(viewport->size(), [&](QPainter& painter) { viewport->render(&painter); });
        // The name must also start inside this cell, so the same word drawn elsewhere in the
        // viewport would not be taken.
        const auto named = std::find_if(runs.cbegin(), runs.cend(),
            [&](const DrawnText& run) { return run.text == c.name && cell.contains(run.baselineStart.toPoint()); });
        ASSERT_NE(named, runs.cend());
        const QPoint onName(int((named->left() + named->right()) / 2), y);

        // Two pixels inward, so that the point lies inside the piece and not on its edge.
        EXPECT_EQ(help(QPoint(first + 2, y)).toStdString(), c.atLeadingEnd.toStdString()) << "at the leading end";
        EXPECT_EQ(help(QPoint(last - 2, y)).toStdString(), c.atTrailingEnd.toStdString()) << "at the trailing end";
        EXPECT_EQ(help(onName).toStdString(), "") << "on the name";
    }
    QToolTip::hideText();
}

TEST_F(InventoryViewTest, FailedArchiveShowsTheAlert)
{
    // The archive request alone fails; other requests pass on to the fixture's defaults.
    handler = [](const RecordedRequest& r) -> std::optional<CannedReply> {
        if (r.path().endsWith("/archive"))
            return reply(500, R"({"error":"x","message":"The service is down."})");
        return std::nullopt;
    };
    auto view = makeView();
    view->show();
    QMenu* menu = view->accountMenu("a1");
    ASSERT_NE(menu, nullptr);
    // An unknown account gets no menu at all, not an empty one.
    EXPECT_EQ(view->accountMenu("nope"), nullptr);
    // The action is found by its text. If none matched, no request would go out and the wait below
    // would fail, printing the requests that were sent.
    for (QAction* action : menu->actions()) {
        if (action->text() == "Archive")
            action->trigger();
    }
    ASSERT_TRUE(test::waitUntil([&] { return view->errorAlert() != nullptr; }))
        << writes().join(' ').toStdString() << " requests:" << server.requests.size()
        << " group:" << session->activeGroupID().value_or("-").toStdString();
    EXPECT_EQ(view->errorAlert()->windowTitle(), "Something went wrong");
    EXPECT_EQ(view->errorAlert()->text(), "Something went wrong");
    // The title and the main text are general. The service's own message appears in the
    // informative text, taken from the "message" field of the reply.
    EXPECT_EQ(view->errorAlert()->informativeText(), "The service is down.");
}

TEST_F(InventoryViewTest, TagLoadFailureShowsTryAgain)
{
    handler = [](const RecordedRequest& r) -> std::optional<CannedReply> {
        if (r.path() == "/groups/g1/tags")
            return reply(500, R"({"error":"x","message":"Tags are unavailable."})");
        return std::nullopt;
    };
    reload();
    auto view = makeView();
    // A dash and not 0, because after a failed load the number of tags is not known.
    EXPECT_EQ(view->tagsCount()->label(), QString::fromUtf8("—"));
    EXPECT_EQ(view->tagsContent()->currentWidget(), view->tagsFailure());
    view->show();
    EXPECT_TRUE(isProminent(view->tryAgainButton())) << "Try Again";

    // Without the handler the fixture's two default tags are served again, so a new try succeeds
    // and the count becomes 2.
    handler = nullptr;
    view->tryAgainButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return view->tagsContent()->currentWidget() == view->tagsTable(); }));
    EXPECT_EQ(view->tagsCount()->label(), "2");
}

TEST_F(InventoryViewTest, TagEditorIconPickerAndPriority)
{
    // The sheet has no parent and goes away by itself after saving. The QPointer shows when that
    // happens, and the reference below may be used until then.
    QPointer<TagEditor> sheet = new TagEditor(TagEditorTarget::create(), session.get());
    TagEditor& editor = *sheet;
    editor.show();
    // Priority belongs to an icon, so a new tag without one has the switch disabled and a note
    // that says why.
    EXPECT_FALSE(editor.priorityToggle()->isEnabled());
    EXPECT_EQ(editor.priorityNote()->text(), "Choose an icon first.");
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    EXPECT_EQ(editor.kindPicker()->kind(), TagKind::Category);
    EXPECT_EQ(editor.kindPicker()->segments()->selectedIndex(), 0);

    // The explanation hangs below its ⓘ button, centred on it: its text 300 wide inside 14 of padding.
    QApplication::processEvents();
    editor.priorityInfoButton()->click();
    auto* explanation = qobject_cast<Popover*>(editor.priorityExplanationPopup());
    ASSERT_NE(explanation, nullptr);
    EXPECT_TRUE(explanation->isVisible());
    // The button and the popup are separate windows' widgets, so both are compared in screen
    // coordinates.
    const QRect anchor(editor.priorityInfoButton()->mapToGlobal(QPoint(0, 0)), editor.priorityInfoButton()->size());
    EXPECT_GT(explanation->panelRect().translated(explanation->pos()).top(), anchor.bottom());
    // One pixel is allowed, since centring an odd width over an even one cannot be exact.
    EXPECT_LE(std::abs(explanation->geometry().center().x() - anchor.center().x()), 1)
        << explanation->geometry().x() << "+" << explanation->width() << " under " << anchor.x() << "+"
        << anchor.width();
    auto* text = explanation->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), TagEditor::priorityExplanation());
    EXPECT_EQ(text->width(), 300);
    EXPECT_EQ(text->font(), Typography::systemFont(12));
    EXPECT_EQ(explanation->layout()->contentsMargins(), QMargins(14, 14, 14, 14));
    explanation->close();

    editor.openIconPicker();
    TagIconPicker* picker = editor.iconPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->panelRect().size(), QSize(280, 400));
    QTest::keyClicks(picker->searchField(), "fuel");
    // Return in the search field must not pick the first match: the icon stays unset and the
    // picker stays in search mode. The click on row 0 makes the choice.
    QTest::keyClick(picker->searchField(), Qt::Key_Return);
    EXPECT_FALSE(editor.model()->icon().has_value());
    EXPECT_EQ(picker->content().mode, TagIconPickerContent::Mode::Search);
    picker->clickRow(0);
    EXPECT_EQ(editor.model()->icon(), QStringLiteral("fuel"));
    // Choosing an icon closes the picker, and the editor forgets it after a while, hence the wait.
    ASSERT_TRUE(test::waitUntil([&] { return editor.iconPicker() == nullptr; }));
    EXPECT_TRUE(editor.priorityToggle()->isEnabled());
    // The choice makes priority possible but does not turn it on.
    EXPECT_FALSE(editor.priorityToggle()->isChecked());

    QTest::keyClicks(editor.nameField(), "Fuel");
    EXPECT_TRUE(editor.saveButton()->isEnabled());
    editor.saveButton()->click();
    // First the request goes out, then the reply closes the sheet. The recorded body is read after
    // both, and from here on the editor must not be touched.
    ASSERT_TRUE(test::waitUntil([&] { return !writes().isEmpty(); }));
    ASSERT_TRUE(test::waitUntil([&] { return sheet.isNull(); }));
    const auto sent = body(writeRequests().first());
    EXPECT_EQ(sent.value("icon").toString(), "fuel");
    EXPECT_EQ(sent.value("kind").toString(), "category");
}

TEST_F(InventoryViewTest, TheEditorsSaveInTheBorderedProminentStyle)
{
    // Parent of the four editors, so they are deleted with it although none of them is closed.
    auto owner = std::make_unique<QWidget>();
    auto* newAccount
        = new AccountEditor(AccountEditorTarget::create(), session.get(), QStringLiteral("c1"), {}, owner.get());
    // The new ones are given a name because Save stays disabled without it. The account also
    // starts with a currency for the same reason.
    QTest::keyClicks(newAccount->nameField(), "Wallet");
    auto* newTag = new TagEditor(TagEditorTarget::create(), session.get(), owner.get());
    QTest::keyClicks(newTag->nameField(), "Fuel");
    const struct {
        const char* editor;
        QPushButton* save;
        const char* title;
    } cases[] = {
        { "new account", newAccount->saveButton(), "Add" },
        { "account",
            (new AccountEditor(
                 AccountEditorTarget::edit(session->accounts().first()), session.get(), std::nullopt, {}, owner.get()))
                ->saveButton(),
            "Save" },
        { "new tag", newTag->saveButton(), "Add" },
        { "tag",
            (new TagEditor(TagEditorTarget::edit(session->tags().first()), session.get(), owner.get()))->saveButton(),
            "Save" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor);
        EXPECT_EQ(c.save->text(), c.title);
        EXPECT_FALSE(c.save->icon().isNull());
        EXPECT_TRUE(isProminent(c.save));
    }
}

TEST_F(InventoryViewTest, AGroupAtItsCapRefusesANewTagOrAccountAndTheSheetSaysSo)
{
    // The stand-in service's refusals when a group holds as many tags or accounts as it allows.
    struct Case {
        const char* what;
        QByteArray path;
        QByteArray code;
        QString message;
    };
    const QList<Case> cases {
        { "tag", "/groups/g1/tags", "too_many_tags",
            QStringLiteral("A group can have at most 1,000 tags. Delete one to make room.") },
        { "account", "/groups/g1/transactionAccounts", "too_many_accounts",
            QStringLiteral("A group can have at most 200 accounts, archived ones included. Delete one to make room.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Refuses just the POST to this case's path. A GET on the same path still gets its list,
        // so a reload would work and would be counted.
        handler = [&c](const RecordedRequest& r) -> std::optional<CannedReply> {
            if (r.method == "POST" && r.path() == c.path)
                return reply(
                    400, R"([{"errorCode":")" + c.code + R"(","errorMessage":")" + c.message.toUtf8() + R"("}])");
            return std::nullopt;
        };
        // Drops what the previous case sent, so that reloads() at the end counts this case alone.
        server.requests.clear();
        auto owner = std::make_unique<QWidget>();
        // The two editors have different types. Taking out the four widgets that matter lets the
        // steps below serve both.
        QDialog* sheet = nullptr;
        QLineEdit* name = nullptr;
        QPushButton* save = nullptr;
        InlineFailure* error = nullptr;
        if (c.path.endsWith("/tags")) {
            auto* tags = new TagEditor(TagEditorTarget::create(), session.get(), owner.get());
            std::tie(sheet, name, save, error)
                = std::tuple(tags, tags->nameField(), tags->saveButton(), tags->errorLabel());
        } else {
            auto* accounts = new AccountEditor(
                AccountEditorTarget::create(), session.get(), QStringLiteral("c1"), {}, owner.get());
            std::tie(sheet, name, save, error)
                = std::tuple(accounts, accounts->nameField(), accounts->saveButton(), accounts->errorLabel());
        }
        // Turns null if the sheet is deleted, which a plain pointer could not show.
        QPointer<QDialog> open(sheet);
        sheet->show();
        QTest::keyClicks(name, "One too many");
        ASSERT_TRUE(save->isEnabled());
        save->click();
        ASSERT_TRUE(test::waitUntil([&] { return error->isVisible(); }));
        EXPECT_EQ(error->text(), c.message);
        // The sheet stays open with what was typed, and nothing was reloaded.
        EXPECT_FALSE(open.isNull());
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(name->text(), "One too many");
        // The refused request changed nothing on the service, so fetching the group again would be
        // needless.
        EXPECT_EQ(reloads(), 0);
    }
}

TEST_F(InventoryViewTest, ProgressIndicatorsAreSmallSpinners)
{
    // Before the pre-check answers, each delete sheet shows "Checking…" beside a spinner.
    const auto checking = [](DeleteFlowSheet* flow, const SpinnerCheck& check) {
        // Takes the parentless sheet over, so it is deleted when the check is done.
        auto owner = std::unique_ptr<QWidget>(flow);
        flow->show();
        // Asked right after show(), with no wait in between, so that the pre-check's answer has
        // not yet replaced this row.
        ASSERT_FALSE(flow->checkingRow()->isHidden());
        check(flow->checkingRow()->findChild<QWidget*>(QStringLiteral("checkingSpinner")));
    };
    expectSpinners({
        { "account delete: \"Checking…\"",
            [&](const SpinnerCheck& check) {
                checking(new AccountDeleteFlow(session->accounts().first(), session.get()), check);
            } },
        { "tag delete: \"Checking…\"",
            [&](const SpinnerCheck& check) {
                checking(new TagDeleteFlow(session->tags().first(), session.get()), check);
            } },
    });
}

TEST_F(InventoryViewTest, AccountDeleteFlowExplainsEvents)
{
    // Twelve events, three of them by others, and no admin needed: the numbers come back in the
    // status text and in the warning.
    handler = [](const RecordedRequest& r) -> std::optional<CannedReply> {
        if (r.path().endsWith("/deletePreCheck"))
            return reply(200,
                R"({"eventCount":12,"foreignEventCount":3,"requiresAdmin":false,"hasEvents":true,)"
                R"("isLastActiveAccount":false})");
        return std::nullopt;
    };
    auto owned = std::make_unique<QWidget>();
    auto& flow = *new AccountDeleteFlow(session->accounts().first(), session.get(), owned.get());
    flow.show();
    EXPECT_FALSE(flow.checkingRow()->isHidden());
    // Nothing can be deleted before it is known what the account holds.
    EXPECT_FALSE(flow.deleteButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return flow.model()->preCheck().has_value(); }));
    EXPECT_EQ(flow.statusText()->text(), isolating(QStringLiteral("“{{Cash}}” holds 12 events (3 by other members).")));
    // The account being deleted is Cash, so Bank is the other one and is chosen beforehand. That
    // is why the button can be enabled straight away.
    EXPECT_EQ(flow.targetPicker()->currentText(), "Bank");
    EXPECT_TRUE(flow.deleteButton()->isEnabled());
    // Switches from moving the events to deleting them: the target no longer matters and is
    // hidden, and the warning names the full number, 12, including those by other members.
    flow.deleteChoice()->click();
    EXPECT_TRUE(flow.targetPicker()->isHidden());
    EXPECT_EQ(flow.warning()->text(), "12 events will be permanently deleted.");
}

} // namespace

namespace {

TEST_F(InventoryViewTest, AccountEditorPicksNoCurrencyUntilTheUserDoes)
{
    auto owner = std::make_unique<QWidget>();
    auto* create = new AccountEditor(AccountEditorTarget::create(), session.get(), std::nullopt, {}, owner.get());
    // In a combo box -1 means that nothing is selected, so the editor does not choose a currency
    // for the user.
    EXPECT_EQ(create->currencyPicker()->currentIndex(), -1);
    QTest::keyClicks(create->nameField(), "Wallet");
    // The name alone is not enough; the currency is what is still missing.
    EXPECT_FALSE(create->saveButton()->isEnabled());
    // Index 1 is the second currency the service sends, "c2", so the list for a new account has no
    // "None" entry at its top.
    create->currencyPicker()->setCurrentIndex(1);
    EXPECT_EQ(create->model()->currencyID(), QStringLiteral("c2"));
    EXPECT_TRUE(create->saveButton()->isEnabled());
    EXPECT_EQ(create->height(), 260);

    auto* seeded
        = new AccountEditor(AccountEditorTarget::create(), session.get(), QStringLiteral("c1"), {}, owner.get());
    EXPECT_EQ(seeded->currencyPicker()->currentText(), QString::fromUtf8("EUR — Euro"));
    // A currency given at the start is shown as chosen but does not count as an edit by the user.
    EXPECT_FALSE(seeded->model()->hasChanges());

    TransactionAccountDTO noCurrency = session->accounts().first();
    // An existing account may lack a currency. The editor then shows "None" instead of an empty
    // picker, and has nothing to save yet.
    noCurrency.currencyId.reset();
    auto* edit = new AccountEditor(AccountEditorTarget::edit(noCurrency), session.get(), std::nullopt, {}, owner.get());
    EXPECT_EQ(edit->currencyPicker()->currentText(), "None");
    EXPECT_FALSE(edit->saveButton()->isEnabled());
    EXPECT_EQ(edit->height(), 360);
}

} // namespace

namespace {

TEST_F(InventoryViewTest, TagDeleteFlowOffersOtherTagsAndDeletes)
{
    // Five events would be left without a tag, so the sheet has to offer somewhere to move them.
    handler = [](const RecordedRequest& r) -> std::optional<CannedReply> {
        if (r.path().endsWith("/deletePreCheck"))
            return reply(200, R"({"orphanedEventCount":5,"hasOrphanedEvents":true})");
        return std::nullopt;
    };
    auto owner = std::make_unique<QWidget>();
    // The second tag is Travel, "t2". Of the fixture's two tags that leaves Food, so the picker
    // must hold exactly one entry and not the tag being deleted.
    QPointer<TagDeleteFlow> flow = new TagDeleteFlow(session->tags()[1], session.get(), owner.get());
    flow->show();
    ASSERT_TRUE(test::waitUntil([&] { return flow->model()->preCheck().has_value(); }));
    EXPECT_TRUE(flow->checkingRow()->isHidden());
    EXPECT_EQ(flow->statusText()->text(), isolating(QStringLiteral("5 events carry only “{{Travel}}”.")));
    ASSERT_EQ(flow->targetPicker()->count(), 1);
    EXPECT_EQ(flow->targetPicker()->currentText(), "Food");
    flow->deleteButton()->click();
    // The fixture answers a DELETE with an empty 204, after which the sheet closes and is deleted.
    // The request can then be compared in full.
    ASSERT_TRUE(test::waitUntil([&] { return flow.isNull(); }));
    ASSERT_EQ(writes(), (QList<QByteArray> { "DELETE /groups/g1/tags/t2" }));
    // The move travels in the body of the DELETE itself, so one request does both.
    EXPECT_EQ(body(writeRequests().first()).value("moveToTagId").toString(), "t1");
}

TEST_F(InventoryViewTest, FailedPreCheckKeepsCheckingWithTheErrorAndNoDelete)
{
    handler = [](const RecordedRequest& r) -> std::optional<CannedReply> {
        // The status is 200 but fields such as "hasEvents" are missing, so it is reading the
        // answer that fails, not the request.
        if (r.path().endsWith("/deletePreCheck"))
            return reply(200, R"({"eventCount":3})");
        return std::nullopt;
    };
    auto owner = std::make_unique<QWidget>();
    auto* flow = new AccountDeleteFlow(session->accounts().first(), session.get(), owner.get());
    flow->show();
    ASSERT_TRUE(test::waitUntil([&] { return flow->model()->error().has_value(); }));
    // Without a usable answer the sheet stays in its checking state with the error added. Delete
    // remains off, because what would be lost is unknown, and Cancel remains the way out.
    EXPECT_FALSE(flow->checkingRow()->isHidden());
    EXPECT_FALSE(flow->errorLabel()->isHidden());
    // Compares the beginning alone, since the details after the colon depend on how the answer
    // failed to be read.
    EXPECT_TRUE(flow->errorLabel()->text().startsWith("Unexpected response from the server: "));
    EXPECT_FALSE(flow->deleteButton()->isEnabled());
    EXPECT_TRUE(flow->cancelButton()->isEnabled());
}

} // namespace

namespace {

TEST_F(InventoryViewTest, TabLeavesEachTableWhileTheArrowsMoveWithinIt)
{
    auto view = makeView();
    view->show();
    // Key events go to the focus widget, and there is one only while a window of the application
    // is active.
    view->activateWindow();
    QApplication::processEvents();
    // Down needs a second row to move to.
    ASSERT_EQ(view->accountsModel()->rowCount(), 2);
    // Sends the key to whatever has the focus and returns the widget that has it afterwards, so a
    // move of focus can be checked in one expression.
    auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        return QApplication::focusWidget();
    };
    for (QTableView* table : { view->accountsTable(), view->tagsTable() }) {
        SCOPED_TRACE(table->objectName().toStdString());
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentIndex(table->model()->index(0, 0));
        // Down stays in the table and changes the row, whereas Tab below must leave the table with
        // its row unchanged.
        EXPECT_EQ(press(Qt::Key_Down), table);
        EXPECT_EQ(table->currentIndex().row(), 1);
        QWidget* next = press(Qt::Key_Tab);
        EXPECT_NE(next, table);
        // Focus on something inside the table would also differ from the table itself, but would
        // not count as leaving it.
        EXPECT_FALSE(table->isAncestorOf(next));
        EXPECT_EQ(table->currentIndex().row(), 1) << "Tab moved no cell";
        // Back-tabbing from the next widget must return to the same table, so the two directions
        // mirror each other.
        EXPECT_EQ(press(Qt::Key_Backtab), table);
    }
    // From the accounts table, Tab reaches the tags pane: its New Tag button, then its table.
    view->accountsTable()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(press(Qt::Key_Tab), view->addTagButton());
    EXPECT_EQ(press(Qt::Key_Tab), view->tagsTable());
}

TEST(TagIconPickerRows, ArePlainButtonsOfAnInsetListNothingUnderThePointerASeparatorBetweenTwoRows)
{
    TagIconPicker picker(std::nullopt);
    QListWidget* list = picker.list();
    ASSERT_EQ(picker.content().mode, TagIconPickerContent::Mode::Browse);
    // Browsing: "No icon", a category's header, then its icons.
    ASSERT_TRUE(list->item(1)->flags() == Qt::NoItemFlags) << "a header second";
    const QColor ground = Theme::contentBackground().resolve(list);
    // Paints one row by itself over the list's background, with the extra state added. State_None
    // adds nothing, so it gives the row at rest.
    const auto painted = [&](int row, QStyle::State extra) {
        QImage image(280, 28, QImage::Format_RGB32);
        image.fill(ground);
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.widget = list;
        option.rect = image.rect();
        option.state |= extra;
        QPainter painter(&image);
        list->itemDelegate()->paint(&painter, option, list->model()->index(row, 0));
        return image;
    };
    // Rows 0 and 2 are the two on either side of the header that can be clicked. With the pointer
    // over them, the picture must be the same in every pixel.
    for (const int row : { 0, 2 }) {
        SCOPED_TRACE(row);
        EXPECT_EQ(painted(row, QStyle::State_MouseOver), painted(row, QStyle::State_None)) << "no wash";
    }
    // Looks at the middle of the row's lowest line of pixels, where a separator would run. Any
    // colour but the background counts as one.
    const auto footInk = [&](int row) {
        const QImage image = painted(row, QStyle::State_None);
        return QColor(image.pixel(image.width() / 2, image.height() - 1)) != ground;
    };
    // Row 0 is followed by the header and row 2 by another icon, so the same test gives opposite
    // answers for them.
    EXPECT_FALSE(footInk(0)) << "no separator above a header";
    EXPECT_TRUE(footInk(2)) << "a separator between two icons";
}

} // namespace

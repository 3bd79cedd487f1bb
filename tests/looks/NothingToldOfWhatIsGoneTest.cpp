// What a screen reader is told comes from objects that are there when it
// reads: a widget hidden a moment before it is deleted (a row let go of, a
// chart drawn anew) tells nothing of it, and a window that has closed (a file
// dialog over the event editor) neither becomes active nor inactive, nor has
// the keyboard leave it. Heard as the desktop's bridge hears the app, past
// everything the app holds back.

#include "core/AppNotices.h"
#include "core/events/CalendarStore.h"
#include "core/realtime/DomainBroadcast.h"
#include "design/keyboard/Announcement.h"
#include "design/keyboard/HeardByTheBridge.h"
#include "design/kit/KeptFileDialog.h"
#include "design/kit/OpenAsSheet.h"
#include "design/records/EventRowView.h"
#include "design/records/PhotoDisclaimer.h"
#include "features/Charts/ChartsFixtures.h"
#include "features/Charts/ChartsView.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/EventPhotosRow.h"
#include "features/EventEditor/TagField.h"
#include "features/Events/CalendarSheet.h"
#include "features/Events/EventOverviewPanel.h"
#include "features/Events/EventsSheets.h"
#include "features/Events/EventsView.h"
#include "features/Groups/GroupsView.h"
#include "features/overview/OverviewFixture.h"
#include "looks/HeldWork.h"
#include "shell/AppSheets.h"
#include "shell/RootView.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/PendingReplies.h"
#include "support/PendingWork.h"
#include "support/ReleasedLastToFirst.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// Hands the app's accessibility handler what Qt hands it while a reader
/// listens (offscreen, Qt hands it nothing): a widget shown or hidden, the
/// keyboard coming to one (once the control has it).
class AsIfAReaderListened : public QObject {
public:
    AsIfAReaderListened()
        : m_standing(QAccessible::installUpdateHandler(nullptr))
    {
        QAccessible::installUpdateHandler(m_standing);
        qApp->installEventFilter(this);
        // Told once the control has taken the keyboard, as Qt tells it.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && m_standing) {
                QAccessibleEvent focus(now, QAccessible::Focus);
                m_standing(&focus);
            }
        });
    }
    ~AsIfAReaderListened() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType() || event->spontaneous() || !m_standing)
            return false;
        const auto told = [this, watched](QAccessible::Event type) {
            QAccessibleEvent accessible(watched, type);
            m_standing(&accessible);
        };
        switch (event->type()) {
        case QEvent::Show:
            told(QAccessible::ObjectShow);
            break;
        case QEvent::Hide:
            told(QAccessible::ObjectHide);
            break;
        default:
            break;
        }
        return false;
    }

private:
    QAccessible::UpdateHandler m_standing;
};

/// What the desktop's bridge is told while one stands: each event the app
/// lets go on, with what it is about read as it is told.
class ToldOnTheBus {
public:
    struct Told {
        QPointer<QObject> about; ///< the object told of, or the one holding the item told of
        bool wasAbout = false; ///< whether it named an object at all
        QString what; ///< the object and the event, as it was told
        bool windowHidden = false; ///< its window did not show as it was told
        QAccessible::Event type = QAccessible::InvalidEvent;
        bool activates = false; ///< a window becoming active or inactive
        /// Deleted, or let go of (a widget out of every window that shows, on
        /// its way to deletion), before the pass it was told in had run.
        bool goneByTheLoopsEnd = false;
    };

    ToldOnTheBus()
    {
        Announcement::setBridgeListener([this](QAccessibleEvent* event) { record(event); });
    }
    ~ToldOnTheBus() { Announcement::setBridgeListener(nullptr); }
    ToldOnTheBus(const ToldOnTheBus&) = delete;
    ToldOnTheBus& operator=(const ToldOnTheBus&) = delete;

    const QList<Told>& told() const { return m_told; }
    void clear() { m_told.clear(); }

    /// The events that named an object deleted before the loop returned from
    /// the work under way as it was told, one line each.
    QStringList ofObjectsGone() const
    {
        QStringList gone;
        for (const Told& t : m_told) {
            if (t.goneByTheLoopsEnd)
                gone << t.what;
        }
        return gone;
    }

private:
    void record(QAccessibleEvent* event)
    {
        QObject* about = event->object();
        QAccessibleInterface* accessible = about ? nullptr : event->accessibleInterface();
        for (QAccessibleInterface* i = accessible; i && !about; i = i->parent())
            about = i->object();
        Told told;
        told.about = about;
        told.wasAbout = about != nullptr;
        told.type = event->type();
        told.activates = event->type() == QAccessible::StateChanged
            && static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().active;
        if (about) {
            told.what = QString::fromLatin1(about->metaObject()->className());
            if (!about->objectName().isEmpty())
                told.what += u'#' + about->objectName();
            if (const auto* widget = qobject_cast<QWidget*>(about))
                told.windowHidden = !widget->window()->isVisible();
        }
        told.what += QStringLiteral(" event 0x%1").arg(int(event->type()), 0, 16);
        const qsizetype at = m_told.size();
        m_told.append(told);
        // Read once what is under way has run, what it deleted included.
        Announcement::afterPendingWork(&m_context, [this, at] {
            Told& t = m_told[at];
            const auto* widget = qobject_cast<const QWidget*>(t.about.data());
            t.goneByTheLoopsEnd
                = t.wasAbout && (t.about.isNull() || (widget && !widget->isWindow() && !widget->window()->isVisible()));
        });
    }

    AsIfAReaderListened m_qt;
    QObject m_context;
    QList<Told> m_told;
};

/// Runs `work` from the event loop, as what the user or the service sets off does.
void fromTheLoop(QObject* context, std::function<void()> work)
{
    QTimer::singleShot(0, context, std::move(work));
}

/// Runs `steps` in turn, each once what the one before set off has been
/// told: a reader reads what it was told of while the next step runs.
void inTurn(QObject* context, std::shared_ptr<QList<std::function<void()>>> steps)
{
    if (steps->isEmpty())
        return;
    steps->takeFirst()();
    Announcement::afterPendingWork(context, [context, steps] { inTurn(context, steps); });
}

CalendarDTO monthOf(int month)
{
    CalendarDTO d;
    d.view = QStringLiteral("month");
    d.year = 2026;
    d.month = month;
    d.income = 100 * month;
    d.outgo = 40;
    d.balance = 100 * month - 40;
    d.baseCurrencyCode = QStringLiteral("EUR");
    return d;
}

struct GoneScene {
    QWidget* window = nullptr;
    std::function<void()> act;
    std::function<bool()> done;
    /// Widgets come and go: a reader is told of some (no figure changed in place).
    bool somethingTold = true;
    ReleasedLastToFirst keep; ///< released last to first, before the members above
};

struct GoneCase {
    const char* name;
    std::function<void(FeatureEnv&, GoneScene&)> open;
};

template <typename T>
T* kept(GoneScene& scene, T* object)
{
    scene.keep.emplace_back(std::shared_ptr<T>(object));
    return object;
}

QByteArray historyOf(int scale)
{
    return QStringLiteral(R"([{"id":"h1","forDate":"2026-03-01","amount":%1,"amountBase":%1},)"
                          R"({"id":"h2","forDate":"2026-03-02","amount":-%2,"amountBase":-%2},)"
                          R"({"id":"h3","forDate":"2026-03-0%3","amount":%2,"amountBase":%2}])")
        .arg(100 * scale)
        .arg(10 * scale)
        .arg(2 + scale)
        .toUtf8();
}

const QList<GoneCase>& goneCases()
{
    static const QList<GoneCase> cases {
        { "a history reloaded with three figure changes",
            [](FeatureEnv& env, GoneScene& scene) {
                QSettings().setValue(QStringLiteral("pennafor2.overviewRange.mode"), QStringLiteral("all"));
                env.service.routes["GET /groups/g1/reporting/events/grouped/items"] = json(200, historyOf(1));
                auto* window = kept(scene, new QWidget);
                window->resize(320, 420);
                auto* panel = new EventOverviewPanel(env.session(), {}, window);
                (new QVBoxLayout(window))->addWidget(panel);
                EventDTO event;
                event.id = QStringLiteral("e1");
                event.groupId = QStringLiteral("g1");
                event.transactionAccountId = QStringLiteral("a1");
                event.subject = QStringLiteral("Groceries");
                event.forDate = QStringLiteral("2026-03-01");
                panel->setEvent(event);
                scene.window = window;
                auto changes = std::make_shared<int>(0);
                scene.act = [&env, panel, changes] {
                    // Another member changes the subject's events, three times.
                    for (int change = 2; change <= 4; ++change) {
                        const QStringList before = panel->metricTexts();
                        env.service.routes["GET /groups/g1/reporting/events/grouped/items"]
                            = json(200, historyOf(change));
                        fromTheLoop(panel, [] { AppNotices::instance().postDomain(DomainBroadcast::resync()); });
                        ASSERT_TRUE(test::waitUntil(
                            [&] { return !panel->model().loading() && panel->metricTexts() != before; }));
                        EXPECT_TRUE(panel->chartShown());
                        ++*changes;
                    }
                };
                scene.done = [panel, changes] { return *changes == 3 && panel->chartShown(); };
                scene.somethingTold = false;
                // Shown with figures before the changes come.
                scene.keep.emplace_back(static_cast<void*>(nullptr),
                    [](void*) { QSettings().remove(QStringLiteral("pennafor2.overviewRange.mode")); });
            } },
        { "the tag field's matches as letters are typed and one erased",
            [](FeatureEnv&, GoneScene& scene) {
                auto* window = kept(scene, new QWidget);
                window->resize(420, 320);
                QList<TagDTO> tags;
                for (const char* name : { "Food", "Fuel", "Furniture" }) {
                    TagDTO tag;
                    tag.id = QString::fromLatin1(name).toLower();
                    tag.name = QString::fromLatin1(name);
                    tags << tag;
                }
                auto* field = new TagField(tags, {}, false, {}, window);
                (new QVBoxLayout(window))->addWidget(field);
                scene.window = window;
                QLineEdit* search = field->searchField();
                auto steps = std::make_shared<QList<std::function<void()>>>(QList<std::function<void()>> {
                    [search] {
                        search->setFocus(Qt::TabFocusReason);
                        QTest::keyClicks(search, QStringLiteral("fo"));
                    },
                    [search] { QTest::keyClick(search, Qt::Key_Backspace); }, // two more match
                    [search] { QTest::keyClicks(search, QStringLiteral("u")); }, // one no more
                });
                scene.act = [field, steps] { fromTheLoop(field, [field, steps] { inTurn(field, steps); }); };
                scene.done = [field, steps] { return steps->isEmpty() && field->resultRows().size() == 2; };
            } },
        { "the calendar paged to months it has yet to read",
            [](FeatureEnv&, GoneScene& scene) {
                auto* replies = kept(scene, new PendingReplies<CalendarDTO>());
                auto* sheet = kept(scene,
                    new CalendarSheet(
                        new CalendarStore(QStringLiteral("g1"), QStringLiteral("2026-03-15"), replies->fetch()),
                        [](const QString&) {}, [] {}));
                scene.window = sheet;
                const auto answer
                    = [replies, sheet] { replies->answer(replies->count() - 1, monthOf(sheet->store().month())); };
                auto steps = std::make_shared<QList<std::function<void()>>>(QList<std::function<void()>> { answer,
                    [sheet] { sheet->store().shift(1); }, answer, [sheet] { sheet->store().shift(1); }, answer });
                scene.act = [sheet, steps] { fromTheLoop(sheet, [sheet, steps] { inTurn(sheet, steps); }); };
                scene.done = [sheet, steps] {
                    return steps->isEmpty() && sheet->store().month() == 5 && sheet->store().current().has_value();
                };
            } },
        { "the group window opening, its loads answering with nothing new",
            [](FeatureEnv& env, GoneScene& scene) {
                env.service.routes["GET /groups/g1/invitations"] = json(200, "[]");
                auto* window = kept(scene, new QWidget);
                window->resize(680, 560);
                auto* column = new QVBoxLayout(window);
                scene.window = window;
                auto loaded = std::make_shared<bool>(false);
                scene.act = [&env, window, column, loaded] {
                    auto* groups = new GroupsView(env.env(), window);
                    column->addWidget(groups);
                    // The opening's own loads, and one more as a change elsewhere asks for it.
                    test::awaitVoid(groups->loadInvitations());
                    *loaded = true;
                };
                scene.done = [loaded] { return *loaded; };
                // The page only comes: what of it is told depends on when it first shows.
                scene.somethingTold = false;
            } },
    };
    return cases;
}

} // namespace

TEST(NothingToldOfWhatIsGone, NoEventNamesAnObjectDeletedBeforeTheLoopReturns)
{
    for (const GoneCase& c : goneCases()) {
        SCOPED_TRACE(c.name);
        FeatureEnv env;
        GoneScene scene;
        c.open(env, scene);
        ASSERT_TRUE(scene.window);
        ASSERT_TRUE(bringToFront(scene.window));
        ASSERT_TRUE(test::settledAfterPendingWork(scene.window));

        ToldOnTheBus bus;
        scene.act();
        ASSERT_TRUE(test::waitUntil(scene.done));
        ASSERT_TRUE(test::settledAfterPendingWork(scene.window));
        if (scene.somethingTold) {
            EXPECT_FALSE(bus.told().isEmpty()) << "nothing was heard at all";
        }
        const QStringList gone = bus.ofObjectsGone();
        EXPECT_TRUE(gone.isEmpty()) << gone.size() << " told of objects gone: "
                                    << gone.mid(0, 12).join(QStringLiteral("; ")).toStdString();
        scene.window->hide();
    }
}

TEST(NothingToldOfWhatIsGone, AFileDialogClosedOverTheEventEditorTellsNothingFromItsWindow)
{
    // The editor is a sheet over the main window; the file dialog a dialog
    // over that sheet. Closed, it is neither left nor entered, and the
    // keyboard does not leave it, as a reader hears it: the bridge's own
    // watch of the window system included, which it keeps ahead of the app's.
    class BridgeWatch : public QObject {
    public:
        QStringList fromHidden;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            const QEvent::Type type = event->type();
            if ((type == QEvent::WindowActivate || type == QEvent::WindowDeactivate) && event->spontaneous()
                && watched->isWidgetType()) {
                auto* window = static_cast<QWidget*>(watched);
                if (window->isWindow() && (!window->isVisible() || window->isHidden()))
                    fromHidden << QString::fromLatin1(window->metaObject()->className())
                            + (type == QEvent::WindowActivate ? QStringLiteral(" activated")
                                                              : QStringLiteral(" deactivated"));
            }
            return false;
        }
    };

    FeatureEnv env;
    PhotoDisclaimer::setAsk([](QWidget*, std::function<void(bool)> answer) { answer(true); });
    const std::shared_ptr<void> forget(nullptr, [](void*) { PhotoDisclaimer::setAsk({}); });
    QWidget main;
    main.resize(900, 700);
    ASSERT_TRUE(bringToFront(&main));
    auto* editor = new EventEditorView(
        env.session(), EventEditorTarget::create(QStringLiteral("g1"), QStringLiteral("a1")), {}, &main);
    openAsSheet(editor);
    ASSERT_TRUE(test::waitUntil([editor] { return QApplication::activeWindow() == editor; }));
    editor->setAttribute(Qt::WA_KeyboardFocusChange);
    QWidget* add = keyboardOn<QWidget>([editor]() -> QWidget* { return editor->photosRow()->addButton(); });
    ASSERT_TRUE(add);
    QTest::keyClick(add, Qt::Key_Space);
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = KeptFileDialog::shown()) != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == dialog; }));
    ASSERT_TRUE(test::settledAfterPendingWork(dialog));

    ToldOnTheBus bus;
    BridgeWatch bridge;
    qApp->installEventFilter(&bridge);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !KeptFileDialog::shown() && QApplication::focusWidget() == add; }));
    ASSERT_TRUE(test::settledAfterPendingWork(editor));
    qApp->removeEventFilter(&bridge);

    QStringList fromHidden = bridge.fromHidden;
    for (const ToldOnTheBus::Told& told : bus.told()) {
        if ((told.activates || told.type == QAccessible::Focus) && told.windowHidden)
            fromHidden << told.what;
    }
    EXPECT_TRUE(fromHidden.isEmpty()) << fromHidden.join(QStringLiteral("; ")).toStdString();
    editor->close();
    main.hide();
}

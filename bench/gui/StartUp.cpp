#include "TestEnv.h"
#include "shell/LoginView.h"
#include "shell/MenuCommands.h"
#include "shell/RootView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void paint(QMainWindow& window)
{
    window.resize(1120, 700);
    window.show();
    benchmark::DoNotOptimize(window.grab());
    QApplication::processEvents();
}

struct MenuShape {
    int menus = 0;
    int items = 0;
};

MenuShape shapeOf(QMenuBar* bar)
{
    MenuShape shape;
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        ++shape.menus;
        shape.items += int(menu->actions().size());
    }
    return shape;
}

/// A bare window: a menu bar of as many menus and items, a label in the middle.
void bareWindow(const MenuShape& shape)
{
    QMainWindow window;
    for (int m = 0; m < shape.menus; ++m) {
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Menu %1").arg(m));
        for (int i = 0; i < shape.items / std::max(1, shape.menus); ++i)
            menu->addAction(QStringLiteral("Item %1").arg(i));
    }
    window.setCentralWidget(new QLabel(QStringLiteral("Hello")));
    paint(window);
}

/// The app's first window: the main window with its menus, showing the login screen
/// (what a launch without a stored sign-in paints first).
MenuShape loginWindow()
{
    TestEnv t;
    t.session.setState(ShellSession::State::SignedOut);
    QMainWindow window;
    MenuCommands commands(&window, t.env());
    window.setCentralWidget(new LoginView(&t.session));
    paint(window);
    return shapeOf(window.menuBar());
}

/// The main window signed in: sidebar, footer and the first section.
void signedInWindow()
{
    TestEnv t;
    t.signIn();
    QMainWindow window;
    MenuCommands commands(&window, t.env());
    window.setCentralWidget(new RootView(t.env()));
    paint(window);
}

// Each iteration builds and paints the app's first window (menus and the login screen),
// then a bare window with a menu bar of as many menus and items. The first iteration is the
// cold start: the app's own first-use costs fall in it. Qt's shared first-use costs (style,
// fonts, platform) are paid before timing by one throw-away bare window.
void BM_LoginWindowAgainstBareWindow(benchmark::State& state)
{
    bareWindow(MenuShape { 5, 40 });
    double app = 0;
    double bare = 0;
    double coldRatio = 0;
    bool first = true;
    for (auto _ : state) {
        auto start = Clock::now();
        const MenuShape shape = loginWindow();
        const double appSeconds = secondsSince(start);
        start = Clock::now();
        bareWindow(shape);
        const double bareSeconds = secondsSince(start);
        if (first) {
            coldRatio = appSeconds / bareSeconds;
            first = false;
        }
        app += appSeconds;
        bare += bareSeconds;
        state.SetIterationTime(appSeconds);
    }
    state.counters["bare_ms"] = benchmark::Counter(bare * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = app / bare;
    state.counters["cold_ratio"] = coldRatio;
}
BENCHMARK(BM_LoginWindowAgainstBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The signed-in main window (sidebar, account footer, first section) once the app is warm.
void BM_SignedInMainWindow(benchmark::State& state)
{
    for (auto _ : state)
        signedInWindow();
}
BENCHMARK(BM_SignedInMainWindow)->Unit(benchmark::kMillisecond);

} // namespace

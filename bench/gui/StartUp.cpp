#include "AppUnderBench.h"
#include "CannedService.h"
#include "GuiBench.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "design/theme/Theme.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStyleFactory>

#include <cstdio>

#include <benchmark/benchmark.h>

using namespace pennafor;

namespace {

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

/// The app's first window as it starts without a stored sign-in: the main
/// window with its menus, its launch gate showing the login screen.
MenuShape loginWindow()
{
    // Nothing is asked of the service before a sign-in.
    bench::AppUnderBench app(QUrl(QStringLiteral("http://127.0.0.1:9")), { .signedIn = false });
    if (!bench::waitUntil([&] { return app.window().gate()->screen() == LaunchGate::Screen::Login; }, 30'000))
        std::fprintf(stderr, "the login screen did not come up\n");
    paint(app.window());
    return shapeOf(app.window().menuBar());
}

/// The main window signed in, against a canned service: sidebar, footer and
/// the first section, once the group is loaded.
void signedInWindow()
{
    const auto routes = bench::CannedService::signedInRoutes(50, bench::CannedService::eventsPage({}, 50));
    bench::CannedService service([&routes](const testing::RecordedRequest& request) {
        return bench::CannedService::route(routes, request, false);
    });
    const QUrl origin = service.startServing();
    QSettings().setValue("pennafor2.lastGroupID", "g1");
    bench::AppUnderBench app(origin, {});
    if (!bench::waitUntil([&] { return app.signedIn(); }, 30'000))
        std::fprintf(stderr, "the main window did not come up signed in\n");
    paint(app.window());
}

// Cold start, each in a fresh process: the app's start (design resources, fonts, style and
// palette) and its first window painted, against a bare window with a menu bar of as many
// menus and items painted by a bare process.
int appFirstWindow()
{
    initDesignResources();
    BrandFonts::registerFonts();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(Theme::palette(Appearance::Light));
    loginWindow();
    return 0;
}
const bool appChild = pennafor::bench::registerChild("app-first-window", &appFirstWindow);

int bareFirstWindow()
{
    const QList<QByteArray> shape = qgetenv("PENNAFOR_BENCH_MENUS").split(',');
    if (shape.size() != 2)
        return 1;
    bareWindow(MenuShape { shape[0].toInt(), shape[1].toInt() });
    return 0;
}
const bool bareChild = pennafor::bench::registerChild("bare-first-window", &bareFirstWindow);

void BM_ColdStartAgainstBareWindow(benchmark::State& state)
{
    const MenuShape shape = loginWindow();
    qputenv("PENNAFOR_BENCH_MENUS", QByteArray::number(shape.menus) + ',' + QByteArray::number(shape.items));
    double app = 0;
    double bare = 0;
    for (auto _ : state) {
        const double appSeconds = pennafor::bench::runChild("app-first-window");
        const double bareSeconds = pennafor::bench::runChild("bare-first-window");
        if (appSeconds < 0 || bareSeconds < 0) {
            state.SkipWithError("a child process failed");
            return;
        }
        app += appSeconds;
        bare += bareSeconds;
        state.SetIterationTime(appSeconds);
    }
    state.counters["bare_ms"] = benchmark::Counter(bare * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = app / bare;
    // The bound of the start-up: at most half again a bare window's.
    if (app > 1.5 * bare)
        state.SkipWithError("cold start above 1.5 times a bare window's");
}
BENCHMARK(BM_ColdStartAgainstBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The signed-in main window (sidebar, account footer, first section) once the app is warm,
// from its construction until the group is loaded and the window painted.
void BM_SignedInMainWindow(benchmark::State& state)
{
    for (auto _ : state)
        signedInWindow();
}
BENCHMARK(BM_SignedInMainWindow)->Unit(benchmark::kMillisecond);

} // namespace

/*
 * Polls until the charts view exists, is visible, has its reports in and the service has been
 * quiet for over half a second, then hands that view out.
 */
#include "ChartsShown.h"

#include "AppUnderBench.h"
#include "CannedService.h"
#include "GuiBench.h"
#include "core/charts/ChartsStore.h"
#include "features/Charts/ChartsView.h"

#include <cstdio>

namespace pennafor::bench {

ChartsView* chartsShown(AppUnderBench& app, const CannedService& service)
{
    ChartsView* charts = nullptr;
    const bool shown = waitUntil(
        [&] {
            // Looked up anew at each poll, since the view may not exist yet when the waiting
            // begins.
            charts = app.window().findChild<ChartsView*>();
            return app.signedIn() && charts && charts->isVisible() && !charts->store().firstLoad()
                && !charts->store().refreshing() && service.quietMs() > 500;
        },
        30'000);
    if (!shown) {
        std::fprintf(stderr, "the charts screen did not come up\n");
        return nullptr;
    }
    return charts;
}

} // namespace pennafor::bench

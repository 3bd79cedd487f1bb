#pragma once

namespace pennafor {
class ChartsView;
}

namespace pennafor::bench {

class AppUnderBench;
class CannedService;

/// Waits until the app is signed in and shows Charts with its first reports
/// in and the service quiet: where a Charts path starts. Null (and a line on
/// stderr) when it never comes up.
ChartsView* chartsShown(AppUnderBench& app, const CannedService& service);

} // namespace pennafor::bench

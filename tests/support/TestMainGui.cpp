#include "core/maps/MapTiles.h"
#include "design/keyboard/Announcement.h"
#include "design/keyboard/SpokenAccessibles.h"
#include "design/keyboard/WindowEscape.h"
#include "support/RunAllTests.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The system's fonts less those installed only for the stand-in's reports (tests/fonts.conf).
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        qputenv("FONTCONFIG_FILE", PENNAFOR_TEST_FONTS_CONF);
    return pennafor::testing::runAllTests<QApplication>(argc, argv, [](const QString& settingsPath) {
        // Labels and message boxes read as the app's do.
        pennafor::SpokenAccessibles::install();
        pennafor::Announcement::install();
        // Escape in an open pop-up closes that pop-up alone.
        pennafor::letPopupsTakeEscape();
        // No test asks the public tile server for anything: maps stay plain unless
        // a test serves tiles of its own.
        auto noTiles
            = std::make_unique<pennafor::MapTileSource>(QString(), settingsPath + QStringLiteral("/map-tiles"));
        pennafor::MapTileSource::setShared(noTiles.get());
        return noTiles;
    });
}

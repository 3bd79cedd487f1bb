#include "core/PluralForms.h"
#include "core/attachments/ImageDecodeLimit.h"
#include "core/maps/MapTiles.h"
#include "support/EndedThreads.h"
#include "support/SettleAfterEachTest.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("PennaforTests"));
        QCoreApplication::setApplicationName(QStringLiteral("pennafor-tests"));
        // Settings and caches go to test folders, never the user's own. CTest runs
        // many test processes at once, so each keeps its settings to itself.
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir settingsDir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        // No test asks the public tile server for anything: maps stay plain unless
        // a test serves tiles of its own.
        pennafor::MapTileSource noTiles(QString(), settingsDir.path() + QStringLiteral("/map-tiles"));
        pennafor::MapTileSource::setShared(&noTiles);
        pennafor::installPluralForms();
        pennafor::ImageDecodeLimit::install();
        ::testing::InitGoogleTest(&argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append(new pennafor::testing::SettleAfterEachTest);
        result = RUN_ALL_TESTS();
    }
    // The application object ended Qt's threads; the process ends once they are gone.
    pennafor::testing::waitForEndedQtThreads();
    return result;
}

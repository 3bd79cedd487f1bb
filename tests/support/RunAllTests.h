#pragma once

#include "core/PluralForms.h"
#include "core/SettingsStore.h"
#include "core/attachments/ImageDecodeLimit.h"
#include "support/EndedThreads.h"
#include "support/SettleAfterEachTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pennafor::testing {

/// Runs every test under an application object of type `App`. `prepare` is
/// given the test settings folder and returns what must live while the tests
/// run.
template <class App, class Prepare>
int runAllTests(int argc, char* argv[], Prepare prepare)
{
    int result = 0;
    {
        App app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("PennaforTests"));
        // Settings and caches go to test folders, never the user's own. CTest runs
        // many test processes at once, so each keeps its settings and its cache to
        // itself: one process emptying its photo cache must not take another's copies.
        QCoreApplication::setApplicationName(
            QStringLiteral("pennafor-tests-%1").arg(QCoreApplication::applicationPid()));
        QStandardPaths::setTestModeEnabled(true);
        const QString cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QTemporaryDir settingsDir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        [[maybe_unused]] const auto kept = prepare(settingsDir.path());
        pennafor::installPluralForms();
        pennafor::ImageDecodeLimit::install();
        ::testing::InitGoogleTest(&argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append(new SettleAfterEachTest);
        result = RUN_ALL_TESTS();
        // Written while the settings folder is still there.
        pennafor::SettingsStore::flushShared();
        QDir(cacheFolder).removeRecursively();
    }
    // The application object ended Qt's threads; the process ends once they are gone.
    waitForEndedQtThreads();
    return result;
}

} // namespace pennafor::testing

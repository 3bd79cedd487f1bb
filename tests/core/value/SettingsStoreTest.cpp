#include "core/SettingsStore.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using namespace pennafor;

namespace {

/// A store on a file of its own whose flushes wait until the test runs them,
/// each on a thread of its own as the pool would.
struct HeldFlushes {
    HeldFlushes()
        : path(dir.filePath(QStringLiteral("settings.ini")))
        , store(path, [this](std::function<void()> flush) { held.push_back(std::move(flush)); })
    { }
    void runHeld()
    {
        std::vector<std::function<void()>> jobs;
        jobs.swap(held);
        for (auto& job : jobs)
            std::thread(job).join();
    }
    /// What the disk holds, read past every QSettings of this process.
    QByteArray onDisk() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString path;
    std::vector<std::function<void()>> held;
    SettingsStore store;
};

TEST(SettingsStore, AWriteIsReadAtOnceAndReachesTheDiskOnlyThroughTheFlushElsewhere)
{
    HeldFlushes f;
    f.store.setValue(QStringLiteral("pennafor2.overviewRange.mode"), QStringLiteral("year"));

    EXPECT_EQ(f.store.value(QStringLiteral("pennafor2.overviewRange.mode")).toString(), "year");
    EXPECT_TRUE(f.store.contains(QStringLiteral("pennafor2.overviewRange.mode")));
    // The event loop's passes write nothing on this thread.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.onDisk().contains("year"));
    ASSERT_EQ(f.held.size(), 1u);

    f.runHeld();
    EXPECT_TRUE(f.onDisk().contains("pennafor2.overviewRange.mode=year")) << f.onDisk().toStdString();
}

TEST(SettingsStore, WritesBeforeAFlushRunsShareIt)
{
    HeldFlushes f;
    f.store.setValue(QStringLiteral("a"), 1);
    f.store.setValue(QStringLiteral("b"), 2);
    f.store.remove(QStringLiteral("a"));
    EXPECT_EQ(f.held.size(), 1u);
    f.runHeld();
    EXPECT_FALSE(f.onDisk().contains("a="));
    EXPECT_TRUE(f.onDisk().contains("b=2"));

    // Once it has run, the next write asks for another.
    f.store.setValue(QStringLiteral("b"), 3);
    EXPECT_EQ(f.held.size(), 1u);
    f.runHeld();
    EXPECT_TRUE(f.onDisk().contains("b=3"));
}

TEST(SettingsStore, OtherSettingsOnTheFileSeeTheStoreAndTheStoreSeesThem)
{
    HeldFlushes f;
    f.store.setValue(QStringLiteral("pennafor2.lastGroupID"), QStringLiteral("g2"));
    EXPECT_EQ(QSettings(f.path, QSettings::IniFormat).value(QStringLiteral("pennafor2.lastGroupID")).toString(), "g2");

    QSettings(f.path, QSettings::IniFormat).setValue(QStringLiteral("pennafor2.lastGroupID"), QStringLiteral("g3"));
    EXPECT_EQ(f.store.value(QStringLiteral("pennafor2.lastGroupID")).toString(), "g3");
    QSettings(f.path, QSettings::IniFormat).remove(QStringLiteral("pennafor2.lastGroupID"));
    EXPECT_FALSE(f.store.contains(QStringLiteral("pennafor2.lastGroupID")));
    EXPECT_EQ(f.store.value(QStringLiteral("pennafor2.lastGroupID"), QStringLiteral("none")).toString(), "none");
}

TEST(SettingsStore, WhatIsPendingAtTheEndIsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        // Its flushes never run: the end writes the file.
        SettingsStore store(path, [](std::function<void()>) {});
        store.setValue(QStringLiteral("pennafor2.menuBarExtra"), false);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("pennafor2.menuBarExtra=false"));
}

TEST(SettingsStore, TheDefaultFlushRunsOnAThreadOfItsOwn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    SettingsStore store(path);
    store.setValue(QStringLiteral("k"), QStringLiteral("v"));
    QFile file(path);
    const auto written = [&] {
        file.close();
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("k=v");
    };
    EXPECT_TRUE(test::waitUntil(written));
}

} // namespace

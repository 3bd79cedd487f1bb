/*
 * Checks that SettingsStore makes a written value readable at once but leaves writing the file to
 * a flush on another thread. HeldFlushes gives a store a function that collects its flushes, so a
 * test can look at the file before and after they run. The last test uses the store's own way of
 * flushing and a settings format that records the writing threads.
 */
#include "core/SettingsStore.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace pennafor;

namespace {

/// A store on a file of its own whose flushes wait until the test runs them,
/// each on a thread of its own as the pool would.
struct HeldFlushes {
    // The function given to the store captures this, so the object has to stay where it was built.
    HeldFlushes()
        : path(dir.filePath(QStringLiteral("settings.ini")))
        , store(path, [this](std::function<void()> flush) { held.push_back(std::move(flush)); })
    { }
    void runHeld()
    {
        std::vector<std::function<void()>> jobs;
        // Swapping first leaves held empty, so a flush asked for from here on is counted afresh
        // and the list being walked does not change.
        jobs.swap(held);
        for (auto& job : jobs)
            std::thread(job).join();
    }
    /// What the disk holds, read past every QSettings of this process.
    QByteArray onDisk() const
    {
        // Before the first flush there may be no file; the empty result then simply contains none
        // of the texts looked for.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The order of these members matters. The path is made from dir and the store from path, and
    // held must exist before the store can push to it. Destruction runs backwards, so the store
    // goes while its directory and list are still there.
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
    // QSettings left to itself saves changes from the event loop, which is why the passes above
    // come before this check.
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
    // Two writes and a removal asked for a single flush. It saves the state at the time it runs,
    // so the removed key never reaches the file.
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
    // No flush has run here. QSettings objects of one process on the same file and format share
    // their values in memory, so the change is seen without the disk.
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
        // The block ends the store's life before the file is opened, and its destructor is the
        // only thing left that can write the value.
        store.setValue(QStringLiteral("pennafor2.menuBarExtra"), false);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("pennafor2.menuBarExtra=false"));
}

/// Settings files in a format of their own whose writer notes the thread it
/// runs on, so a test can tell where a flush wrote.
struct ThreadNotingFormat {
    static bool read(QIODevice& device, QSettings::SettingsMap& map)
    {
        for (const QByteArray& line : device.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            // Lines without a key are skipped, among them the empty piece after the last newline.
            // The first equals sign divides the line, so a value may contain more of them.
            if (eq > 0)
                map.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        return true;
    }
    static bool write(QIODevice& device, const QSettings::SettingsMap& map)
    {
        {
            // Flushes write on other threads while the test reads the list, so both sides take the
            // lock. The inner block releases it before the slower writing to the device.
            const std::lock_guard<std::mutex> hold(lock);
            writers.push_back(std::this_thread::get_id());
        }
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            device.write(it.key().toUtf8() + '=' + it.value().toString().toUtf8() + '\n');
        return true;
    }
    static std::vector<std::thread::id> writersSoFar()
    {
        const std::lock_guard<std::mutex> hold(lock);
        // Returns a copy made under the lock, which the caller can walk through while more writes
        // come in.
        return writers;
    }
    static QSettings::Format format()
    {
        // Each registration would make a further format, so the static keeps it to one for the
        // process.
        static const QSettings::Format registered = QSettings::registerFormat(QStringLiteral("noted"), read, write);
        return registered;
    }

    // Static because QSettings takes plain functions for reading and writing, which have no object
    // to keep state in.
    static inline std::mutex lock;
    static inline std::vector<std::thread::id> writers;
};

TEST(SettingsStore, TheDefaultFlushRunsOnAThreadOfItsOwn)
{
    // The store's default settings, in the noting format.
    QTemporaryDir dir;
    const QSettings::Format noted = ThreadNotingFormat::format();
    // The path has to be set before the store is made, as QSettings settles its file at
    // construction. The default format is changed only around that construction and then put back
    // for other tests.
    QSettings::setPath(noted, QSettings::UserScope, dir.path());
    const QSettings::Format usual = QSettings::defaultFormat();
    QSettings::setDefaultFormat(noted);
    SettingsStore store;
    QSettings::setDefaultFormat(usual);
    // Stops before anything is written if the store did not land in the temporary directory, since
    // it would otherwise change the user's real settings.
    ASSERT_TRUE(store.fileName().startsWith(dir.path())) << store.fileName().toStdString();

    store.setValue(QStringLiteral("k"), QStringLiteral("v"));
    QFile file(store.fileName());
    // Opens the file anew at each try, so it reads from the start and finds a file that has only
    // just appeared.
    const auto written = [&] {
        file.close();
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("k=v");
    };
    EXPECT_TRUE(test::waitUntil(written));
    const std::vector<std::thread::id> writers = ThreadNotingFormat::writersSoFar();
    // With an empty list the loop below would pass without having checked anything.
    ASSERT_FALSE(writers.empty());
    for (const std::thread::id writer : writers)
        EXPECT_NE(writer, std::this_thread::get_id()) << "the flush wrote the file on the thread that set the value";
}

} // namespace

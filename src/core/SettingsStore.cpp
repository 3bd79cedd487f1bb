#include "core/SettingsStore.h"

#include <QCoreApplication>
#include <QEvent>

namespace pennafor {

namespace {

SettingsStore* sharedStore = nullptr;

void endSharedStore()
{
    delete sharedStore;
    sharedStore = nullptr;
}

} // namespace

SettingsStore::SettingsStore(Runner runner)
    : m_settings(std::make_unique<QSettings>())
{
    setUp(std::move(runner));
}

SettingsStore::SettingsStore(const QString& fileName, Runner runner)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
    setUp(std::move(runner));
}

SettingsStore::~SettingsStore()
{
    flush();
}

void SettingsStore::setUp(Runner runner)
{
    if (!runner) {
        m_flushThread = std::make_unique<QThreadPool>();
        m_flushThread->setMaxThreadCount(1);
        runner = [pool = m_flushThread.get()](std::function<void()> flush) { pool->start(std::move(flush)); };
    }
    m_runner = std::move(runner);
    // A QSettings with unwritten changes writes its file on its own thread at
    // the event loop's next pass; here the flush runs elsewhere instead.
    m_settings->installEventFilter(this);
}

SettingsStore& SettingsStore::shared()
{
    if (!sharedStore) {
        sharedStore = new SettingsStore;
        qAddPostRoutine(endSharedStore);
    }
    return *sharedStore;
}

void SettingsStore::flushShared()
{
    if (sharedStore)
        sharedStore->flush();
}

QVariant SettingsStore::value(const QString& key, const QVariant& fallback) const
{
    return m_settings->value(key, fallback);
}

bool SettingsStore::contains(const QString& key) const
{
    return m_settings->contains(key);
}

void SettingsStore::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
    scheduleFlush();
}

void SettingsStore::remove(const QString& key)
{
    m_settings->remove(key);
    scheduleFlush();
}

void SettingsStore::flush()
{
    // Waits for a flush running elsewhere (they share the file's lock), then
    // writes whatever is left.
    m_settings->sync();
}

bool SettingsStore::eventFilter(QObject* watched, QEvent* event)
{
    return watched == m_settings.get() && event->type() == QEvent::UpdateRequest;
}

void SettingsStore::scheduleFlush()
{
    if (m_flushQueued->exchange(true))
        return;
    // Every QSettings of one file in a process shares its unwritten changes:
    // syncing another one on the file writes them.
    m_runner([file = m_settings->fileName(), format = m_settings->format(), queued = m_flushQueued] {
        queued->store(false);
        QSettings(file, format).sync();
    });
}

} // namespace pennafor

#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QThreadPool>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

namespace pennafor {

/// The user's settings, read and written through one kept `QSettings`.
///
/// A write is seen at once by every reader in this process (the store's own
/// and any other `QSettings` on the same file), but the file is written on
/// another thread soon after, several writes sharing one flush: writing a
/// file syncs it to the disk, and that must never hold up the GUI thread in
/// the middle of a click. What is still pending when the application ends
/// is written then.
class SettingsStore : public QObject {
public:
    /// Runs a flush of the file somewhere other than the calling thread; by
    /// default on a thread of the store's own. Not on Qt's global pool: the
    /// raster engine splits large fills across it and the GUI thread waits
    /// for them, so a flush waiting on the disk there could hold up painting.
    using Runner = std::function<void(std::function<void()> flush)>;

    /// The user's settings of this application, as a default `QSettings` finds
    /// them (the application's organization and name).
    explicit SettingsStore(Runner runner = {});
    /// The settings in the INI file `fileName`.
    explicit SettingsStore(const QString& fileName, Runner runner = {});
    /// Writes what is still pending.
    ~SettingsStore() override;

    /// The one store the app writes its settings through, made on first use
    /// and ended (flushed) with the application object.
    static SettingsStore& shared();
    /// Flushes the shared store if there is one.
    static void flushShared();

    QVariant value(const QString& key, const QVariant& fallback = QVariant()) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    /// Writes what is pending now, on the calling thread (at the end, and in tests).
    void flush();

    QString fileName() const { return m_settings->fileName(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUp(Runner runner);
    void scheduleFlush();

    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<QThreadPool> m_flushThread; ///< for the default runner; joined when the store goes
    Runner m_runner;
    // Set while a flush waits to run; shared with it, since it may run after the store is gone.
    std::shared_ptr<std::atomic<bool>> m_flushQueued = std::make_shared<std::atomic<bool>>(false);
};

} // namespace pennafor

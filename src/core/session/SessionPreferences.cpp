// Preferences kept on the server, the currency list and the rates.
#include "core/session/Session.h"

#include "core/api/APIClient.h"
#include "core/api/PathEncoding.h"
#include "core/session/CurrencyConversion.h"

#include <QLoggingCategory>

#include <cmath>

namespace pennafor {

Q_DECLARE_LOGGING_CATEGORY(lcSession)

namespace {

QString preferencesPath(const QString& userId)
{
    return QStringLiteral("/users/") + PathEncoding::id(userId) + QStringLiteral("/preferences");
}

} // namespace

// Emits on each call, even when the value is unchanged or empty. It touches neither
// m_confirmedPreferences nor the queue, so callers keep those in step.
void Session::setPreferences(const std::optional<UserPreferencesDTO>& preferences)
{
    m_preferences = preferences;
    Q_EMIT preferencesChanged();
}

// With no user, or with preferences already present, it returns at once. A failed request leaves
// m_preferences empty, so the next call asks again.
QCoro::Task<> Session::loadPreferences()
{
    if (!m_user || m_preferences)
        co_return;
    QPointer<Session> self(this);
    std::optional<UserPreferencesDTO> loaded;
    try {
        auto loading = m_api.preferences(m_user->id);
        loaded = co_await loading;
    } catch (const std::exception&) { }
    // The session may have been destroyed while the coroutine was suspended, so no member may be
    // touched before this check.
    if (!self)
        co_return;
    setPreferences(loaded);
    m_confirmedPreferences = loaded;
}

// Shows the change at once and queues it. The queue keeps the record, which is what gets sent, and
// the function, which lets runPreferenceSaves replay the change on another base after a failed
// save.
void Session::savePreferences(const std::function<void(UserPreferencesDTO&)>& change)
{
    if (!m_preferences || !m_user)
        return;
    UserPreferencesDTO changed = *m_preferences;
    change(changed);
    setPreferences(changed);
    m_pendingSaves.append({ change, changed });
    // A running loop picks up the appended entry itself; a second loop would let saves overtake
    // each other.
    if (!m_savingPreferences)
        runPreferenceSaves(m_user->id);
}

// Takes in a change without sending it. Waiting entries are whole records, so without the change
// they would later write the old value back.
void Session::notePreferencesStored(const std::function<void(UserPreferencesDTO&)>& change)
{
    if (!m_preferences)
        return; // not loaded: the next load reads what the service holds
    UserPreferencesDTO shown = *m_preferences;
    change(shown);
    if (m_confirmedPreferences)
        change(*m_confirmedPreferences);
    for (PendingSave& pending : m_pendingSaves)
        change(pending.record);
    setPreferences(shown);
}

bool Session::hasPendingPreferenceSaves() const
{
    return m_savingPreferences || !m_pendingSaves.isEmpty();
}

// A failed change is dropped and the later ones are replayed without it: with server state A and
// waiting records A+c1 and A+c1+c2, a failure of c1 turns the second into A+c2, which is shown and
// sent next.
QCoro::Task<> Session::runPreferenceSaves(QString userId)
{
    // One save at a time, in the order the user made the changes; each sends
    // the whole record as it stood right after its own change.
    QPointer<Session> self(this);
    m_savingPreferences = true;
    while (self && !m_pendingSaves.isEmpty()) {
        // Copied because the queue can grow, or its records change, during the wait.
        const UserPreferencesDTO record = m_pendingSaves.first().record;
        std::optional<QString> failure;
        try {
            co_await m_api.put(preferencesPath(userId), record);
        } catch (const std::exception& error) {
            // co_await is not allowed inside a handler, so the error is kept and the re-read
            // follows after it.
            failure = describe(error);
        }
        if (!self)
            co_return;
        m_pendingSaves.removeFirst();
        if (!failure) {
            m_confirmedPreferences = record;
            continue;
        }

        set(m_authError, failure, &Session::authErrorChanged);
        std::optional<UserPreferencesDTO> server;
        try {
            auto rereading = m_api.preferences(userId);
            server = co_await rereading;
        } catch (const std::exception& error) {
            qCCritical(lcSession).noquote()
                << "preferences: re-reading after a failed save failed too, kept the last known ones —"
                << describe(error);
        }
        if (!self)
            co_return;
        if (server)
            m_confirmedPreferences = server;
        const std::optional<UserPreferencesDTO> base = server ? server : m_confirmedPreferences;
        if (!base)
            continue; // nothing better known: the screen keeps the unsaved change
        // Changes still waiting are rebased on what the server holds, so the
        // screen and the last save agree.
        UserPreferencesDTO rebased = *base;
        for (auto& pending : m_pendingSaves) {
            pending.change(rebased);
            pending.record = rebased;
        }
        // With nothing left waiting this is the base itself, so the failed change leaves the
        // screen.
        setPreferences(rebased);
    }
    if (self)
        m_savingPreferences = false;
}

QCoro::Task<> Session::loadCurrencies()
{
    QPointer<Session> self(this);
    QList<CurrencyDTO> list;
    // A count rather than a flag, since loads may overlap; loadCurrenciesIfNone starts none while
    // it is above zero.
    ++m_currencyLoads;
    try {
        list = co_await m_api.get<QList<CurrencyDTO>>(QStringLiteral("/currencies"));
    } catch (const std::exception&) { }
    if (!self)
        co_return;
    --m_currencyLoads;
    set(m_currencies, list, &Session::currenciesChanged);
}

QCoro::Task<> Session::loadCurrenciesIfNone()
{
    if (!m_currencies.isEmpty() || m_currencyLoads > 0)
        co_return;
    co_await loadCurrencies();
}

QCoro::Task<> Session::loadRates()
{
    // One successful load is kept; a failure is only logged and leaves m_rates empty for another
    // try.
    if (m_rates)
        co_return;
    QPointer<Session> self(this);
    try {
        const auto rates = co_await m_api.get<CurrencyRatesResponseDTO>(QStringLiteral("/currencies/currentRates"));
        if (!self)
            co_return;
        m_rates = rates;
        Q_EMIT ratesChanged();
    } catch (const std::exception& error) {
        qCCritical(lcSession).noquote() << "rates: /currencies/currentRates failed —" << describe(error);
    }
}

std::optional<double> Session::toBase(double amount, const std::optional<QString>& currencyCode) const
{
    return CurrencyConversion::toBase(amount, currencyCode, m_preferences, m_rates);
}

std::optional<double> Session::convert(double amount, const QString& from, const QString& to) const
{
    if (!m_rates)
        return std::nullopt;
    return CurrencyConversion::convert(amount, from, to, *m_rates);
}

QString Session::measurementSystemRaw() const
{
    const auto raw = m_preferences ? m_preferences->measurementSystem : std::nullopt;
    // An empty optional equals neither, so the dereference happens only with a value. Anything
    // else, "US" in capitals included, reads as metric.
    if (raw == QLatin1String("us") || raw == QLatin1String("uk"))
        return *raw;
    return QStringLiteral("metric");
}

} // namespace pennafor

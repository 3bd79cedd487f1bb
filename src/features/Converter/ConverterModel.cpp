/*
 * Converts one amount between currencies and keeps the state that a view draws. One pivot, a code
 * and an amount, is the origin of every conversion; typing in a row or taking over a seed moves
 * it, and the other rows are computed from it on demand through the loaded rates. Loading fetches
 * preferences first and rates second, picks a default source if there is none yet, and then
 * applies a waiting seed on top. State changes end in the changed signal, after which the view
 * asks again for whatever it shows.
 */
#include "features/Converter/ConverterModel.h"

#include "core/FuzzySearch.h"
#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/session/Session.h"
#include "support/Navigator.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pennafor {

ConverterModel::ConverterModel(Session* session, Navigator* navigator, APIClient& api, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_navigator(navigator)
    , m_api(api)
{
    // Nothing derived from the session is cached here, so passing its signals on is enough to
    // refresh rows and descriptions. The session may be null.
    if (m_session) {
        connect(m_session, &Session::preferencesChanged, this, &ConverterModel::changed);
        connect(m_session, &Session::currenciesChanged, this, &ConverterModel::changed);
    }
}

QCoro::Task<> ConverterModel::load()
{
    // Each call takes a new number, and after every wait an older call finds its number outdated
    // and stops without touching the state. The guarded pointer covers the model being destroyed
    // during a wait, so it is tested before any member is read.
    const quint64 generation = ++m_loadGeneration;
    QPointer<ConverterModel> self(this);
    // The default source comes from the preferences, so they are in before
    // it is chosen; USD is only for preferences that cannot be had.
    if (m_session && !m_session->preferences()) {
        co_await m_session->loadPreferences();
        if (!self || generation != m_loadGeneration)
            co_return;
    }
    try {
        auto request = m_api.get<CurrencyRatesResponseDTO>(QStringLiteral("/currencies/currentRates"));
        const CurrencyRatesResponseDTO rates = co_await request;
        if (!self || generation != m_loadGeneration)
            co_return;
        m_rates = rates;
        // Only the first successful load without a source sets these. A later load refreshes the
        // rates and leaves the amount and pivot the user was working with.
        if (m_sourceCode.isEmpty()) {
            const auto& preferences = m_session ? m_session->preferences() : std::nullopt;
            QString source = QStringLiteral("USD");
            if (preferences && !preferences->preferredCurrencies.isEmpty())
                source = preferences->preferredCurrencies.first();
            else if (preferences && preferences->baseCurrency)
                source = *preferences->baseCurrency;
            m_sourceCode = source;
            m_pivotCode = source;
            m_pivotAmount = 1.0;
        }
        Q_EMIT changed();
        // Runs after the defaults so that the seed overrides them. When the rates fail to load,
        // the seed is left waiting.
        consumeSeed();
    } catch (const std::exception& failure) {
        if (!self || generation != m_loadGeneration)
            co_return;
        m_error = Session::describe(failure);
        Q_EMIT changed();
    }
}

void ConverterModel::consumeSeed()
{
    if (!m_navigator || !m_navigator->converterSeed())
        return;
    // Copied before the navigator's seed is cleared, since the values are still needed below.
    const Navigator::ConverterSeed seed = *m_navigator->converterSeed();
    m_navigator->setConverterSeed(std::nullopt);
    if (seed.currencyCode && !seed.currencyCode->isEmpty())
        m_sourceCode = *seed.currencyCode;
    m_pivotCode = m_sourceCode;
    // The sign is dropped: a seed of -42.5 shows as 42.50.
    m_pivotAmount = std::abs(seed.amount);
    // Ends any editing, or the edited row would go on showing its typed text instead of the seeded
    // amount.
    m_editingCode.reset();
    Q_EMIT changed();
}

ConverterModel::Phase ConverterModel::phase() const
{
    // Rates win over an error, so a failed reload keeps the earlier rates on screen.
    if (m_rates)
        return Phase::Loaded;
    return m_error ? Phase::Failed : Phase::Loading;
}

std::optional<double> ConverterModel::rate(const QString& code) const
{
    if (!m_rates)
        return std::nullopt;
    for (const CurrencyRateDTO& entry : m_rates->rates) {
        if (entry.currencyCode == code) {
            // A rate of 0, below 0 or not finite converts nothing.
            if (std::isfinite(entry.rateToUsd) && entry.rateToUsd > 0)
                return entry.rateToUsd;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<double> ConverterModel::value(const QString& code) const
{
    // The pivot row needs no rate, so it shows its amount even before the rates arrive.
    if (code == m_pivotCode)
        return m_pivotAmount;
    const QString reference = m_pivotCode.isEmpty() ? m_sourceCode : m_pivotCode;
    const auto from = rate(reference);
    const auto to = rate(code);
    if (!from || !to)
        return std::nullopt;
    // Rates count units per one common unit, so dividing reaches the common unit and multiplying
    // leaves it. With 100 at rate 0.8 and a target rate of 1.6, 100 / 0.8 = 125 and 125 * 1.6 =
    // 200.
    const double result = *to * (m_pivotAmount / *from);
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

QStringList ConverterModel::displayCodes() const
{
    QStringList candidates { m_sourceCode };
    if (m_session && m_session->preferences())
        candidates += m_session->preferences()->preferredCurrencies;
    QStringList rows;
    // The first occurrence wins: source EUR with remembered USD, EUR, USD gives EUR, USD.
    for (const QString& code : candidates) {
        if (!code.isEmpty() && !rows.contains(code))
            rows.append(code);
    }
    return rows;
}

QString ConverterModel::fieldText(const QString& code) const
{
    // The edited row returns the raw text, otherwise "12." would turn into "12.00" while the user
    // is typing.
    if (m_editingCode == code)
        return m_editingText;
    const auto amount = value(code);
    return amount ? formatted(*amount) : QStringLiteral("—");
}

void ConverterModel::editText(const QString& code, const QString& text)
{
    m_editingText = text;
    // Unreadable text leaves the pivot alone. On the way from "1" to "1e5", the step "1e" keeps
    // the other rows converting from 1.
    if (const auto number = readNumber(text)) {
        m_pivotCode = code;
        m_pivotAmount = *number;
    }
    Q_EMIT changed();
}

void ConverterModel::editingChanged(const QString& code, bool begins)
{
    if (begins) {
        m_editingCode = code;
        const auto amount = value(code);
        // Gaining focus does not move the pivot. A zero or missing amount starts as an empty
        // field.
        m_editingText = !amount || *amount == 0 ? QString() : formatted(*amount);
        Q_EMIT changed();
        return;
    }
    // A late focus loss from a row that is no longer the edited one is ignored.
    if (m_editingCode == code) {
        m_editingCode.reset();
        Q_EMIT changed();
    }
}

void ConverterModel::setAddPickerShown(bool shown)
{
    if (m_addPickerShown == shown)
        return;
    m_addPickerShown = shown;
    Q_EMIT changed();
}

void ConverterModel::setAddQuery(const QString& query)
{
    if (m_addQuery == query)
        return;
    m_addQuery = query;
    Q_EMIT changed();
}

QList<CurrencyRateDTO> ConverterModel::availableToAdd() const
{
    if (!m_rates)
        return {};
    const QStringList shown = displayCodes();
    QList<CurrencyRateDTO> candidates;
    for (const CurrencyRateDTO& entry : m_rates->rates) {
        if (!shown.contains(entry.currencyCode))
            candidates.append(entry);
    }
    if (TextRules::trimHorizontal(m_addQuery).isEmpty()) {
        std::stable_sort(candidates.begin(), candidates.end(),
            [](const CurrencyRateDTO& a, const CurrencyRateDTO& b) { return a.currencyCode < b.currencyCode; });
        return candidates;
    }
    // Matching covers code and name together, so a currency can be found by either.
    return FuzzySearch::filter(candidates, m_addQuery, [this](const CurrencyRateDTO& entry) -> QString {
        return entry.currencyCode + QLatin1Char(' ') + description(entry.currencyCode);
    });
}

QString ConverterModel::description(const QString& code) const
{
    if (!m_session)
        return {};
    for (const CurrencyDTO& currency : m_session->currencies()) {
        if (currency.code == code)
            return currency.description;
    }
    return {};
}

void ConverterModel::add(const QString& code)
{
    if (m_session)
        m_session->savePreferences([code](UserPreferencesDTO& p) { p.preferredCurrencies.append(code); });
    m_addPickerShown = false;
    m_addQuery.clear();
    Q_EMIT changed();
}

void ConverterModel::remove(const QString& code)
{
    if (code == m_sourceCode)
        return;
    if (m_session)
        m_session->savePreferences([code](UserPreferencesDTO& p) { p.preferredCurrencies.removeAll(code); });
    Q_EMIT changed();
}

std::optional<double> ConverterModel::readNumber(const QString& text)
{
    QString plain = text;
    // No character counts as grouping: "1,5" reads as 1.5, "1,234" as 1.234, and "1,234.5" is
    // refused for its two points.
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression syntax(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    // Checked before parsing because from_chars would also accept words such as "inf" and "nan".
    if (!syntax.match(plain).hasMatch())
        return std::nullopt;
    std::string ascii = plain.toStdString();
    // from_chars does not accept a leading plus sign.
    if (!ascii.empty() && ascii.front() == '+')
        ascii.erase(0, 1);
    double number = 0;
    const auto [end, status] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), number);
    // Overflow and underflow are refused like text that does not read.
    if (status != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QString ConverterModel::formatted(double value)
{
    // Correctly rounded from the exact double and free of the C locale, as "%.2f" in POSIX.
    char buffer[400];
    // The largest double has 309 digits before the point, so sign, point and two decimals fit in
    // the buffer. No terminator is written, hence the explicit length below.
    const auto [end, status] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (status != std::errc())
        return QStringLiteral("—");
    return QString::fromLatin1(buffer, end - buffer);
}

} // namespace pennafor

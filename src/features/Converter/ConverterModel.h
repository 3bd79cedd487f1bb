#pragma once

#include "core/models/CurrencyRateDTOs.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace pennafor {

class APIClient;
class Navigator;
class Session;

/// The converter window's state: the service's current rates, the source row,
/// the pivot the conversion starts from, the row being edited, and the
/// remembered currencies (the user's `preferredCurrencies`). Every value shown
/// is derived from this state when asked; `changed` tells the view to redraw.
class ConverterModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { Loading, Loaded, Failed };

    ConverterModel(Session* session, Navigator* navigator, APIClient& api, QObject* parent = nullptr);

    /// Loads the rates and settles the source, pivot and amount; then takes over the seed.
    QCoro::Task<> load();
    /// Takes over the navigator's waiting seed, if any, and clears it.
    void consumeSeed();

    Phase phase() const;
    const std::optional<CurrencyRatesResponseDTO>& rates() const { return m_rates; }
    const std::optional<QString>& error() const { return m_error; }
    const QString& sourceCode() const { return m_sourceCode; }
    const QString& pivotCode() const { return m_pivotCode; }
    double pivotAmount() const { return m_pivotAmount; }
    const std::optional<QString>& editingCode() const { return m_editingCode; }

    /// A usable rate: finite and above 0. None for a code the rates do not list.
    std::optional<double> rate(const QString& code) const;
    /// The row's amount; none when it cannot be converted (shown as "—").
    std::optional<double> value(const QString& code) const;
    /// The rows: the source first, then the remembered currencies, each once.
    QStringList displayCodes() const;

    /// The text the row's amount field shows.
    QString fieldText(const QString& code) const;
    /// A change the user typed into the row's field.
    void editText(const QString& code, const QString& text);
    /// The row's field gained (`begins`) or lost focus.
    void editingChanged(const QString& code, bool begins);

    // The add-currency picker.
    bool addPickerShown() const { return m_addPickerShown; }
    void setAddPickerShown(bool shown);
    const QString& addQuery() const { return m_addQuery; }
    void setAddQuery(const QString& query);
    /// Rate entries not shown as rows, sorted by code or ranked by the query.
    QList<CurrencyRateDTO> availableToAdd() const;
    /// The currency's name from the session's list; empty when unknown.
    QString description(const QString& code) const;

    /// Remembers a code (appended) and closes the picker.
    void add(const QString& code);
    /// Forgets every entry of the code; the pivot stays.
    void remove(const QString& code);

    /// The typed syntax: optional sign, digits with an optional point, an
    /// optional exponent, "," read as "."; finite results only.
    static std::optional<double> readNumber(const QString& text);
    /// Two decimals with a point, no grouping, in every locale.
    static QString formatted(double value);

Q_SIGNALS:
    void changed();

private:
    Session* m_session;
    Navigator* m_navigator;
    APIClient& m_api;

    std::optional<CurrencyRatesResponseDTO> m_rates;
    QString m_pivotCode;
    double m_pivotAmount = 1.0;
    QString m_sourceCode;
    std::optional<QString> m_editingCode;
    QString m_editingText;
    bool m_addPickerShown = false;
    QString m_addQuery;
    std::optional<QString> m_error;
    quint64 m_loadGeneration = 0;
};

} // namespace pennafor

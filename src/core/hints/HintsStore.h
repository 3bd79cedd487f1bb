#pragma once

#include "core/models/HintDTOs.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>

#include <optional>

namespace pennafor {

class APIClient;

/// Chooses the one "Did you know?" card a user sees and reports its life
/// ("seen", "expanded", "dismiss") to the service. A store puts at most one
/// card on show in its whole life.
class HintsStore : public QObject {
    Q_OBJECT
public:
    /// The card's colour, resolved by the view from the theme.
    enum class Accent { BrandBlue, Warning, Accent, Series0, Series1, Series3, Series4, Series6 };

    struct Card {
        QString id;
        QString headline;
        QString body;
        QString cta;
        QString where;
        /// The section's identifier ("limits", "charts", "events", "groups"); empty: no navigation.
        QString destination;
        bool opensSettings = false;
        QString glyph;
        Accent accent = Accent::Accent;
        bool operator==(const Card&) const = default;
    };

    explicit HintsStore(APIClient& api, QObject* parent = nullptr);

    const std::optional<Card>& card() const { return m_card; }
    bool expanded() const { return m_expanded; }

    /// The nine known cards by key, texts in the current locale.
    static const QHash<QString, Card>& registry();

    /// Asks the service for the eligible hints and shows the best known one.
    QCoro::Task<> load(bool showHintsPref);
    void expand();
    void dismiss();
    /// The same on the store as `dismiss()`; the view navigates first.
    void takeCTA();

Q_SIGNALS:
    void changed();

private:
    void send(QString id, QString action);

    APIClient& m_api;
    std::optional<Card> m_card;
    bool m_expanded = false;
    bool m_shownThisSession = false;
};

} // namespace pennafor

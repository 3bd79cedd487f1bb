/*
 * Picks one hint card to show and reports what the user does with it. `load` asks the service for
 * eligible hints, orders them by priority, keeps those with a card in the local registry and shows
 * the first. `expand` and `dismiss` then change the state, emit `changed` and send a report in the
 * background. Reports are best effort: a failed one is dropped and the state on screen stays as it
 * is.
 */
#include "core/hints/HintsStore.h"

#include "core/api/APIClient.h"
#include "core/DetachedTask.h"
#include "core/hints/HintsText.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace pennafor {

Q_LOGGING_CATEGORY(lcHints, "hints")

namespace {
// Builds the lookup from hint id to card. The ids must equal the ones the service sends, since
// `load` finds a card by exact match and skips a hint without one.
QHash<QString, HintsStore::Card> buildRegistry()
{
    using A = HintsStore::Accent;
    // The values follow the field order of `Card`: id, headline, body, cta, where, destination,
    // opensSettings, glyph, accent. Reordering the struct's fields means reordering each entry
    // here.
    const QList<HintsStore::Card> cards {
        { "tap_convert", hintsTr("Every amount is a currency converter"),
            hintsTr("Click any amount anywhere in Pennafor² and it opens a quick converter — see what it's worth in your "
               "base currency, or any other."),
            hintsTr("Got it"), hintsTr("Click any amount, anywhere"), {}, false, "dollarsign.arrow.circlepath", A::BrandBlue },
        { "multi_tag", hintsTr("One event, many tags"),
            hintsTr("An event isn't limited to a single tag — a supermarket run can be Groceries, Household and Medical at "
               "once, so it shows up correctly everywhere."),
            hintsTr("Got it"), hintsTr("Any event → Tags"), {}, false, "tag.fill", A::Series0 },
        { "photo_attachments", hintsTr("Add a photo to any event"),
            hintsTr("Attach a receipt or a snap of the thing itself. Images stay private and travel with the event."),
            hintsTr("Got it"), hintsTr("Any event → Photos"), {}, false, "photo.on.rectangle.angled", A::Series6 },
        { "limits", hintsTr("Set a budget, get a gentle heads-up"),
            hintsTr("Cap what you spend on a tag or account each month — Pennafor² tracks it quietly and nudges you near "
               "the line. It resets on its own."),
            hintsTr("Set a budget"), hintsTr("Budgets"), "limits", false, "gauge.with.needle", A::Warning },
        { "predictions", hintsTr("Pennafor² notices what you might have forgotten"),
            hintsTr("Once it learns your rhythm, it spots recurring events and reminds you when one looks due but isn't "
               "logged yet."),
            hintsTr("Turn on predictions"), hintsTr("Settings → Beta features"), {}, true, "sparkles", A::Series4 },
        { "pdf_reports", hintsTr("Reports you can hand to anyone"),
            hintsTr("Export a signed PDF of any period — events, insights, or a single tag — in your language."),
            hintsTr("See charts"), hintsTr("File → Export"), "charts", false, "doc.richtext", A::Series3 },
        { "calendar", hintsTr("Your month at a glance"),
            hintsTr("Open the calendar from the Events toolbar: every day is shaded from red to green by its balance, with "
               "dots for how busy it was. Click a day to jump straight to it, or switch to Year to compare months."),
            hintsTr("Open the calendar"), hintsTr("Events → Calendar"), "events", false, "calendar", A::Accent },
        { "share_wallet", hintsTr("Budgets are better together"),
            hintsTr("Invite a partner into your group — you both log events into the same ledger and see the same truth."),
            hintsTr("Invite someone"), hintsTr("Group → Invite"), "groups", false, "person.2.fill", A::BrandBlue },
        { "insights", hintsTr("Your money has patterns"),
            hintsTr("The Charts canvas shows where it goes, how the months compare, and which days cost the most."),
            hintsTr("Open Charts"), hintsTr("Charts"), "charts", false, "chart.pie.fill", A::Series1 },
    };
    QHash<QString, HintsStore::Card> registry;
    // The id is the key, so a second card with the same id would replace the first. The order of
    // the list above has no effect on which card is shown.
    for (const auto& card : cards)
        registry.insert(card.id, card);
    return registry;
}
} // namespace

HintsStore::HintsStore(APIClient& api, QObject* parent)
    : QObject(parent)
    , m_api(api)
{ }

const QHash<QString, HintsStore::Card>& HintsStore::registry()
{
    // Built on the first call and kept for the rest of the process, translated texts included, so
    // the translators must be installed before anything calls this.
    static const QHash<QString, Card> cards = buildRegistry();
    return cards;
}

// Ends without a card when the preference or the service says no, the request fails, or no hint
// has a known card. Those endings leave `m_shownThisSession` false, so a later call may try again.
QCoro::Task<> HintsStore::load(bool showHintsPref)
{
    if (m_shownThisSession)
        co_return;
    if (!showHintsPref) {
        qCInfo(lcHints, "no card: showHints preference is off");
        co_return;
    }
    // The store can be destroyed while the request is pending, so the guard must be tested after
    // the await before any member is touched.
    QPointer<HintsStore> self(this);
    std::optional<HintsResponseDTO> response;
    try {
        // A failure only leaves `response` empty, so success and failure both pass the check of
        // `self` below before they are told apart.
        response = co_await m_api.get<HintsResponseDTO>(QStringLiteral("/users/me/hints"));
    } catch (const std::exception&) { }
    if (!self)
        co_return;
    if (!response) {
        qCInfo(lcHints, "no card: /users/me/hints failed");
        co_return;
    }
    if (!response->showHints) {
        qCInfo(lcHints, "no card: server showHints=false");
        co_return;
    }
    // Another load may have shown a card while this one waited.
    if (m_shownThisSession)
        co_return;
    // Holds all ids the service sent, known or not, so the log line shows when a hint was dropped
    // for lack of a card.
    QStringList eligible;
    for (const HintDTO& hint : response->hints)
        eligible.append(hint.id);
    QList<HintDTO> sorted = response->hints;
    // The highest priority comes first, and the stable sort keeps the service's order among
    // equals. With a=1, b=3, c=3 the order is b, c, a; if b has no card here, c is shown.
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const HintDTO& a, const HintDTO& b) { return a.priority > b.priority; });
    QList<Card> cards;
    for (const HintDTO& hint : sorted) {
        const auto found = registry().constFind(hint.id);
        if (found != registry().constEnd())
            cards.append(*found);
    }
    qCInfo(lcHints, "server eligible: [%s] → renderable: %ld", qUtf8Printable(eligible.join(u',')), long(cards.size()));
    if (cards.isEmpty())
        co_return;
    m_card = cards.first();
    // Set before the signal, so a listener that calls `load` again returns at once. It is not
    // cleared by `dismiss`, which is what limits a store to one card.
    m_shownThisSession = true;
    Q_EMIT changed();
    try {
        co_await m_api.markHint(m_card->id, QStringLiteral("seen"));
    } catch (const std::exception&) { }
}

void HintsStore::expand()
{
    if (m_expanded)
        return;
    // Not set back to false anywhere, so a card is reported as expanded at most once. Without a
    // card the flag still changes and the signal still goes out, but nothing is sent.
    m_expanded = true;
    Q_EMIT changed();
    if (m_card)
        send(m_card->id, QStringLiteral("expanded"));
}

void HintsStore::dismiss()
{
    if (!m_card)
        return;
    // Copied because the reset destroys the card, and the report still needs its id. The card is
    // gone before the signal, so listeners already read an empty `card()`. A second call finds no
    // card and sends no second report.
    const QString id = m_card->id;
    m_card.reset();
    Q_EMIT changed();
    send(id, QStringLiteral("dismiss"));
}

void HintsStore::takeCTA()
{
    dismiss();
}

void HintsStore::send(QString id, QString action)
{
    // The values go in as parameters, not captures: a coroutine keeps its parameters in its own
    // frame, while the captures would die with this temporary lambda at the end of the statement.
    // The client is passed by reference and must outlive the request. The store itself is not
    // used, so it may be destroyed meanwhile.
    detach([](APIClient& api, QString id, QString action) -> QCoro::Task<> {
        try {
            co_await api.markHint(id, action);
        } catch (const std::exception&) { }
    }(m_api, std::move(id), std::move(action)));
}

} // namespace pennafor

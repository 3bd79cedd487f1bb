/*
 * Shows the app-wide search results under the window's search field and opens the item a pressed
 * row stands for. Both model signals lead to sync, which creates, refreshes or removes the columns
 * according to showsResults. The columns call back the four row builders, which compose a label
 * and wrap it through row into a button. A press navigates first and then clears the search text,
 * which can bring control back to sync and remove the very columns the row sits in.
 */
#include "features/Search/UniversalSuggestions.h"

#include "core/CFormat.h"
#include "core/Format.h"
#include "core/session/Session.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/TokenLabel.h"
#include "design/records/EventRowView.h"
#include "design/records/TagView.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Search/SearchColumns.h"
#include "features/Search/SearchRowParts.h"
#include "features/Search/SuggestionRowButton.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/WindowSearchField.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pennafor {

UniversalSuggestions::UniversalSuggestions(
    const ShellEnvironment& env, std::function<void(int height)> reportHeight, QWidget* parent)
    : QWidget(parent)
    , m_env(env)
    , m_search(env.search)
    , m_reportHeight(std::move(reportHeight))
{
    setObjectName(QStringLiteral("universalSuggestions"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_search) {
        // Typing can make the results stale before new ones arrive, so text changes are watched as
        // well as results.
        for (auto signal : { &SearchModel::textChanged, &SearchModel::resultsChanged })
            connect(m_search, signal, this, &UniversalSuggestions::sync);
    }
    // Covers a model that already holds matching results when the panel is made; otherwise this
    // reports height 0.
    sync();
}

void UniversalSuggestions::install(std::function<ShellEnvironment()> env)
{
    // env is called for each panel built, not once at install, so a new panel gets the environment
    // of that moment.
    WindowSearchField::setSuggestionsFactory(
        [env](QWidget* panel, std::function<void(int)> reportHeight, std::function<void()>) -> QWidget* {
            return new UniversalSuggestions(env(), std::move(reportHeight), panel);
        });
}

bool UniversalSuggestions::showsResults(const SearchModel& search)
{
    // Results count only for the query they answer: after typing "rents" over results for "rent",
    // this is false until the new results are published, while "rent " with a trailing space still
    // matches.
    const QString query = SearchModel::trimmed(search.text());
    const SearchModel::Results& results = search.results();
    return SearchModel::isSearchable(query) && results.query == query
        && (!results.events.isEmpty() || !results.accounts.isEmpty() || !results.tags.isEmpty()
            || !results.budgets.isEmpty());
}

void UniversalSuggestions::sync()
{
    const bool shows = m_search && showsResults(*m_search);
    if (!shows) {
        if (m_columns) {
            // Hiding is immediate but deletion waits: a row's click can lead here through
            // clearText, and deleting now would destroy the button while it is still emitting
            // clicked(). With the pointer cleared, the next match builds new columns.
            m_columns->hide();
            m_columns->deleteLater();
            m_columns = nullptr;
        }
        // Height 0 is reported on the first sync and when results have just gone, not again on
        // each keystroke without results.
        if ((m_showed || m_firstSync) && m_reportHeight)
            m_reportHeight(0);
    } else {
        if (!m_columns) {
            SearchColumns::RowBuilders rows {
                [this](const EventDTO& e, QWidget* p) { return eventRow(e, p); },
                [this](const LimitDTO& b, QWidget* p) { return budgetRow(b, p); },
                [this](const TagDTO& t, QWidget* p) { return tagRow(t, p); },
                [this](const TransactionAccountDTO& a, QWidget* p) { return accountRow(a, p); },
            };
            // The height callback is copied, not moved: this panel still needs it to report 0 and
            // to hand to later columns.
            m_columns = new SearchColumns(m_search, std::move(rows), m_reportHeight, this);
            layout()->addWidget(m_columns);
        }
        const SearchModel::Results& results = m_search->results();
        // Runs on each sync with results, so columns that already exist get the new lists. Events
        // are not passed, as the columns take them from the model.
        m_columns->setLists(results.budgets, results.tags, results.accounts);
        m_columns->show();
    }
    m_showed = shows;
    m_firstSync = false;
}

SuggestionRowButton* UniversalSuggestions::row(
    QWidget* label, const QString& spoken, QWidget* parent, std::function<void()> action)
{
    auto* button = new SuggestionRowButton(parent);
    button->setLabel(label);
    // The pointer's rows are not keyboard stops, but a screen reader still
    // lists them: each reads what it shows.
    button->setAccessibleName(spoken);
    // The panel is the connection's context, so an action that captures it cannot run once the
    // panel is gone.
    connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    return button;
}

void UniversalSuggestions::clearText()
{
    if (m_search)
        m_search->setText(QString());
}

QWidget* UniversalSuggestions::eventRow(const EventDTO& event, QWidget* parent)
{
    auto* label = new EventRowView(event, EventRowView::Flavor::search(), m_env.feedSession, nullptr);
    label->setAmountOpensConverter(false);
    auto* padded = new QWidget;
    auto* padding = new QVBoxLayout(padded);
    padding->setContentsMargins(0, 2, 0, 2);
    padding->addWidget(label);
    const QString spoken = SearchRowParts::spokenEvent(label->model());
    // The press comes later than this call, so the action holds copies of the id and day and a
    // guarded pointer: if the navigator has gone, the press only clears the text. The other
    // builders follow the same pattern.
    QPointer<Navigator> navigator(m_env.navigator);
    const QString id = event.id;
    const QString day = event.forDate;
    // The amount does not open the converter here: the whole row is the button.
    return row(padded, spoken, parent, [this, navigator, id, day] {
        if (navigator)
            navigator->openEvent(id, day);
        clearText();
    });
}

QWidget* UniversalSuggestions::budgetRow(const LimitDTO& budget, QWidget* parent)
{
    auto* label = new QWidget;
    auto* column = new QVBoxLayout(label);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(SearchRowParts::symbolTitle(
        QStringLiteral("gauge.with.needle"), budget.name, Theme::secondaryLabel(), Typography::systemFont(13), label));
    auto* figures = new QHBoxLayout;
    figures->setSpacing(6);
    // The figures are in the base currency they were fetched in, which a
    // change in the settings since does not convert.
    const std::optional<QString> currency = m_search ? m_search->limitsBaseCurrency() : std::nullopt;
    const QString spent
        = tr("%1 of %2")
              .arg(Format::amount(budget.currentSpending, currency), Format::amount(budget.amountLimit, currency));
    // This label takes the spare width and elides, while the percentage beside it is set not to,
    // so the percentage stays whole in a narrow row.
    auto* spentLabel = SearchRowParts::text(spent, Theme::tertiaryLabel(), Typography::figures(10), label);
    spentLabel->setObjectName(QStringLiteral("budgetSpent"));
    figures->addWidget(spentLabel, 1);
    // The value is already in percent: 87.4 shows as 87%.
    auto* percent = SearchRowParts::text(cFormat("%.0f%%", budget.currentPercentage),
        budget.isTriggered ? Theme::amountNegative() : Theme::secondaryLabel(),
        Typography::figures(10, QFont::DemiBold), label);
    percent->setObjectName(QStringLiteral("budgetPercent"));
    percent->setElided(false);
    figures->addWidget(percent);
    column->addLayout(figures);
    QPointer<Navigator> navigator(m_env.navigator);
    const QString id = budget.id;
    return row(label, spokenRow({ budget.name, spent, percent->text() }), parent, [this, navigator, id] {
        if (navigator)
            navigator->openBudget(id);
        clearText();
    });
}

QWidget* UniversalSuggestions::tagRow(const TagDTO& tag, QWidget* parent)
{
    auto* label = new QWidget;
    auto* line = new QHBoxLayout(label);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(7);
    // The dot follows the id, so it keeps its colour across renames.
    const QList<ThemeColor>& slots = Theme::seriesSlots();
    // The hash modulo the slot count picks the colour: a hash of 21 over 8 slots gives slot 5. The
    // list must not be empty, as the modulo would then divide by zero.
    auto* dot = SearchRowParts::dot(slots.at(int(Theme::fnv1a(tag.id) % quint32(slots.size()))), 8, label);
    dot->setObjectName(QStringLiteral("tagDot"));
    line->addWidget(dot, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    TagView::Options options;
    options.id = tag.id;
    options.flavor = TagView::Flavor::Option;
    options.size = 12;
    texts->addWidget(new TagView(tag.name, options, label), 0, Qt::AlignLeft);
    texts->addWidget(SearchRowParts::text(
        tr("Show in Accounts & Tags"), Theme::quaternaryLabel(), Typography::systemFont(10), label));
    line->addLayout(texts, 1);
    QPointer<Navigator> navigator(m_env.navigator);
    const QString id = tag.id;
    return row(label, spokenRow({ tag.name, tr("Show in Accounts & Tags") }), parent, [this, navigator, id] {
        if (navigator)
            navigator->openInventory(id, std::nullopt);
        clearText();
    });
}

QWidget* UniversalSuggestions::accountRow(const TransactionAccountDTO& account, QWidget* parent)
{
    auto* label = new QWidget;
    auto* column = new QVBoxLayout(label);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(SearchRowParts::symbolTitle(
        QStringLiteral("creditcard"), account.name, Theme::secondaryLabel(), Typography::systemFont(13), label));
    const std::optional<QString> currency
        = m_env.appSession ? m_env.appSession->currencyCode(account.id) : std::nullopt;
    // Zero counts as non-negative: only a balance below 0 takes the negative colour.
    auto* balance = SearchRowParts::text(Format::amount(account.lifetimeBalance, currency),
        account.lifetimeBalance < 0 ? Theme::amountNegative() : Theme::secondaryLabel(), Typography::figures(11),
        label);
    balance->setObjectName(QStringLiteral("accountBalance"));
    column->addWidget(balance);
    column->addWidget(SearchRowParts::text(
        tr("Show in Accounts & Tags"), Theme::quaternaryLabel(), Typography::systemFont(10), label));
    QPointer<Navigator> navigator(m_env.navigator);
    const QString id = account.id;
    const QString spoken = spokenRow({ account.name, balance->text(), tr("Show in Accounts & Tags") });
    // openInventory takes the tag id first and the account id second, so an account leaves the
    // first empty, the reverse of tagRow.
    return row(label, spoken, parent, [this, navigator, id] {
        if (navigator)
            navigator->openInventory(std::nullopt, id);
        clearText();
    });
}

} // namespace pennafor

/*
 * Keeps the page of one tag level with the store's tag report and with the session's tags,
 * accounts and members. Choices and the active group go through applyParams(), which starts a
 * reload when its key differs; the store's change signal then runs refresh(), which replaces only
 * the sections whose basis is no longer the one shown. The sections share one layout under the
 * command bar: a placeholder, or the drill-down followed by the accounts card. Their places are
 * worked out from the widget above them, so the order in which they are shown matters.
 */
#include "features/Charts/TagInsightsPage.h"

#include "core/Format.h"
#include "core/api/APIClient.h"
#include "core/charts/ChartsStore.h"
#include "core/charts/ChartsText.h"
#include "core/session/Session.h"
#include "design/charts/ChartCard.h"
#include "design/charts/HBarRow.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/Placard.h"
#include "design/kit/ToolbarButton.h"
#include "design/lists/LetGo.h"
#include "design/theme/Theme.h"
#include "features/Charts/ChartsChoices.h"
#include "features/Charts/InsightCommandBar.h"
#include "features/Charts/InsightPageParts.h"
#include "features/Charts/LowerSections.h"
#include "features/Charts/TagDrilldown.h"
#include "support/Navigator.h"
#include "support/ShellSession.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pennafor {

namespace { } // namespace

TagInsightsPage::TagInsightsPage(QString tagID, const ShellEnvironment& env, QWidget* parent, APIClient* api)
    : SectionFrame(chartsTr("Tag insights"), env, parent)
    , m_env(env)
    , m_tagID(std::move(tagID))
{
    setObjectName(QStringLiteral("tagInsightsPage"));
    setSubtitle(chartsTr("Tag insights"));
    // The command bar takes references to the store and the choices, so both are made before it.
    m_store = new ChartsStore(api ? *api : APIClient::shared(), this);
    m_choices = new ChartsChoices(this);
    InsightPageParts::addBackButton(*this, env.navigator);
    auto* exporting = new ToolbarButton(chartsTr("Export PDF"), QStringLiteral("square.and.arrow.up"), this);
    exporting->setObjectName(QStringLiteral("insightExport"));
    connect(exporting, &QToolButton::clicked, this, [this] {
        // The tag is looked up at the click, so the export gets its current name, and a tag the
        // session does not have opens no sheet.
        const auto tag = m_env.appSession ? m_env.appSession->tag(m_tagID) : std::nullopt;
        if (m_env.navigator && tag)
            m_env.navigator->setExportSheet(Navigator::ExportSheet::tag(tag->id, tag->name));
    });
    toolbarItems()->addWidget(exporting);

    auto parts = InsightPageParts::frame(*this);
    m_stack = parts.stack;
    m_blocks = parts.blocks;
    m_bar = new InsightCommandBar(*m_choices, *m_store, env.session, env.appSession, env.navigator, true, this);
    m_blocks->addWidget(m_bar);

    // Sections are later inserted by index ahead of this stretch, which takes up the height left
    // below them.
    m_blocks->addStretch(1);

    connect(m_choices, &ChartsChoices::changed, this, &TagInsightsPage::applyParams);
    // Once per change of the store: a new choice loads the tag again, and the
    // page follows when its report is in.
    connect(m_store, &ChartsStore::changed, this, &TagInsightsPage::refresh);
    if (env.session) {
        connect(env.session, &ShellSession::activeGroupIDChanged, this, &TagInsightsPage::applyParams);
        connect(env.session, &ShellSession::membersChanged, this, &TagInsightsPage::refresh);
    }
    if (env.appSession) {
        connect(env.appSession, &Session::tagsChanged, this, &TagInsightsPage::refresh);
        connect(env.appSession, &Session::accountsChanged, this, &TagInsightsPage::refresh);
    }
    // The first refresh() gives the page a state and a body from what the session and store
    // already hold; applyParams() then starts the load, whose changes lead back to refresh().
    refresh();
    applyParams();
}

TagInsightsPage::~TagInsightsPage() = default;

void TagInsightsPage::endLiveWork()
{
    m_store->stop();
}

ChartCard* TagInsightsPage::accountsCard() const
{
    return m_accounts.as<ChartCard>();
}

int TagInsightsPage::drilldownBuilds() const
{
    return m_drilldown.builds();
}

// Group, tag and choices all go into the key, so a choice that is to cause a reload has to be
// reflected in it.
QString TagInsightsPage::taskKey() const
{
    return InsightPages::taskKey(
        m_env.session ? m_env.session->activeGroupID() : std::nullopt, m_tagID, *m_choices, true);
}

void TagInsightsPage::applyParams()
{
    const QString key = taskKey();
    // Both the choices and the session can signal without altering the key; returning here keeps
    // such signals from loading the same report again.
    if (key == m_lastKey)
        return;
    // The key is kept even when there is no group to load for, so a group that arrives later gets
    // through only by producing a different key.
    m_lastKey = key;
    const auto group = m_env.session ? m_env.session->activeGroupID() : std::nullopt;
    if (!group)
        return;
    // One change: the page follows once the tag is in for the new choices.
    const ChartsStore::Step change(*m_store);
    // The reload takes no arguments, so the parameters and the tag have to be in the store before
    // it is called.
    m_store->setParams(m_choices->storeParams(*group, ChartsStore::Params::Mode::Tag));
    m_store->setSelectedTagID(m_tagID);
    // The coroutine starts at once and runs on after this local task is gone. Nothing waits for it
    // here; its outcome reaches the page through ChartsStore::changed.
    QCoro::Task<> reloading = m_store->reloadTagIfNeeded();
    Q_UNUSED(reloading);
}

std::optional<QList<TagInsightsPage::AccountRow>> TagInsightsPage::accountSplit(
    const TagsReportDTO& report, const QList<TransactionAccountDTO>& accounts)
{
    if (report.topEvents.isEmpty())
        return std::nullopt;
    QList<AccountRow> rows;
    for (const TopEventDTO& e : report.topEvents) {
        if (e.isOther)
            continue;
        // Rows are merged by account name, in order of first appearance. Events of Cash -30, Card
        // 50 and Cash -40 give Cash -70 and Card 50, and the sort below puts Cash first because 70
        // is more than 50.
        auto row = std::find_if(rows.begin(), rows.end(), [&](const AccountRow& r) { return r.name == e.accountName; });
        if (row == rows.end()) {
            rows.append({ std::nullopt, e.accountName, 0 });
            // Appending can move the list's storage, so the iterator is taken again instead of
            // reusing the one from the search.
            row = rows.end() - 1;
        }
        // The sum keeps its signs, so income and spending on one account offset each other: 30 and
        // -30 leave a row with total 0.
        row->total += e.baseAmount;
    }
    // A name that matches no account leaves the row without an ID; accountsCard() still draws its
    // bar but does not make it clickable.
    for (AccountRow& row : rows) {
        const auto account = std::find_if(
            accounts.begin(), accounts.end(), [&](const TransactionAccountDTO& a) { return a.name == row.name; });
        if (account != accounts.end())
            row.id = account->id;
    }
    // The sort is stable, so accounts with equal magnitudes stay in the order in which the report
    // first named them.
    std::stable_sort(rows.begin(), rows.end(),
        [](const AccountRow& a, const AccountRow& b) { return std::fabs(a.total) > std::fabs(b.total); });
    return rows;
}

void TagInsightsPage::refresh()
{
    const Session* session = m_env.appSession;
    const auto tag = session ? session->tag(m_tagID) : std::nullopt;
    if (tag) {
        m_state = State::Page;
        setTitle(tag->name);
    } else {
        // A session with an empty tag list counts as still loading, since tagsChanged may yet
        // bring the tag; only a filled list without it means not found.
        m_state = session && !session->tags().isEmpty() ? State::NotFound : State::Loading;
    }
    InsightPageParts::showState(*m_stack, int(m_state),
        { QStringLiteral("tag"), chartsTr("Tag not found"),
            chartsTr("It may have been deleted, or belongs to another group.") });

    const ChartsStore& s = *m_store;
    QWidget* content = m_blocks->parentWidget();
    // A report wins over loading, so a reload that still has the old report stays on Body::Report
    // and does not fall back to the spinner.
    const Body body = s.tagsReport() ? Body::Report : s.tagLoading() ? Body::Loading : Body::Empty;
    const auto drilldown
        = TagDrilldown::Basis::ofStore(s, m_env.session ? m_env.session->members() : QList<GroupUserDTO> {},
            session ? session->tags() : QList<TagDTO> {});
    const auto accounts = session ? session->accounts() : QList<TransactionAccountDTO> {};
    const std::optional<QList<AccountRow>> split
        = s.tagsReport() ? accountSplit(*s.tagsReport(), accounts) : std::nullopt;
    // An absent split and an empty one both become absent rows here, so passing from one to the
    // other in the same currency does not count as a change.
    const AccountsBasis accountsBasis { split && !split->isEmpty() ? split : std::nullopt,
        s.tagsReport() ? s.tagsReport()->baseCurrencyCode : QString() };
    // While the tag loads again the page stays as it is, dimmed; it follows
    // the report once it is in.
    const bool due = body != m_body || !m_bodyBuilt
        || (body == Body::Report && drilldown && !s.tagLoading()
            && (m_drilldown.differs(*drilldown) || m_accountsShown != accountsBasis));
    // Nothing is rebuilt, yet the busy look must still follow the store. After a new choice with a
    // report held, the first pass ends here and dims the page; once loading is over, the bases are
    // compared and changed sections replaced.
    if (!due) {
        LowerSections::setBusy(content, s.tagLoading(), s.tagLoading());
        return;
    }

    // Made before any section is removed and alive to the end of the function, so it spans both
    // the removal and the new widgets.
    const FocusKeeper keepFocus(m_stack->parentWidget());
    const LetGo::Pass letGo;
    // The placeholder and the drill-down use this same slot; the clearing below makes sure that
    // only one of them holds it.
    const int top = m_blocks->indexOf(m_bar) + 1;
    if (body != m_body || !m_bodyBuilt) {
        // Another body: what the last one showed goes.
        m_bodyBuilt = true;
        m_body = body;
        m_drilldown.clear(*m_blocks);
        m_placeholder.clear(*m_blocks);
        m_accounts.clear(*m_blocks);
        // Without this reset, a report that returned with the same split after an empty period
        // would compare equal and leave the card out.
        m_accountsShown.reset();
    }
    if (m_body == Body::Loading) {
        m_placeholder.show(*m_blocks, top, InsightPageParts::spinner(200, content), m_body);
    } else if (m_body == Body::Empty) {
        auto* empty = new Placard({ QStringLiteral("tag"), chartsTr("Nothing in this period"),
                                      chartsTr("Try a longer period or a different account."), {}, {} },
            content);
        empty->setObjectName(QStringLiteral("insightEmpty"));
        empty->setMinimumHeight(240);
        m_placeholder.show(*m_blocks, top, empty, m_body);
    } else {
        // The arguments are evaluated before show() runs, so ofStore() is handed the drill-down
        // still in place while its replacement is being built.
        if (drilldown && m_drilldown.differs(*drilldown))
            m_drilldown.show(*m_blocks, top,
                TagDrilldown::ofStore(s, drilldown->members, session, m_env.feedSession,
                    TagDrilldown::navigatorActions(m_env.navigator, [this] { close(); }),
                    m_drilldown.as<TagDrilldown>(), content),
                *drilldown);
        // The card is placed by the drill-down's position, so this step has to follow the one
        // above.
        if (m_accountsShown != accountsBasis) {
            m_accountsShown = accountsBasis;
            if (accountsBasis.rows)
                m_accounts.show(*m_blocks, m_blocks->indexOf(m_drilldown.widget()) + 1,
                    accountsCard(*accountsBasis.rows, accountsBasis.currency, content), accountsBasis);
            else
                m_accounts.clear(*m_blocks);
        }
    }
    LowerSections::setBusy(content, s.tagLoading(), s.tagLoading());
}

ChartCard* TagInsightsPage::accountsCard(const QList<AccountRow>& split, const QString& currency, QWidget* parent)
{
    auto* card = new ChartCard(chartsTr("By accounts"), parent);
    card->setObjectName(QStringLiteral("byAccounts"));
    card->setBusy(m_store->tagLoading());
    card->content()->setSpacing(8);
    // The largest magnitude is the common scale of the bars. Totals of -70 and 50 give a scale of
    // 70 and bars of 70 and 50, while the amount text keeps the minus sign.
    double most = 0;
    for (const AccountRow& row : split)
        most = std::max(most, std::fabs(row.total));
    for (const AccountRow& row : split) {
        auto* bar = new HBarRow({ row.name, std::fabs(row.total), most, Format::amount(row.total, currency),
                                    Theme::accent(), true, std::nullopt },
            card);
        bar->setObjectName(QStringLiteral("account-") + row.name);
        if (row.id) {
            bar->setCursor(Qt::PointingHandCursor);
            bar->setToolTip(chartsTr("Account insights"));
            // The ID is copied into the handler, because the split it comes from need not outlive
            // this call.
            connect(bar, &HBarRow::clicked, this, [this, id = *row.id] { openAccount(id); });
        }
        card->content()->addWidget(bar);
    }
    return card;
}

void TagInsightsPage::openAccount(const QString& id)
{
    if (m_env.navigator)
        m_env.navigator->openAccountInsights(id);
}

void TagInsightsPage::close()
{
    if (!m_env.navigator)
        return;
    QList<Navigator::InsightPage> path = m_env.navigator->insightPath();
    // The kind is compared as well as the ID, so a page of another kind that happens to have the
    // same ID stays in the path.
    path.removeIf([this](const Navigator::InsightPage& page) {
        return page.kind == Navigator::InsightPage::Kind::Tag && page.id == m_tagID;
    });
    m_env.navigator->setInsightPath(path);
}

} // namespace pennafor

/*
 * Builds and runs the page for one account, around a store that loads its reports and an object
 * that holds the chosen period and filters. A changed choice or group goes through applyParams(),
 * which hands the store new parameters only when the page's key differs; the store's change signal
 * then leads to refresh(). Changes to members, accounts or tags go to refresh() directly.
 * refresh() works out which body to show, compares each part's inputs with what it last showed,
 * and builds or updates only what differs.
 */
#include "features/Charts/AccountInsightsPage.h"

#include "core/api/APIClient.h"
#include "core/charts/ChartsStore.h"
#include "core/charts/ChartsText.h"
#include "core/session/Session.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/AmountButton.h"
#include "design/kit/Placard.h"
#include "design/kit/TokenLabel.h"
#include "design/lists/LetGo.h"
#include "design/lists/PaintHold.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Charts/CategoriesSection.h"
#include "features/Charts/ChartsChoices.h"
#include "features/Charts/EventsSection.h"
#include "features/Charts/InsightCommandBar.h"
#include "features/Charts/InsightPageParts.h"
#include "features/Charts/LowerSections.h"
#include "features/Charts/TagDrilldown.h"
#include "support/Navigator.h"
#include "support/ShellSession.h"

#include <QCoreApplication>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <utility>

namespace pennafor {

namespace { } // namespace

AccountInsightsPage::AccountInsightsPage(
    QString accountID, const ShellEnvironment& env, QWidget* parent, APIClient* api)
    : SectionFrame(chartsTr("Account insights"), env, parent)
    , m_env(env)
    , m_accountID(std::move(accountID))
{
    setObjectName(QStringLiteral("accountInsightsPage"));
    setSubtitle(chartsTr("Account insights"));
    m_store = new ChartsStore(api ? *api : APIClient::shared(), this);
    m_choices = new ChartsChoices(this);
    InsightPageParts::addBackButton(*this, env.navigator);
    auto parts = InsightPageParts::frame(*this);
    m_stack = parts.stack;
    m_blocks = parts.blocks;
    QWidget* content = m_blocks->parentWidget();

    m_bar = new InsightCommandBar(*m_choices, *m_store, env.session, env.appSession, env.navigator, false, content);
    auto* lifetimeBox = new QWidget(m_bar);
    auto* lifetime = new QVBoxLayout(lifetimeBox);
    lifetime->setContentsMargins(0, 0, 0, 0);
    lifetime->setSpacing(1);
    lifetime->addWidget(new TokenLabel(chartsTr("Lifetime balance").toUpper(), Theme::tertiaryLabel(),
                            Typography::systemFont(9, QFont::DemiBold), lifetimeBox),
        0, Qt::AlignRight);
    QFont figure = Typography::systemFont(15, QFont::DemiBold);
    m_balance = new AmountButton(
        0, { std::nullopt, figure, Theme::amountPositive(), false, {}, 1, chartsTr("Lifetime balance") }, lifetimeBox);
    m_balance->setObjectName(QStringLiteral("lifetimeBalance"));
    lifetime->addWidget(m_balance, 0, Qt::AlignRight);
    // In the bar's own rows, so a narrow page wraps it with the controls.
    m_bar->setTrailingWidget(lifetimeBox);
    // The bar and the events section stay in this layout for the page's whole life, and refresh()
    // finds its insertion points by their indexes. The stretch added last keeps the blocks packed
    // at the top.
    m_blocks->addWidget(m_bar);

    m_events = new EventsSection(
        *m_store,
        [this](const QString& id, const QString& day) {
            if (m_env.navigator)
                m_env.navigator->openEvent(id, day);
        },
        m_env.feedSession, content);
    // Hidden until refresh() reaches a body with sections, which takes the hidden state as a
    // reason to fill and show it.
    m_events->hide();
    m_blocks->addWidget(m_events);
    m_blocks->addStretch(1);
    m_sections = std::make_unique<ChartSections>(*m_store, *m_blocks, content, env.appSession, env.feedSession,
        ChartSections::Actions::through(
            env.navigator, *m_choices, *m_store, [this](const QString& id) { selectTag(id); },
            [this](CategoriesSection::Mode mode) {
                m_categoriesMode = mode;
                // Built again after the click has been handled.
                QMetaObject::invokeMethod(this, &AccountInsightsPage::refresh, Qt::QueuedConnection);
            }));

    connect(m_choices, &ChartsChoices::changed, this, &AccountInsightsPage::applyParams);
    // Once per change of the store, however many of its fields it touched:
    // the sections stay while their reports load again, and only dim.
    connect(m_store, &ChartsStore::changed, this, &AccountInsightsPage::refresh);
    // Another group means other parameters, so it passes the key check; members only change how
    // loaded reports are drawn, so they need no new load.
    if (env.session) {
        connect(env.session, &ShellSession::activeGroupIDChanged, this, &AccountInsightsPage::applyParams);
        connect(env.session, &ShellSession::membersChanged, this, &AccountInsightsPage::refresh);
    }
    if (env.appSession) {
        connect(env.appSession, &Session::accountsChanged, this, &AccountInsightsPage::refresh);
        connect(env.appSession, &Session::tagsChanged, this, &AccountInsightsPage::refresh);
    }
    // Called in its own right, because applyParams() returns without touching the store while no
    // group is active, and the page would then have no body.
    refresh();
    applyParams();
}

AccountInsightsPage::~AccountInsightsPage() = default;

void AccountInsightsPage::endLiveWork()
{
    m_store->stop();
}

int AccountInsightsPage::builds(ChartSections::Section section) const
{
    return m_sections->builds(section);
}

int AccountInsightsPage::takes(ChartSections::Section section) const
{
    return m_sections->takes(section);
}

QString AccountInsightsPage::taskKey() const
{
    return InsightPages::taskKey(
        m_env.session ? m_env.session->activeGroupID() : std::nullopt, m_accountID, *m_choices, false);
}

// The key is remembered before the group is checked, so calls without a group return early and
// load nothing. The group is one of the key's inputs, so its arrival is what lets the load
// through.
void AccountInsightsPage::applyParams()
{
    const QString key = taskKey();
    if (key == m_lastKey)
        return;
    m_lastKey = key;
    const auto group = m_env.session ? m_env.session->activeGroupID() : std::nullopt;
    if (!group)
        return;
    ChartsStore::Params params = m_choices->storeParams(*group);
    params.accountID = m_accountID;
    m_store->setParamsReloadingTag(params);
}

// Changes the preset alone: the rest of the period, its anchor included, is carried over.
void AccountInsightsPage::showWholeYear()
{
    ChartsPeriod period = m_choices->period();
    period.preset = ChartsPeriod::Preset::Year;
    m_choices->setPeriod(period);
}

void AccountInsightsPage::selectTag(const QString& tagID)
{
    // A second click on the chosen category closes its drill-down.
    m_store->setSelectedTagID(m_store->selectedTagID() == tagID ? std::nullopt : std::optional<QString>(tagID));
}

// An account that is not found shows as 0. Zero counts as positive, so 0 takes the positive tone
// and -0.01 the negative one.
void AccountInsightsPage::syncBalance()
{
    const Session* session = m_env.appSession;
    const auto account = session ? session->account(m_accountID) : std::nullopt;
    const double balance = account ? account->lifetimeBalance : 0;
    m_balance->setAmount(balance, session ? session->currencyCode(m_accountID) : std::nullopt);
    m_balance->setTone(balance < 0 ? Theme::amountNegative() : Theme::amountPositive());
}

void AccountInsightsPage::refresh()
{
    const Session* session = m_env.appSession;
    const auto account = session ? session->account(m_accountID) : std::nullopt;
    if (account) {
        m_state = State::Page;
        setTitle(account->name);
    } else {
        // An empty account list is read as not loaded yet, so the account is called missing only
        // once other accounts are there.
        m_state = session && !session->accounts().isEmpty() ? State::NotFound : State::Loading;
    }
    // The state's number is the index in the stack, so the order of State must match the order of
    // the stack's pages.
    InsightPageParts::showState(*m_stack, int(m_state),
        { QStringLiteral("creditcard"), chartsTr("Account not found"),
            chartsTr("It may have been deleted, or belongs to another group.") });
    syncBalance();

    const ChartsStore& s = *m_store;
    const bool busy = s.refreshing();
    QWidget* content = m_blocks->parentWidget();
    Body body = Body::Sections;
    // The first load wins over everything else. Without an overview the body is Sections, since
    // only an overview that counts 0 events makes it Empty.
    if (s.firstLoad())
        body = Body::Loading;
    else if (s.overview() && s.overview()->eventCount == 0)
        body = Body::Empty;
    const ChartSections::Context context { m_env.session ? m_env.session->members() : QList<GroupUserDTO> {},
        session ? session->tags() : QList<TagDTO> {}, false, m_categoriesMode };
    const bool incomeShown = s.income() && s.income()->totalIncome > 0;
    // With no income to show, a widget still standing is itself the change: when the total falls
    // from 500 to 0, this is true and the section is cleared below.
    const bool incomeDue = incomeShown ? m_income.differs(*s.income()) : m_income.widget() != nullptr;
    const bool eventsDue = m_eventsShown != std::pair { s.eventGroups(), context.tags };
    // m_body starts as Loading, so without m_bodyBuilt a first refresh that is still loading would
    // find nothing changed and never put up the spinner.
    const bool due = body != m_body || !m_bodyBuilt
        || (body == Body::Sections && (m_sections->due(context) || incomeDue || eventsDue));
    // The busy state can change while every input stays the same, so the look is brought up to
    // date here too.
    if (!due) {
        showLook();
        return;
    }

    // This and the pass below live until the function returns, so they span every removal and
    // build that follows.
    const FocusKeeper keepFocus(m_stack->parentWidget());
    const LetGo::Pass letGo;
    // Where anything is built: painted once, settled; held at the scroll
    // area's viewport, which the column's new height marks for painting too.
    // Sections that take their figures in place repaint only what changed.
    bool held = false;
    // The exchange returns the old flag, so however many parts call this in one refresh, the hold
    // is asked for once, and not at all when nothing is built.
    const auto building = [&] {
        if (!std::exchange(held, true))
            PaintHold::untilSettled(content->parentWidget());
    };
    // The place just under the command bar: with the bar at index 0, this is 1.
    const int head = m_blocks->indexOf(m_bar) + 1;
    if (body != m_body || !m_bodyBuilt) {
        // Another body: what the last one showed goes.
        building();
        m_bodyBuilt = true;
        m_body = body;
        m_sections->clear();
        m_income.clear(*m_blocks);
        m_events->hide();
        m_placeholder.clear(*m_blocks);
    }
    if (m_body == Body::Loading && !m_placeholder.widget()) {
        building();
        m_placeholder.show(*m_blocks, head, InsightPageParts::spinner(200, content), m_body);
    } else if (m_body == Body::Empty && !m_placeholder.widget()) {
        building();
        auto* empty = new Placard({ QStringLiteral("creditcard"), chartsTr("Nothing in this period"),
                                      chartsTr("This account has no events in the selected period."),
                                      chartsTr("Show the whole year"), QStringLiteral("calendar") },
            content);
        empty->setObjectName(QStringLiteral("insightEmpty"));
        empty->setMinimumHeight(240);
        connect(empty, &Placard::actionTriggered, this, &AccountInsightsPage::showWholeYear);
        m_placeholder.show(*m_blocks, head, empty, m_body);
    } else if (m_body == Body::Sections) {
        // The patterns under the events.
        m_sections->update(context, head, m_events, building);
        if (!incomeShown) {
            // A section already there is first offered the new figures; one is built only when
            // take() returns false. It goes in at the events' index, directly above them, looked
            // up after the sections' update, which may have shifted it.
            m_income.clear(*m_blocks);
        } else if (incomeDue
            && !m_income.take<IncomeSection>(*s.income(), [&](auto& income) { return income.take(*s.income()); })) {
            building();
            m_income.show(
                *m_blocks, m_blocks->indexOf(m_events), new IncomeSection(*s.income(), busy, content), *s.income());
        }
        // A change of body hides the events without clearing m_eventsShown, so equal data alone
        // must not skip them. isHidden() tells of an explicit hide, whereas isVisible() would also
        // be false while the whole page is off screen.
        if (eventsDue || m_events->isHidden()) {
            building();
            m_eventsShown = { s.eventGroups(), context.tags };
            m_events->refresh();
            m_events->show();
        }
    }
    showLook();
}

void AccountInsightsPage::showLook()
{
    // The sections stay while their reports load again, and only dim.
    m_busyLook.show(m_blocks->parentWidget(), m_store->refreshing(), m_store->tagLoading());
    // A tag still loading does not hold this back; only the refresh of the reports does.
    if (!m_store->refreshing())
        m_events->settle();
}

} // namespace pennafor

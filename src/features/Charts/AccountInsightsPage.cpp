#include "features/Charts/AccountInsightsPage.h"

#include "core/api/APIClient.h"
#include "core/charts/ChartsStore.h"
#include "core/charts/ChartsText.h"
#include "core/session/Session.h"
#include "design/AdaptiveBoxLayout.h"
#include "design/AmountButton.h"
#include "design/FocusKeeper.h"
#include "design/PaintHold.h"
#include "design/Placard.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"
#include "features/Charts/CashflowSection.h"
#include "features/Charts/CategoriesSection.h"
#include "features/Charts/ChartsChoices.h"
#include "features/Charts/EventsSection.h"
#include "features/Charts/InsightCommandBar.h"
#include "features/Charts/InsightPageParts.h"
#include "features/Charts/LowerSections.h"
#include "features/Charts/MonthsSection.h"
#include "features/Charts/PulseSection.h"
#include "features/Charts/TagDrilldown.h"
#include "support/Navigator.h"
#include "support/ShellSession.h"

#include <QCoreApplication>
#include <QStackedLayout>
#include <QVBoxLayout>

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
    m_balance = new AmountButton(0, { std::nullopt, figure, Theme::amountPositive(), false, {} }, lifetimeBox);
    m_balance->setObjectName(QStringLiteral("lifetimeBalance"));
    lifetime->addWidget(m_balance, 0, Qt::AlignRight);
    // In the bar's own rows, so a narrow page wraps it with the controls.
    m_bar->setTrailingWidget(lifetimeBox);
    m_blocks->addWidget(m_bar);

    m_events = new EventsSection(
        *m_store,
        [this](const QString& id, const QString& day) {
            if (m_env.navigator)
                m_env.navigator->openEvent(id, day);
        },
        m_env.feedSession, content);
    m_events->setProperty("keep", true);
    m_events->hide();

    connect(m_choices, &ChartsChoices::changed, this, &AccountInsightsPage::applyParams);
    for (auto signal : { &ChartsStore::reportsChanged, &ChartsStore::tagReportChanged,
             &ChartsStore::selectedTagIDChanged, &ChartsStore::firstLoadChanged, &ChartsStore::tagLoadingChanged })
        connect(m_store, signal, this, &AccountInsightsPage::rebuild);
    // The sections stay while their reports load again: they only dim.
    connect(m_store, &ChartsStore::refreshingChanged, this, [this, content] {
        LowerSections::setBusy(content, m_store->refreshing(), m_store->tagLoading());
    });
    if (env.session) {
        connect(env.session, &ShellSession::activeGroupIDChanged, this, &AccountInsightsPage::applyParams);
        connect(env.session, &ShellSession::membersChanged, this, &AccountInsightsPage::rebuild);
    }
    if (env.appSession)
        connect(env.appSession, &Session::accountsChanged, this, &AccountInsightsPage::rebuild);
    rebuild();
    applyParams();
}

QString AccountInsightsPage::taskKey() const
{
    return InsightPages::taskKey(
        m_env.session ? m_env.session->activeGroupID() : std::nullopt, m_accountID, *m_choices, false);
}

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

void AccountInsightsPage::syncBalance()
{
    const Session* session = m_env.appSession;
    const auto account = session ? session->account(m_accountID) : std::nullopt;
    const double balance = account ? account->lifetimeBalance : 0;
    m_balance->setAmount(balance, session ? session->currencyCode(m_accountID) : std::nullopt);
    m_balance->setTone(balance < 0 ? Theme::amountNegative() : Theme::amountPositive());
}

void AccountInsightsPage::rebuild()
{
    const FocusKeeper keepFocus(m_stack->parentWidget());
    const Session* session = m_env.appSession;
    const auto account = session ? session->account(m_accountID) : std::nullopt;
    if (account) {
        m_state = State::Page;
        setTitle(account->name);
    } else {
        m_state = session && !session->accounts().isEmpty() ? State::NotFound : State::Loading;
    }
    InsightPageParts::showState(*m_stack, int(m_state),
        { QStringLiteral("creditcard"), chartsTr("Account not found"),
            chartsTr("It may have been deleted, or belongs to another group.") });
    syncBalance();

    InsightPageParts::clearAfter(*m_blocks, m_bar);
    QWidget* content = m_blocks->parentWidget();
    // Painted once, settled; held at the scroll area's viewport, which the
    // column's new height marks for painting too.
    PaintHold::untilSettled(content->parentWidget());

    const ChartsStore& s = *m_store;
    const bool busy = s.refreshing();
    m_events->hide();
    if (s.firstLoad()) {
        m_body = Body::Loading;
        m_blocks->addWidget(InsightPageParts::spinner(200, content));
    } else if (s.overview() && s.overview()->eventCount == 0) {
        m_body = Body::Empty;
        auto* empty = new Placard({ QStringLiteral("creditcard"), chartsTr("Nothing in this period"),
                                      chartsTr("This account has no events in the selected period."),
                                      chartsTr("Show the whole year"), QStringLiteral("calendar") },
            content);
        empty->setObjectName(QStringLiteral("insightEmpty"));
        empty->setMinimumHeight(240);
        connect(empty, &Placard::actionTriggered, this, &AccountInsightsPage::showWholeYear);
        m_blocks->addWidget(empty);
    } else {
        m_body = Body::Sections;
        m_blocks->addWidget(new PulseSection(s.overview(), s.income(), s.patterns(), busy, content));
        m_blocks->addWidget(new CashflowSection(s.flow(), busy, content));
        // Categories beside months while both fit; one over the other on a narrow page.
        auto* categoriesRow = new QWidget(content);
        auto* row = new AdaptiveBoxLayout(categoriesRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(14);
        auto* categories = new CategoriesSection(
            { s.overview(), busy, s.selectedTagID(), {}, m_categoriesMode, session },
            [this](const QString& id) { selectTag(id); },
            [this](CategoriesSection::Mode mode) {
                m_categoriesMode = mode;
                QMetaObject::invokeMethod(this, &AccountInsightsPage::rebuild, Qt::QueuedConnection);
            },
            [this] {
                if (m_env.navigator)
                    m_env.navigator->setSection(AppSection::Inventory);
            },
            categoriesRow);
        row->addWidget(categories, 1, Qt::AlignTop);
        auto* months = new MonthsSection(
            s.flow(), busy, [this](int index, int count) { m_choices->zoomToMonth(index, count); }, categoriesRow);
        months->setFixedWidth(300);
        row->addWidget(months, 0, Qt::AlignTop);
        m_blocks->addWidget(categoriesRow);
        if (s.selectedTagID()) {
            m_blocks->addWidget(TagDrilldown::ofStore(s,
                m_env.session ? m_env.session->members() : QList<GroupUserDTO> {}, session, m_env.feedSession,
                TagDrilldown::navigatorActions(m_env.navigator, [this] { m_store->setSelectedTagID(std::nullopt); }),
                content));
        }
        if (s.income() && s.income()->totalIncome > 0)
            m_blocks->addWidget(new IncomeSection(*s.income(), busy, content));
        m_events->refresh();
        m_events->show();
        m_blocks->addWidget(m_events);
        if (s.patterns())
            m_blocks->addWidget(new PatternsSection(*s.patterns(), busy, content));
    }
    m_blocks->addStretch(1);
}

} // namespace pennafor

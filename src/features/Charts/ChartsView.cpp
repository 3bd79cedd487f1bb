#include "features/Charts/ChartsView.h"
#include "design/kit/BusySpinner.h"
#include "support/ScrollMotion.h"

#include "core/AppNotices.h"
#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/charts/ChartsStore.h"
#include "core/charts/ChartsText.h"
#include "core/session/Session.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/Placard.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/WindowBackdrop.h"
#include "design/layout/ViewportWidth.h"
#include "design/lists/LetGo.h"
#include "design/lists/PaintHold.h"
#include "design/lists/PassBudget.h"
#include "design/theme/Theme.h"
#include "features/Charts/ChartSections.h"
#include "features/Charts/ChartsChoices.h"
#include "features/Charts/EventsSection.h"
#include "features/Charts/KeptSection.h"
#include "features/Charts/LowerSections.h"
#include "features/Charts/TagDrilldown.h"
#include "support/AppSection.h"
#include "support/Navigator.h"
#include "support/ShellSession.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace pennafor {

namespace {

/// The partners' split, or the invite card in its place.
struct PartnersInputs {
    std::optional<PartnersReportDTO> report;
    QList<GroupUserDTO> members;
    QList<TagDTO> tags; ///< for the icons by partner
    bool operator==(const PartnersInputs&) const = default;
};

struct EventsInputs {
    std::optional<EventGroupsPageDTO> groups;
    QList<TagDTO> tags; ///< for the icons
    bool operator==(const EventsInputs&) const = default;
};

} // namespace

/// The canvas's sections and what each was built from.
struct ChartsView::Built {
    std::unique_ptr<ChartSections> head; ///< and the patterns
    KeptSection<IncomeReportDTO> income;
    KeptSection<PartnersInputs> partners;
    KeptSection<CurrencyTotalsReportDTO> currencies;
    /// The events section stays; it shows a new page of groups when told.
    std::optional<EventsInputs> events;
    /// The session's tags sorted by name, and the list they were sorted from.
    QList<TagDTO> tagsSorted;
    QList<TagDTO> tagsSortedFrom;
};

ChartsView::ChartsView(const ShellEnvironment& env, QWidget* parent, APIClient* api)
    : SectionFrame(AppSections::title(AppSection::Charts), env, parent)
    , m_env(env)
    , m_built(std::make_unique<Built>())
{
    m_store = new ChartsStore(api ? *api : APIClient::shared(), this);
    m_choices = new ChartsChoices(this);
    m_restBeforeBuild = new QTimer(this);
    m_restBeforeBuild->setSingleShot(true);
    m_restBeforeBuild->setInterval(PassBudget::kRestDelayMs);
    connect(m_restBeforeBuild, &QTimer::timeout, this, &ChartsView::refresh);
    ChartsCommandBar::Parts barParts;
    barParts.accountLabel = true;
    m_bar = new ChartsCommandBar(*m_choices, *m_store, env.session, env.appSession, env.navigator, barParts, this);
    contentLayout()->addWidget(m_bar);
    contentLayout()->addWidget(new SeparatorLine(Qt::Horizontal, this));

    auto* canvas = new WindowBackdrop(this);
    m_stack = new QStackedLayout(canvas);
    auto* loading = new WindowBackdrop(canvas);
    auto* spin = new QVBoxLayout(loading);
    auto* progress = new BusySpinner(BusySpinner::Size::Small, loading);
    progress->setObjectName(QStringLiteral("chartsSpinner"));
    spin->addWidget(progress, 0, Qt::AlignCenter);
    m_stack->addWidget(loading);
    m_placardPage = new WindowBackdrop(canvas);
    new QVBoxLayout(m_placardPage);
    m_stack->addWidget(m_placardPage);
    m_scroll = new QScrollArea(canvas);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // No Tab stop of its own: Tab scrolls each control it reaches into view,
    // and the page keys pressed on one scroll the page past the charts.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    nameAfterTitle(m_scroll);
    m_sections = new WindowBackdrop;
    holdToViewportWidth(m_sections);
    m_rows = new QVBoxLayout(m_sections);
    m_rows->setContentsMargins(14, 14, 14, 14);
    m_rows->setSpacing(14);
    m_scroll->setWidget(m_sections);
    m_scrollMotion = new ScrollMotion(m_scroll->verticalScrollBar(), this);
    m_stack->addWidget(m_scroll);
    contentLayout()->addWidget(canvas, 1);

    m_events = new EventsSection(
        *m_store, [this](const QString& id, const QString& day) { openEvent(id, day); }, m_env.feedSession, m_sections);
    // The events row stays; the sections come and go around it.
    m_rows->addWidget(LowerSections::eventsRow(m_events, m_sections));
    m_rows->addStretch(1);
    m_built->head = std::make_unique<ChartSections>(*m_store, *m_rows, m_sections, env.appSession, env.feedSession,
        ChartSections::Actions::through(
            env.navigator, *m_choices, *m_store, [this](const QString& id) { selectTag(id); },
            [this](CategoriesSection::Mode mode) {
                m_categoriesMode = mode;
                m_jumpPending = false;
                // Built again after the click has been handled.
                QMetaObject::invokeMethod(this, &ChartsView::refresh, Qt::QueuedConnection);
            }));

    // The user scrolling (wheel, keys, the bar) takes over from a jump.
    connect(m_scroll->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &ChartsView::dropJump);
    connect(m_scroll->verticalScrollBar(), &QAbstractSlider::rangeChanged, this, &ChartsView::followJump);
    connect(m_scrollMotion, &QAbstractAnimation::finished, this, &ChartsView::endJumpIfDone);

    connect(m_choices, &ChartsChoices::changed, this, &ChartsView::applyParams);
    connect(m_bar, &ChartsCommandBar::jumpRequested, this, &ChartsView::jumpTo);
    // Another tag, or none: a jump still waiting for the previous one's report is over.
    connect(m_store, &ChartsStore::selectedTagIDChanged, this, [this] { m_jumpPending = false; });
    // Once per change of the store, however many of its fields it touched.
    connect(m_store, &ChartsStore::changed, this, &ChartsView::refresh);
    if (env.session) {
        connect(env.session, &ShellSession::activeGroupIDChanged, this, &ChartsView::onGroupChanged);
        connect(env.session, &ShellSession::membersChanged, this, &ChartsView::refresh);
        connect(env.session, &ShellSession::contextGroupIDChanged, this, &ChartsView::refresh);
        m_lastGroup = env.session->activeGroupID();
    }
    if (env.appSession)
        connect(env.appSession, &Session::tagsChanged, this, &ChartsView::refresh);
    connect(&AppNotices::instance(), &AppNotices::domain, this, &ChartsView::apply);
    showCanvas();
    applyParams();
}

ChartsView::~ChartsView() = default;

void ChartsView::endLiveWork()
{
    // No build comes for a screen that goes, and no report answers it.
    m_restBeforeBuild->stop();
    m_store->stop();
}

int ChartsView::count(Section section, bool takes) const
{
    const Built& b = *m_built;
    using Head = ChartSections::Section;
    const auto head = [&](Head h) { return takes ? b.head->takes(h) : b.head->builds(h); };
    const auto kept = [takes](const auto& k) { return takes ? k.takes() : k.builds(); };
    switch (section) {
    case Section::Pulse:
        return head(Head::Pulse);
    case Section::Cashflow:
        return head(Head::Cashflow);
    case Section::Categories:
        return head(Head::Categories);
    case Section::Months:
        return head(Head::Months);
    case Section::Drilldown:
        return head(Head::Drilldown);
    case Section::Income:
        return kept(b.income);
    case Section::Partners:
        return kept(b.partners);
    case Section::Patterns:
        return head(Head::Patterns);
    case Section::Currencies:
        return kept(b.currencies);
    }
    return 0;
}

int ChartsView::builds(Section section) const
{
    return count(section, false);
}

int ChartsView::takes(Section section) const
{
    return count(section, true);
}

QString ChartsView::taskKey() const
{
    const auto range = m_choices->period().range();
    const auto group = m_env.session ? m_env.session->activeGroupID() : std::nullopt;
    return group.value_or(QString()) + u'|' + range.from + u'|' + range.to + u'|'
        + m_choices->accountID().value_or(QStringLiteral("all")) + u'|' + m_choices->sortedMemberIDs().join(u',') + u'|'
        + enumRawText(m_choices->measure());
}

void ChartsView::applyParams()
{
    const QString key = taskKey();
    if (key == m_lastKey)
        return;
    m_lastKey = key;
    m_jumpPending = false; // a new choice keeps the canvas where the user has it
    const auto group = m_env.session ? m_env.session->activeGroupID() : std::nullopt;
    if (!group)
        return;
    m_store->setParamsReloadingTag(m_choices->storeParams(*group));
}

void ChartsView::onGroupChanged()
{
    // The account and member filters name the previous group's records.
    const auto group = m_env.session ? m_env.session->activeGroupID() : std::nullopt;
    if (group != m_lastGroup) {
        m_lastGroup = group;
        m_awaitingGroup = true;
        m_restBeforeBuild->stop();
        const QSignalBlocker block(m_choices);
        m_choices->setAccountID(std::nullopt);
        m_choices->setMemberIDs({});
    }
    m_bar->refreshMenus();
    applyParams();
    refresh();
}

bool ChartsView::waitingForGroup()
{
    if (m_awaitingGroup && m_env.session) {
        const auto group = m_env.session->activeGroupID();
        const auto& params = m_store->params();
        const bool reports = !group || (params && params->groupID == *group && !m_store->refreshing());
        const bool context = !group || m_env.session->contextGroupID() == group;
        if (reports && context) {
            // The new group is all in. The thread rests a frame before building
            // its screen, so that the switch with the replies that came before,
            // and the build with its first paint, are two short stretches rather
            // than one long one; input and the spinner go on in between.
            m_restBeforeBuild->start();
        }
        m_awaitingGroup = !(reports && context);
    } else {
        m_awaitingGroup = false;
    }
    return m_awaitingGroup || m_restBeforeBuild->isActive();
}

void ChartsView::apply(const DomainBroadcast& broadcast)
{
    if (DomainEvents::staleReports(broadcast.type))
        m_store->realtimeTick();
}

void ChartsView::selectTag(const QString& tagID)
{
    if (m_store->selectedTagID() == tagID)
        m_store->setSelectedTagID(std::nullopt);
    else
        m_store->setSelectedTagID(tagID);
    if (m_store->selectedTagID())
        jumpTo(ChartsCommandBar::Anchor::Categories);
}

int ChartsView::anchorTop(ChartsCommandBar::Anchor anchor) const
{
    QWidget* target = m_anchors.value(anchor);
    if (!target)
        return -1;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    return std::clamp(target->mapTo(m_sections, QPoint(0, 0)).y(), bar->minimum(), bar->maximum());
}

void ChartsView::settleCanvas()
{
    // Rows added to the shown canvas would appear only on the event loop's next
    // pass; laid out hidden they take no room, the canvas shrinks to its top
    // and the scroll position is lost. So they show now, and the scroll area
    // takes the canvas's new height at once.
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget* row = m_rows->itemAt(i)->widget();
        if (row && !(row->isHidden() && row->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            row->show();
    }
    m_sections->layout()->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroll, &request);
}

void ChartsView::jumpTo(ChartsCommandBar::Anchor anchor)
{
    if (!m_anchors.value(anchor))
        return;
    settleCanvas();
    const int top = anchorTop(anchor);
    m_jumpAnchor = anchor;
    m_jumpPending = true;
    // A second jump sets off from wherever the first one has got to.
    m_scrollMotion->scrollTo(top);
}

void ChartsView::followJump()
{
    if (m_rebuilding)
        return;
    const bool moving = m_scrollMotion->state() != QAbstractAnimation::Stopped;
    if (!moving && !m_jumpPending)
        return;
    const int top = anchorTop(m_jumpAnchor);
    if (top < 0)
        return;
    if (moving)
        m_scrollMotion->setEndValue(top);
    else if (top != m_scroll->verticalScrollBar()->value())
        m_scrollMotion->scrollTo(top);
    else
        endJumpIfDone();
}

void ChartsView::endJumpIfDone()
{
    QWidget* target = m_anchors.value(m_jumpAnchor);
    const bool reached
        = !target || target->mapTo(m_sections, QPoint(0, 0)).y() <= m_scroll->verticalScrollBar()->value();
    // Short of its section, a jump goes on once the tag's report that is on
    // its way has made the canvas taller.
    if (reached || !m_store->tagLoading())
        m_jumpPending = false;
}

void ChartsView::dropJump()
{
    m_jumpPending = false;
    m_scrollMotion->stop();
}

void ChartsView::openEvent(const QString& id, const QString& day)
{
    if (m_env.navigator)
        m_env.navigator->openEvent(id, day);
}

void ChartsView::showCanvas()
{
    Canvas state = Canvas::Sections;
    if (m_store->firstLoad() || (!m_store->overview() && m_store->refreshing()))
        state = Canvas::Loading;
    else if (m_store->loadError())
        state = Canvas::Error;
    else if (m_store->overview() && m_store->overview()->eventCount == 0)
        state = Canvas::Empty;
    if (state == Canvas::Error || state == Canvas::Empty) {
        QLayout* layout = m_placardPage->layout();
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        Placard* placard = nullptr;
        if (state == Canvas::Error) {
            placard = new Placard({ QStringLiteral("exclamationmark.triangle"), chartsTr("Couldn't load the charts"),
                                      *m_store->loadError(), chartsTr("Try Again"), QStringLiteral("arrow.clockwise"),
                                      Placard::ActionStyle::Prominent },
                m_placardPage);
            connect(placard, &Placard::actionTriggered, this, [this] {
                const auto params = m_store->params();
                if (params && params->mode == ChartsStore::Params::Mode::Full) {
                    auto loading = m_store->loadAll(*params);
                    Q_UNUSED(loading);
                }
            });
        } else {
            placard
                = new Placard({ QStringLiteral("chart.pie"), chartsTr("Nothing in this period"),
                                  chartsTr("Try a longer period or a different account."), chartsTr("Show this year"),
                                  QStringLiteral("calendar"), Placard::ActionStyle::Prominent },
                    m_placardPage);
            connect(placard, &Placard::actionTriggered, this, [this] {
                ChartsPeriod period = m_choices->period();
                period.preset = ChartsPeriod::Preset::Year;
                m_choices->setPeriod(period);
            });
        }
        layout->addWidget(placard);
    }
    m_state = state;
    m_stack->setCurrentIndex(state == Canvas::Loading ? 0 : state == Canvas::Sections ? 2 : 1);
}

void ChartsView::updateBusy(bool waitingForGroup)
{
    m_busyLook.show(m_sections, m_store->refreshing() || waitingForGroup, m_store->tagLoading());
}

void ChartsView::refresh()
{
    const bool waiting = waitingForGroup();
    if (!waiting && !m_store->firstLoad())
        updateSections();
    updateBusy(waiting);
    if (waiting)
        return;
    if (!m_store->refreshing())
        m_events->settle();
    // A jump under way, or one the canvas was too short for, heads for where
    // its section now is (a tag's report arriving makes the canvas taller).
    followJump();
    showCanvas();
}

void ChartsView::updateSections()
{
    Built& b = *m_built;
    const ChartsStore& s = *m_store;
    const bool busy = s.refreshing();
    const QList<GroupUserDTO> members = m_env.session ? m_env.session->members() : QList<GroupUserDTO> {};
    const QList<TagDTO> sessionTags = m_env.appSession ? m_env.appSession->tags() : QList<TagDTO> {};
    if (!sessionTags.isSharedWith(b.tagsSortedFrom) || b.tagsSorted.size() != sessionTags.size()) {
        b.tagsSortedFrom = sessionTags;
        b.tagsSorted = sessionTags;
        // Plain order by name (code points, no case folding, no locale), equal names as the session lists them.
        std::stable_sort(b.tagsSorted.begin(), b.tagsSorted.end(),
            [](const TagDTO& a, const TagDTO& c) { return TextRules::compareCodePoints(a.name, c.name) < 0; });
    }
    const ChartSections::Context context { members, b.tagsSorted, true, m_categoriesMode };
    const PartnersInputs partners { s.partners(), members, b.tagsSorted };
    const bool partnersShown
        = (s.partners() && (s.partners()->partners.size() >= 2 || members.size() >= 2)) || members.size() == 1;
    const bool currenciesShown = s.currencies() && s.currencies()->items.size() >= 2;
    const EventsInputs events { s.eventGroups(), b.tagsSorted };
    const auto due = [](const auto& slot, bool shown, const auto& inputs) {
        return shown ? slot.differs(inputs) : slot.widget() != nullptr;
    };
    const bool incomeDue = due(b.income, s.income().has_value(), s.income().value_or(IncomeReportDTO {}));
    const bool partnersDue = due(b.partners, partnersShown, partners);
    const bool currenciesDue = due(b.currencies, currenciesShown, s.currencies().value_or(CurrencyTotalsReportDTO {}));
    const bool eventsDue = b.events != events;
    if (!(b.head->due(context) || incomeDue || partnersDue || currenciesDue || eventsDue))
        return;

    // The View picker moved, or other rows of tags, build again the section that holds the keyboard.
    const FocusKeeper keepFocus(m_sections);
    // What the sections let go of leaves the window once, together.
    const LetGo::Pass letGo;
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // Where a section is built: shown, laid out and its cumulative balance's
    // chart view settled over the next events, the canvas paints once, after
    // them. The viewport is held, not the canvas: the canvas's new height
    // marks the viewport for painting, which would paint the canvas a second
    // time. Sections that take their figures in place repaint only what
    // changed, without a hold.
    bool held = false;
    const auto building = [&] {
        if (!std::exchange(held, true))
            PaintHold::untilSettled(m_scroll->viewport());
    };
    // Sections leave and come here: the jump follows the result.
    m_rebuilding = true;
    QWidget* eventsRow = m_events->parentWidget();
    const auto rowAfter = [this](QWidget* above) { return m_rows->indexOf(above) + 1; };

    if (eventsDue) {
        building();
        b.events = events;
        m_events->refresh();
    }
    auto& incomeRow = *static_cast<QBoxLayout*>(eventsRow->layout());
    if (incomeDue && !s.income()) {
        b.income.clear(incomeRow);
    } else if (incomeDue && !b.income.take<IncomeSection>(*s.income(), [&](auto& i) { return i.take(*s.income()); })) {
        building();
        b.income.show(incomeRow, 1, new IncomeSection(*s.income(), busy, eventsRow), *s.income(), 1, Qt::AlignTop);
    }
    if (partnersDue && !partnersShown) {
        b.partners.clear(*m_rows);
    } else if (partnersDue && !b.partners.take<QWidget>(partners, [&](QWidget& row) {
                   return LowerSections::takePartnersRow(&row, s, members);
               })) {
        building();
        b.partners.show(
            *m_rows, rowAfter(eventsRow), LowerSections::partnersRow(s, members, m_env, m_sections), partners);
    }
    // The patterns under the partners, the head above the events.
    b.head->update(context, 0, b.partners.widget() ? b.partners.widget() : eventsRow, building);
    QWidget* patterns = b.head->widget(ChartSections::Section::Patterns);
    if (currenciesDue && !currenciesShown) {
        b.currencies.clear(*m_rows);
    } else if (currenciesDue
        && !b.currencies.take<CurrenciesSection>(*s.currencies(), [&](auto& c) { return c.take(*s.currencies()); })) {
        building();
        QWidget* above = patterns ? patterns : b.partners.widget() ? b.partners.widget() : eventsRow;
        b.currencies.show(
            *m_rows, rowAfter(above), new CurrenciesSection(*s.currencies(), busy, m_sections), *s.currencies());
    }

    using Anchor = ChartsCommandBar::Anchor;
    using Head = ChartSections::Section;
    m_anchors.clear();
    for (const auto& [anchor, widget] : { std::pair { Anchor::Pulse, b.head->widget(Head::Pulse) },
             std::pair { Anchor::Cashflow, b.head->widget(Head::Cashflow) },
             std::pair { Anchor::Categories, b.head->widget(Head::Categories) },
             std::pair { Anchor::Events, static_cast<QWidget*>(m_events) },
             std::pair { Anchor::Partners, b.partners.widget() }, std::pair { Anchor::Patterns, patterns } }) {
        if (widget)
            m_anchors.insert(anchor, widget);
    }
    settleCanvas();
    m_scroll->verticalScrollBar()->setValue(scrolled);
    m_rebuilding = false;
}

} // namespace pennafor

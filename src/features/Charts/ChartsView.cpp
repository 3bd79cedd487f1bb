#include "features/Charts/ChartsView.h"
#include "design/BusySpinner.h"
#include "support/ScrollMotion.h"

#include "core/AppNotices.h"
#include "core/api/APIClient.h"
#include "core/charts/ChartsStore.h"
#include "core/charts/ChartsText.h"
#include "core/session/Session.h"
#include "design/AdaptiveBoxLayout.h"
#include "design/FocusKeeper.h"
#include "design/PaintHold.h"
#include "design/Placard.h"
#include "design/SeparatorLine.h"
#include "design/Theme.h"
#include "design/ViewportWidth.h"
#include "design/WindowBackdrop.h"
#include "features/Charts/CashflowSection.h"
#include "features/Charts/ChartsChoices.h"
#include "features/Charts/EventsSection.h"
#include "features/Charts/LowerSections.h"
#include "features/Charts/MonthsSection.h"
#include "features/Charts/PulseSection.h"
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

namespace pennafor {

ChartsView::ChartsView(const ShellEnvironment& env, QWidget* parent, APIClient* api)
    : SectionFrame(AppSections::title(AppSection::Charts), env, parent)
    , m_env(env)
{
    m_store = new ChartsStore(api ? *api : APIClient::shared(), this);
    m_choices = new ChartsChoices(this);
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
    // The keyboard scrolls the page past its charts, which take no focus.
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
    m_rows->addWidget(LowerSections::eventsRow(m_events, m_sections));

    // The user scrolling (wheel, keys, the bar) takes over from a jump.
    connect(m_scroll->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &ChartsView::dropJump);
    connect(m_scroll->verticalScrollBar(), &QAbstractSlider::rangeChanged, this, &ChartsView::followJump);
    connect(m_scrollMotion, &QAbstractAnimation::finished, this, &ChartsView::endJumpIfDone);

    connect(m_choices, &ChartsChoices::changed, this, &ChartsView::applyParams);
    connect(m_bar, &ChartsCommandBar::jumpRequested, this, &ChartsView::jumpTo);
    connect(m_store, &ChartsStore::reportsChanged, this, &ChartsView::rebuild);
    connect(m_store, &ChartsStore::tagReportChanged, this, &ChartsView::rebuild);
    // Another tag, or none: a jump still waiting for the previous one's report is over.
    connect(m_store, &ChartsStore::selectedTagIDChanged, this, [this] { m_jumpPending = false; });
    connect(m_store, &ChartsStore::selectedTagIDChanged, this, &ChartsView::rebuild);
    connect(m_store, &ChartsStore::tagLoadingChanged, this, &ChartsView::updateBusy);
    connect(m_store, &ChartsStore::tagLoadingChanged, this, [this] {
        if (m_jumpPending && m_scrollMotion->state() == QAbstractAnimation::Stopped)
            endJumpIfDone();
    });
    connect(m_store, &ChartsStore::refreshingChanged, this, [this] {
        updateBusy();
        showCanvas();
    });
    connect(m_store, &ChartsStore::firstLoadChanged, this, &ChartsView::showCanvas);
    connect(m_store, &ChartsStore::loadErrorChanged, this, &ChartsView::showCanvas);
    if (env.session) {
        connect(env.session, &ShellSession::activeGroupIDChanged, this, &ChartsView::onGroupChanged);
        connect(env.session, &ShellSession::membersChanged, this, &ChartsView::rebuild);
        m_lastGroup = env.session->activeGroupID();
    }
    if (env.appSession)
        connect(env.appSession, &Session::tagsChanged, this, &ChartsView::rebuild);
    connect(&AppNotices::instance(), &AppNotices::domain, this, &ChartsView::apply);
    showCanvas();
    applyParams();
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
        const QSignalBlocker block(m_choices);
        m_choices->setAccountID(std::nullopt);
        m_choices->setMemberIDs({});
    }
    m_bar->refreshMenus();
    applyParams();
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

void ChartsView::updateBusy()
{
    LowerSections::setBusy(m_sections, m_store->refreshing(), m_store->tagLoading());
}

void ChartsView::rebuild()
{
    // A bar pressed or the View picker moved rebuilds the section that holds it.
    const FocusKeeper keepFocus(m_sections);
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // Shown, laid out and its cumulative balance's chart view settled over the
    // next events, the canvas paints once, after them. The viewport is held,
    // not the canvas: the canvas's new height marks the viewport for painting,
    // which would paint the canvas a second time.
    PaintHold::untilSettled(m_scroll->viewport());
    // The canvas empties and fills again here: the jump follows the result.
    m_rebuilding = true;
    // The events row stays where it is: it holds its own paging and the groups
    // opened in it. The sections around it are built again.
    QWidget* eventsRow = m_events->parentWidget();
    for (int i = m_rows->count() - 1; i >= 0; --i) {
        if (m_rows->itemAt(i)->widget() == eventsRow)
            continue;
        QLayoutItem* item = m_rows->takeAt(i);
        if (QWidget* gone = item->widget()) {
            gone->hide(); // gone at once, deleted once its events are done
            gone->deleteLater();
        } else if (item->layout())
            qDeleteAll(item->layout()->children());
        delete item;
    }
    m_anchors.clear();
    const bool busy = m_store->refreshing();
    const ChartsStore& s = *m_store;
    const QList<GroupUserDTO> members = m_env.session ? m_env.session->members() : QList<GroupUserDTO> {};
    using Anchor = ChartsCommandBar::Anchor;

    int above = 0; // the rows above the events row
    auto* pulse = new PulseSection(s.overview(), s.income(), s.patterns(), busy, m_sections);
    m_rows->insertWidget(above++, pulse);
    m_anchors.insert(Anchor::Pulse, pulse);
    auto* cashflow = new CashflowSection(s.flow(), busy, m_sections);
    m_rows->insertWidget(above++, cashflow);
    m_anchors.insert(Anchor::Cashflow, cashflow);

    auto* categoriesRow = new QWidget(m_sections);
    auto* row = new AdaptiveBoxLayout(categoriesRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    QList<TagDTO> tags = m_env.appSession ? m_env.appSession->tags() : QList<TagDTO> {};
    std::sort(tags.begin(), tags.end(), [](const TagDTO& a, const TagDTO& b) { return a.name < b.name; });
    auto* categories = new CategoriesSection(
        { s.overview(), busy, s.selectedTagID(), tags, m_categoriesMode, m_env.appSession },
        [this](const QString& id) { selectTag(id); },
        [this](CategoriesSection::Mode mode) {
            m_categoriesMode = mode;
            m_jumpPending = false;
            QMetaObject::invokeMethod(this, &ChartsView::rebuild, Qt::QueuedConnection);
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
    m_rows->insertWidget(above++, categoriesRow);
    m_anchors.insert(Anchor::Categories, categories);

    if (s.selectedTagID()) {
        m_rows->insertWidget(above++,
            TagDrilldown::ofStore(s, members, m_env.appSession, m_env.feedSession,
                TagDrilldown::navigatorActions(m_env.navigator, [this] { m_store->setSelectedTagID(std::nullopt); }),
                m_sections));
    }

    LowerSections::add(*m_rows, m_anchors, s, m_events, members, m_env, m_sections);
    m_rows->addStretch(1);
    settleCanvas();
    m_scroll->verticalScrollBar()->setValue(scrolled);
    m_rebuilding = false;
    // A jump under way, or one the canvas was too short for, heads for where
    // its section now is (a tag's report arriving makes the canvas taller).
    followJump();
    showCanvas();
}

} // namespace pennafor

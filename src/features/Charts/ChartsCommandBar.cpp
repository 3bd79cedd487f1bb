/*
 * Builds the wrapping row of controls that picks what the charts show, and keeps it in step with
 * the shared ChartsChoices. Handlers copy the current choice, change it and hand it back through a
 * setter; the `changed` signal then runs sync(), which writes the state into the controls again.
 * refreshMenus() rebuilds the account and member lists when the session reports a change and ends
 * with sync(), because a rebuilt list has lost its selection. Both use the pickers without null
 * checks, so the constructor creates these before it first calls either. Jumps leave as a signal,
 * and exports go to the navigator.
 */
#include "features/Charts/ChartsCommandBar.h"

#include "core/charts/ChartsStore.h"
#include "core/charts/ChartsText.h"
#include "core/session/Session.h"
#include "design/keyboard/ControlLabel.h"
#include "design/keyboard/KeyboardMenu.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/DayEdit.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/MenuButton.h"
#include "design/kit/PlainButton.h"
#include "design/kit/Popover.h"
#include "design/kit/TokenLabel.h"
#include "design/layout/FlowLayout.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"
#include "features/Charts/ChartsChoices.h"
#include "support/Navigator.h"
#include "support/ShellSession.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pennafor {

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when an Anchor is added. Titles are looked up at each call, and the one for Events reads "By
// events", unlike its enumerator.
QString ChartsCommandBar::anchorTitle(Anchor anchor)
{
    switch (anchor) {
    case Anchor::Pulse:
        return chartsTr("Pulse");
    case Anchor::Cashflow:
        return chartsTr("Cashflow");
    case Anchor::Categories:
        return chartsTr("Categories");
    case Anchor::Events:
        return chartsTr("By events");
    case Anchor::Partners:
        return chartsTr("Partners");
    case Anchor::Patterns:
        return chartsTr("Patterns");
    }
    // Reached only by a value outside the enumerators; the caller then gets an empty title.
    return {};
}

// `choices` and `store` are held by reference and must stay alive as long as the bar uses them.
// `session`, `appSession` and `navigator` may be null: the lists then hold only their "All"
// entries, and the export actions do nothing.
ChartsCommandBar::ChartsCommandBar(ChartsChoices& choices, ChartsStore& store, ShellSession* session,
    Session* appSession, Navigator* navigator, Parts parts, QWidget* parent)
    : QWidget(parent)
    , m_choices(choices)
    , m_store(store)
    , m_session(session)
    , m_appSession(appSession)
    , m_navigator(navigator)
    , m_parts(parts)
{
    // One row when the window is wide enough; otherwise the groups wrap onto a
    // second row rather than squeezing their buttons.
    auto* flow = new FlowLayout(10, this);
    flow->setContentsMargins(14, 7, 14, 7);
    // On the Charts screen a row of controls is 42 high, padding included.
    const bool chartsScreen = m_parts.refreshIndicator || m_parts.jumpTo || m_parts.exportMenu;
    // Starts a new group: a holder widget goes into the flow and its inner row is returned for the
    // controls. The flow wraps whole holders, so controls of one group stay side by side. Widgets
    // made with `this` as parent move under the holder when they are added to its row.
    const auto group = [this, flow, chartsScreen] {
        auto* holder = new QWidget(this);
        // The holder gets 42 - 7 - 7 = 28, and the flow's top and bottom margins of 7 bring the
        // row back to 42. Without any of the three Charts screen parts, the controls set the
        // height themselves.
        if (chartsScreen)
            holder->setMinimumHeight(42 - 7 - 7);
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        flow->addWidget(holder);
        return row;
    };
    QHBoxLayout* row = group();

    // Period presets as one segmented switch, its chosen preset in the accent.
    QList<IconSegmentedPicker::Segment> presets;
    // The raw value identifies a segment: the handler below looks it up again, and sync() selects
    // the segment by it.
    for (const auto preset : ChartsPeriod::allPresets)
        presets.append({ ChartsPeriod::title(preset), QString(), ChartsPeriod::rawValue(preset) });
    m_presets = new IconSegmentedPicker(presets, this);
    m_presets->setObjectName(QStringLiteral("periodPicker"));
    m_presets->setAccessibleName(chartsTr("Period"));
    // Turns the picked raw value back into an index of allPresets, which is what pickPreset()
    // takes. A value that matches no preset changes nothing.
    connect(m_presets, &IconSegmentedPicker::valueChanged, this, [this](const QVariant& value) {
        for (std::size_t i = 0; i < ChartsPeriod::allPresets.size(); ++i) {
            if (ChartsPeriod::rawValue(ChartsPeriod::allPresets[i]) == value.toString())
                pickPreset(int(i));
        }
    });
    row->addWidget(m_presets);

    auto* steps = new QHBoxLayout;
    steps->setSpacing(2);
    for (int n : { -1, 1 }) {
        auto* step
            = new BorderlessButton(n < 0 ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right"), this);
        step->setToolTip(n < 0 ? chartsTr("Earlier") : chartsTr("Later"));
        step->setAccessibleName(step->toolTip());
        // `n` is captured by value, as the loop variable is gone by the time of a click. The
        // period is copied, moved by -1 or 1 and set as a whole, so listeners see one finished
        // change.
        connect(step, &QToolButton::clicked, this, [this, n] {
            ChartsPeriod period = m_choices.period();
            period.step(n);
            m_choices.setPeriod(period);
        });
        steps->addWidget(step);
    }
    row->addLayout(steps);

    // The local pointer keeps the PlainButton type for the tint and padding calls; the member is a
    // plain QPushButton pointer.
    auto* label = new PlainButton(this);
    label->setTint(Theme::secondaryLabel());
    label->setPadding(QMargins(4, 2, 4, 2));
    m_label = label;
    m_label->setObjectName(QStringLiteral("periodLabel"));
    m_label->setFont(Typography::systemFont(11));
    m_label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred); // the whole period, never cut
    connect(m_label, &QPushButton::clicked, this, &ChartsCommandBar::openCustomRange);
    row->addWidget(m_label);

    row = group();
    // Each segment carries its ReportMeasure as an int. The handler casts it back and sync()
    // passes the same int, so all three places must agree on the type.
    m_measure = new IconSegmentedPicker(
        { { chartsTr("Spending"), QStringLiteral("arrow.up.right"), int(ReportMeasure::Outgo) },
            { chartsTr("Income"), QStringLiteral("arrow.down.left"), int(ReportMeasure::Income) },
            { chartsTr("Balance"), QStringLiteral("waveform.path.ecg"), int(ReportMeasure::Balance) } },
        this);
    m_measure->setAccessibleName(chartsTr("Measure"));
    connect(m_measure, &IconSegmentedPicker::valueChanged, this,
        [this](const QVariant& v) { m_choices.setMeasure(ReportMeasure(v.toInt())); });
    row->addWidget(m_measure);

    row = group();
    auto* account = new QHBoxLayout;
    account->setSpacing(4);
    m_account = new QComboBox(this);
    if (m_parts.accountLabel) {
        auto* label = new TokenLabel(chartsTr("Account"), Theme::label(), Typography::systemFont(11), this);
        label->setObjectName(QStringLiteral("accountPickerLabel"));
        account->addWidget(label);
        m_accountLabel = label;
        ControlLabel::attach(label, m_account);
    } else {
        ControlLabel::attachHidden(m_account, chartsTr("Account"));
    }
    m_account->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // `activated` fires only when the user picks an entry. Clearing, refilling and selecting in
    // refreshMenus() and sync() therefore never write to the choices; `currentIndexChanged` would.
    connect(m_account, &QComboBox::activated, this, [this](int index) {
        // The "All accounts" entry carries an empty id, which becomes "no account filter" rather
        // than a filter on an empty id.
        const QString id = m_account->itemData(index).toString();
        m_choices.setAccountID(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    account->addWidget(m_account);
    row->addLayout(account);

    m_members = new MenuButton(chartsTr("All partners"), QStringLiteral("person.2"), this);
    // The menu starts out empty, but it has to exist before refreshMenus() and sync() run, since
    // both use it unchecked.
    m_members->setMenu(new QMenu(m_members));
    row->addWidget(m_members);
    if (chartsScreen) {
        // The refresh indicator, "Jump to" and "Export" sit at the trailing edge
        // of the first row.
        row = group();
        flow->setLastAtRightEdge(true);
    }

    if (m_parts.refreshIndicator) {
        m_busy = new BusySpinner(BusySpinner::Size::Mini, this);
        m_busy->setObjectName(QStringLiteral("refreshIndicator"));
        // Its place is kept while it is hidden, so its coming and going moves nothing.
        QSizePolicy keep = m_busy->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        m_busy->setSizePolicy(keep);
        row->addWidget(m_busy);
        // Connected only along with the spinner, the one control whose state sync() takes from the
        // store.
        connect(&m_store, &ChartsStore::refreshingChanged, this, &ChartsCommandBar::sync);
    }
    if (m_parts.jumpTo) {
        m_jump = new MenuButton(chartsTr("Jump to"), QStringLiteral("list.bullet.below.rectangle"), this);
        m_jump->setObjectName(QStringLiteral("jumpTo"));
        auto* menu = new QMenu(m_jump);
        // Filled each time it opens, because the list depends on the partners report the store
        // holds at that moment. Clearing first keeps earlier entries from piling up.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            menu->clear();
            for (const auto anchor : visibleAnchors())
                menu->addAction(anchorTitle(anchor), this, [this, anchor] { Q_EMIT jumpRequested(anchor); });
        });
        m_jump->setMenu(menu);
        row->addWidget(m_jump);
    }
    if (m_parts.exportMenu) {
        auto* exporting = new MenuButton(chartsTr("Export"), QStringLiteral("square.and.arrow.up"), this);
        exporting->setObjectName(QStringLiteral("exportMenu"));
        auto* menu = new QMenu(exporting);
        menu->addAction(chartsTr("Events Report (PDF)…"), this, [this] {
            if (m_navigator)
                m_navigator->setExportSheet(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events));
        });
        menu->addAction(chartsTr("Insights Report (PDF)…"), this, [this] {
            if (m_navigator)
                m_navigator->setExportSheet(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Insights));
        });
        exporting->setMenu(menu);
        row->addWidget(exporting);
    }

    // The custom range: From, To and Apply.
    m_popup = new Popover(this);
    m_popup->setPanelWidth(240);
    auto* popup = new QVBoxLayout(m_popup);
    popup->setContentsMargins(12, 12, 12, 12);
    popup->setSpacing(10);
    auto* form = new QFormLayout;
    m_from = new DayEdit(m_popup);
    m_to = new DayEdit(m_popup);
    form->addRow(chartsTr("From"), m_from);
    form->addRow(chartsTr("To"), m_to);
    popup->addLayout(form);
    auto* apply = new QPushButton(Symbols::icon(QStringLiteral("checkmark")), chartsTr("Apply"), m_popup);
    apply->setDefault(true);
    apply->setAutoDefault(true);
    auto* applyRow = new QHBoxLayout;
    applyRow->addStretch(1);
    applyRow->addWidget(apply);
    popup->addLayout(applyRow);
    connect(apply, &QPushButton::clicked, this, &ChartsCommandBar::applyCustomRange);
    // Return applies from anywhere in the popup: outside a dialog no button is the
    // default, and the date fields pass the key on to the popup.
    m_popup->installEventFilter(this);
    // Moving From leaves To as it is, even before From; only a new pick of To is kept at From or later.
    connect(m_from, &QDateEdit::dateChanged, this, [this](QDate day) {
        ChartsPeriod period = m_choices.period();
        period.customFrom = day.startOfDay(period.zone);
        m_choices.setPeriod(period);
    });
    connect(m_to, &QDateEdit::dateChanged, this, [this](QDate day) {
        // With From on the 10th, picking the 5th sets To to the 10th. That setDate() emits
        // dateChanged again, and the nested call stores the 10th; the return keeps the outer call
        // from storing the 5th over it.
        if (day < m_from->date()) {
            m_to->setDate(m_from->date());
            return;
        }
        ChartsPeriod period = m_choices.period();
        period.customTo = day.startOfDay(period.zone);
        m_choices.setPeriod(period);
    });

    connect(&m_choices, &ChartsChoices::changed, this, &ChartsCommandBar::sync);
    connect(&m_store, &ChartsStore::reportsChanged, this, &ChartsCommandBar::sync);
    if (m_session)
        connect(m_session, &ShellSession::membersChanged, this, &ChartsCommandBar::refreshMenus);
    if (m_appSession)
        connect(m_appSession, &Session::accountsChanged, this, &ChartsCommandBar::refreshMenus);
    refreshMenus();
    sync();
}

// `index` must be a valid position in allPresets, as it is used without a range check.
void ChartsCommandBar::pickPreset(int index)
{
    ChartsPeriod period = m_choices.period();
    period.preset = ChartsPeriod::allPresets[std::size_t(index)];
    // Custom has no range of its own, so its bounds are seeded first. The period must be set
    // before the popup opens, because openCustomRange() reads the bounds back from the choices.
    if (period.preset == ChartsPeriod::Preset::Custom) {
        period.seedCustomFromCurrentRange();
        m_choices.setPeriod(period);
        openCustomRange();
        return;
    }
    m_choices.setPeriod(period);
}

// Fills both fields from the stored bounds without changing the choices. Opening the popup from
// the label leaves the preset alone until the range is applied.
void ChartsCommandBar::openCustomRange()
{
    const ChartsPeriod& period = m_choices.period();
    // Without the blockers, filling From would run its handler and write to the choices, and
    // filling To could be pulled up to From.
    const QSignalBlocker a(m_from);
    const QSignalBlocker b(m_to);
    // The bounds are moments, so the day has to be read in the period's zone. At UTC+2 the 5th
    // begins at 22:00 UTC on the 4th, and reading it in UTC would show the 4th.
    m_from->setDate(period.customFrom.toTimeZone(period.zone).date());
    m_to->setDate(period.customTo.toTimeZone(period.zone).date());
    m_popup->open(m_label, Popover::Edge::Bottom, m_from);
}

bool ChartsCommandBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_popup && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Return key and the keypad's Enter as different keys. Returning true
        // ends the event here, so the popup does not handle the key as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            applyCustomRange();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Defined here because the header only forward-declares Popover, and the conversion to QWidget
// needs the full type.
QWidget* ChartsCommandBar::customRangePopup() const
{
    return m_popup;
}

// Does not read the date fields: their handlers have already stored the bounds, so only the preset
// is left to switch.
void ChartsCommandBar::applyCustomRange()
{
    ChartsPeriod period = m_choices.period();
    period.preset = ChartsPeriod::Preset::Custom;
    m_choices.setPeriod(period);
    m_popup->hide();
}

QString ChartsCommandBar::memberLabel() const
{
    const auto& ids = m_choices.memberIDs();
    if (ids.isEmpty())
        return chartsTr("All partners");
    // A single member is shown by name, or as a dash without a session. With `countedMembers` set,
    // it falls through to the counted form below.
    if (ids.size() == 1 && !m_parts.countedMembers)
        return m_session ? m_session->memberName(*ids.cbegin()) : QStringLiteral("—");
    // The count both fills in %n and selects the plural form of the translation, so three ids give
    // "3 partners".
    return QCoreApplication::translate("Charts", "%n partners", nullptr, int(ids.size()));
}

QList<ChartsCommandBar::Anchor> ChartsCommandBar::visibleAnchors() const
{
    QList<Anchor> anchors { Anchor::Pulse, Anchor::Cashflow, Anchor::Categories, Anchor::Events };
    // No report, or one with a single partner, leaves the entry out; two or more put it between
    // Events and Patterns.
    if (m_store.partners() && m_store.partners()->partners.size() >= 2)
        anchors.append(Anchor::Partners);
    anchors.append(Anchor::Patterns);
    return anchors;
}

// Visibility is decided anew on each call, so a control hidden earlier comes back once the session
// has enough accounts or members.
void ChartsCommandBar::refreshMenus()
{
    m_account->clear();
    // The empty id is what sync() searches for when no account is chosen, so this entry must keep
    // it.
    m_account->addItem(chartsTr("All accounts"), QString());
    if (m_appSession) {
        for (const auto& account : m_appSession->activeAccounts())
            m_account->addItem(account.name, account.id);
    }
    switch (m_parts.accountPicker) {
    case AccountPicker::Always:
        break;
    case AccountPicker::WithTwoAccounts:
        // One active and one archived account count as two: the picker shows, listing "All
        // accounts" and the active one.
        m_account->setVisible(m_appSession && m_appSession->accounts().size() >= 2);
        break;
    case AccountPicker::Never:
        m_account->setVisible(false);
        break;
    }
    // isHidden() tells whether the picker itself was hidden. isVisible() would also be false while
    // the bar is not yet on screen, as during construction, and the label would then be hidden
    // wrongly.
    if (m_accountLabel)
        m_accountLabel->setVisible(!m_account->isHidden());
    QMenu* menu = m_members->menu();
    menu->clear();
    // Without a session the list is empty, so the loop below does not run; that is why it can use
    // m_session unchecked.
    const auto members = m_session ? m_session->members() : QList<GroupUserDTO> {};
    m_members->setVisible(members.size() >= 2);
    // Not checkable, unlike the member entries, so sync() passes over it. An empty set means no
    // member filter.
    menu->addAction(Symbols::icon(QStringLiteral("person.2")), chartsTr("All partners"), this,
        [this] { m_choices.setMemberIDs({}); });
    menu->addSeparator();
    for (const auto& member : members) {
        QAction* toggle = menu->addAction(typedButtonText(m_session->memberName(member.userId)));
        toggle->setCheckable(true);
        toggle->setData(member.userId);
        // The id is captured by value because `members` ends with this call while the action lives
        // on. The set is copied, changed and handed back whole.
        connect(toggle, &QAction::toggled, this, [this, id = member.userId](bool on) {
            QSet<QString> ids = m_choices.memberIDs();
            if (on)
                ids.insert(id);
            else
                ids.remove(id);
            m_choices.setMemberIDs(ids);
        });
    }
    sync();
}

void ChartsCommandBar::sync()
{
    const ChartsPeriod& period = m_choices.period();
    m_presets->setValue(ChartsPeriod::rawValue(period.preset));
    m_label->setText(period.label());
    m_measure->setValue(int(m_choices.measure()));
    // With no account chosen the search is for the empty id and finds "All accounts" at index 0;
    // an id not in the list gives -1.
    const int account = m_account->findData(m_choices.accountID().value_or(QString()));
    m_account->setCurrentIndex(account); // an account that left the list selects nothing
    m_members->setText(typedButtonText(memberLabel()));
    m_members->setSymbol(
        m_choices.memberIDs().isEmpty() ? QStringLiteral("person.2") : QStringLiteral("person.2.fill"));
    for (QAction* action : m_members->menu()->actions()) {
        if (action->isCheckable()) {
            // setChecked() would otherwise emit `toggled`, whose handler writes the member set
            // back into the choices while sync() is still showing it.
            const QSignalBlocker block(action);
            action->setChecked(m_choices.memberIDs().contains(action->data().toString()));
        }
    }
    // The spinner exists only when the refresh indicator was asked for.
    if (m_busy)
        m_busy->setVisible(m_store.refreshing());
}

} // namespace pennafor

#include "features/MenuBar/MenuBarPanel.h"

#include "core/AppNotices.h"
#include "core/Format.h"
#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/realtime/DomainBroadcast.h"
#include "core/session/Session.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/keyboard/SpokenRow.h"
#include "design/keyboard/WindowAccessible.h"
#include "design/kit/AmountButton.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/PlainButton.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/TokenLabel.h"
#include "design/layout/MenuBarHosted.h"
#include "design/symbols/BrandMark.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/CutText.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/MenuBar/MenuBarStore.h"
#include "features/MenuBar/PanelPlacement.h"
#include "features/MenuBar/TrayIconHost.h"
#include "support/Navigator.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace pennafor {

namespace {

constexpr int gateWidth = 300;
constexpr int overviewWidth = 460;
constexpr std::chrono::milliseconds addedShown { 2500 };

bool blankSubject(const QString& subject)
{
    return std::all_of(
        subject.begin(), subject.end(), [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; });
}

BusySpinner* panelSpinner(const QString& name, QWidget* parent)
{
    auto* spinner = new BusySpinner(BusySpinner::Size::Small, parent);
    spinner->setObjectName(name);
    return spinner;
}

} // namespace

MenuBarPanel::MenuBarPanel(ShellEnvironment env, MenuBarStore& store, APIClient& api, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_env(std::move(env))
    , m_session(m_env.appSession)
    , m_store(store)
    , m_api(api)
{
    WindowAccessible::install(); // a window of its own beside the tray icon
    setObjectName(QStringLiteral("menuBarPanel"));
    // Named apart from the main window, as the tray menu's "Show Panel" calls it.
    setWindowTitle(tr("Pennafor² Panel"));
    setAutoFillBackground(true);
    setMenuBarHosted(this, true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // One page shows at a time; hidden pages take no room, so the panel is as wide as its page.
    auto* loading = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(panelSpinner(QStringLiteral("loadingSpinner"), loading), 0, Qt::AlignCenter);
    loading->setFixedSize(gateWidth, 120);
    m_pages = { loading, buildGate(), buildOverview() };
    m_editorPage = new QWidget(this);
    auto* editorLayout = new QVBoxLayout(m_editorPage);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_editorPage);
    for (QWidget* page : std::as_const(m_pages))
        column->addWidget(page);

    connect(&m_store, &MenuBarStore::changed, this, &MenuBarPanel::render);
    connect(&AppNotices::instance(), &AppNotices::domain, this,
        [this](const DomainBroadcast& broadcast) { onDomain(broadcast); });
    if (m_session) {
        for (auto signal : { &Session::stateChanged, &Session::identityLoadErrorChanged, &Session::termsAcceptedChanged,
                 &Session::setupProgressChanged, &Session::setupFinishedChanged, &Session::accountsChanged,
                 &Session::membersChanged, &Session::groupsChanged, &Session::currenciesChanged })
            connect(m_session, signal, this, &MenuBarPanel::render);
        for (auto signal : { &Session::stateChanged, &Session::activeGroupIDChanged, &Session::userChanged })
            connect(m_session, signal, this, [this] {
                render();
                if (isVisible() && keyNow() != m_key)
                    runKeyed();
            });
    }
    render();
}

QWidget* MenuBarPanel::buildGate()
{
    auto* gate = new QWidget(this);
    gate->setFixedWidth(gateWidth);
    auto* column = new QVBoxLayout(gate);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    column->addWidget(new BrandMark(30, std::nullopt, gate), 0, Qt::AlignHCenter);
    m_gateMessage = new TokenLabel(QString(), Theme::secondaryLabel(), Typography::systemFont(11), gate);
    m_gateMessage->setObjectName(QStringLiteral("gateMessage"));
    m_gateMessage->setAlignment(Qt::AlignCenter);
    m_gateMessage->setWrapped();
    column->addWidget(m_gateMessage);
    auto* open = new ProminentButton(tr("Open Pennafor²"), Theme::accent(), gate);
    open->setObjectName(QStringLiteral("gateOpen"));
    open->setIcon(Symbols::icon(QStringLiteral("arrow.up.forward.app")));
    setSmallControlSize(open);
    connect(open, &QPushButton::clicked, this, &MenuBarPanel::openMainWindow);
    column->addWidget(open, 0, Qt::AlignHCenter);
    return gate;
}

QWidget* MenuBarPanel::buildOverview()
{
    m_overview = new QWidget(this);
    m_overview->setFixedWidth(overviewWidth);
    auto* column = new QVBoxLayout(m_overview);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: today large, the week and the month small, the error line.
    auto* header = new QWidget(m_overview);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(12, 12, 12, 12);
    headerColumn->setSpacing(5);
    auto* titleRow = new QHBoxLayout;
    m_titles = new QVBoxLayout;
    m_titles->setSpacing(1);
    m_todayTitle = new TokenLabel(tr("Today"), Theme::label(), Typography::systemFont(13, QFont::DemiBold), header);
    m_todayTitle->setObjectName(QStringLiteral("todayTitle"));
    m_titles->addWidget(m_todayTitle);
    m_groupName = new TokenLabel(QString(), Theme::tertiaryLabel(), Typography::systemFont(10.5), header);
    m_groupName->setObjectName(QStringLiteral("groupName"));
    m_groupName->setTextFormat(Qt::PlainText);
    m_titles->addWidget(m_groupName);
    m_titles->addStretch(1);
    titleRow->addLayout(m_titles);
    titleRow->addStretch(1);
    m_today = new AmountButton(0,
        { std::nullopt, Typography::figures(24, QFont::DemiBold), Theme::label(), false, QString(), 1, tr("Today") },
        header);
    m_today->setObjectName(QStringLiteral("todayAmount"));
    // The row stands on the first text baseline (see alignTitleBaselines).
    titleRow->addWidget(m_today, 0, Qt::AlignTop);
    m_todaySpinner = panelSpinner(QStringLiteral("todaySpinner"), header);
    titleRow->addWidget(m_todaySpinner, 0, Qt::AlignVCenter);
    headerColumn->addLayout(titleRow);

    m_stats = new QWidget(header);
    auto* statsRow = new QHBoxLayout(m_stats);
    statsRow->setContentsMargins(0, 0, 0, 0);
    statsRow->setSpacing(14);
    const auto stat = [this](const QString& label, TokenLabel*& value) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(4);
        pair->addWidget(new TokenLabel(label, Theme::tertiaryLabel(), Typography::systemFont(10.5), m_stats));
        value = new TokenLabel(QString(), Theme::secondaryLabel(), Typography::figures(10.5, QFont::Medium), m_stats);
        pair->addWidget(value);
        return pair;
    };
    statsRow->addLayout(stat(tr("This week"), m_week));
    statsRow->addLayout(stat(tr("This month"), m_month));
    statsRow->addStretch(1);
    m_week->setObjectName(QStringLiteral("weekAmount"));
    m_month->setObjectName(QStringLiteral("monthAmount"));
    headerColumn->addWidget(m_stats);

    m_errorRow = new QWidget(header);
    auto* errorLine = new QHBoxLayout(m_errorRow);
    errorLine->setContentsMargins(0, 0, 0, 0);
    errorLine->setSpacing(6);
    m_errorSymbol = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), Theme::warning(), 9, m_errorRow);
    m_errorSymbol->setObjectName(QStringLiteral("errorSymbol"));
    errorLine->addWidget(m_errorSymbol);
    // A long failure text stops at two lines, the second ending in "…".
    m_errorText = new TokenLabel(QString(), Theme::secondaryLabel(), Typography::systemFont(10), m_errorRow);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setMaximumLines(2);
    errorLine->addWidget(m_errorText, 1, Qt::AlignVCenter);
    errorLine->addSpacing(6);
    m_tryAgain = new QPushButton(Symbols::icon(QStringLiteral("arrow.clockwise")), tr("Try Again"), m_errorRow);
    m_tryAgain->setObjectName(QStringLiteral("tryAgain"));
    setSmallControlSize(m_tryAgain);
    connect(m_tryAgain, &QPushButton::clicked, this, &MenuBarPanel::refresh);
    errorLine->addWidget(m_tryAgain);
    headerColumn->addWidget(m_errorRow);
    column->addWidget(header);
    column->addWidget(new SeparatorLine(Qt::Horizontal, m_overview));

    // Quick add.
    auto* quick = new QWidget(m_overview);
    auto* quickColumn = new QVBoxLayout(quick);
    quickColumn->setContentsMargins(6, 8, 6, 8);
    quickColumn->setSpacing(2);
    auto* heading = new TokenLabel(
        tr("Quick add").toUpper(), Theme::tertiaryLabel(), Typography::systemFont(10, QFont::DemiBold), quick);
    heading->setContentsMargins(6, 0, 6, 2);
    quickColumn->addWidget(heading);
    m_addedRow = new QWidget(quick);
    auto* addedLine = new QHBoxLayout(m_addedRow);
    addedLine->setContentsMargins(6, 2, 6, 2);
    addedLine->setSpacing(4);
    auto* check = new QLabel(m_addedRow);
    check->setPixmap(Symbols::icon(QStringLiteral("checkmark.circle.fill"), Theme::amountPositive()).pixmap(12, 12));
    addedLine->addWidget(check);
    m_added = new TokenLabel(QString(), Theme::amountPositive(), Typography::systemFont(11), m_addedRow);
    m_added->setObjectName(QStringLiteral("addedLine"));
    m_added->setTextFormat(Qt::PlainText);
    addedLine->addWidget(m_added, 1);
    quickColumn->addWidget(m_addedRow);
    m_presetBox = new QWidget(quick);
    m_presetLayout = new QVBoxLayout(m_presetBox);
    m_presetLayout->setContentsMargins(0, 0, 0, 0);
    m_presetLayout->setSpacing(0);
    quickColumn->addWidget(m_presetBox);
    m_quickAddNote = new TokenLabel(QString(), Theme::tertiaryLabel(), Typography::systemFont(10.5), quick);
    m_quickAddNote->setObjectName(QStringLiteral("quickAddNote"));
    m_quickAddNote->setTextFormat(Qt::PlainText);
    m_quickAddNote->setWrapped();
    m_quickAddNote->setContentsMargins(6, 4, 6, 4);
    quickColumn->addWidget(m_quickAddNote);
    // The spinner is centred across the full width, padded by 6 above and below.
    m_quickAddSpinnerRow = new QWidget(quick);
    m_quickAddSpinnerRow->setObjectName(QStringLiteral("quickAddSpinnerRow"));
    auto* spinnerLine = new QHBoxLayout(m_quickAddSpinnerRow);
    spinnerLine->setContentsMargins(0, 6, 0, 6);
    m_quickAddSpinner = panelSpinner(QStringLiteral("quickAddSpinner"), m_quickAddSpinnerRow);
    spinnerLine->addWidget(m_quickAddSpinner, 0, Qt::AlignCenter);
    quickColumn->addWidget(m_quickAddSpinnerRow);
    column->addWidget(quick);
    column->addWidget(new SeparatorLine(Qt::Horizontal, m_overview));

    // Footer.
    auto* footer = new QWidget(m_overview);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(10, 10, 10, 10);
    m_newEvent = new ProminentButton(tr("New Event"), Theme::accent(), footer);
    m_newEvent->setObjectName(QStringLiteral("newEvent"));
    m_newEvent->setIcon(Symbols::icon(QStringLiteral("plus.circle")));
    setSmallControlSize(m_newEvent);
    connect(m_newEvent, &QPushButton::clicked, this, &MenuBarPanel::beginNewEvent);
    footerRow->addWidget(m_newEvent);
    footerRow->addStretch(1);
    auto* settings = new QPushButton(Symbols::icon(QStringLiteral("gearshape")), QString(), footer);
    settings->setObjectName(QStringLiteral("openSettings"));
    settings->setToolTip(tr("Pennafor² Settings"));
    settings->setAccessibleName(settings->toolTip());
    setSmallControlSize(settings);
    connect(settings, &QPushButton::clicked, this, [this] {
        hide();
        if (m_env.openSettings)
            m_env.openSettings();
    });
    footerRow->addWidget(settings);
    auto* open = new QPushButton(Symbols::icon(QStringLiteral("arrow.up.forward.app")), tr("Open Pennafor²"), footer);
    open->setObjectName(QStringLiteral("openMain"));
    setSmallControlSize(open);
    connect(open, &QPushButton::clicked, this, &MenuBarPanel::openMainWindow);
    footerRow->addWidget(open);
    column->addWidget(footer);
    return m_overview;
}

QString MenuBarPanel::gateMessage() const
{
    return m_content == Content::Gate ? m_gateMessage->text() : QString();
}

QString MenuBarPanel::keyNow() const
{
    if (!m_session)
        return QStringLiteral("false|");
    return QString::fromLatin1(m_session->state() == Session::State::SignedIn ? "true" : "false") + u'|'
        + m_session->activeGroupID().value_or(QString());
}

void MenuBarPanel::render()
{
    const auto [content, message] = m_session
        ? contentFor(m_session->state(), m_session->identityLoadError().has_value(), m_session->termsAccepted(),
            m_session->needsSetup())
        : std::pair(Content::Loading, QString());
    m_content = content;
    m_gateMessage->setText(message);
    // The editor is pushed in place of the overview; it leaves with the overview.
    if (content != Content::Overview && m_editor)
        closeEditor();
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == int(content) && !(content == Content::Overview && m_editor));
    m_editorPage->setVisible(content == Content::Overview && m_editor);
    if (content == Content::Overview) {
        const std::optional<GroupDTO> group = m_session->activeGroup();
        m_groupName->setText(group ? TextRules::shownCharacters(group->name) : QString());
        // Figures of another group never show under this one's name.
        const bool current = m_store.groupID() && m_store.groupID() == m_session->activeGroupID();
        const std::optional<DashboardDTO>& dashboard = m_store.dashboard();
        const bool held = current && dashboard.has_value();
        m_today->setVisible(held);
        m_todaySpinner->setVisible(!held && m_store.isLoading());
        m_stats->setVisible(held);
        alignTitleBaselines(held);
        if (held) {
            // Spending reads as outgoing money whatever sign the service sends.
            const double today = dashboard->spendingToday;
            m_today->setAmount(-std::abs(today), dashboard->baseCurrency);
            m_today->setTone(today != 0 || std::isnan(today) ? Theme::amountNegative() : Theme::label());
            m_week->setText(Format::amount(-std::abs(dashboard->spendingThisWeek), dashboard->baseCurrency));
            m_month->setText(Format::amount(-std::abs(dashboard->spendingThisMonth), dashboard->baseCurrency));
        }
        const std::optional<QString> error = current ? m_store.error() : std::nullopt;
        m_errorRow->setVisible(error.has_value());
        m_errorText->setText(error.value_or(QString()));

        m_addedRow->setVisible(m_justAdded.has_value());
        m_added->setText(
            m_justAdded ? tr("Added “%1”").arg(TextRules::isolated(TextRules::onOneLine(*m_justAdded))) : QString());
        renderPresets();

        m_newEvent->setEnabled(
            m_session->canEdit() && !m_session->selectableAccounts(std::optional<QString>()).isEmpty());
    }
    adjustSize();
}

std::pair<MenuBarPanel::Content, QString> MenuBarPanel::contentFor(
    Session::State state, bool identityLoadError, bool termsAccepted, bool needsSetup)
{
    switch (state) {
    case Session::State::Loading:
        return { Content::Loading, QString() };
    case Session::State::SignedOut:
        return { Content::Gate, tr("Sign in to see today's spending and quick-add your usual events.") };
    case Session::State::SignedIn:
        break;
    }
    if (identityLoadError)
        return { Content::Gate, tr("Couldn't load your account") };
    if (!termsAccepted || needsSetup)
        return { Content::Gate, tr("Finish setting up Pennafor² in the main window first.") };
    return { Content::Overview, QString() };
}

QList<SubjectSuggestionDTO> MenuBarPanel::presets(const QList<SubjectSuggestionDTO>& suggestions)
{
    QList<SubjectSuggestionDTO> kept;
    for (const SubjectSuggestionDTO& s : suggestions) {
        if (!blankSubject(s.subject))
            kept.append(s);
    }
    std::stable_sort(kept.begin(), kept.end(),
        [](const SubjectSuggestionDTO& a, const SubjectSuggestionDTO& b) { return a.rating > b.rating; });
    if (kept.size() > 8)
        kept.resize(8);
    return kept;
}

void MenuBarPanel::renderPresets()
{
    // A row may be the button whose click is being handled (it opened the editor,
    // which renders again): it goes once that click has returned.
    while (QLayoutItem* item = m_presetLayout->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    const bool current = m_store.groupID() && m_store.groupID() == m_session->activeGroupID();
    const QList<SubjectSuggestionDTO> rows = current ? presets(m_store.suggestions()) : QList<SubjectSuggestionDTO>();
    QString note;
    bool spinning = false;
    if (!m_session->canEdit())
        note = m_session->roleExplanation(std::nullopt);
    else if (rows.isEmpty() && current && m_store.suggestionsLoaded())
        note = tr("No suggestions yet — log a few events first.");
    else if (rows.isEmpty())
        spinning = true;
    m_quickAddNote->setVisible(!note.isEmpty());
    m_quickAddNote->setText(note);
    m_quickAddSpinnerRow->setVisible(spinning);
    m_presetBox->setVisible(note.isEmpty() && !rows.isEmpty());
    if (!note.isEmpty())
        return;

    for (const SubjectSuggestionDTO& suggestion : rows) {
        auto* row = new PlainButton(m_presetBox);
        row->setObjectName(QStringLiteral("preset"));
        row->setProperty("subject", suggestion.subject);
        row->setToolTip(tr("Prefill a new event"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(6, 4, 6, 4);
        line->setSpacing(8);
        auto* plus = new SymbolView(QStringLiteral("plus.circle.fill"), Theme::accent(), 11, row);
        plus->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(plus);
        // The subject and the account's name each on one line. Where the row is
        // short they give way alike, each down to its first characters; the
        // flexible space between them takes whatever room is left over. Each
        // character of theirs is kept to its first units.
        const QString subjectText = TextRules::shownCharacters(suggestion.subject);
        auto* subject = new TokenLabel(subjectText, Theme::label(), Typography::systemFont(12), row);
        subject->setObjectName(QStringLiteral("presetSubject"));
        subject->setTextFormat(Qt::PlainText);
        subject->setElided(true);
        subject->setMinimumWidth(CutText::leastWidth(subjectText, subject->font()) + 1);
        line->addWidget(subject);
        line->addSpacing(10);
        line->addStretch(1);
        const std::optional<TransactionAccountDTO> account = m_session->account(suggestion.transactionAccountId);
        const QString accountText = account ? TextRules::shownCharacters(account->name) : QStringLiteral("—");
        auto* accountName = new TokenLabel(accountText, Theme::quaternaryLabel(), Typography::systemFont(10), row);
        accountName->setObjectName(QStringLiteral("presetAccount"));
        accountName->setTextFormat(Qt::PlainText);
        accountName->setElided(true);
        accountName->setMinimumWidth(CutText::leastWidth(accountText, accountName->font()) + 1);
        line->addWidget(accountName);
        const std::optional<QString> code = m_session->currencyCode(suggestion.transactionAccountId);
        auto* amount = new TokenLabel(Format::amount(suggestion.amount, code),
            suggestion.amount < 0 ? Theme::amountNegative() : Theme::amountPositive(),
            Typography::figures(12, QFont::Normal), row);
        amount->setObjectName(QStringLiteral("presetAmount"));
        line->addWidget(amount);
        for (QLabel* label : row->findChildren<QLabel*>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->setMinimumHeight(line->sizeHint().height());
        row->setAccessibleName(spokenRow({ subject->text(), accountName->text(), amount->text() }));
        connect(row, &QPushButton::clicked, this, [this, suggestion] { beginQuickAdd(suggestion); });
        m_presetLayout->addWidget(row);
    }
}

QList<QPushButton*> MenuBarPanel::presetRows() const
{
    QList<QPushButton*> rows;
    for (int i = 0; i < m_presetLayout->count(); ++i) {
        if (auto* button = qobject_cast<QPushButton*>(m_presetLayout->itemAt(i)->widget()))
            rows.append(button);
    }
    return rows;
}

QString MenuBarPanel::quickAddText() const
{
    if (m_quickAddNote->isVisibleTo(const_cast<MenuBarPanel*>(this)))
        return m_quickAddNote->text();
    if (m_quickAddSpinnerRow->isVisibleTo(const_cast<MenuBarPanel*>(this)))
        return QStringLiteral("(loading)");
    return QString();
}

EventEditorView* MenuBarPanel::editor() const
{
    return m_editor;
}

void MenuBarPanel::beginQuickAdd(const SubjectSuggestionDTO& suggestion)
{
    openEditor(EventEditorSeed {
        suggestion.subject, suggestion.amount, suggestion.transactionAccountId, std::nullopt, suggestion.tagIds });
}

void MenuBarPanel::beginNewEvent()
{
    openEditor(std::nullopt);
}

void MenuBarPanel::openEditor(std::optional<EventEditorSeed> seed)
{
    if (!m_session || m_editor)
        return;
    // The button and the rows guard this too; the state may have changed in between.
    const std::optional<QString> groupID = m_session->activeGroupID();
    if (!groupID)
        return;
    const QList<TransactionAccountDTO> accounts = m_session->selectableAccounts(std::optional<QString>());
    if (accounts.isEmpty())
        return;
    auto* editor = new EventEditorView(
        *m_session, EventEditorTarget::create(*groupID, accounts.first().id, seed),
        [this](const EventDTO& event) { eventSaved(event); }, m_editorPage);
    // A page of the panel, not a window of its own.
    editor->setWindowFlags(Qt::Widget);
    editor->setWindowModality(Qt::NonModal);
    // Its discard question shows as a card over the page.
    new DiscardConfirmation(editor, editor->cancelButton()->prompt(), [editor] { editor->reject(); });
    connect(editor, &QDialog::finished, this, &MenuBarPanel::closeEditor);
    // Once it leaves, the keyboard goes back to the row or button that opened it.
    FocusKeeper::returnFocusAfter(editor);
    m_editorPage->layout()->addWidget(editor);
    m_editor = editor;
    render();
    editor->show();
    QWidget* focus = editor->focusWidget();
    if (focus)
        focus->setFocus();
}

void MenuBarPanel::closeEditor()
{
    if (!m_editor)
        return;
    m_editor->hide();
    m_editor->deleteLater();
    m_editor = nullptr;
    render();
}

void MenuBarPanel::eventSaved(const EventDTO& event)
{
    const QString name = event.subject.isEmpty() ? tr("Untitled") : event.subject;
    m_justAdded = name;
    render(); // the editor has told the app of the new event
    m_env.delay(addedShown, this, [this, name] {
        if (m_justAdded == name) {
            m_justAdded.reset();
            render();
        }
    });
}

void MenuBarPanel::runKeyed()
{
    m_key = keyNow();
    if (m_session && m_session->state() == Session::State::SignedIn)
        refresh();
    else
        m_store.reset();
}

void MenuBarPanel::refresh()
{
    if (m_session)
        m_store.refresh(*m_session);
}

void MenuBarPanel::onDomain(const DomainBroadcast& broadcast)
{
    if (!m_session || m_session->state() != Session::State::SignedIn)
        return;
    switch (broadcast.type) {
    case DomainEventType::EventCreated:
    case DomainEventType::EventUpdated:
    case DomainEventType::EventDeleted:
    case DomainEventType::AccountChanged:
    case DomainEventType::Resync:
        refresh();
        break;
    default:
        break;
    }
}

void MenuBarPanel::openMainWindow()
{
    hide();
    if (m_env.navigator)
        m_env.navigator->showMainWindow();
}

void MenuBarPanel::attach(TrayIconHost* tray)
{
    m_tray = tray;
    connect(tray, &TrayIconHost::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            toggle();
    });
    connect(tray, &TrayIconHost::showPanelRequested, this, &MenuBarPanel::showPlaced);
}

void MenuBarPanel::toggle()
{
    // A click on the icon first takes activation from the panel: that click closes it.
    const bool justHidden = m_hiddenByDeactivation.isValid() && m_hiddenByDeactivation.elapsed() < 300;
    if (isVisible() || justHidden) {
        m_hiddenByDeactivation.invalidate();
        hide();
        return;
    }
    showPlaced();
}

void MenuBarPanel::showPlaced()
{
    render();
    const QRect icon = m_tray ? m_tray->geometry() : QRect();
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(icon.isEmpty() ? cursor : icon.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
    m_anchor = Anchor { icon, cursor, available };
    setGeometry(panelPlacement(sizeHint(), icon, cursor, available));
    show();
    raise();
    activateWindow();
}

void MenuBarPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    runKeyed();
}

void MenuBarPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The panel grows once its figures arrive: placed again, it stays by the icon and inside the screen.
    if (isVisible() && m_anchor) {
        const QPoint placed = panelPlacement(size(), m_anchor->icon, m_anchor->cursor, m_anchor->available).topLeft();
        if (placed != pos())
            move(placed);
    }
}

void MenuBarPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuBarPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow() || !isVisible())
        return;
    // Not while its own dialog or popup is open.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    m_hiddenByDeactivation.start();
    hide();
}

void MenuBarPanel::alignTitleBaselines(bool amountShown)
{
    // Each draws its line centred in its own height, on the pixel row nearest its
    // baseline: "Today" drops by the difference of the two rows, so both stand on
    // one line; without the amount the titles keep the top.
    const auto baselineRow = [](const QWidget* text) {
        const QFontMetricsF metrics(text->font());
        return qRound((text->sizeHint().height() - metrics.height()) / 2 + metrics.ascent());
    };
    const int drop = baselineRow(m_today) - baselineRow(m_todayTitle);
    m_titles->setContentsMargins(0, amountShown ? std::max(0, drop) : 0, 0, 0);
}

} // namespace pennafor

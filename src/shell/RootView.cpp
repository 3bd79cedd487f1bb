#include "shell/RootView.h"

#include "core/api/APIClient.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/SeparatorLine.h"
#include "design/lists/LetGo.h"
#include "design/theme/DefaultMotion.h"
#include "features/Hints/HintCardView.h"
#include "features/Reports/DataExportSheet.h"
#include "features/Reports/ReportExportSheet.h"
#include "features/Settings/SupportSheet.h"

#include "core/AppNotices.h"
#include "design/kit/Placard.h"
#include "design/theme/Typography.h"
#include "features/Budgets/LimitsView.h"
#include "features/Charts/AccountInsightsPage.h"
#include "features/Charts/ChartsView.h"
#include "features/Charts/TagInsightsPage.h"
#include "features/Events/EventsView.h"
#include "features/Groups/GroupsView.h"
#include "features/Info/ItemInfoSheet.h"
#include "features/Inventory/InventoryView.h"
#include "features/Notifications/NotificationsView.h"
#include "features/Overview/OverviewView.h"
#include "features/Search/GlobalSearchView.h"
#include "shell/AccountFooter.h"
#include "shell/FadingPicture.h"
#include "shell/Sidebar.h"
#include "support/SearchModel.h"
#include "support/SectionFrame.h"
#include "support/ShellSession.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace pennafor {

namespace {
RootView::ScreenFactory& screenFactory()
{
    static RootView::ScreenFactory factory;
    return factory;
}
RootView::PageFactory& pageFactory()
{
    static RootView::PageFactory factory;
    return factory;
}
RootView::SheetFactory& sheetFactory()
{
    static RootView::SheetFactory factory;
    return factory;
}

QWidget* defaultScreen(AppSection section, const ShellEnvironment& env, QWidget* parent)
{
    switch (section) {
    case AppSection::Overview:
        return new OverviewView(env, parent);
    case AppSection::Events:
        return new EventsView(env, parent);
    case AppSection::Charts:
        return new ChartsView(env, parent);
    case AppSection::Inventory:
        return new InventoryView(env, parent);
    case AppSection::Limits:
        return new LimitsView(env, parent);
    case AppSection::Groups:
        return new GroupsView(env, parent);
    case AppSection::Notifications:
        return new NotificationsView(env, parent);
    }
    return new QWidget(parent);
}

/// The message shown in place of every section while no group is active.
QWidget* noGroupScreen(QWidget* parent)
{
    auto* screen
        = new Placard({ QStringLiteral("person.2"), QCoreApplication::translate("RootView", "No group"),
                          QCoreApplication::translate("RootView", "Create a group to start tracking spending.") },
            parent);
    screen->setObjectName(QStringLiteral("noGroup"));
    screen->labelView()->setObjectName(QStringLiteral("noGroupTitle"));
    // Named by its title, it holds a keyboard that was on the screen it replaces.
    return screen;
}

/// The insight page of a path entry, built from the id alone.
QWidget* defaultPage(const Navigator::InsightPage& page, const ShellEnvironment& env, QWidget* parent)
{
    if (page.kind == Navigator::InsightPage::Kind::Tag)
        return new TagInsightsPage(page.id, env, parent);
    return new AccountInsightsPage(page.id, env, parent);
}

/// A sheet until its feature is built: its title and Close.
QDialog* defaultSheet(const RootView::SheetRequest& request, const ShellEnvironment& env, QWidget* parent)
{
    if (request.kind == RootView::SheetRequest::Kind::Export && request.exportSheet) {
        if (request.exportSheet->kind == Navigator::ExportSheet::Kind::Data)
            return new DataExportSheet(APIClient::shared(), parent);
        return new ReportExportSheet(*request.exportSheet, env.appSession, APIClient::shared(), parent);
    }
    if (request.kind == RootView::SheetRequest::Kind::Support)
        return new SupportSheet(env.appSession, APIClient::shared(), parent);
    if (request.kind == RootView::SheetRequest::Kind::Info && request.info)
        return new ItemInfoSheet(*request.info, env, nullptr, parent);
    if (request.kind == RootView::SheetRequest::Kind::Search)
        return new GlobalSearchView(env, request.windowSize, parent);
    auto* dialog = new QDialog(parent);
    QString title;
    switch (request.kind) {
    case RootView::SheetRequest::Kind::Search:
        title = QCoreApplication::translate("RootView", "Search Everywhere");
        dialog->resize(
            std::max(request.windowSize.width() - 120, 480), std::max(request.windowSize.height() - 120, 320));
        break;
    case RootView::SheetRequest::Kind::Support:
        title = QCoreApplication::translate("RootView", "Contact Support");
        break;
    case RootView::SheetRequest::Kind::Info:
        title = request.info ? request.info->title : QString();
        break;
    case RootView::SheetRequest::Kind::Export:
        title = request.exportSheet && request.exportSheet->kind == Navigator::ExportSheet::Kind::Data
            ? QCoreApplication::translate("RootView", "Export Data")
            : QCoreApplication::translate("RootView", "Export Report");
        break;
    }
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* label = new QLabel(title, dialog);
    label->setFont(Typography::systemFont(15, QFont::DemiBold));
    column->addWidget(label, 1, Qt::AlignCenter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    return dialog;
}
} // namespace

void RootView::setScreenFactory(ScreenFactory factory)
{
    screenFactory() = std::move(factory);
}

void RootView::setPageFactory(PageFactory factory)
{
    pageFactory() = std::move(factory);
}

void RootView::setSheetFactory(SheetFactory factory)
{
    sheetFactory() = std::move(factory);
}

RootView::RootView(const ShellEnvironment& env, QWidget* parent)
    : QWidget(parent)
    , m_env(env)
{
    setObjectName(QStringLiteral("rootView"));
    setMinimumSize(860, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setChildrenCollapsible(false);
    layout->addWidget(m_split);

    m_sidebarColumn = new QWidget(m_split);
    m_sidebarColumn->setObjectName(QStringLiteral("sidebarColumn"));
    m_sidebarColumn->setMinimumWidth(180);
    m_sidebarColumn->setMaximumWidth(280);
    auto* column = new QVBoxLayout(m_sidebarColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_sidebar = new Sidebar(m_env, m_sidebarColumn);
    column->addWidget(m_sidebar, 1);
    m_hintCard = new HintCardView(m_env, m_sidebarColumn);
    column->addWidget(m_hintCard);
    column->addWidget(new SeparatorLine(Qt::Horizontal, m_sidebarColumn));
    m_footer = new AccountFooter(m_env, m_sidebarColumn);
    column->addWidget(m_footer);

    m_detail = new QStackedWidget(m_split);
    m_detail->setObjectName(QStringLiteral("detail"));
    m_split->addWidget(m_sidebarColumn);
    m_split->addWidget(m_detail);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({ 210, 910 });

    m_toast = new PartnerToast(this);
    m_toast->hide();
    m_toastPicture = new FadingPicture(m_toast, this);
    m_toastPicture->hide();
    m_toastMotion = new QVariantAnimation(this);
    m_toastMotion->setEasingCurve(DefaultMotion::kEaseOut);
    connect(m_toastMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_toastProgress = value.toReal();
        placeToast();
    });
    // In place it stands as the toast itself; gone once it has sunk out of sight.
    connect(m_toastMotion, &QVariantAnimation::finished, this, &RootView::placeToast);
    connect(m_toast, &PartnerToast::openRequested, this, [this] {
        std::optional<PartnerToast::Payload> payload = m_payload;
        if (payload && payload->destination)
            payload->destination();
        hideToast();
    });
    connect(m_toast, &PartnerToast::dismissRequested, this, &RootView::hideToast);

    Navigator* navigator = m_env.navigator;
    connect(navigator, &Navigator::sectionChanged, this, &RootView::rebuildScreen);
    connect(navigator, &Navigator::insightPathChanged, this, &RootView::rebuildPage);
    connect(m_env.session, &ShellSession::activeGroupIDChanged, this, [this] {
        rebuildScreen();
        syncSearchModel();
    });
    for (auto signal : { &Navigator::searchPresentedChanged, &Navigator::supportPresentedChanged,
             &Navigator::infoSheetChanged, &Navigator::exportSheetChanged })
        connect(navigator, signal, this, &RootView::syncSheets);
    connect(&AppNotices::instance(), &AppNotices::domain, this, &RootView::surfaceToast);

    rebuildScreen();
    rebuildPage();
}

bool RootView::showsNoGroup() const
{
    return m_screen && m_screen->objectName() == QLatin1String("noGroup");
}

bool RootView::isToastShown() const
{
    return m_payload.has_value();
}

void RootView::setSidebarVisible(bool visible)
{
    m_sidebarColumn->setVisible(visible);
}

bool RootView::isSidebarVisible() const
{
    return m_sidebarColumn->isVisibleTo(this);
}

void RootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the root view comes on screen it installs the two window hooks.
    auto open = m_env.openWindow;
    m_env.navigator->setOpenConverterWindow([open] {
        if (open)
            open(QStringLiteral("converter"));
    });
    m_env.navigator->setOpenGroupWindow([open] {
        if (open)
            open(QStringLiteral("groupManagement"));
    });
    syncSearchModel();
    syncSheets();
}

void RootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeToast();
}

void RootView::rebuildScreen()
{
    const AppSection section = m_env.navigator->section();
    const bool hasGroup = m_env.session->activeGroupID().has_value();
    // Without a group, every section shows the one screen that says so.
    if (m_screen && m_screenHasGroup == hasGroup && (m_screenSection == section || !hasGroup)) {
        m_screenSection = section;
        return;
    }
    // A sign-out empties the session field by field, and the view goes once
    // it is done: the screens it would pass through never show.
    if (m_screen && m_env.session->isResetting())
        return;
    // The keyboard on the screen that goes moves once, as the old one goes
    // out of sight, straight to where the one that comes takes it: not on
    // through the sidebar to the new one's first control.
    FocusKeeper keepFocus(m_detail);
    // A move that also closes the insight pages (Show in Events from a page)
    // ends on the new screen in one step, not on the page's opener first.
    const bool pagesClose = m_page && m_env.navigator->insightPath().isEmpty();
    QWidget* old = m_screen;
    auto* kept = hasGroup ? m_keptScreens.value(section).data() : nullptr;
    if (kept) {
        kept->cameBack();
        m_screen = kept;
    } else if (!hasGroup) {
        m_screen = noGroupScreen(m_detail);
    } else {
        const ScreenFactory& factory = screenFactory();
        m_screen = factory ? factory(section, m_env, m_detail) : defaultScreen(section, m_env, m_detail);
        if (auto* frame = qobject_cast<SectionFrame*>(m_screen); frame && frame->keptWhileAway())
            m_keptScreens.insert(section, frame);
    }
    m_screenSection = section;
    m_screenHasGroup = hasGroup;
    m_detail->insertWidget(0, m_screen);
    if (!m_page || pagesClose) {
        // On its first control: the toolbar's, which stands while the
        // content below it loads and is laid out anew.
        if (old)
            keepFocus.enter(m_screen);
        m_detail->setCurrentWidget(m_screen);
    }
    if (old) {
        m_leftFocus.remove(old);
        m_detail->removeWidget(old);
        auto* frame = qobject_cast<SectionFrame*>(old);
        if (frame && m_keptScreens.values().contains(frame))
            setAside(frame);
        else
            // Out of the tree and deaf to live changes now; deleted a slice
            // at a time once the new screen has painted.
            LetGo::widget(old);
    }
    if (pagesClose) {
        letPagesGo(0);
        m_page = nullptr;
    }
}

void RootView::setAside(SectionFrame* screen)
{
    // Out of the stack it asks for no room; it forgets where the keyboard was
    // in it, so that it comes back as one built anew would.
    if (QWidget* remembered = screen->focusWidget(); remembered && !remembered->hasFocus())
        remembered->clearFocus();
    screen->wentAway();
}

void RootView::rebuildPage()
{
    // Pages already closed with the screen's move: nothing more moves.
    if (!m_page && m_pages.isEmpty() && m_env.navigator->insightPath().isEmpty())
        return;
    // The keyboard goes with the user: into a page opened from the content,
    // and back to where it was when going back.
    QWidget* before = m_detail->currentWidget();
    FocusKeeper keepFocus(m_detail);
    QWidget* focused = window()->focusWidget();
    if (before && focused && before->isAncestorOf(focused))
        m_leftFocus.insert(before, focused);
    keepFocus.lift();
    // One page per path entry: going back shows the page below as it was left.
    const QList<Navigator::InsightPage>& path = m_env.navigator->insightPath();
    qsizetype kept = 0;
    while (kept < path.size() && kept < m_pageEntries.size() && path[kept] == m_pageEntries[kept])
        ++kept;
    letPagesGo(kept);
    while (m_pages.size() < path.size()) {
        m_pageEntries.append(path[m_pages.size()]);
        m_pages.append(nullptr);
    }
    m_page = nullptr;
    if (!path.isEmpty()) {
        if (!m_pages.last()) {
            const PageFactory& factory = pageFactory();
            QWidget* page = factory ? factory(path.last(), m_env, m_detail) : defaultPage(path.last(), m_env, m_detail);
            m_detail->addWidget(page);
            m_pages.last() = page;
        }
        m_page = m_pages.last();
        m_detail->setCurrentWidget(m_page);
    } else {
        m_detail->setCurrentWidget(m_screen);
    }
    QWidget* now = m_detail->currentWidget();
    keepFocus.enter(now != before ? entryOf(now) : m_leftFocus.take(now).data());
}

void RootView::letPagesGo(qsizetype kept)
{
    // The pages that go leave the window together.
    const LetGo::Pass letGoTogether;
    while (m_pages.size() > kept) {
        QPointer<QWidget> gone = m_pages.takeLast();
        m_pageEntries.removeLast();
        if (gone) {
            m_leftFocus.remove(gone);
            m_detail->removeWidget(gone);
            LetGo::widget(gone);
        }
    }
}

QWidget* RootView::entryOf(QWidget* shown)
{
    if (QWidget* left = m_leftFocus.take(shown); left && left->isEnabled() && !left->isHidden())
        return left;
    if (auto* frame = qobject_cast<SectionFrame*>(shown))
        return frame->contentEntry();
    return shown;
}

void RootView::syncSearchModel()
{
    if (!m_env.search)
        return;
    m_env.search->setSession(m_env.session);
    m_env.search->configure(m_env.session->activeGroupID(), true);
}

void RootView::syncSheets()
{
    if (!isVisible())
        return;
    Navigator* navigator = m_env.navigator;
    std::optional<SheetRequest> wanted;
    if (navigator->searchPresented()) {
        QWidget* key = QApplication::activeWindow();
        wanted = SheetRequest { SheetRequest::Kind::Search, {}, {}, key ? key->size() : QSize(860, 520) };
    } else if (navigator->supportPresented()) {
        wanted = SheetRequest { SheetRequest::Kind::Support, {}, {}, {} };
    } else if (navigator->infoSheet()) {
        wanted = SheetRequest { SheetRequest::Kind::Info, navigator->infoSheet(), {}, {} };
    } else if (navigator->exportSheet()) {
        wanted = SheetRequest { SheetRequest::Kind::Export, {}, navigator->exportSheet(), {} };
    }
    // A request that went away closes its sheet.
    if (m_sheet && (!wanted || wanted->kind != m_sheetKind)) {
        QPointer<QDialog> sheet = m_sheet;
        m_sheet = nullptr;
        m_sheetKind.reset();
        sheet->close();
        sheet->deleteLater();
    }
    if (wanted && !m_sheet)
        presentSheet(*wanted);
}

void RootView::presentSheet(const SheetRequest& request)
{
    const SheetFactory& factory = sheetFactory();
    QDialog* sheet = factory ? factory(request, m_env, this) : defaultSheet(request, m_env, this);
    if (!sheet)
        return;
    sheet->setWindowModality(Qt::WindowModal);
    m_sheet = sheet;
    m_sheetKind = request.kind;
    const SheetRequest::Kind kind = request.kind;
    connect(sheet, &QDialog::finished, this, [this, sheet, kind] {
        if (m_sheet != sheet)
            return;
        m_sheet = nullptr;
        m_sheetKind.reset();
        sheet->deleteLater();
        sheetClosed(kind);
    });
    FocusKeeper::returnFocusAfter(sheet);
    sheet->open();
}

void RootView::sheetClosed(SheetRequest::Kind kind)
{
    // Closing a sheet by any means writes the request back to its resting value.
    switch (kind) {
    case SheetRequest::Kind::Search:
        m_env.navigator->setSearchPresented(false);
        break;
    case SheetRequest::Kind::Support:
        m_env.navigator->setSupportPresented(false);
        break;
    case SheetRequest::Kind::Info:
        m_env.navigator->setInfoSheet(std::nullopt);
        break;
    case SheetRequest::Kind::Export:
        m_env.navigator->setExportSheet(std::nullopt);
        break;
    }
}

void RootView::surfaceToast(const DomainBroadcast& broadcast)
{
    std::optional<PartnerToast::Payload> payload = PartnerToast::payloadFor(broadcast, *m_env.session, m_env.navigator);
    if (!payload)
        return;
    const bool replacing = m_payload.has_value();
    if (!replacing && m_toastMotion->state() != QAbstractAnimation::Running)
        m_toastProgress = 0;
    m_payload = payload;
    m_toast->setPayload(*payload);
    m_toastPicture->retake();
    // A toast on screen changes in place; a new one (or one on its way out) rises.
    if (!replacing)
        moveToast(1, kToastEntry);
    placeToast();
    m_toastPicture->raise();
    m_toast->raise();
    // A replaced toast keeps its full lifetime: the older dismissal no longer counts.
    const quint64 generation = ++m_toastGeneration;
    m_env.delay(kToastLifetime, this, [this, generation] {
        if (generation == m_toastGeneration)
            expireToast();
    });
}

void RootView::hideToast()
{
    m_payload.reset();
    m_toastMotion->stop();
    m_toastProgress = 0;
    placeToast();
}

void RootView::expireToast()
{
    if (!m_payload)
        return;
    m_payload.reset();
    moveToast(0, kToastExit);
}

void RootView::moveToast(qreal to, std::chrono::milliseconds duration)
{
    // Read first: changing a stopped motion's timing moves its value.
    const qreal from = m_toastProgress;
    m_toastMotion->stop();
    m_toastMotion->setDuration(int(duration.count()));
    m_toastMotion->setStartValue(from);
    m_toastMotion->setEndValue(to);
    m_toastMotion->start();
    placeToast();
}

void RootView::placeToast()
{
    const QSize size = m_toast->sizeHint();
    // The capsule sits 14 from the corner; the toast's edges hold its shadow.
    const QMargins shadow = PartnerToast::shadowMargins();
    const int restY = height() - size.height() - 14 + shadow.bottom();
    // Below the bottom edge at 0, in its corner at 1.
    const int y = restY + qRound((1 - m_toastProgress) * (size.height() + 14));
    const QRect place(width() - size.width() - 14 + shadow.right(), y, size.width(), size.height());
    m_toast->setGeometry(place);
    m_toastPicture->setGeometry(place);
    m_toastPicture->setOpacity(m_toastProgress);
    // On its way in or out a picture of it shows, faded; in place the toast
    // itself, crisp, the one the keyboard and a screen reader meet.
    const bool out = m_payload || m_toastMotion->state() == QAbstractAnimation::Running;
    const bool inPlace = m_payload && m_toastProgress >= 1;
    m_toastPicture->setVisible(out && !inPlace);
    m_toast->setVisible(inPlace);
}

} // namespace pennafor

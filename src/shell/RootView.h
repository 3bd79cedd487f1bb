#pragma once

#include "shell/PartnerToast.h"
#include "support/AppSection.h"
#include "support/Navigator.h"
#include "support/SheetRequest.h"
#include "support/ShellEnvironment.h"

#include <QDialog>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QSplitter;
class QStackedWidget;
class QVariantAnimation;

namespace pennafor {

class AccountFooter;
class FadingPicture;
class HintCardView;
class SectionFrame;
class Sidebar;

/// The signed-in main window: the sidebar with its account footer, the
/// selected section's screen (or "No group"), insight pages over it, the
/// navigator's sheets, and the partner toast.
class RootView : public QWidget {
    Q_OBJECT
public:
    using ScreenFactory = std::function<QWidget*(AppSection, const ShellEnvironment&, QWidget* parent)>;
    using PageFactory = std::function<QWidget*(const Navigator::InsightPage&, const ShellEnvironment&, QWidget*)>;
    using SheetRequest = pennafor::SheetRequest;
    using SheetFactory = std::function<QDialog*(const SheetRequest&, const ShellEnvironment&, QWidget* parent)>;

    static constexpr std::chrono::milliseconds kToastLifetime { 4500 };
    /// The toast rises from the bottom edge and fades in over this time...
    static constexpr std::chrono::milliseconds kToastEntry { 500 };
    /// ...and, when its time is up, sinks back and fades out over this one.
    static constexpr std::chrono::milliseconds kToastExit { 400 };

    explicit RootView(const ShellEnvironment& env, QWidget* parent = nullptr);

    /// Replace how screens, insight pages and sheets are built (features install theirs).
    static void setScreenFactory(ScreenFactory factory);
    static void setPageFactory(PageFactory factory);
    static void setSheetFactory(SheetFactory factory);

    Sidebar* sidebar() const { return m_sidebar; }
    AccountFooter* accountFooter() const { return m_footer; }
    /// The "Did you know?" card above the account footer.
    HintCardView* hintCard() const { return m_hintCard; }
    /// The detail's root content: the section screen or the no-group message.
    QWidget* detailScreen() const { return m_screen; }
    /// The insight page on top, when one is pushed.
    QWidget* insightPage() const { return m_page; }
    bool showsNoGroup() const;
    QDialog* sheet() const { return m_sheet; }
    PartnerToast* toast() const { return m_toast; }
    bool isToastShown() const;
    /// The toast's entry and exit: its value runs from 0 (below the bottom
    /// edge, transparent) to 1 (in place, opaque).
    QVariantAnimation* toastMotion() const { return m_toastMotion; }
    /// What shows of the toast while it moves: a picture of it, faded.
    FadingPicture* toastPicture() const { return m_toastPicture; }

    void setSidebarVisible(bool visible);
    bool isSidebarVisible() const;

    /// Decides whether a change notice is announced and shows the toast.
    void surfaceToast(const DomainBroadcast& broadcast);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildScreen();
    void setAside(SectionFrame* screen);
    void rebuildPage();
    /// Lets the insight pages beyond the first `kept` go, together.
    void letPagesGo(qsizetype kept);
    /// Where the keyboard goes when `shown` comes up in the detail.
    QWidget* entryOf(QWidget* shown);
    void syncSearchModel();
    void syncSheets();
    void presentSheet(const SheetRequest& request);
    void sheetClosed(SheetRequest::Kind kind);
    void hideToast();
    void expireToast();
    void moveToast(qreal to, std::chrono::milliseconds duration);
    void placeToast();

    ShellEnvironment m_env;
    QSplitter* m_split = nullptr;
    QWidget* m_sidebarColumn = nullptr;
    Sidebar* m_sidebar = nullptr;
    AccountFooter* m_footer = nullptr;
    HintCardView* m_hintCard = nullptr;
    QStackedWidget* m_detail = nullptr;
    QWidget* m_screen = nullptr;
    QWidget* m_page = nullptr;
    QList<QPointer<QWidget>> m_pages; ///< one per insight path entry, built when first on top
    QList<Navigator::InsightPage> m_pageEntries;
    /// The control the keyboard was on in a screen or page when a page opened over it.
    QHash<QWidget*, QPointer<QWidget>> m_leftFocus;
    std::optional<AppSection> m_screenSection;
    /// Screens kept while other sections show, by section (see `SectionFrame::keptWhileAway`).
    QMap<AppSection, QPointer<SectionFrame>> m_keptScreens;
    bool m_screenHasGroup = false;
    QPointer<QDialog> m_sheet;
    std::optional<SheetRequest::Kind> m_sheetKind;
    PartnerToast* m_toast = nullptr;
    FadingPicture* m_toastPicture = nullptr;
    QVariantAnimation* m_toastMotion = nullptr;
    qreal m_toastProgress = 0;
    std::optional<PartnerToast::Payload> m_payload;
    quint64 m_toastGeneration = 0;
};

} // namespace pennafor

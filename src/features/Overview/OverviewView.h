#pragma once

#include "core/models/GroupDTO.h"
#include "core/models/reports/DashboardDTO.h"
#include "core/overview/DashboardFigures.h"
#include "features/Charts/TopEventsList.h"
#include "support/AppSection.h"
#include "support/SectionFrame.h"

#include "design/keyboard/FocusKeeper.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QSet>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QTimer;
class QToolButton;
class QVBoxLayout;

class QGridLayout;
class QLayoutItem;

namespace pennafor {

class APIClient;
class AccountsCard;
class BudgetsCard;
class DashboardStore;
class InvitationsBanner;
class KpiStrip;
class MembersRow;
class OverviewHero;
class OverviewModePicker;
class PeriodInfoCard;
class Placard;
class RecentCard;
class TagsCard;
class TopEventsCard;

/// The Overview section: one month's dashboard of the active group, stepping
/// through months, switching between spending, income and balance, and
/// reloading on live changes of events, accounts and budgets.
class OverviewView : public SectionFrame {
    Q_OBJECT
public:
    enum class State { Blank, Loading, Failed, FreshStart, Populated };

    /// `api` defaults to the app's client.
    explicit OverviewView(const ShellEnvironment& env, QWidget* parent = nullptr, APIClient* api = nullptr);

    DashboardStore& store() const { return *m_store; }
    State state() const { return m_state; }
    DashboardMode mode() const { return m_mode; }
    void setMode(DashboardMode mode);
    bool showInactiveAccounts() const { return m_showInactive; }

    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QLabel* monthLabel() const { return m_monthLabel; }
    Placard* failurePanel() const { return m_failure; }
    QWidget* freshStartPanel() const { return m_fresh; }
    /// "{year}-{month}-{mode}": a new key gives a fresh top-events list.
    QString topEventsKey() const;

    // The populated dashboard's pieces; null when not shown.
    InvitationsBanner* invitationsBanner() const { return m_banner; }
    OverviewModePicker* modePicker() const { return m_picker; }
    MembersRow* membersRow() const { return m_members; }
    OverviewHero* hero() const { return m_hero; }
    KpiStrip* strip() const { return m_strip; }
    BudgetsCard* budgetsCard() const { return m_budgets; }
    AccountsCard* accountsCard() const { return m_accounts; }
    PeriodInfoCard* periodCard() const { return m_period; }
    TagsCard* tagsCard() const { return m_tags; }
    TopEventsCard* topEventsCard() const { return m_top; }
    RecentCard* recentCard() const { return m_recent; }
    /// Whether rows beyond the view are still to come, a frame after the board.
    bool isBuildingRest() const;

protected:
    void endLiveWork() override;

private:
    /// What the board shows is made of: a refresh with the same builds nothing.
    struct BoardInputs {
        DashboardDTO dashboard;
        DashboardMode mode = DashboardMode::Out;
        bool showInactive = false;
        QList<GroupUserDTO> members;
        /// The dashboard's accounts less the archived ones: a balance the
        /// group's accounts bring along changes nothing on the board.
        QList<AccountSummaryDTO> accounts;
        QDate today; ///< budgets count their days left from it
        bool operator==(const BoardInputs&) const = default;
    };
    BoardInputs boardInputs() const;

    void buildToolbar();
    QWidget* buildFreshStart();
    void buildBoard();
    void refresh();
    void rebuildBoard();
    /// Builds more of the rows left for later; on while rows are left.
    void buildRest();
    void showInvitations();
    void placeBanner();
    /// Accepts `invitation`: the app moves to its group, whose overview the
    /// keyboard goes into once it stands.
    QCoro::Task<> join(InvitationDTO invitation);
    /// The group joined shows: the keyboard, lifted from the banner as it
    /// went, goes to the first control of what the overview shows now.
    void enterJoinedGroup();
    void arrangeCards();
    void fitGaps();
    void setGaps(int gap);
    void applyGaps();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateToolbar();
    void openEvent(const QString& id, const QString& day);
    void goTo(AppSection section);

    ShellEnvironment m_env;
    DashboardStore* m_store = nullptr;
    DashboardMode m_mode = DashboardMode::Out;
    bool m_showInactive = false;
    State m_state = State::Blank;

    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QLabel* m_monthLabel = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_blank = nullptr;
    QWidget* m_loading = nullptr;
    Placard* m_failure = nullptr;
    QWidget* m_fresh = nullptr;
    QWidget* m_goToEvents = nullptr;
    QScrollArea* m_boardArea = nullptr;
    // The board stays; under the banner, its content is built anew when what it
    // shows changes, so a rebuild never moves the banner or the keyboard in it.
    QWidget* m_board = nullptr;
    QWidget* m_content = nullptr;
    std::optional<BoardInputs> m_built;
    QTimer* m_rest = nullptr;

    InvitationsBanner* m_banner = nullptr;
    /// From Accept on the banner until the group joined shows.
    std::unique_ptr<FocusKeeper> m_joinKeeper;
    bool m_joining = false; ///< the answer to an invitation accepted is on its way
    OverviewModePicker* m_picker = nullptr;
    MembersRow* m_members = nullptr;
    OverviewHero* m_hero = nullptr;
    KpiStrip* m_strip = nullptr;
    BudgetsCard* m_budgets = nullptr;
    AccountsCard* m_accounts = nullptr;
    PeriodInfoCard* m_period = nullptr;
    TagsCard* m_tags = nullptr;
    TopEventsCard* m_top = nullptr;
    RecentCard* m_recent = nullptr;
    // The cards' columns: three across, or the third under the others when the
    // window is too narrow for three.
    QGridLayout* m_cards = nullptr;
    QList<QLayoutItem*> m_cardColumns;
    bool m_cardsWrapped = false;
    int m_gap = 0;
    // What the top-events list had open, kept across reloads of one key.
    QString m_topKey;
    TopEventsList::State m_topState;
};

} // namespace pennafor

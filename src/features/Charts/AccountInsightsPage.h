#pragma once

#include "core/models/reports/EventGroupsDTO.h"
#include "core/models/reports/IncomeReportDTO.h"
#include "features/Charts/CategoriesSection.h"
#include "features/Charts/ChartSections.h"
#include "features/Charts/KeptSection.h"
#include "features/Charts/LowerSections.h"
#include "support/SectionFrame.h"

#include <memory>
#include <optional>
#include <utility>

class QStackedLayout;
class QVBoxLayout;

namespace pennafor {

class APIClient;
class AmountButton;
class ChartsChoices;
class ChartsStore;
class EventsSection;
class InsightCommandBar;

/// The full page of one account: the charts' sections for that account alone,
/// with its lifetime balance beside the command bar. Reloads only when its key
/// changes.
class AccountInsightsPage : public SectionFrame {
    Q_OBJECT
public:
    /// In the order of the page's stack.
    enum class State { Loading, NotFound, Page };
    enum class Body { Loading, Empty, Sections };

    /// `api` defaults to the app's client.
    AccountInsightsPage(
        QString accountID, const ShellEnvironment& env, QWidget* parent = nullptr, APIClient* api = nullptr);
    ~AccountInsightsPage() override;

    const QString& accountID() const { return m_accountID; }
    State state() const { return m_state; }
    Body body() const { return m_body; }
    ChartsStore& store() const { return *m_store; }
    ChartsChoices& choices() const { return *m_choices; }
    InsightCommandBar* commandBar() const { return m_bar; }
    AmountButton* lifetimeBalance() const { return m_balance; }
    QString taskKey() const;
    /// "Show the whole year": the anchor's calendar year.
    void showWholeYear();
    void selectTag(const QString& tagID);
    /// How many times `section` has been built since the page was.
    int builds(ChartSections::Section section) const;
    /// How many times `section` has taken new figures in place since the page was built.
    int takes(ChartSections::Section section) const;

protected:
    void endLiveWork() override;

private:
    void applyParams();
    /// Brings the page up to the store and the session: builds again only the
    /// parts whose inputs changed.
    void refresh();
    /// Dims the sections while their reports load, and undims them after.
    void showLook();
    void syncBalance();

    ShellEnvironment m_env;
    QString m_accountID;
    ChartsStore* m_store = nullptr;
    ChartsChoices* m_choices = nullptr;
    InsightCommandBar* m_bar = nullptr;
    AmountButton* m_balance = nullptr;
    EventsSection* m_events = nullptr;
    QStackedLayout* m_stack = nullptr;
    QVBoxLayout* m_blocks = nullptr;
    std::unique_ptr<ChartSections> m_sections;
    KeptSection<IncomeReportDTO> m_income;
    /// The page of groups and the tags the events section was last shown with.
    std::pair<std::optional<EventGroupsPageDTO>, QList<TagDTO>> m_eventsShown;
    /// The spinner or the placard of a body without sections.
    KeptSection<Body> m_placeholder;
    LowerSections::BusyLook m_busyLook;
    State m_state = State::Loading;
    Body m_body = Body::Loading;
    bool m_bodyBuilt = false;
    CategoriesSection::Mode m_categoriesMode = CategoriesSection::Mode::Bars;
    QString m_lastKey;
};

} // namespace pennafor

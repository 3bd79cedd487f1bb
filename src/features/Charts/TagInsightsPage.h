#pragma once

#include "core/models/TransactionAccountDTO.h"
#include "core/models/reports/TagsReportDTO.h"
#include "features/Charts/KeptSection.h"
#include "features/Charts/TagDrilldown.h"
#include "support/SectionFrame.h"

#include <optional>

class QStackedLayout;
class QVBoxLayout;

namespace pennafor {

class APIClient;
class ChartCard;
class ChartsChoices;
class ChartsStore;
class InsightCommandBar;

/// The full page of one tag: its own command bar over the tag's drill-down and a
/// split of its top events across accounts. Reloads only when its key changes.
class TagInsightsPage : public SectionFrame {
    Q_OBJECT
public:
    /// In the order of the page's stack.
    enum class State { Loading, NotFound, Page };
    struct AccountRow {
        std::optional<QString> id; ///< the first account with that name, archived ones included
        QString name;
        double total = 0;
        bool operator==(const AccountRow&) const = default;
    };

    /// `api` defaults to the app's client.
    TagInsightsPage(QString tagID, const ShellEnvironment& env, QWidget* parent = nullptr, APIClient* api = nullptr);
    ~TagInsightsPage() override;

    const QString& tagID() const { return m_tagID; }
    State state() const { return m_state; }
    ChartsStore& store() const { return *m_store; }
    ChartsChoices& choices() const { return *m_choices; }
    InsightCommandBar* commandBar() const { return m_bar; }
    /// The "By accounts" card, when shown.
    ChartCard* accountsCard() const;
    QString taskKey() const;
    /// The drill-down's close: every entry of this tag leaves the insight path.
    void close();
    /// How many times the drill-down has been built since the page was.
    int drilldownBuilds() const;

    /// Base-currency totals of the report's top events per account name, largest
    /// magnitude first; absent without top events, empty when all are "other".
    static std::optional<QList<AccountRow>> accountSplit(
        const TagsReportDTO& report, const QList<TransactionAccountDTO>& accounts);

protected:
    void endLiveWork() override;

private:
    /// What the page's body shows.
    enum class Body { Loading, Empty, Report };
    /// What the "By accounts" card shows.
    struct AccountsBasis {
        std::optional<QList<AccountRow>> rows;
        QString currency;
        bool operator==(const AccountsBasis&) const = default;
    };

    void applyParams();
    /// Brings the page up to the store and the session: builds again only the
    /// parts whose inputs changed, once the tag's report is in.
    void refresh();
    ChartCard* accountsCard(const QList<AccountRow>& split, const QString& currency, QWidget* parent);
    void openAccount(const QString& id);

    ShellEnvironment m_env;
    QString m_tagID;
    ChartsStore* m_store = nullptr;
    ChartsChoices* m_choices = nullptr;
    InsightCommandBar* m_bar = nullptr;
    QStackedLayout* m_stack = nullptr;
    QVBoxLayout* m_blocks = nullptr;
    KeptSection<TagDrilldown::Basis> m_drilldown;
    std::optional<AccountsBasis> m_accountsShown;
    /// The spinner or the placard shown without a report.
    KeptSection<Body> m_placeholder;
    KeptSection<AccountsBasis> m_accounts;
    Body m_body = Body::Loading;
    bool m_bodyBuilt = false;
    State m_state = State::Loading;
    QString m_lastKey;
};

} // namespace pennafor

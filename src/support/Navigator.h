#pragma once

#include "support/AppSection.h"
#include "support/InfoTarget.h"
#include "support/NotificationDestination.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace pennafor {

/// The app's one navigation state. Features write it instead of opening windows,
/// sheets or screens themselves; the views that own those things observe it.
/// GUI thread only. Every field but the hooks is written by one rule: an equal
/// value is stored silently, a different one notifies that field's signal.
class Navigator : public QObject {
    Q_OBJECT
public:
    struct EventFocus {
        QString eventID;
        QString forDate; ///< wire day
        bool operator==(const EventFocus&) const = default;
    };
    struct InventoryFocus {
        std::optional<QString> tagID;
        std::optional<QString> accountID;
        bool operator==(const InventoryFocus&) const = default;
    };
    struct FeedFilter {
        QSet<QString> accountIDs;
        QSet<QString> tagIDs;
        bool operator==(const FeedFilter&) const = default;
    };
    struct ReceiptBatchFocus {
        QString scanID;
        QString groupID;
        bool operator==(const ReceiptBatchFocus&) const = default;
    };
    /// Amounts compare numerically: 0 equals -0, NaN equals nothing.
    struct ConverterSeed {
        double amount = 0;
        std::optional<QString> currencyCode;
        bool operator==(const ConverterSeed&) const = default;
    };
    struct InsightPage {
        enum class Kind { Tag, Account };
        Kind kind = Kind::Tag;
        QString id;
        bool operator==(const InsightPage&) const = default;
    };
    struct ExportSheet {
        enum class Kind { Tag, Day, Events, Insights, Data };
        Kind kind = Kind::Events;
        QString id; ///< the tag's id for `Tag`
        QString name; ///< the tag's name for `Tag`
        QString day; ///< the wire day for `Day`

        static ExportSheet tag(QString id, QString name) { return { Kind::Tag, std::move(id), std::move(name), {} }; }
        static ExportSheet forDay(QString day) { return { Kind::Day, {}, {}, std::move(day) }; }
        static ExportSheet of(Kind kind) { return { kind, {}, {}, {} }; }
        /// "tag-<id>", "day-<day>", "events", "insights" or "data".
        QString identity() const;
        bool operator==(const ExportSheet&) const = default;
    };
    using Hook = std::function<void()>;

    Navigator(QObject* parent = nullptr);

    /// The app's instance, made on first use and never replaced.
    static Navigator& shared();

    // Window and focus hooks; every write notifies.
    const Hook& openConverterWindow() const { return m_openConverterWindow; }
    void setOpenConverterWindow(Hook hook);
    const Hook& focusWindowSearch() const { return m_focusWindowSearch; }
    void setFocusWindowSearch(Hook hook);
    const Hook& openGroupWindow() const { return m_openGroupWindow; }
    void setOpenGroupWindow(Hook hook);
    const Hook& openMainWindow() const { return m_openMainWindow; }
    void setOpenMainWindow(Hook hook);

    AppSection section() const { return m_section; }
    void setSection(AppSection section);
    const std::optional<EventFocus>& pendingFocus() const { return m_pendingFocus; }
    void setPendingFocus(std::optional<EventFocus> value);
    bool searchPresented() const { return m_searchPresented; }
    void setSearchPresented(bool value);
    bool supportPresented() const { return m_supportPresented; }
    void setSupportPresented(bool value);
    const std::optional<ConverterSeed>& converterSeed() const { return m_converterSeed; }
    void setConverterSeed(std::optional<ConverterSeed> value);
    const std::optional<ExportSheet>& exportSheet() const { return m_exportSheet; }
    void setExportSheet(std::optional<ExportSheet> value);
    const std::optional<InfoTarget>& infoSheet() const { return m_infoSheet; }
    void setInfoSheet(std::optional<InfoTarget> value);
    std::optional<AppSection> spotlightSection() const { return m_spotlightSection; }
    void setSpotlightSection(std::optional<AppSection> value);
    const std::optional<FeedFilter>& pendingFeedFilter() const { return m_pendingFeedFilter; }
    void setPendingFeedFilter(std::optional<FeedFilter> value);
    const std::optional<ReceiptBatchFocus>& pendingReceiptBatch() const { return m_pendingReceiptBatch; }
    void setPendingReceiptBatch(std::optional<ReceiptBatchFocus> value);
    const QList<InsightPage>& insightPath() const { return m_insightPath; }
    void setInsightPath(QList<InsightPage> value);
    const std::optional<QString>& pendingBudgetFocus() const { return m_pendingBudgetFocus; }
    void setPendingBudgetFocus(std::optional<QString> value);
    const std::optional<InventoryFocus>& pendingInventoryFocus() const { return m_pendingInventoryFocus; }
    void setPendingInventoryFocus(std::optional<InventoryFocus> value);
    const std::optional<QString>& pendingFeedDate() const { return m_pendingFeedDate; }
    void setPendingFeedDate(std::optional<QString> value);

    // Shared ways of writing several fields together.
    void openBudget(const QString& budgetID);
    void openInventory(std::optional<QString> tagID, std::optional<QString> accountID);
    void openTagInsights(const QString& tagID);
    void openAccountInsights(const QString& accountID);
    void openEvent(const QString& eventID, const QString& forDate);
    void openReceiptBatch(const QString& scanID, const QString& groupID);
    /// Goes where a notification points; `forDate` is the day of its payload.
    void open(const std::optional<NotificationDestination>& destination, const std::optional<QString>& forDate);
    /// Brings the first window named "main…" forward, or opens one through the hook.
    void showMainWindow();
    /// Every field but the hooks back to its initial value.
    void reset();

    /// Today's date for requests that need one; tests replace it.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

Q_SIGNALS:
    void openConverterWindowChanged();
    void focusWindowSearchChanged();
    void openGroupWindowChanged();
    void openMainWindowChanged();
    void sectionChanged();
    void pendingFocusChanged();
    void searchPresentedChanged();
    void supportPresentedChanged();
    void converterSeedChanged();
    void exportSheetChanged();
    void infoSheetChanged();
    void spotlightSectionChanged();
    void pendingFeedFilterChanged();
    void pendingReceiptBatchChanged();
    void insightPathChanged();
    void pendingBudgetFocusChanged();
    void pendingInventoryFocusChanged();
    void pendingFeedDateChanged();

private:
    void showFeed();

    Hook m_openConverterWindow;
    Hook m_focusWindowSearch;
    Hook m_openGroupWindow;
    Hook m_openMainWindow;
    AppSection m_section = AppSection::Overview;
    std::optional<EventFocus> m_pendingFocus;
    bool m_searchPresented = false;
    bool m_supportPresented = false;
    std::optional<ConverterSeed> m_converterSeed;
    std::optional<ExportSheet> m_exportSheet;
    std::optional<InfoTarget> m_infoSheet;
    std::optional<AppSection> m_spotlightSection;
    std::optional<FeedFilter> m_pendingFeedFilter;
    std::optional<ReceiptBatchFocus> m_pendingReceiptBatch;
    QList<InsightPage> m_insightPath;
    std::optional<QString> m_pendingBudgetFocus;
    std::optional<InventoryFocus> m_pendingInventoryFocus;
    std::optional<QString> m_pendingFeedDate;
    std::function<QDate()> m_today;
};

} // namespace pennafor

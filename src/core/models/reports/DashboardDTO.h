#pragma once

#include "core/models/reports/TopEventsDTO.h"

namespace pennafor {

/// One tag's spending in the month. Lenient reading with nothing required;
/// identified by `tagId`.
struct TagSpendingDTO {
    QString tagId;
    QString tagName;
    double amount = 0;

    const QString& id() const { return tagId; }
    static TagSpendingDTO fromJson(const Json& json);
    bool operator==(const TagSpendingDTO&) const = default;
};

/// One account with its balance and month flows, in the account's currency.
/// Lenient reading; identified by `id`.
struct AccountSummaryDTO {
    QString id;
    QString name;
    QString currencyCode;
    double balance = 0;
    std::optional<double> spending;
    std::optional<double> income;

    static AccountSummaryDTO fromJson(const Json& json);
    bool operator==(const AccountSummaryDTO&) const = default;
};

/// One of the latest events. Lenient reading; "quantity" is absent when
/// malformed. Identified by `id`.
struct RecentEventDTO {
    QString id;
    QString subject;
    QString accountName;
    QString currencyCode;
    double amount = 0;
    bool isHidden = false;
    bool isTransfer = false;
    QString forDate; ///< "yyyy-MM-dd"
    QStringList tagNames;
    std::optional<qint64> quantity;

    static RecentEventDTO fromJson(const Json& json);
    bool operator==(const RecentEventDTO&) const = default;
};

/// One budget with its progress. Lenient reading; identified by `id`.
struct BudgetSummaryDTO {
    QString id;
    QString name;
    double amountLimit = 0;
    double currentSpending = 0;
    double currentPercentage = 0;
    bool isTriggered = false;
    QString type; ///< the period kind, e.g. "monthly"
    QString periodEnd; ///< "yyyy-MM-dd"

    static BudgetSummaryDTO fromJson(const Json& json);
    bool operator==(const BudgetSummaryDTO&) const = default;
};

/// A group's summary for one month as the signed-in member sees it. Lenient
/// reading with nothing required: `{}` reads as a dashboard of zero values.
/// Spending figures may come with either sign; consumers take their magnitude.
struct DashboardDTO {
    QString period;
    QString groupName;
    double totalSpending = 0;
    QString baseCurrency;
    qint64 eventCount = 0;
    qint64 totalEventCount = 0;
    qint64 accountCount = 0;
    double spendingToday = 0;
    double spendingThisWeek = 0;
    double spendingLastMonth = 0;
    double spendingThisMonth = 0;
    std::optional<double> totalIncome;
    std::optional<double> incomeThisMonth;
    std::optional<double> incomeLastMonth;
    QList<TagSpendingDTO> spendingByTags;
    QList<AccountSummaryDTO> accounts;
    QList<RecentEventDTO> recentEvents;
    std::optional<QList<BudgetSummaryDTO>> budgets;
    std::optional<TopEventsDTO> topEvents;

    static DashboardDTO fromJson(const Json& json);
    bool operator==(const DashboardDTO&) const = default;
};

} // namespace pennafor

#pragma once

#include "core/models/LimitDTO.h"

#include <QDate>
#include <QLocale>
#include <QSet>

#include <optional>

namespace pennafor {

/// The budget editor's form values and what follows from them: whether it can
/// be saved, its fingerprint, its summary sentence and its request.
struct LimitForm {
    QString name;
    QString amountText;
    double trigger = 80;
    QString type = QStringLiteral("monthly");
    QString scope = QStringLiteral("group");
    QDate startDate = QDate::currentDate();
    QDate endDate = QDate::currentDate();
    QSet<QString> accountIDs;
    QSet<QString> tagIDs;

    /// The form of an existing budget; days that do not read become `today`.
    static LimitForm seeded(const LimitDTO& limit, QDate today = QDate::currentDate());

    bool isMonthly() const { return type == QLatin1String("monthly"); }
    /// The limit as typed, when it reads.
    std::optional<double> amount(const QLocale& locale = QLocale()) const;
    /// A name after trimming, and an amount above zero.
    bool canSave(const QLocale& locale = QLocale()) const;
    /// The nine parts joined by "|"; days as wire days, ids sorted.
    QString fingerprint() const;
    /// "You'll be warned at 80% of €250.00. Resets 4 April." or none.
    std::optional<QString> summary(const std::optional<QString>& currency, const QLocale& locale = QLocale()) const;
    /// The body to send; the caller has checked that the amount reads.
    SaveLimitRequest request(const QString& id, const QString& groupID, const QLocale& locale = QLocale()) const;
};

} // namespace pennafor

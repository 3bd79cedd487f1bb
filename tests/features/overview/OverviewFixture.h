/*
 * Supplies the reply bodies that the Overview's tests put on the fake service's routes, and the
 * size of the smallest window. The full dashboard is the base, and the version with long words is
 * cut from it by replacing text, so the spacing inside the JSON matters. The invitation builders
 * number their entries so that a test can tell them apart.
 */
#pragma once

// A month's dashboard of "Home" as the service sends it, for the Overview's tests.

#include <QByteArray>
#include <QList>
#include <QString>

namespace pennafor::testing {

// The figures hang together and tests rely on them: the outgoing top events, 42.8 + 64 + 705.6,
// add up to the 812.4 spent, and tag amounts of 400, 100 and 50 give bars of full, quarter and
// eighth length. "e2" lies in October on purpose, outside the month shown.
inline const QByteArray kHomeDashboard = R"({
  "period": "November 2026", "groupName": "Home", "baseCurrency": "EUR",
  "totalSpending": 812.4, "eventCount": 12, "totalEventCount": 240, "accountCount": 3,
  "spendingToday": 0, "spendingThisWeek": 86.4, "spendingThisMonth": 812.4, "spendingLastMonth": 1000,
  "totalIncome": 2400, "incomeThisMonth": 2400,
  "spendingByTags": [
    {"tagId": "t1", "tagName": "Food", "amount": -400},
    {"tagId": "t2", "tagName": "Travel", "amount": -100},
    {"tagId": "t9", "tagName": "Gifts", "amount": 50}
  ],
  "accounts": [
    {"id": "a1", "name": "Cash", "currencyCode": "EUR", "balance": 120.5, "spending": 12.5},
    {"id": "a2", "name": "Card", "currencyCode": "EUR", "balance": -40, "spending": 0, "income": 2400},
    {"id": "a3", "name": "Old", "currencyCode": "EUR", "balance": 0, "spending": 99},
    {"id": "a4", "name": "Savings", "currencyCode": "CHF", "balance": 5000}
  ],
  "recentEvents": [
    {"id": "e1", "subject": "Groceries", "accountName": "Card", "currencyCode": "EUR", "amount": -42.8,
     "forDate": "2026-11-28", "tagNames": ["Food", "Home", "Weekly"], "quantity": 3},
    {"id": "e2", "subject": "Salary", "accountName": "Card", "currencyCode": "EUR", "amount": 2400,
     "forDate": "2026-10-31", "tagNames": []},
    {"id": "e3", "subject": "Train to Basel", "accountName": "Cash", "currencyCode": "EUR", "amount": -64,
     "forDate": "2026-11-20", "tagNames": ["Travel"]}
  ],
  "budgets": [
    {"id": "b1", "name": "Groceries", "amountLimit": 330, "currentSpending": 507.9, "currentPercentage": 153.9,
     "isTriggered": false, "type": "monthly", "periodEnd": "2026-11-30"},
    {"id": "b2", "name": "Eating out", "amountLimit": 510, "currentSpending": 229.5, "currentPercentage": 45,
     "isTriggered": true, "type": "fixed", "periodEnd": "2026-12-31"},
    {"id": "b3", "name": "Fuel", "amountLimit": 100, "currentSpending": 59.99, "currentPercentage": 59.99,
     "isTriggered": false, "type": "monthly", "periodEnd": "2026-11-30"}
  ],
  "topEvents": {
    "out": [
      {"id": "e1", "subject": "Groceries", "accountName": "Card", "currencyCode": "EUR", "amount": -42.8,
       "baseAmount": -42.8, "forDate": "2026-11-28", "tagNames": ["Food"], "partnerName": "Ada"},
      {"id": "e3", "subject": "Train to Basel", "accountName": "Cash", "currencyCode": "EUR", "amount": -64,
       "baseAmount": -64, "forDate": "2026-11-20", "tagNames": ["Travel"], "partnerName": "Ann"},
      {"id": "other", "subject": "9 more", "amount": -705.6, "baseAmount": -705.6, "forDate": "2026-11-02",
       "isOther": true}
    ],
    "in": [
      {"id": "other", "subject": "all", "amount": 2400, "baseAmount": 2400, "forDate": "2026-11-01", "isOther": true}
    ],
    "balance": [
      {"id": "e2", "subject": "Salary", "accountName": "Card", "currencyCode": "EUR", "amount": 2400,
       "baseAmount": 2400, "forDate": "2026-11-01", "tagNames": []}
    ]
  }
})";

/// The Overview's size in the smallest main window, beside the sidebar.
constexpr int kSmallestWindowWidth = 646;
constexpr int kSmallestWindowHeight = 520;

/// "Home" with a long subject, a long tag name and a large figure.
inline QByteArray longWordsDashboard()
{
    // A copy, so the shared constant keeps its text for the other tests.
    QByteArray body = kHomeDashboard;
    // replace() changes each occurrence, so the subject becomes long among the recent events and
    // the top events alike. The next call leaves "baseAmount" alone, since its pattern starts at
    // the quote before "amount".
    body.replace("Train to Basel", "Monthly rent for the flat");
    body.replace(R"("amount": -42.8,)", R"("amount": -1284280.8,)");
    body.replace(R"("tagName": "Travel", "amount": -100)", R"("tagName": "Restaurants and cafes", "amount": -1210000)");
    return body;
}

// No events at all and no lists: the view answers this with its fresh start panel.
inline const QByteArray kFreshDashboard
    = R"({"period": "December 2026", "groupName": "Home", "baseCurrency": "EUR", "totalEventCount": 0})";

inline const QByteArray kPendingInvitation = R"([{"id": "i1", "groupId": "g9", "groupName": "Trip",
  "inviteeEmail": "ada@example.com", "role": "contributor", "status": "pending",
  "invitedByUser": {"id": "u7", "name": "Bea", "email": "bea@example.com"}}])";

/// Pending invitations "i<n>" for each of `numbers`, of groups named `group` with their number.
inline QByteArray pendingInvitations(const QList<int>& numbers, const QString& group = QStringLiteral("Trip"))
{
    // An empty list of numbers ends as "[]", a valid reply without invitations.
    QByteArray out = "[";
    for (int n : numbers) {
        // A comma goes in once the array holds more than its opening bracket. The number fills
        // each %1 and the group the %2, so 3 gives "i3", "g3" and "Trip 3". The group is not
        // escaped for JSON: it must hold no quotes or backslashes.
        out += (out.size() > 1 ? "," : "")
            + QStringLiteral(R"({"id":"i%1","groupId":"g%1","groupName":"%2 %1","inviteeEmail":"ada@example.com",)"
                             R"("role":"contributor","status":"pending",)"
                             R"("invitedByUser":{"id":"u7","name":"Bea","email":"bea@example.com"}})")
                  .arg(n)
                  .arg(group)
                  .toUtf8();
    }
    return out + "]";
}

/// Pending invitations "i1" … "i<count>", of groups named `group` with their number.
inline QByteArray pendingInvitations(int count, const QString& group = QStringLiteral("Trip"))
{
    // Counts from 1, so a count of 0 gives the empty array.
    QList<int> numbers;
    for (int n = 1; n <= count; ++n)
        numbers.append(n);
    return pendingInvitations(numbers, group);
}

} // namespace pennafor::testing

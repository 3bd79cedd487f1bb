#pragma once

// A feed session filled from plain lists; each setter notifies like the app's.

#include "core/events/FeedSession.h"

#include <QStringList>

namespace pennafor::testing {

class FakeFeedSession : public FeedSession {
public:
    using FeedSession::FeedSession;

    std::optional<QString> activeGroupID() const override { return group ? std::optional(group->id) : std::nullopt; }
    std::optional<GroupDTO> activeGroup() const override { return group; }
    QList<TransactionAccountDTO> accounts() const override { return accountList; }
    QList<TagDTO> tags() const override { return tagList; }
    QList<GroupUserDTO> members() const override { return memberList; }
    QList<CurrencyDTO> currencies() const override { return currencyList; }
    std::optional<UserPreferencesDTO> preferences() const override { return prefs; }
    std::optional<CurrencyRatesResponseDTO> rates() const override { return rateTable; }
    std::optional<ReceiptScanAvailabilityDTO> receiptScanning() const override { return availability; }
    bool canEdit() const override { return editor; }
    bool canModify(const std::optional<QString>& ownerID) const override
    {
        return editor && (admin || (ownerID && ownerID == me));
    }
    QString roleExplanation(const std::optional<QString>& ownerID) const override
    {
        if (!editor)
            return QStringLiteral(
                "You're an observer in this group — viewing only. Ask a group admin to raise your role.");
        return ownerID ? QStringLiteral("Only its creator or a group admin can change this.")
                       : QStringLiteral("Only a group admin can do this.");
    }
    /// A contributor (not admin) may change only the events of `me`.
    bool admin = true;
    QString me = QStringLiteral("u-1");

    QCoro::Task<> loadRates() override { return record(QStringLiteral("loadRates")); }
    QCoro::Task<> loadCurrencies() override { return record(QStringLiteral("loadCurrencies")); }
    QCoro::Task<> loadReceiptScanAvailability() override
    {
        return record(QStringLiteral("loadReceiptScanAvailability"));
    }
    QCoro::Task<> loadGroupContext() override { return record(QStringLiteral("loadGroupContext")); }

    void setGroup(std::optional<GroupDTO> g)
    {
        group = std::move(g);
        Q_EMIT activeGroupIDChanged();
        Q_EMIT activeGroupChanged();
    }
    void setAvailability(std::optional<ReceiptScanAvailabilityDTO> a)
    {
        availability = std::move(a);
        Q_EMIT receiptScanningChanged();
    }
    void setPreferences(std::optional<UserPreferencesDTO> p)
    {
        prefs = std::move(p);
        Q_EMIT preferencesChanged();
    }
    void setEditor(bool e)
    {
        editor = e;
        Q_EMIT canEditChanged();
    }

    /// A group "Home" with two accounts (EUR, USD), tags Banana and apple,
    /// and members anna and ben; base currency EUR, 1 USD = 0.5 EUR.
    void fillDemo()
    {
        group = GroupDTO { QStringLiteral("g-1"), QStringLiteral("Home"), {} };
        accountList = { account(QStringLiteral("acc-1"), QStringLiteral("Wallet"), QStringLiteral("cur-eur")),
            account(QStringLiteral("acc-2"), QStringLiteral("Card"), QStringLiteral("cur-usd")) };
        TagDTO banana;
        banana.id = QStringLiteral("tag-b");
        banana.name = QStringLiteral("Banana");
        TagDTO apple;
        apple.id = QStringLiteral("tag-a");
        apple.name = QStringLiteral("apple");
        tagList = { banana, apple };
        memberList = { member(QStringLiteral("u-1"), QStringLiteral("Anna")),
            member(QStringLiteral("u-2"), QStringLiteral("Ben")) };
        currencyList = { CurrencyDTO { QStringLiteral("cur-eur"), QStringLiteral("EUR"), {}, 2 },
            CurrencyDTO { QStringLiteral("cur-usd"), QStringLiteral("USD"), {}, 2 } };
        UserPreferencesDTO p;
        p.baseCurrency = QStringLiteral("EUR");
        prefs = p;
        CurrencyRatesResponseDTO r;
        r.rates = { CurrencyRateDTO { QStringLiteral("USD"), 1 }, CurrencyRateDTO { QStringLiteral("EUR"), 0.5 } };
        rateTable = r;
        editor = true;
    }

    static TransactionAccountDTO account(const QString& id, const QString& name, const QString& currency)
    {
        TransactionAccountDTO a;
        a.id = id;
        a.groupId = QStringLiteral("g-1");
        a.name = name;
        a.currencyId = currency;
        return a;
    }
    static GroupUserDTO member(const QString& userID, const QString& name)
    {
        GroupUserDTO m;
        m.id = QStringLiteral("m-") + userID;
        m.userId = userID;
        m.groupId = QStringLiteral("g-1");
        m.role = QStringLiteral("admin");
        m.user.id = userID;
        m.user.name = name;
        m.user.email = name.toLower() + QStringLiteral("@example.org");
        return m;
    }

    std::optional<GroupDTO> group;
    QList<TransactionAccountDTO> accountList;
    QList<TagDTO> tagList;
    QList<GroupUserDTO> memberList;
    QList<CurrencyDTO> currencyList;
    std::optional<UserPreferencesDTO> prefs;
    std::optional<CurrencyRatesResponseDTO> rateTable;
    std::optional<ReceiptScanAvailabilityDTO> availability;
    bool editor = true;
    QStringList calls;

private:
    QCoro::Task<> record(QString name)
    {
        calls.append(name);
        co_return;
    }
};

} // namespace pennafor::testing

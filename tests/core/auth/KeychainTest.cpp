/*
 * Exercises the static Keychain functions on an in-memory store, and the store that mirrors a
 * secret service on a fake one. Keychain works on one store shared by the whole process, so a test
 * installs its own through a guard that puts the default back. For the mirrored store a test first
 * loads it, then writes or clears through Keychain, and waits until the store has settled before
 * it looks at the service's items, its call log or the store's failure flags, because the service
 * answers on later turns of the event loop.
 */
#include "core/auth/Keychain.h"
#include "core/auth/SecretServiceKeychainStore.h"

#include "FakeSecretBackend.h"
#include "support/AwaitTask.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pennafor;
using pennafor::test::FakeSecretBackend;
using Status = SecretBackend::Status;

namespace {

const QString kAccess = QStringLiteral("pennafor2.accessToken");
const QString kRefresh = QStringLiteral("pennafor2.refreshToken");
const QString kExpires = QStringLiteral("pennafor2.expiresAt");

/// Installs a store for one test and puts the default back afterwards.
class StoreGuard {
public:
    // Declared after the store it installs, so it is destroyed first and no pointer to a dead
    // store stays behind.
    explicit StoreGuard(KeychainStore* store) { Keychain::setStore(store); }
    ~StoreGuard() { Keychain::setStore(nullptr); }
};

struct Loaded {
    // Must stay above the store: members are destroyed in reverse order, and the backend inside
    // the store points here.
    FakeSecretBackend::Shared service;
    SecretServiceKeychainStore store { std::make_unique<FakeSecretBackend>(&service) };

    explicit Loaded(QHash<QString, QString> items = {}, bool unavailable = false)
    {
        // Filled before the load, which reads it; the log is emptied afterwards so that a test
        // sees just its own calls.
        service.items = std::move(items);
        service.unavailable = unavailable;
        test::awaitVoid(store.load());
        service.calls.clear();
    }
    void settle() { test::awaitVoid(store.settled()); }
};

/// Counts the emissions of one signal.
template <class Signal>
std::shared_ptr<int> countSignal(SecretServiceKeychainStore* store, Signal signal)
{
    // Shared with the lambda, so the counter lives as long as the connection, whichever of the
    // test and the store ends first.
    auto count = std::make_shared<int>(0);
    QObject::connect(store, signal, store, [count] { ++*count; });
    return count;
}

} // namespace

TEST(Keychain, AccountNamesAndServiceAreFixed)
{
    EXPECT_EQ(Keychain::service(), QStringLiteral("com.corvandel.pennafor2.mac"));
    EXPECT_EQ(Keychain::accountName(Keychain::Key::AccessToken), kAccess);
    EXPECT_EQ(Keychain::accountName(Keychain::Key::RefreshToken), kRefresh);
    EXPECT_EQ(Keychain::accountName(Keychain::Key::ExpiresAt), kExpires);
}

TEST(Keychain, SetGetAndRemoveOnTheMemoryStore)
{
    MemoryKeychainStore memory;
    StoreGuard guard(&memory);
    struct Case {
        std::optional<QString> written;
        std::optional<QString> readBack;
    };
    // The cases run in order on one store, so each removal follows a case that left a value to
    // remove.
    const Case cases[] = {
        { QStringLiteral("abc+/=="), QStringLiteral("abc+/==") },
        { QStringLiteral("second"), QStringLiteral("second") }, // replaces in place
        { QString(), std::nullopt }, // the empty text removes
        { QStringLiteral("again"), QStringLiteral("again") }, { std::nullopt, std::nullopt }, // no text removes
    };
    for (const auto& c : cases) {
        Keychain::set(c.written, Keychain::Key::RefreshToken);
        EXPECT_EQ(Keychain::get(Keychain::Key::RefreshToken), c.readBack)
            << c.written.value_or(QStringLiteral("<none>")).toStdString();
    }
}

TEST(Keychain, ExpiryTextIsTheShortestPlainDecimalThatReadsBackTheSame)
{
    struct Case {
        double seconds;
        QString text;
    };
    const Case cases[] = {
        { 1733903723.25, QStringLiteral("1733903723.25") },
        { 1760000000.0, QStringLiteral("1760000000.0") }, // a whole multiple of 10^6: no exponent
        { 1000000000.0, QStringLiteral("1000000000.0") },
        { 1760000000.001, QStringLiteral("1760000000.001") },
        { 1760000000.1, QStringLiteral("1760000000.1") },
        { 0.5, QStringLiteral("0.5") },
        { 0.0, QStringLiteral("0.0") },
        { std::nan(""), QString() }, // nothing is stored, so the token counts as expired
        { HUGE_VAL, QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const QString text = Keychain::expiresAtText(c.seconds);
        EXPECT_EQ(text, c.text);
        // An empty text holds no number to read back. For the others the comparison is exact, with
        // no tolerance, as a lost digit would move the expiry.
        if (!text.isEmpty()) {
            EXPECT_EQ(text.toDouble(), c.seconds);
        }
    }
}

TEST(Keychain, ClearAllRemovesWhatIsStoredAndToleratesNothingStored)
{
    MemoryKeychainStore memory;
    StoreGuard guard(&memory);
    Keychain::clearAll(); // nothing stored: nothing happens
    Keychain::set(QStringLiteral("a"), Keychain::Key::AccessToken);
    Keychain::set(QStringLiteral("1700000000.5"), Keychain::Key::ExpiresAt);
    // The refresh token was never set, so this also meets a missing entry next to two stored ones.
    Keychain::clearAll();
    for (Keychain::Key key : Keychain::allKeys())
        EXPECT_FALSE(Keychain::get(key));
}

TEST(Keychain, SignInReplyWithoutRefreshTokenKeepsTheStoredOne)
{
    MemoryKeychainStore memory;
    StoreGuard guard(&memory);
    Keychain::set(QStringLiteral("old-access"), Keychain::Key::AccessToken);
    Keychain::set(QStringLiteral("old-refresh"), Keychain::Key::RefreshToken);
    // The writer sets the refresh token only when the reply carries one.
    Keychain::set(QStringLiteral("new-access"), Keychain::Key::AccessToken);
    Keychain::set(QStringLiteral("1800000000"), Keychain::Key::ExpiresAt);
    EXPECT_EQ(Keychain::get(Keychain::Key::AccessToken), QStringLiteral("new-access"));
    EXPECT_EQ(Keychain::get(Keychain::Key::RefreshToken), QStringLiteral("old-refresh"));
}

TEST(SecretServiceKeychainStore, LoadsOnceThenAnswersReadsFromMemory)
{
    Loaded k({ { kAccess, QStringLiteral("acc") }, { kRefresh, QStringLiteral("ref") } });
    StoreGuard guard(&k.store);
    EXPECT_TRUE(k.store.isLoaded());
    EXPECT_EQ(Keychain::get(Keychain::Key::AccessToken), QStringLiteral("acc"));
    EXPECT_EQ(Keychain::get(Keychain::Key::RefreshToken), QStringLiteral("ref"));
    EXPECT_FALSE(Keychain::get(Keychain::Key::ExpiresAt));
    test::awaitVoid(k.store.load()); // a second load does nothing
    // The log was emptied after the first load, so this shows that neither the three reads above
    // nor the second load went to the service.
    EXPECT_TRUE(k.service.calls.isEmpty());
    EXPECT_TRUE(k.store.remembersSignIn());
}

TEST(SecretServiceKeychainStore, WritesAndDeletionsReachTheServiceInOrder)
{
    Loaded k;
    StoreGuard guard(&k.store);
    Keychain::set(QStringLiteral("a1"), Keychain::Key::AccessToken);
    Keychain::set(QStringLiteral("r1"), Keychain::Key::RefreshToken);
    Keychain::set(QString(), Keychain::Key::AccessToken);
    EXPECT_FALSE(Keychain::get(Keychain::Key::AccessToken)); // the mirror changes at once
    k.settle();
    // If the erase overtook the write of a1, the service would be left with a token the mirror no
    // longer has.
    EXPECT_EQ(k.service.calls,
        QStringList({ QStringLiteral("write:") + kAccess + QStringLiteral("=a1"),
            QStringLiteral("write:") + kRefresh + QStringLiteral("=r1"), QStringLiteral("erase:") + kAccess }));
    EXPECT_EQ(k.service.items, (QHash<QString, QString> { { kRefresh, QStringLiteral("r1") } }));
}

TEST(SecretServiceKeychainStore, ClearAllContinuesPastAFailedDeletion)
{
    Loaded k(
        { { kAccess, QStringLiteral("a") }, { kRefresh, QStringLiteral("r") }, { kExpires, QStringLiteral("1") } });
    StoreGuard guard(&k.store);
    // The failing account is the first one erased, so the two after it show that the run goes on.
    k.service.failErase.insert(kAccess, Status::Failed);
    auto erased = countSignal(&k.store, &SecretServiceKeychainStore::eraseFailedChanged);

    Keychain::clearAll();
    k.settle();

    EXPECT_EQ(k.service.calls,
        QStringList({ QStringLiteral("erase:") + kAccess, QStringLiteral("erase:") + kRefresh,
            QStringLiteral("erase:") + kExpires }));
    EXPECT_EQ(k.service.items.keys(), QStringList { kAccess }); // the others are gone
    for (Keychain::Key key : Keychain::allKeys())
        EXPECT_FALSE(Keychain::get(key)); // signed out for this run all the same
    EXPECT_TRUE(k.store.eraseFailed()); // the user is told tokens were left behind
    EXPECT_EQ(*erased, 1);

    // With the failure lifted, a second sign-out removes the access token and takes the flag back;
    // the two accounts already gone must not count as failed.
    k.service.failErase.clear();
    Keychain::clearAll();
    k.settle();
    EXPECT_FALSE(k.store.eraseFailed());
    EXPECT_TRUE(k.service.items.isEmpty());
}

TEST(SecretServiceKeychainStore, WithoutAKeychainServiceTokensLiveInMemoryOnly)
{
    Loaded k({}, /*unavailable=*/true);
    StoreGuard guard(&k.store);
    EXPECT_FALSE(k.store.remembersSignIn());

    Keychain::set(QStringLiteral("acc"), Keychain::Key::AccessToken);
    Keychain::set(QStringLiteral("ref"), Keychain::Key::RefreshToken);
    k.settle();
    EXPECT_EQ(Keychain::get(Keychain::Key::AccessToken), QStringLiteral("acc"));
    EXPECT_EQ(Keychain::get(Keychain::Key::RefreshToken), QStringLiteral("ref"));
    // The fake logs a call before it refuses it, so an empty log means that not even an attempt
    // was made.
    EXPECT_TRUE(k.service.calls.isEmpty()); // nothing goes anywhere else
    Keychain::clearAll();
    EXPECT_FALSE(Keychain::get(Keychain::Key::RefreshToken));
    k.settle();
    EXPECT_FALSE(k.store.eraseFailed()); // a service that never answered holds nothing of this run
}

TEST(SecretServiceKeychainStore, AFailedSignOutEraseIsReportedOnlyForWhatTheServiceHeld)
{
    struct Case {
        const char* name;
        QHash<QString, QString> stored;
        bool refusesAtStart;
        bool eraseFailed;
    };
    const Case cases[] = {
        // Told at sign-in that the keychain is not there: nothing of this run went in.
        { "refused from the start", {}, true, false },
        { "held the refresh token", { { kRefresh, QStringLiteral("r") } }, false, true },
    };
    for (const Case& c : cases) {
        FakeSecretBackend::Shared service;
        service.items = c.stored;
        // One read that fails is enough for the sign-in not to be remembered, though the other
        // accounts would just be missing.
        if (c.refusesAtStart)
            service.failRead.insert(kAccess, Status::Failed);
        SecretServiceKeychainStore store(std::make_unique<FakeSecretBackend>(&service));
        test::awaitVoid(store.load());
        StoreGuard guard(&store);
        EXPECT_EQ(store.remembersSignIn(), !c.refusesAtStart) << c.name;
        Keychain::set(QStringLiteral("acc"), Keychain::Key::AccessToken);
        test::awaitVoid(store.settled());

        // Every erase is now refused, even for an account that holds nothing, because the fake
        // checks the forced status before the items. The two cases then differ just in what the
        // service took: nothing in the first, the restored refresh token and the new access token
        // in the second.
        for (Keychain::Key key : Keychain::allKeys())
            service.failErase.insert(Keychain::accountName(key), Status::Failed);
        Keychain::clearAll(); // sign-out
        test::awaitVoid(store.settled());
        EXPECT_EQ(store.eraseFailed(), c.eraseFailed) << c.name;
    }
}

TEST(SecretServiceKeychainStore, ServiceLostOrRefusingWritesMeansNotRemembered)
{
    const Status failures[] = { Status::Unavailable, Status::Failed };
    for (Status failure : failures) {
        Loaded k;
        StoreGuard guard(&k.store);
        auto remembered = countSignal(&k.store, &SecretServiceKeychainStore::remembersSignInChanged);
        // The service fails only after a good load, so the flag starts out true and one change is
        // expected. Unavailable refuses both writes and still gives one signal; Failed refuses the
        // second write alone.
        if (failure == Status::Unavailable)
            k.service.unavailable = true;
        else
            k.service.failWrite.insert(kRefresh, failure);

        Keychain::set(QStringLiteral("acc"), Keychain::Key::AccessToken);
        Keychain::set(QStringLiteral("ref"), Keychain::Key::RefreshToken);
        k.settle();

        EXPECT_FALSE(k.store.remembersSignIn());
        EXPECT_EQ(*remembered, 1);
        EXPECT_EQ(Keychain::get(Keychain::Key::RefreshToken), QStringLiteral("ref"));
    }
}

TEST(SecretServiceKeychainStore, WritesBeforeTheLoadEndsWinOverStoredValues)
{
    FakeSecretBackend::Shared service;
    service.items = { { kAccess, QStringLiteral("stored") } };
    SecretServiceKeychainStore store(std::make_unique<FakeSecretBackend>(&service));
    // The reads answer on a later turn of the event loop, which has not run yet, so the write
    // below comes before the stored value arrives.
    auto loading = store.load();
    store.write(kAccess, QStringLiteral("fresh"));
    test::awaitVoid(std::move(loading));
    test::awaitVoid(store.settled());
    EXPECT_EQ(store.read(kAccess), QStringLiteral("fresh"));
    EXPECT_EQ(service.items.value(kAccess), QStringLiteral("fresh"));
}

TEST(SecretServiceKeychainStore, SignOutErasesOnceTheServiceIsBackAfterAFailedWrite)
{
    struct Case {
        const char* name;
        bool backAtSignOut;
        bool eraseFailed;
        QStringList left;
    };
    // With the service back, neither the access token nor the expiry was ever stored, so their
    // erases give NotFound, the refresh token's gives Ok, and nothing counts as failed. With it
    // still gone, all three give Unavailable and the refresh token stays.
    const Case cases[] = {
        { "service back", true, false, {} },
        { "service still gone", false, true, { kRefresh } },
    };
    for (const auto& c : cases) {
        Loaded k({ { kRefresh, QStringLiteral("restored") } });
        StoreGuard guard(&k.store);
        k.service.unavailable = true; // the service goes away
        Keychain::set(QStringLiteral("acc"), Keychain::Key::AccessToken);
        k.settle();
        EXPECT_FALSE(k.store.remembersSignIn()) << c.name;

        k.service.unavailable = !c.backAtSignOut;
        k.service.calls.clear();
        Keychain::clearAll(); // sign-out
        k.settle();

        // The erases are sent in both cases, even though the store no longer remembers the
        // sign-in; otherwise the restored token would outlive the sign-out.
        EXPECT_EQ(k.service.calls,
            QStringList({ QStringLiteral("erase:") + kAccess, QStringLiteral("erase:") + kRefresh,
                QStringLiteral("erase:") + kExpires }))
            << c.name;
        EXPECT_EQ(k.service.items.keys(), c.left) << c.name;
        EXPECT_EQ(k.store.eraseFailed(), c.eraseFailed) << c.name;
    }
}

TEST(SecretServiceKeychainStore, ErasesQueuedBehindAWriteThatLosesTheServiceStillRun)
{
    Loaded k({ { kRefresh, QStringLiteral("restored") } });
    StoreGuard guard(&k.store);
    k.service.unavailable = true;
    // No settling here: the store has not yet heard that the write failed when the erases are
    // queued.
    Keychain::set(QStringLiteral("acc"), Keychain::Key::AccessToken);
    Keychain::clearAll(); // queued behind the write that fails
    k.settle();
    EXPECT_TRUE(k.store.eraseFailed()); // the stored refresh token could not be erased
    // The failed write is in the log as well, so this looks for one entry instead of comparing the
    // whole list.
    EXPECT_TRUE(k.service.calls.contains(QStringLiteral("erase:") + kRefresh));
}

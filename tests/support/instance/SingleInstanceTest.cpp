/*
 * Exercises the hand-off of a callback URL between two instances that share a local socket name.
 * One object listens under the name, another connects with forward, and the URL comes out of the
 * listener as a signal, which the tests wait for after forwarding. The later tests turn to where
 * the socket lives: they steer the default name through environment variables and check which
 * folders are accepted or refused. The checks that involve another user's folder or server run
 * only as root.
 */
#include "support/SingleInstance.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pennafor;

namespace {

// A fresh random name for each call keeps tests, and test runs side by side, from meeting on the
// same socket.
QString uniqueName()
{
    return QStringLiteral("pennafor2-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

/// Sets an environment variable for one scope, then puts the old value back.
class EnvGuard {
public:
    // The old value is read in the initialiser list, before the body changes the variable. A value
    // of nullopt unsets the variable, which is not the same as setting it to an empty text.
    EnvGuard(const char* name, const std::optional<QString>& value)
        : m_name(name)
        , m_old(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt)
    {
        if (value)
            qputenv(name, value->toLocal8Bit());
        else
            qunsetenv(name);
    }
    ~EnvGuard()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the string literals passed
    // here do.
    const char* m_name;
    std::optional<QByteArray> m_old;
};

// Uses lstat, so a link is judged as a link and fails the folder test even when it points to a
// private folder. The mask 077 covers the group and other bits: 0700 passes, while 0755 leaves 055
// and fails.
bool isPrivateFolder(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

/// A second instance hands a callback to the first over `name`.
void expectHandOff(const QString& name)
{
    SingleInstance running(name);
    // A failed ASSERT returns from this helper only, so a caller that loops over cases still goes
    // on to the next one.
    ASSERT_TRUE(running.listen()) << running.listenError().toStdString();
    QList<QUrl> received;
    QObject::connect(&running, &SingleInstance::urlReceived, &running, [&](const QUrl& url) { received.append(url); });
    const QUrl callback(QStringLiteral("pennafor2://auth/callback?code=c&state=s"));
    ASSERT_TRUE(SingleInstance(name).forward(callback));
    ASSERT_TRUE(test::waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<QUrl> { callback });
}

} // namespace

TEST(SingleInstance, FindsTheCallbackAmongTheArguments)
{
    EXPECT_EQ(SingleInstance::callbackArgument({ QStringLiteral("pennafor"), QStringLiteral("--flag"),
                  QStringLiteral("pennafor2://auth/callback?code=a&state=b") }),
        QUrl(QStringLiteral("pennafor2://auth/callback?code=a&state=b")));
    // An address with another scheme is no callback, and in the next check the first argument is
    // skipped because it holds the program name.
    EXPECT_FALSE(SingleInstance::callbackArgument({ QStringLiteral("pennafor"), QStringLiteral("https://x.test/") }));
    EXPECT_FALSE(SingleInstance::callbackArgument({ QStringLiteral("pennafor2://ignored-as-program-name") }));
}

TEST(SingleInstance, ASecondInstanceHandsItsCallbackToTheFirst)
{
    const QString name = uniqueName();
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    SingleInstance other(name);
    EXPECT_FALSE(other.listen()); // the first one answers

    QList<QUrl> received;
    QObject::connect(&running, &SingleInstance::urlReceived, &running, [&](const QUrl& url) { received.append(url); });
    // The escaped plus, %2B, must cross unchanged: QUrl keeps it apart from a bare plus, so
    // decoding it on the way would make the comparison below fail.
    const QUrl callback(QStringLiteral("pennafor2://auth/callback?code=a%2Bb&state=s"));
    ASSERT_TRUE(SingleInstance(name).forward(callback));
    ASSERT_TRUE(test::waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<QUrl> { callback });
}

TEST(SingleInstance, AReleasedPlaceGoesToTheSuccessorOrBackToItsHolder)
{
    const QString name = uniqueName();
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    // Releasing frees the name but leaves the object usable, which is what lets it call listen
    // again further down.
    running.release();
    EXPECT_FALSE(running.isListening());
    {
        // A relaunched instance takes the place.
        SingleInstance successor(name);
        EXPECT_TRUE(successor.listen()) << successor.listenError().toStdString();
        successor.release();
    }
    // A relaunch that did not start: the holder takes its place back.
    EXPECT_TRUE(running.listen()) << running.listenError().toStdString();
    SingleInstance other(name);
    EXPECT_FALSE(other.listen());
}

TEST(SingleInstance, NoRunningInstanceMeansNoHandOff)
{
    EXPECT_FALSE(SingleInstance(uniqueName()).forward(QUrl(QStringLiteral("pennafor2://auth/callback")), 200));
}

TEST(SingleInstance, OnlyCallbackAddressesArePassedOn)
{
    const QString name = uniqueName();
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QList<QUrl> received;
    QObject::connect(&running, &SingleInstance::urlReceived, &running, [&](const QUrl& url) { received.append(url); });
    QLocalSocket socket;
    socket.connectToServer(name);
    ASSERT_TRUE(socket.waitForConnected(test::kWaitLimitMs));
    // Written through a raw socket to get past forward. The stream carries one address a line, and
    // the good one comes last, so with lines handled in order a wrongly accepted one would stand
    // before it in the list.
    socket.write("https://elsewhere.test/?code=x\nnot a url at all\npennafor2://auth/callback?state=s\n");
    socket.flush();
    ASSERT_TRUE(test::waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<QUrl> { QUrl(QStringLiteral("pennafor2://auth/callback?state=s")) });
}

TEST(SingleInstance, TheSocketLivesWhereOnlyThisUserReachesIt)
{
    QTemporaryDir root;
    const QString runtime = root.path() + QStringLiteral("/runtime");
    const QString open = root.path() + QStringLiteral("/open");
    const QString linked = root.path() + QStringLiteral("/linked");
    const QString tmp = root.path() + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(runtime) && QDir().mkpath(open) && QDir().mkpath(tmp));
    // chmod sets the exact modes, since the ones mkpath gives depend on the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    // The link leads to the private runtime folder, so nothing but its being a link can cause the
    // fallback.
    ASSERT_TRUE(QFile::link(runtime, linked));
    const QString fallback = tmp + QStringLiteral("/pennafor2-%1").arg(::geteuid());

    struct Case {
        const char* name;
        std::optional<QString> runtimeDir;
        QString expected;
    };
    // Only a private, real runtime folder is used directly. The other three cases share one
    // fallback folder under TMPDIR; for user id 1000 it ends in /tmp/pennafor2-1000.
    const Case cases[] = {
        { "private runtime folder", runtime, runtime + QStringLiteral("/pennafor2.socket") },
        { "no runtime folder", std::nullopt, fallback + QStringLiteral("/instance.socket") },
        { "runtime folder open to all", open, fallback + QStringLiteral("/instance.socket") },
        { "runtime folder is a link", linked, fallback + QStringLiteral("/instance.socket") },
    };
    EnvGuard tmpdir("TMPDIR", tmp);
    for (const auto& c : cases) {
        EnvGuard env("XDG_RUNTIME_DIR", c.runtimeDir);
        const QString name = SingleInstance::defaultServerName();
        EXPECT_EQ(name, c.expected) << c.name;
        // The test never creates the fallback folder itself, so this also shows that asking for
        // the default name has made it, with private rights.
        EXPECT_TRUE(isPrivateFolder(QFileInfo(name).absolutePath())) << c.name;
        expectHandOff(name);
    }
}

TEST(SingleInstance, AFallbackFolderThatIsNotThisUsersIsRefusedAndListeningSaysSo)
{
    struct Case {
        const char* name;
        bool otherUser; ///< else a link
    };
    const Case cases[] = { { "a link", false }, { "another user's folder", true } };
    for (const auto& c : cases) {
        if (c.otherUser && ::geteuid() != 0)
            continue; // handing a folder to another user needs root
        QTemporaryDir tmp;
        QTemporaryDir elsewhere;
        const QString fallback = tmp.path() + QStringLiteral("/pennafor2-%1").arg(::geteuid());
        if (c.otherUser) {
            ASSERT_TRUE(QDir().mkdir(fallback));
            ASSERT_EQ(::chmod(QFile::encodeName(fallback).constData(), 0777), 0);
            ASSERT_EQ(::chown(QFile::encodeName(fallback).constData(), 65534, 65534), 0);
        } else {
            // The target belongs to this user, so the refusal must come from the link and not from
            // the owner of what it leads to.
            ASSERT_TRUE(QFile::link(elsewhere.path(), fallback));
        }
        EnvGuard tmpdir("TMPDIR", tmp.path());
        // Without a runtime folder the name has to come from the fallback prepared above.
        EnvGuard runtime("XDG_RUNTIME_DIR", std::nullopt);

        EXPECT_TRUE(SingleInstance::defaultServerName().isEmpty()) << c.name;
        SingleInstance instance;
        EXPECT_FALSE(instance.listen()) << c.name;
        EXPECT_FALSE(instance.listenError().isEmpty()) << c.name; // reported, not ignored
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << c.name;
    }
}

TEST(SingleInstance, AServerOfAnotherUserNeverReceivesTheCallback)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "running a server as another user needs root";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString name = dir.path() + QStringLiteral("/taken.socket");
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    // Strictly less leaves at least one byte of the zeroed address after the path, so sun_path
    // stays terminated for the chmod call in the child.
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);

    // Another local user bound the name first and reads whatever arrives.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never returns into the test: it either leaves through _exit, which runs no
    // destructors and so keeps the parent's temporary folder, or loops until it is killed.
    if (child == 0) {
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The group is changed before the user, because the right to change it goes away with
        // root. Binding comes after both, so the socket file belongs to the other user.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || server < 0
            || ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::chmod(address.sun_path, 0777) != 0 || ::listen(server, 4) != 0)
            ::_exit(1);
        (void)::write(ready[1], "r", 1);
        for (;;) {
            const int peer = ::accept(server, nullptr, nullptr);
            char buffer[256];
            while (peer >= 0 && ::read(peer, buffer, sizeof buffer) > 0) { }
            ::close(peer);
        }
    }
    ::close(ready[1]);
    char signal = 0;
    // Blocks until the child is listening. If its setup fails, it exits, and as the parent has
    // closed its own write end the read returns 0 instead of hanging.
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    ::close(ready[0]);

    // A server is there and would accept and read, so a false result cannot come from finding
    // nobody under the name.
    EXPECT_FALSE(SingleInstance(name).forward(QUrl(QStringLiteral("pennafor2://auth/callback?code=secret&state=s"))));
    SingleInstance instance(name);
    EXPECT_FALSE(instance.listen());
    EXPECT_FALSE(instance.listenError().isEmpty());

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

#include "support/SingleInstance.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

QString uniqueName()
{
    return QStringLiteral("pennafor2-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

TEST(SingleInstance, FindsTheCallbackAmongTheArguments)
{
    EXPECT_EQ(SingleInstance::callbackArgument({ QStringLiteral("pennafor"), QStringLiteral("--flag"),
                  QStringLiteral("pennafor2://auth/callback?code=a&state=b") }),
        QUrl(QStringLiteral("pennafor2://auth/callback?code=a&state=b")));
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
    QEventLoop loop;
    QObject::connect(&running, &SingleInstance::urlReceived, &loop, [&](const QUrl& url) {
        received.append(url);
        loop.quit();
    });
    const QUrl callback(QStringLiteral("pennafor2://auth/callback?code=a%2Bb&state=s"));
    ASSERT_TRUE(SingleInstance(name).forward(callback));
    loop.exec();
    EXPECT_EQ(received, QList<QUrl> { callback });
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
    QEventLoop loop;
    QObject::connect(&running, &SingleInstance::urlReceived, &loop, [&](const QUrl& url) {
        received.append(url);
        loop.quit();
    });
    QLocalSocket socket;
    socket.connectToServer(name);
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write("https://elsewhere.test/?code=x\nnot a url at all\npennafor2://auth/callback?state=s\n");
    socket.flush();
    loop.exec();
    EXPECT_EQ(received, QList<QUrl> { QUrl(QStringLiteral("pennafor2://auth/callback?state=s")) });
}

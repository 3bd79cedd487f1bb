#pragma once

// A REST call made as one member with that member's own token, past the
// app's client: another member acting on the service while the app watches.

#include "support/AwaitTask.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace pennafor::e2e {

struct MemberReply {
    int status = 0;
    QByteArray body;
};

inline MemberReply memberCall(const QUrl& origin, const QString& token, const QByteArray& method, const QString& path,
    const QByteArray& body = {})
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(origin.toString() + path));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(test::kWaitLimitMs);
    QNetworkReply* reply = network.sendCustomRequest(request, method, body);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, test::kWaitLimitMs))
        << method.toStdString() << " " << path.toStdString() << " got no answer";
    MemberReply answer { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll() };
    reply->deleteLater();
    return answer;
}

} // namespace pennafor::e2e

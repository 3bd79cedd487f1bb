#pragma once

// What the export tests share: a loopback service with canned routes, an API
// client signed in against it, and a save location whose answer is scripted.

#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/Keychain.h"
#include "design/kit/InlineFailure.h"
#include "features/Reports/SaveLocation.h"
#include "support/AwaitTask.h"
#include "support/CannedTokens.h"

#include <QDateTime>
#include <QHash>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace pennafor::testing {

/// The stand-in service's refusal of a report or an export beyond a member's share.
inline const QString kTooManyReportsMessage
    = QStringLiteral("You have 3 reports or exports being made already. Try again when one is done.");
inline const QByteArray kTooManyReports
    = R"([{"errorCode":"too_many_reports","errorMessage":")" + kTooManyReportsMessage.toUtf8() + R"("}])";

/// Presses Export on `sheet`, whose request the service refuses with kTooManyReports, and expects
/// its message under the sheet, which stays open and usable for another try.
template <class Sheet>
void expectTooManyReportsRefusal(Sheet& sheet)
{
    QTest::mouseClick(sheet.exportButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return sheet.model()->error().has_value(); }));
    const auto* failure = sheet.template findChild<InlineFailure*>("exportFailure");
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(), kTooManyReportsMessage);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(sheet.exportButton()->isEnabled());
}

/// Answers every choice with `answer` (none is a cancel) and remembers what it was offered.
class ScriptedSaveLocation : public SaveLocation {
public:
    void choose(QWidget*, ExportedFile::ContentType type, const QString& proposedName, Answer answer) override
    {
        ++calls;
        lastType = type;
        lastName = proposedName;
        answer(this->answer);
    }
    /// Writes as the app does, noting the thread, and first waits for `hold` when given.
    std::optional<QString> store(const QString& path, const QByteArray& data) override
    {
        storedOn = QThread::currentThread();
        ++stores;
        if (hold)
            hold->acquire();
        return SaveLocation::store(path, data);
    }
    std::optional<QString> answer;
    int calls = 0;
    ExportedFile::ContentType lastType = ExportedFile::ContentType::Data;
    QString lastName;
    QSemaphore* hold = nullptr;
    std::atomic<QThread*> storedOn { nullptr };
    std::atomic<int> stores { 0 };
};

class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Keychain::setStore(&keychain);
        pennafor::testing::storeUnexpiredTokens();
        server.setHandler([this](const RecordedRequest& r) {
            if (const auto found = routes.constFind(r.method + ' ' + r.path()); found != routes.cend())
                return *found;
            return CannedReply { 404, R"({"message":"No route"})", "application/json", {} };
        });
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { server.baseURL(), server.baseURL().resolved(QUrl("/token")), "client" });
        SaveLocation::setShared(&location);
    }
    void TearDown() override
    {
        SaveLocation::setShared(nullptr);
        Keychain::setStore(nullptr);
    }

    MemoryKeychainStore keychain;
    LoopbackServer server;
    QHash<QByteArray, CannedReply> routes;
    std::unique_ptr<APIClient> api;
    ScriptedSaveLocation location;
};

} // namespace pennafor::testing

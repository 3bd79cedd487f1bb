// The settings window end to end against the stand-in service, signed in as
// Anna: a preference reaches the service, an inquiry is sent, and deleting
// the account signs her out.

#include "support/e2e/SignedIn.h"

#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/api/APIError.h"
#include "core/api/Config.h"
#include "core/auth/Keychain.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "features/Notifications/SystemNotifier.h"
#include "features/Settings/AccountPane.h"
#include "features/Settings/GeneralPane.h"
#include "features/Settings/SettingsView.h"
#include "features/Settings/SignedOutSettingsPane.h"
#include "features/Settings/SupportSheet.h"
#include "support/Navigator.h"

#include <QCheckBox>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace pennafor {
namespace {

using e2e::finish;

class SettingsEndToEndTest : public e2e::SignedInTest {
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        if (stopped())
            return;
    }

    void TearDown() override { SignedInTest::TearDown(); }
};

TEST_F(SettingsEndToEndTest, AnnaTurnsTagIconsOffWritesToSupportAndDeletesHerAccount)
{
    ShellEnvironment env;
    env.navigator = &Navigator::shared();
    env.appSession = session.get();
    SettingsView view(env, *api, nullptr);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->preferences().has_value(); }, test::kWaitLimitMs));
    ASSERT_TRUE(view.generalPane());
    QCheckBox* tagIcons = view.generalPane()->toggle(QStringLiteral("Tag icons"));
    ASSERT_TRUE(tagIcons);
    ASSERT_TRUE(tagIcons->isChecked());
    tagIcons->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->hasPendingPreferenceSaves(); }, test::kWaitLimitMs));
    const UserPreferencesDTO stored = finish(api->preferences(session->user()->id));
    EXPECT_EQ(stored.showTagIcons, false);

    AccountPane* account = view.accountPane();
    ASSERT_TRUE(account);
    view.tabs()->setCurrentIndex(2);
    account->supportButton()->click();
    SupportSheet* sheet = account->supportSheet();
    ASSERT_TRUE(sheet);
    QTest::keyClicks(sheet->subjectField(), QStringLiteral("Charts"));
    QTest::keyClicks(sheet->messageField(), QStringLiteral("The charts stay empty since this morning."));
    sheet->sendButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isSent() || sheet->error(); }, test::kWaitLimitMs));
    ASSERT_FALSE(sheet->error()) << sheet->error()->toStdString();
    sheet->doneButton()->click();

    account->deleteButton()->click();
    ASSERT_TRUE(account->confirmation());
    account->confirmation()->findChild<QPushButton*>(QStringLiteral("deleteEverything"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->state() == Session::State::SignedOut; }, test::kWaitLimitMs));
    EXPECT_FALSE(Keychain::get(Keychain::Key::RefreshToken));
    QCoreApplication::processEvents();
    EXPECT_NE(qobject_cast<SignedOutSettingsPane*>(view.tabs()->widget(0)), nullptr);
}

// The inquiry's body as the sheet builds it (its trimmed subject, two line breaks, its
// trimmed message) is counted alike by the sheet and the service: the service takes a body
// exactly where its characters let the sheet send it.
TEST_F(SettingsEndToEndTest, TheServiceTakesAnInquiryExactlyWhereTheSheetLetsItBeSent)
{
    if (stopped())
        return;
    const struct {
        const char* what;
        QString subject;
        QString message;
        qsizetype characters; // of the body, the two line breaks included
        bool taken;
    } cases[] = {
        { "a two-letter subject and a four-letter message", QStringLiteral("Hi"), QStringLiteral("help"), 8, false },
        { "eight letters and an empty message", QStringLiteral("12345678"), QString(), 10, true },
        { "four and four letters", QStringLiteral("Tags"), QStringLiteral("gone"), 10, true },
        { "two emoji with skin tones and four letters", QStringLiteral("👍🏽👍🏽"), QStringLiteral("abcd"), 8,
            false },
        { "nine letters and a line break", QStringLiteral("123456789"), QStringLiteral("\n"), 11, true },
    };
    const std::optional<UserDTO> user = session->user();
    ASSERT_TRUE(user && !user->email.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString body = SupportSheet::inquiryBody(c.subject, c.message);
        EXPECT_EQ(TextRules::characterCount(body), c.characters);
        // An empty message keeps the sheet from sending for a reason of its own; the body is
        // still counted alike.
        if (!TextRules::trimHorizontal(c.message).isEmpty()) {
            EXPECT_EQ(SupportSheet::canSend(c.subject, c.message, user, false), c.taken);
        }
        int status = 200;
        try {
            test::awaitVoid(api->submitSupportInquiry(SupportSheet::senderName(user), user->email, body));
        } catch (const APIError& error) {
            status = error.status();
            if (c.taken)
                ADD_FAILURE() << error.message().toStdString();
            else
                EXPECT_EQ(error.validationErrors(),
                    QStringList { QStringLiteral("Tell us a little more: at least 10 characters.") });
        }
        EXPECT_EQ(status, c.taken ? 200 : 400);
    }
}

} // namespace
} // namespace pennafor

// The settings window end to end against the stand-in service, signed in as
// Anna: a preference reaches the service, an inquiry is sent, and deleting
// the account signs her out.

#include "support/e2e/SignedIn.h"

#include "core/api/APIClient.h"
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

} // namespace
} // namespace pennafor

/*
 * Tests the support form from its pure rules up to the sheet on screen. The rule tests call static
 * functions with tables of input; the sheet tests type into the real fields, send to the loopback
 * service and compare the posted body, the notice and the confirmation. Sending is asynchronous: a
 * test sets the route for "/support/inquiry", sends, and waits until the sheet is sent or no
 * longer sending before it looks. One test also measures the layout and saves pictures in light
 * and dark.
 */
#include "features/Settings/SupportSheet.h"
#include "SettingsTestSupport.h"
#include "design/kit/InlineFailure.h"
#include "support/MemberTexts.h"
#include "support/ProminentControl.h"
#include "support/Screenshots.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace pennafor;
using namespace pennafor::testing;
using test::waitUntil;

namespace {

// The id matches the account of the fixture's routes; name and address vary, as they decide
// whether and under which name a message can go out.
UserDTO user(QString name, QString email)
{
    UserDTO u;
    u.id = QStringLiteral("u1");
    u.name = std::move(name);
    u.email = std::move(email);
    return u;
}

// The limit applies to the subject, two line breaks and the message together: "Hi" and "oops" make
// 2 + 2 + 4 = 8 and are refused, "oops!!" makes 10 and passes. Apart from length, a blank subject
// or message, a missing user, an empty address and a send under way each refuse on their own.
TEST(SupportRules, CanSendTable)
{
    const UserDTO anna = user(QStringLiteral("Anna"), QStringLiteral("anna@pennafor.test"));
    struct Case {
        const char* subject;
        const char* message;
        std::optional<UserDTO> who;
        bool sending;
        bool can;
    };
    const Case cases[] = {
        { "Hi", "oops", anna, false, false }, // 8 characters with the two line breaks
        { "Hi", "oops!!", anna, false, true }, // 10
        { "   ", "Something broke", anna, false, false },
        { "Charts", " \t ", anna, false, false },
        { "Charts are empty", "\n\n", anna, false, true }, // line breaks pass the emptiness test
        { "Charts", "are empty", std::nullopt, false, false },
        { "Charts", "are empty", user("Anna", ""), false, false },
        { "Charts", "are empty", anna, true, false },
        { "Über", "naïve 👩‍👩‍👧", anna, false, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            SupportSheet::canSend(QString::fromUtf8(c.subject), QString::fromUtf8(c.message), c.who, c.sending), c.can)
            << c.subject << "|" << c.message;
    }
    // The subject loses its outer blanks and the message its line breaks: what remains are the two
    // breaks that join them, not four.
    EXPECT_EQ(
        SupportSheet::inquiryBody(QStringLiteral("  Charts \n"), QStringLiteral("\n\n")), QStringLiteral("Charts\n\n"));
    // An empty name falls back to the part of the address before the "@", or to the whole address
    // when it has none. A name that is there is taken as it is, blanks included.
    EXPECT_EQ(SupportSheet::senderName(user("", "sam@example.com")), QStringLiteral("sam"));
    EXPECT_EQ(SupportSheet::senderName(user("", "no-at-sign")), QStringLiteral("no-at-sign"));
    EXPECT_EQ(SupportSheet::senderName(user(" Anna ", "a@b")), QStringLiteral(" Anna "));
    EXPECT_EQ(SupportSheet::senderName(std::nullopt), QString());
}

TEST(SupportRules, FailureTexts)
{
    // For a 429 the service's own text is replaced with a fixed sentence. Otherwise a list of
    // detail messages beats the general one, so "Bad" does not appear, and the general message is
    // the last resort.
    EXPECT_EQ(SupportSheet::failureText(APIError(429, std::nullopt, QStringLiteral("Slow down"))),
        QStringLiteral("Too many messages just now. Please try again in a few minutes."));
    EXPECT_EQ(SupportSheet::failureText(APIError(400, std::nullopt, QStringLiteral("Bad"),
                  { QStringLiteral("Email must be yours."), QStringLiteral("Too short.") })),
        QStringLiteral("Email must be yours.\nToo short."));
    EXPECT_EQ(SupportSheet::failureText(APIError(500, std::nullopt, QStringLiteral("Down"))), QStringLiteral("Down"));
}

class SupportSheetTest : public SettingsFixture { };

// A Qt message handler is a plain function and cannot capture, so the list it fills is reached
// through this pointer. While it is null, messages are dropped.
QStringList* logged = nullptr;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (logged)
        logged->append(message);
}

TEST_F(SupportSheetTest, SendsTheBodyAndTurnsIntoTheConfirmation)
{
    // Set before signIn, because the restore reads the user. The empty name makes the sheet derive
    // "anna" from the address in the posted body.
    routes["GET /users/me"] = answer(200, R"({"id":"u1","email":"anna@pennafor.test","name":""})");
    signIn();
    SupportSheet sheet(session.get(), *api);
    sheet.show();
    EXPECT_TRUE(sheet.shownNotice().isEmpty());
    EXPECT_FALSE(sheet.sendButton()->isEnabled());
    QTest::keyClicks(sheet.subjectField(), QStringLiteral("  Charts "));
    QTest::keyClicks(sheet.messageField(), QStringLiteral("They are \"empty\"."));
    ASSERT_TRUE(sheet.sendButton()->isEnabled());
    EXPECT_TRUE(pennafor::testing::isProminent(sheet.sendButton())) << "Send";
    // Ctrl+Return in the message sends.
    sheet.messageField()->setFocus();
    QTest::keyClick(sheet.messageField(), Qt::Key_Return, Qt::ControlModifier);
    // Checked before the event loop runs again: the sheet has to show that it is sending, and
    // block a second press, by the time the key press returns.
    EXPECT_EQ(sheet.sendButton()->text(), QStringLiteral("Sending…"));
    EXPECT_FALSE(sheet.sendButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return sheet.isSent(); }));
    const auto posts = server.to("/support/inquiry");
    ASSERT_EQ(posts.size(), 1);
    // Compared byte for byte, so the order of the keys and the escaping of quotes and line breaks
    // count too. The blanks typed around "Charts" are gone.
    EXPECT_EQ(posts[0].body,
        QByteArray(R"({"name":"anna","email":"anna@pennafor.test","description":"Charts\n\nThey are \"empty\"."})"));
    EXPECT_EQ(sheet.confirmation()->text(), isolating(QStringLiteral("Sent — we'll reply to {{anna@pennafor.test}}.")));
    EXPECT_TRUE(sheet.doneButton()->isVisible());
    EXPECT_FALSE(sheet.sendButton()->isVisible());
    // Once sent, Return on the sheet itself has to close it as accepted.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(SupportSheetTest, FailuresKeepTheTextAndShowTheirMessage)
{
    signIn();
    SupportSheet sheet(session.get(), *api);
    sheet.show();
    QTest::keyClicks(sheet.subjectField(), QStringLiteral("Charts"));
    QTest::keyClicks(sheet.messageField(), QStringLiteral("are empty"));
    routes["POST /support/inquiry"] = answer(429, R"({"error":"rate_limited","message":"Too many inquiries."})");
    sheet.send();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isSending(); }));
    EXPECT_EQ(sheet.shownNotice(), QStringLiteral("Too many messages just now. Please try again in a few minutes."));
    EXPECT_EQ(sheet.subjectField()->text(), QStringLiteral("Charts"));
    EXPECT_EQ(sheet.messageField()->toPlainText(), QStringLiteral("are empty"));
    EXPECT_FALSE(sheet.isSent());

    // This time the reply is a list of errors, whose messages the notice shows one per line.
    // Clicking the button instead of calling send() also proves that the first failure enabled it
    // again.
    routes["POST /support/inquiry"] = answer(400,
        R"([{"errorCode":"invalid_email","errorMessage":"The e-mail address must be your own."},)"
        R"({"errorCode":"invalid_description","errorMessage":"Too short."}])");
    sheet.sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isSending(); }));
    EXPECT_EQ(sheet.shownNotice(), QStringLiteral("The e-mail address must be your own.\nToo short."));
    EXPECT_TRUE(sheet.sendButton()->isEnabled());

    // Whatever the answer, what the user wrote never reaches a log.
    QStringList messages;
    logged = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    // A failure that is not JSON, a success with broken JSON and a plain success take different
    // ways through the reply handling. The 204 comes last, as the sheet has to end up sent.
    for (const CannedReply& reply : { answer(500, "not json"), answer(200, "{broken"), answer(204, "") }) {
        routes["POST /support/inquiry"] = reply;
        sheet.send();
        ASSERT_TRUE(waitUntil([&] { return !sheet.isSending(); }));
    }
    qInstallMessageHandler(previous);
    // `messages` is local to this test, so the pointer to it is cleared once the earlier handler
    // is back.
    logged = nullptr;
    for (const QString& message : std::as_const(messages)) {
        EXPECT_FALSE(message.contains(QLatin1String("Charts")) || message.contains(QLatin1String("are empty")))
            << message.toStdString();
    }
    EXPECT_TRUE(sheet.isSent());
}

/// The label a form shows for `field`: visible, and its buddy.
QLabel* titleOf(QWidget& sheet, QWidget* field)
{
    // Only the buddy link is compared here; the caller checks that the label is visible. Null
    // means that no label names the field.
    for (QLabel* label : sheet.findChildren<QLabel*>()) {
        if (label->buddy() == field)
            return label;
    }
    return nullptr;
}

/// Whole lines the field shows at once.
int shownLines(const QPlainTextEdit* field)
{
    // The document keeps its margin above and below the text, so both are taken off first. The
    // cast drops a partly shown line: a height of 90, a margin of 4 and a spacing of 16 give 82 /
    // 16, which counts as 5.
    const qreal margin = field->document()->documentMargin();
    return int((field->viewport()->height() - 2 * margin) / field->fontMetrics().lineSpacing());
}

TEST_F(SupportSheetTest, BothFieldsShowTheirTitlesAndTheMessageGrowsFromFiveToTenLines)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    routes["GET /users/me"] = answer(200, R"({"id":"u1","email":"anna@pennafor.test","name":"Anna"})");
    signIn();
    SupportSheet sheet(session.get(), *api);
    sheet.show();
    // The positions compared below are only settled once the pending layout events have run.
    QCoreApplication::processEvents();
    const struct {
        QWidget* field;
        const char* title;
    } fields[] = { { sheet.subjectField(), "Subject" }, { sheet.messageField(), "Message" } };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.title);
        QLabel* title = titleOf(sheet, f.field);
        ASSERT_TRUE(title) << "no label is the field's buddy";
        EXPECT_EQ(title->text(), QString::fromLatin1(f.title));
        EXPECT_TRUE(title->isVisible());
        EXPECT_LT(title->mapTo(&sheet, QPoint(0, 0)).x(), f.field->mapTo(&sheet, QPoint(0, 0)).x()) << "beside it";
        EXPECT_EQ(
            QAccessible::queryAccessibleInterface(f.field)->text(QAccessible::Name), QString::fromLatin1(f.title));
    }
    EXPECT_EQ(sheet.subjectField()->placeholderText(), QStringLiteral("What's this about?"));
    EXPECT_EQ(sheet.messageField()->placeholderText(), QStringLiteral("Tell us what happened or what you'd like."));

    // The message box grows with its text, from 5 lines up to 10, then scrolls.
    QPlainTextEdit* message = sheet.messageField();
    const QScrollBar* bar = message->verticalScrollBar();
    // Text lines against lines shown: 3 still get the minimum of 5, 7 get 7, and 14 stop at 10
    // with the scroll bar in use.
    const struct {
        int lines;
        int shown;
        bool scrolls;
    } steps[] = { { 0, 5, false }, { 3, 5, false }, { 7, 7, false }, { 10, 10, false }, { 14, 10, true } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.lines);
        QStringList lines;
        for (int i = 0; i < step.lines; ++i)
            lines << QStringLiteral("Line %1").arg(i + 1);
        message->setPlainText(lines.join(u'\n'));
        QCoreApplication::processEvents();
        EXPECT_EQ(shownLines(message), step.shown);
        EXPECT_EQ(bar->maximum() > 0, step.scrolls);
        // Both points are mapped to the sheet, since the box and the button need not share a
        // parent: the bottom of the one may not pass the top of the other.
        EXPECT_LE(message->mapTo(&sheet, QPoint(0, message->height())).y(),
            sheet.sendButton()->mapTo(&sheet, QPoint(0, 0)).y())
            << "the box stays above the button row";
    }

    // A full box and a failure under it still fit above the buttons.
    QTest::keyClicks(sheet.subjectField(), QStringLiteral("Charts stay empty"));
    routes["POST /support/inquiry"] = answer(429, R"({"error":"rate_limited","message":"x"})");
    // The box still holds the 14 lines of the last step, so the notice has to find its room while
    // the box is at its tallest.
    sheet.send();
    ASSERT_TRUE(waitUntil([&] { return !sheet.isSending(); }));
    QCoreApplication::processEvents();
    auto* notice = sheet.findChild<InlineFailure*>(QStringLiteral("supportNotice"));
    ASSERT_TRUE(notice && notice->isVisible());
    EXPECT_EQ(shownLines(message), 10);
    EXPECT_LE(
        notice->mapTo(&sheet, QPoint(0, notice->height())).y(), sheet.sendButton()->mapTo(&sheet, QPoint(0, 0)).y());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        QCoreApplication::processEvents();
        EXPECT_TRUE(sheet.grab().save(shots.dir().filePath(QStringLiteral("support-full-%1.png").arg(suffix))));
    }
    Screenshots::use(Appearance::Light);
    message->clear();
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        QCoreApplication::processEvents();
        EXPECT_TRUE(sheet.grab().save(shots.dir().filePath(QStringLiteral("support-empty-%1.png").arg(suffix))));
    }
    // The appearance outlives this test, so it is put back to light for the tests that follow.
    Screenshots::use(Appearance::Light);
}

TEST_F(SupportSheetTest, WithoutTheUsersAddressTheNoticeExplainsAndNothingSends)
{
    SupportSheet sheet(session.get(), *api);
    sheet.show();
    QTest::keyClicks(sheet.subjectField(), QStringLiteral("Charts"));
    QTest::keyClicks(sheet.messageField(), QStringLiteral("are empty"));
    EXPECT_EQ(
        sheet.shownNotice(), QStringLiteral("Your account details haven't loaded yet. Reconnect to send a message."));
    EXPECT_FALSE(sheet.sendButton()->isEnabled());
    // There was no signIn, so the session has no user. Calling send() directly goes past the
    // disabled button and proves that the sheet itself refuses.
    sheet.send();
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.to("/support/inquiry").isEmpty());
}

} // namespace

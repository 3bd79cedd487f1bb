#include "TestEnv.h"
#include "core/ColorContrast.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "shell/AccountFooter.h"
#include "shell/LoginView.h"
#include "shell/PartnerToast.h"
#include "shell/ProfilePopover.h"
#include "shell/RootView.h"
#include "support/MemberTexts.h"
#include "support/PixelCounts.h"
#include "support/Screenshots.h"
#include "support/SectionFrame.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// A root view signed in to a group of two, Ada (the user) and Bob, whose
/// changes raise the partner toast.
struct ToastScene {
    TestEnv t;
    std::unique_ptr<RootView> root;

    ToastScene()
    {
        t.signIn();
        t.session.setMembers({ makeMember(QStringLiteral("u1"), QStringLiteral("Ada")),
            makeMember(QStringLiteral("u2"), QStringLiteral("Bob")) });
        root = std::make_unique<RootView>(t.env());
        root->resize(1000, 700);
        root->show();
    }
    /// Bob adds an event of `subject`.
    void bobAdds(const QString& subject)
    {
        EventDTO event;
        event.id = QStringLiteral("e1");
        event.forDate = QStringLiteral("2026-12-01");
        event.subject = subject;
        root->surfaceToast(DomainBroadcast { DomainEventType::EventCreated, {}, {}, QStringLiteral("u2"), event });
    }
};

TEST(PartnerToast, LongSentenceTakesAtMostTwoLinesAndTheIconIsAccent)
{
    ToastScene scene;
    RootView& root = *scene.root;
    const QString subject = QStringLiteral("Groceries for the week and more ").repeated(7).left(200);
    scene.bobAdds(subject);
    root.toastMotion()->setCurrentTime(root.toastMotion()->duration()); // in place
    QApplication::processEvents();
    PartnerToast* toast = root.toast();
    ASSERT_TRUE(toast->isVisible());
    // The whole sentence is kept; two lines of it are shown, the second ending in "…".
    EXPECT_TRUE(toast->text().endsWith(TextRules::isolated(subject) + QStringLiteral("”")));
    const QStringList lines = toast->sentenceLabel()->text().split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    // The subject's isolate closes after the ellipsis.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("…\u2069")));
    EXPECT_LE(toast->width(), 520);
    EXPECT_GE(toast->geometry().left(), 0);
    // The row sits 12 in from the capsule's sides and 8 from its top and bottom.
    const QRect capsule = toast->rect().marginsRemoved(PartnerToast::shadowMargins());
    ASSERT_NE(toast->layout(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(toast->layout()->contentsRect(), capsule.marginsRemoved(QMargins(12, 8, 12, 8)));

    // Short sentences stay on one line.
    EXPECT_EQ(PartnerToast::twoLines(QStringLiteral("Bob changed the tags"), QFont(), 320),
        QStringLiteral("Bob changed the tags"));

    auto* icon = toast->findChild<SymbolView*>(QStringLiteral("toastIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(Symbols::has(icon->name()));
    const QImage image = icon->grab().toImage();
    const QColor accent = Theme::accent().resolve(icon);
    bool accentDrawn = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            accentDrawn |= image.pixelColor(x, y).rgb() == accent.rgb();
    EXPECT_TRUE(accentDrawn);
    EXPECT_FALSE(toast->closeButton()->icon().isNull());
    EXPECT_TRUE(toast->closeButton()->text().isEmpty());
}

TEST(PartnerToast, ALineBreakInASubjectShowsAsASpaceOnOneLine)
{
    ToastScene scene;
    const auto surface = [&](const QString& subject) {
        scene.bobAdds(subject);
        QApplication::processEvents();
        return scene.root->toast()->sentenceLabel();
    };
    const QSize oneLine = surface(QStringLiteral("line one line two"))->sizeHint();
    for (const NamedText& lineBreak : kLineBreaks) {
        SCOPED_TRACE(lineBreak.what);
        const QLabel* shown = surface(QStringLiteral("line one") + lineBreak.text + QStringLiteral("line two"));
        EXPECT_EQ(shown->text(), isolating(QStringLiteral("{{Bob}} added “{{line one line two}}”")));
        EXPECT_EQ(shown->sizeHint(), oneLine);
    }
}

TEST(PartnerToast, EverySentencesWidthShowsTheWholeCapsuleFromEndsDrawnOnce)
{
    // A receipt's events arrive one after another, each sentence another width.
    PartnerToast toast;
    const QColor fill = toast.palette().color(QPalette::Window);
    const QColor line = Theme::separator().resolve(&toast);
    for (const int width : { 228, 275, 262, 244, 400, 120 }) {
        SCOPED_TRACE(width);
        toast.resize(width, 49);
        QImage shown(toast.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        toast.render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
        QImage drawn(toast.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        PartnerToast::paintSurface(painter, QRectF(drawn.rect()), fill, line);
        painter.end();
        EXPECT_EQ(shown, drawn);
    }
    EXPECT_EQ(toast.surfaceDrawings(), 1);
}

TEST(ProfilePopover, AgesAreRelativeAndMarksAreSymbols)
{
    TestEnv t;
    t.signIn();
    QList<NotificationDTO> list;
    for (qint64 ago : { 60, 26 * 3600 }) {
        NotificationDTO n;
        n.id = QStringLiteral("n%1").arg(ago);
        n.createdOn = QDateTime::currentDateTimeUtc().addSecs(-ago).toString(Qt::ISODateWithMs);
        list << n;
    }
    t.notifications.setList(list);
    RootView root(t.env());
    root.show();
    root.accountFooter()->click();
    ProfilePopover* popover = root.accountFooter()->popover();
    ASSERT_NE(popover, nullptr);
    QStringList ages;
    for (auto* age : popover->findChildren<QLabel*>(QStringLiteral("notificationAge")))
        ages << age->text();
    EXPECT_EQ(ages, (QStringList { "1 minute ago", "yesterday" }));
    auto* chevron = popover->findChild<SymbolView*>(QStringLiteral("seeAllChevron"));
    ASSERT_NE(chevron, nullptr);
    EXPECT_EQ(chevron->name(), QStringLiteral("chevron.right"));
    // "See all" sits inside the header button and still takes the accent.
    QLabel* seeAll = nullptr;
    for (auto* label : popover->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("See all"))
            seeAll = label;
    ASSERT_NE(seeAll, nullptr);
    const QImage seeAllImage = seeAll->grab().toImage();
    const QColor accent = Theme::accent().resolve(seeAll);
    bool accentDrawn = false;
    for (int y = 0; y < seeAllImage.height(); ++y)
        for (int x = 0; x < seeAllImage.width(); ++x) {
            const QColor p = seeAllImage.pixelColor(x, y);
            accentDrawn |= std::abs(p.red() - accent.red()) + std::abs(p.green() - accent.green())
                    + std::abs(p.blue() - accent.blue())
                < 30;
        }
    EXPECT_TRUE(accentDrawn);
    for (auto* dismiss : popover->findChildren<QToolButton*>(QStringLiteral("dismissNotification"))) {
        EXPECT_FALSE(dismiss->icon().isNull());
        EXPECT_TRUE(dismiss->text().isEmpty());
    }
    popover->close();
}

TEST(ProfilePopover, ADismissedRowsCrossIsDimmedWithItsTextsAndItsFocusRingStaysWhole)
{
    TestEnv t;
    t.signIn();
    QList<NotificationDTO> list;
    for (bool dismissed : { false, true }) {
        NotificationDTO n;
        n.id = dismissed ? QStringLiteral("dismissed") : QStringLiteral("open");
        n.isDismissed = dismissed;
        n.createdOn = QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODateWithMs);
        list << n;
    }
    t.notifications.setList(list);
    RootView root(t.env());
    root.show();
    root.accountFooter()->click();
    ProfilePopover* popover = root.accountFooter()->popover();
    ASSERT_NE(popover, nullptr);
    // Rows built before the popover opened are let go later.
    ASSERT_TRUE(QTest::qWaitFor(
        [popover] { return popover->findChildren<QWidget*>(QStringLiteral("notificationRow")).size() == 2; }));
    const QList<QWidget*> rows = popover->findChildren<QWidget*>(QStringLiteral("notificationRow"));
    QToolButton* open = rows[0]->findChild<QToolButton*>(QStringLiteral("dismissNotification"));
    QToolButton* dismissed = rows[1]->findChild<QToolButton*>(QStringLiteral("dismissNotification"));
    ASSERT_TRUE(open && dismissed);
    ASSERT_EQ(open->size(), dismissed->size());
    // A button's picture over a white ground, and how far its strongest ink
    // stands from what it is drawn on (the popover's ground showing through).
    const auto onWhite = [](QWidget* button) {
        QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawPixmap(0, 0, button->grab());
        painter.end();
        return image;
    };
    const auto strongestInk = [](const QImage& image) {
        const QColor ground = QColor::fromRgba(test::mostCommon(test::pixelCounts(image, image.rect())));
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink = std::max(ink, test::colourDistance(image.pixelColor(x, y), ground));
        return ink;
    };
    const QImage openAtRest = onWhite(open);
    const QImage dismissedAtRest = onWhite(dismissed);
    const double ratio = double(strongestInk(dismissedAtRest)) / strongestInk(openAtRest);
    EXPECT_NEAR(ratio, 0.45, 0.03) << "the glyph is drawn at the row's opacity";
    // Not by an effect on the button, which would dim its ring too.
    EXPECT_EQ(dismissed->graphicsEffect(), nullptr);
    // Where the glyph is not, each button ringed by the keyboard shows the same ring.
    QRect glyph;
    for (int y = 0; y < openAtRest.height(); ++y)
        for (int x = 0; x < openAtRest.width(); ++x)
            if (openAtRest.pixel(x, y) != openAtRest.pixel(0, 0))
                glyph |= QRect(x, y, 1, 1);
    ASSERT_FALSE(glyph.isEmpty());
    QList<QImage> ringed;
    for (QToolButton* button : { open, dismissed }) {
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->hasFocus(); }));
        button->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        ringed << onWhite(button);
    }
    const test::Differences differ = test::differences(ringed[0], ringed[1], glyph.adjusted(-1, -1, 1, 1));
    EXPECT_TRUE(differ.inside);
    EXPECT_EQ(differ.outside, 0) << "the ring is drawn whole";
    const QColor accent = Theme::accent().resolve(dismissed);
    bool ringDrawn = false;
    for (int y = 0; y < ringed[1].height(); ++y)
        for (int x = 0; x < ringed[1].width(); ++x)
            ringDrawn |= test::colourDistance(ringed[1].pixelColor(x, y), accent) < 12;
    EXPECT_TRUE(ringDrawn) << "in the accent at full strength";
    popover->close();
}

TEST(ProfilePopover, TwoLineNotificationsShowWholeAboveTheirAge)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        TestEnv t;
        t.signIn();
        QList<NotificationDTO> list;
        for (const char* id : { "n1 added an event of 1,250.00 € to Groceries on the shared Household account",
                 "n2 short", "n3 changed the tags of an event from Restaurants and Coffee to Travel and Hotels",
                 "n4 moved three events of the weekly shop from the shared Household account to Ben's own card, "
                 "renamed the budget for eating out and raised its warning level to ninety percent" }) {
            NotificationDTO n;
            n.id = QString::fromUtf8(id);
            n.createdOn = QDateTime::currentDateTimeUtc().addDays(-2).toString(Qt::ISODateWithMs);
            list << n;
        }
        RootView root(t.env());
        root.show();
        root.accountFooter()->click();
        ProfilePopover* popover = root.accountFooter()->popover();
        ASSERT_NE(popover, nullptr);
        // The list arrives while the popover shows.
        QApplication::processEvents();
        t.notifications.setList(list);
        QApplication::processEvents();
        const QList<QWidget*> rows = popover->findChildren<QWidget*>(QStringLiteral("notificationRow"));
        ASSERT_EQ(rows.size(), 4);
        for (QWidget* row : rows) {
            auto* sentence = row->findChild<TokenLabel*>(QStringLiteral("notificationSentence"));
            auto* age = row->findChild<QLabel*>(QStringLiteral("notificationAge"));
            ASSERT_TRUE(sentence && age);
            SCOPED_TRACE(sentence->text().toStdString());
            // Every line of the sentence fits, the age sits below it, and both lie inside the row.
            EXPECT_GE(sentence->height(), sentence->heightForWidth(sentence->width()));
            EXPECT_GE(age->geometry().top(), sentence->geometry().bottom());
            EXPECT_GE(age->height(), age->sizeHint().height());
            EXPECT_TRUE(row->rect().contains(sentence->geometry()));
            EXPECT_TRUE(row->rect().contains(age->geometry()));
            // The row's content starts 6 below its top, where the sentence
            // starts; the icon stands 1 below that, the dismiss button 2. The
            // icon is centred in a frame 16 wide, 14 in from the row's edge
            // and 9 before the sentence.
            auto* icon = row->findChild<SymbolView*>(QStringLiteral("notificationIcon"));
            auto* dismiss = row->findChild<QToolButton*>(QStringLiteral("dismissNotification"));
            ASSERT_TRUE(icon && dismiss);
            const QPoint iconAt = icon->mapTo(row, QPoint(0, 0));
            EXPECT_EQ(sentence->y(), 6);
            EXPECT_EQ(iconAt.y(), sentence->y() + 1);
            EXPECT_EQ(dismiss->mapTo(row, QPoint(0, 0)).y(), sentence->y() + 2);
            EXPECT_EQ(iconAt.x(), 14 + (16 - icon->width()) / 2);
            EXPECT_EQ(sentence->x(), 14 + 16 + 9);
        }
        // The long sentences do take two lines.
        auto* first = rows.first()->findChild<QLabel*>(QStringLiteral("notificationSentence"));
        EXPECT_GT(first->height(), 2 * QFontMetrics(first->font()).height() - 2);
        // A sentence that would run to three lines stops at two, the second ending in "…".
        auto* longest = rows.last()->findChild<TokenLabel*>(QStringLiteral("notificationSentence"));
        const QStringList shown = longest->shownLines(longest->contentsRect().width());
        ASSERT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown.last().endsWith(QChar(0x2026))) << shown.last().toStdString();
        EXPECT_GT(TokenLabel::wrapLines(longest->text(), longest->font(), longest->contentsRect().width(), 0).size(), 2)
            << "the sentence is long enough for three lines";
        EXPECT_EQ(longest->height(), 2 * QFontMetrics(longest->font()).lineSpacing());
        popover->grab().save(shots.dir().filePath(QStringLiteral("profile-popover-notifications-%1.png").arg(suffix)));
        // A shorter list leaves no empty band where the old rows were, and the
        // popover stands beside the footer still, on its screen.
        t.notifications.setList(list.mid(1, 1));
        QApplication::processEvents();
        EXPECT_EQ(popover->height(), popover->sizeHint().height());
        const QRect panel = popover->panelRect().translated(popover->pos());
        const QRect footer(root.accountFooter()->mapToGlobal(QPoint(0, 0)), root.accountFooter()->size());
        EXPECT_EQ(panel.left(), footer.right() + 1 + Popover::kGap);
        EXPECT_TRUE(panel.top() <= footer.bottom() && panel.bottom() >= footer.top()) << "level with the footer";
        EXPECT_TRUE(root.screen()->availableGeometry().contains(panel));
        popover->close();
    }
    Screenshots::use(Appearance::Light);
}

TEST(AccountFooter, ALongNameAndAddressKeepOneLineEachInTheFooterAndThePopover)
{
    // 200 characters each: cut with "…", the sidebar and the popover keep their widths.
    const QString name = QStringLiteral("Augusta Ada King, Countess of Lovelace ").repeated(6).left(200);
    const QString email = QString(188, QLatin1Char('a')) + QStringLiteral("@example.com");
    ASSERT_EQ(name.size(), 200);
    ASSERT_EQ(email.size(), 200);
    // `room`: where in `within` the label must stand (all of it when empty).
    const auto expectOneCutLine
        = [](const TokenLabel* label, const QWidget* within, const QString& whole, QRect room = {}) {
              ASSERT_TRUE(label);
              EXPECT_EQ(label->text(), whole);
              EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026))) << label->shownText().toStdString();
              EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()), label->contentsRect().width());
              EXPECT_LT(label->height(), 2 * label->fontMetrics().lineSpacing());
              const QRect placed(label->mapTo(within, QPoint(0, 0)), label->size());
              EXPECT_TRUE((room.isEmpty() ? within->rect() : room).contains(placed));
          };
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        TestEnv t;
        t.signIn();
        RootView root(t.env());
        root.resize(1000, 700);
        root.show();
        AccountFooter* footer = root.accountFooter();
        QApplication::processEvents();
        const int footerWidth = footer->width();
        t.session.setUser(makeUser(QStringLiteral("u1"), name, email));
        QApplication::processEvents();
        EXPECT_EQ(footer->width(), footerWidth);
        expectOneCutLine(footer->findChild<TokenLabel*>(QStringLiteral("footerPrimary")), footer, name);
        expectOneCutLine(footer->findChild<TokenLabel*>(QStringLiteral("footerSecondary")), footer, email);
        EXPECT_TRUE(
            footer->grab().save(shots.dir().filePath(QStringLiteral("account-footer-long-name-%1.png").arg(suffix))));

        footer->click();
        ProfilePopover* popover = footer->popover();
        ASSERT_NE(popover, nullptr);
        QApplication::processEvents();
        EXPECT_EQ(popover->panelRect().width(), 344);
        expectOneCutLine(
            popover->findChild<TokenLabel*>(QStringLiteral("profileName")), popover, name, popover->panelRect());
        expectOneCutLine(
            popover->findChild<TokenLabel*>(QStringLiteral("profileEmail")), popover, email, popover->panelRect());
        EXPECT_TRUE(
            popover->grab().save(shots.dir().filePath(QStringLiteral("profile-popover-long-name-%1.png").arg(suffix))));
        popover->close();
    }
    Screenshots::use(Appearance::Light);
}

TEST(SectionFrame, TheSubtitleIsSmallInTheSecondaryLabelColourAndReadsInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        TestEnv t;
        t.signIn();
        SectionFrame frame(QStringLiteral("Events"), t.env());
        frame.setSubtitle(QStringLiteral("1,856 events"));
        frame.contentLayout()->addWidget(new QWidget(&frame), 1);
        frame.resize(900, 200);
        frame.show();
        QApplication::processEvents();
        auto* subtitle = frame.findChild<QLabel*>(QStringLiteral("sectionSubtitle"));
        ASSERT_TRUE(subtitle && subtitle->isVisible());
        EXPECT_EQ(Typography::pixelSize(subtitle->font()), 11);
        // Its ink as drawn on the toolbar: the pixel furthest from the ground.
        const QImage drawn = frame.grab(QRect(subtitle->mapTo(&frame, QPoint(0, 0)), subtitle->size())).toImage();
        const QColor ground = QColor::fromRgb(test::mostCommon(test::pixelCounts(drawn, drawn.rect())));
        QColor ink = ground;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (test::colourDistance(drawn.pixelColor(x, y), ground) > test::colourDistance(ink, ground))
                    ink = drawn.pixelColor(x, y);
            }
        }
        const QColor token = Theme::secondaryLabel().resolve(subtitle);
        const double alpha = token.alphaF();
        const QColor expected = QColor::fromRgbF(float(token.redF() * alpha + ground.redF() * (1 - alpha)),
            float(token.greenF() * alpha + ground.greenF() * (1 - alpha)),
            float(token.blueF() * alpha + ground.blueF() * (1 - alpha)));
        EXPECT_LE(test::colourDistance(ink, expected), 30)
            << suffix.toStdString() << ": drawn " << ink.name().toStdString() << ", the secondary label "
            << expected.name().toStdString();
        EXPECT_GE(ColorContrast::ratio(expected, ground), 4.5) << suffix.toStdString();
        EXPECT_TRUE(
            frame.toolbar()->grab().save(shots.dir().filePath(QStringLiteral("section-subtitle-%1.png").arg(suffix))));
    }
    Screenshots::use(Appearance::Light);
}

TEST(LoginView, AppleButtonIsProminentWithADrawnMarkAndALightDivider)
{
    QApplication::setPalette(Theme::palette(Appearance::Light));
    FakeSession session;
    LoginView login(&session);
    login.resize(520, 520);
    login.show();
    QApplication::processEvents();
    auto* mark = login.findChild<SymbolView*>(QStringLiteral("appleMark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(Symbols::has(mark->name()));

    // Prominent: the button's face is the accent colour.
    const QImage apple = login.appleButton()->grab().toImage();
    EXPECT_EQ(apple.pixelColor(apple.width() - 12, apple.height() / 2).rgb(),
        Theme::accent().resolve(login.appleButton()).rgb());
    // Its title is white on the fill.
    const QLabel* title = login.appleButton()->findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    const QImage titleImage = apple.copy(QRect(title->mapTo(login.appleButton(), QPoint(0, 0)), title->size()));
    bool white = false;
    for (int y = 0; y < titleImage.height(); ++y)
        for (int x = 0; x < titleImage.width(); ++x)
            white |= titleImage.pixelColor(x, y).lightnessF() > 0.9;
    EXPECT_TRUE(white) << title->palette().color(QPalette::WindowText).name().toStdString();

    // The divider is the separator colour over the background, not a dark rule.
    auto* divider = login.findChild<QWidget*>(QStringLiteral("loginDivider"));
    ASSERT_NE(divider, nullptr);
    const QColor line
        = login.grab(QRect(divider->mapTo(&login, QPoint(100, 0)), QSize(1, 1))).toImage().pixelColor(0, 0);
    EXPECT_GT(line.lightnessF(), 0.75);
}

} // namespace

// The toast's two buttons read as what they do: the sentence's words without
// the isolates that keep a member's text in place on screen, and "Close".
TEST(PartnerToast, ItsButtonsAreNamedForAReader)
{
    ToastScene scene;
    scene.bobAdds(QStringLiteral("Bakery"));
    QApplication::processEvents();

    const auto name = [&](const char* objectName) {
        auto* button = scene.root->toast()->findChild<QAbstractButton*>(QString::fromLatin1(objectName));
        return button ? QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name)
                      : QStringLiteral("(none)");
    };
    EXPECT_EQ(name("toastSentence"), QStringLiteral("Bob added “Bakery”"));
    EXPECT_EQ(name("toastClose"), QStringLiteral("Close"));
}

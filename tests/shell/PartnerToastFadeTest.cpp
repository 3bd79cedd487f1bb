#include "TestEnv.h"
#include "design/keyboard/HiddenFromAccessibility.h"
#include "shell/FadingPicture.h"
#include "shell/PartnerToast.h"
#include "shell/RootView.h"

#include "support/MemberTexts.h"
#include "support/Screenshots.h"
#include <QAccessible>
#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

DomainBroadcast byBob(DomainEventType type)
{
    return DomainBroadcast { type, {}, {}, QStringLiteral("u2"), {} };
}

/// The widgets of `window`, itself included, that carry a graphics effect.
QStringList withEffects(QWidget* window)
{
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    QStringList found;
    for (QWidget* widget : widgets) {
        if (widget->graphicsEffect())
            found << QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
    }
    return found;
}

/// `widget` as it stands, drawn now, without events being handled first: the
/// motion's own clock would move on meanwhile.
QImage drawnNow(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect placeIn(QWidget* window, QWidget* widget)
{
    return QRect(widget->mapTo(window, QPoint()), widget->size());
}

using Channel = int (*)(QRgb);

int channelGap(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

/// One frame of a motion: the window drawn with the picture at `place`.
struct FadeFrame {
    qreal progress = 0;
    QRect place;
    QImage window;
};

/// Checks that the frame shows the toast, as drawn in place over `before`
/// in `inPlace`, at the frame's progress as its opacity: where the window
/// behind is the same at both places, every pixel of the frame lies that
/// share of the way from the window behind to the toast drawn over it.
void expectFaded(const FadeFrame& frame, const QImage& before, const QImage& inPlace, const QRect& rest)
{
    int compared = 0;
    int contrasted = 0;
    int off = 0;
    for (int y = 0; y < rest.height(); ++y) {
        for (int x = 0; x < rest.width(); ++x) {
            const QPoint there = rest.topLeft() + QPoint(x, y);
            const QPoint here = frame.place.topLeft() + QPoint(x, y);
            if (!frame.window.rect().contains(here) || before.pixel(here) != before.pixel(there))
                continue;
            const QRgb behind = before.pixel(there);
            const QRgb full = inPlace.pixel(there);
            const QRgb shown = frame.window.pixel(here);
            const auto expected = [&](Channel channel) {
                return qRound(channel(behind) + frame.progress * (channel(full) - channel(behind)));
            };
            const QRgb faded = qRgb(expected(qRed), expected(qGreen), expected(qBlue));
            ++compared;
            contrasted += channelGap(full, behind) >= 60;
            off += channelGap(shown, faded) > 3;
        }
    }
    // Its sentence and its icon are among what was compared.
    EXPECT_GT(compared, rest.width() * rest.height() / 4);
    EXPECT_GT(contrasted, 20) << "at progress " << frame.progress;
    EXPECT_EQ(off, 0) << "at progress " << frame.progress;
}

/// How many pixels of `faded` are not `full` drawn at `opacity` over nothing
/// (premultiplied, within rounding); -1 when their sizes differ.
int pixelsNotFaded(const QImage& faded, const QImage& full, qreal opacity)
{
    if (faded.size() != full.size())
        return -1;
    const QImage a = faded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = full.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int off = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* shown = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* whole = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (Channel channel : { Channel(qRed), Channel(qGreen), Channel(qBlue), Channel(qAlpha) }) {
                if (std::abs(channel(shown[x]) - qRound(opacity * channel(whole[x]))) > 2) {
                    ++off;
                    break;
                }
            }
        }
    }
    return off;
}

/// The picture alone as it paints itself, over nothing.
QImage pictureAlone(FadingPicture* picture)
{
    return picture->grab().toImage();
}

/// The toast rises and sinks back as a picture of it drawn at the motion's
/// opacity, no widget of the window drawn through an effect meanwhile; in
/// place it is the toast itself, the one the keyboard and a screen reader meet.
/// Saves the toast halfway in, in light and dark, under <build>/tests/screenshots.
TEST(PartnerToast, FadesInAndOutAsAPictureOfItselfWithoutAnEffect)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        SCOPED_TRACE(suffix.toStdString());
        TestEnv t;
        t.signInWithPartner(0);
        QMainWindow window;
        auto* root = new RootView(t.env());
        window.setCentralWidget(root);
        window.resize(1120, 700);
        window.show();
        Screenshots::settle();
        PartnerToast* toast = root->toast();
        FadingPicture* picture = root->toastPicture();
        QVariantAnimation* motion = root->toastMotion();
        const QImage before = drawnNow(&window);
        ASSERT_EQ(before.size(), window.size());

        // Paint, not content: out of the keyboard's way and unseen by assistive technology.
        EXPECT_EQ(picture->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(isHiddenFromAccessibility(picture));
        QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(picture);
        ASSERT_NE(seen, nullptr);
        EXPECT_TRUE(seen->state().invisible);
        EXPECT_EQ(seen->childCount(), 0);
        EXPECT_TRUE(seen->text(QAccessible::Name).isEmpty());

        root->surfaceToast(byBob(DomainEventType::TagChanged));
        std::vector<FadeFrame> entry;
        for (int ms : { 100, 150, 300 }) {
            motion->setCurrentTime(ms);
            EXPECT_TRUE(picture->isVisible());
            EXPECT_FALSE(toast->isVisible());
            EXPECT_FALSE(toast->sentenceButton()->isVisible()); // nothing of it to Tab to yet
            EXPECT_EQ(withEffects(&window), QStringList());
            EXPECT_EQ(picture->opacity(), motion->currentValue().toReal());
            entry.push_back({ picture->opacity(), placeIn(&window, picture), drawnNow(&window) });
        }
        EXPECT_EQ(picture->picturesTaken(), 1); // once for the whole entry

        motion->setCurrentTime(motion->duration());
        EXPECT_TRUE(toast->isVisible());
        EXPECT_FALSE(picture->isVisible());
        EXPECT_TRUE(toast->sentenceButton()->isVisible());
        EXPECT_NE(toast->sentenceButton()->focusPolicy(), Qt::NoFocus);
        EXPECT_NE(toast->closeButton()->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(withEffects(&window), QStringList());
        const QRect rest = placeIn(&window, toast);
        const QImage inPlace = drawnNow(&window);
        for (const FadeFrame& frame : entry)
            expectFaded(frame, before, inPlace, rest);

        const FadeFrame& halfway = entry[1];
        const QRect around = rest.united(halfway.place).adjusted(-60, -40, 14, 14) & halfway.window.rect();
        EXPECT_TRUE(halfway.window.copy(around).save(
            shots.dir().filePath(QStringLiteral("partner-toast-fading-in-%1.png").arg(suffix))));

        // Its time up, it sinks back as a picture taken anew.
        t.clock.advance(RootView::kToastLifetime);
        EXPECT_FALSE(root->isToastShown());
        EXPECT_TRUE(picture->isVisible());
        EXPECT_FALSE(toast->isVisible());
        motion->setCurrentTime(40); // its sentence still above the bottom edge
        EXPECT_EQ(withEffects(&window), QStringList());
        const FadeFrame leaving { picture->opacity(), placeIn(&window, picture), drawnNow(&window) };
        EXPECT_GT(leaving.progress, 0.0);
        EXPECT_LT(leaving.progress, 1.0);
        expectFaded(leaving, before, inPlace, rest);
        EXPECT_EQ(picture->picturesTaken(), 2);

        motion->setCurrentTime(motion->duration());
        EXPECT_FALSE(picture->isVisible());
        EXPECT_FALSE(toast->isVisible());
        const QImage after = drawnNow(&window);
        const QRect swept = rest.united(halfway.place).united(leaving.place) & after.rect();
        EXPECT_EQ(after.copy(swept), before.copy(swept)) << "something of the toast is left";
    }
}

/// The picture shows the toast as it is now: a new sentence or an appearance
/// switch while it moves takes it anew, in the colours then in force.
TEST(PartnerToast, ItsPictureFollowsANewSentenceAndAnAppearanceSwitchMidMotion)
{
    Screenshots shots;
    Screenshots::useAppLook();
    Screenshots::use(Appearance::Light);
    TestEnv t;
    t.signInWithPartner(0);
    RootView root(t.env());
    root.resize(1000, 640);
    root.show();
    QApplication::processEvents();
    PartnerToast* toast = root.toast();
    FadingPicture* picture = root.toastPicture();
    QVariantAnimation* motion = root.toastMotion();

    root.surfaceToast(byBob(DomainEventType::TagChanged));
    // Held halfway in: an appearance switch reaches the widgets through the event loop.
    motion->pause();
    motion->setCurrentTime(150);
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        { "first shown", [] {} },
        { "a new sentence", [&] { root.surfaceToast(byBob(DomainEventType::AccountChanged)); } },
        { "a switch to dark", [] { Screenshots::use(Appearance::Dark); } },
        { "a switch back to light", [] { Screenshots::use(Appearance::Light); } },
    };
    QImage previous;
    int taken = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        QApplication::processEvents();
        ASSERT_TRUE(picture->isVisible());
        EXPECT_EQ(picture->geometry(), toast->geometry());
        const QImage shown = pictureAlone(picture);
        EXPECT_EQ(picture->picturesTaken(), ++taken);
        EXPECT_EQ(pixelsNotFaded(shown, toast->grab().toImage(), picture->opacity()), 0);
        EXPECT_NE(shown, previous);
        previous = shown;
    }
    EXPECT_EQ(toast->text(), isolating(QStringLiteral("{{Bob}} changed the accounts")));
    // Drawn again as it moves on, it is not taken again.
    motion->setCurrentTime(300);
    const QImage later = pictureAlone(picture);
    EXPECT_EQ(picture->picturesTaken(), taken);
    EXPECT_EQ(pixelsNotFaded(later, toast->grab().toImage(), picture->opacity()), 0);
}

} // namespace

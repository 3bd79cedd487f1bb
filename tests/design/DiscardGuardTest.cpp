/*
 * Follows the question about unsaved changes through its two forms, a window-modal message box in
 * an ordinary window and a card over the content in the tray panel. The guard button calls a dirty
 * check when clicked: without changes it dismisses at once, with changes it sets a prompt to
 * asking, and the box or the card appears from that shared state. Both answers clear the prompt,
 * but only Discard dismisses. The tests read the outcome from a count of dismissals, the prompt's
 * state and the widgets on show.
 */
#include "design/kit/DiscardGuard.h"
#include "design/layout/MenuBarHosted.h"
#include "support/ProminentControl.h"
#include "support/TitleBarClose.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QShortcut>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

// A small editor: a field, the guard, and (in the tray panel) the card over it.
struct Editor {
    // The hosted mark is set on the window before the guard and the card are built on it. Without
    // the host flag the guard gets a null prompt and there is no card; its own prompt is then
    // reached through guard->prompt().
    explicit Editor(bool trayPanel, bool hostFlag)
    {
        setMenuBarHosted(&window, trayPanel);
        window.resize(360, 240);
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        prompt = hostFlag ? new DiscardPrompt(&window) : nullptr;
        // The check reads dirty when it is called, so a test can set the flag after construction.
        // The guard and the card raise the same counter, so a discard that ran both callbacks
        // would show as 2.
        guard = new DiscardGuardButton([this] { return dirty; }, prompt, [this] { ++dismissals; }, &window);
        layout->addWidget(guard);
        if (hostFlag)
            card = new DiscardConfirmation(&window, prompt, [this] { ++dismissals; });
        window.show();
    }

    QWidget window;
    QLineEdit* field;
    // Null without the host flag.
    DiscardPrompt* prompt;
    DiscardGuardButton* guard;
    DiscardConfirmation* card = nullptr;
    bool dirty = false;
    int dismissals = 0;
};

void press(QWidget* target, int key)
{
    // Goes straight to the target, so the key arrives whether or not that widget has the focus.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

TEST(DiscardGuard, WithoutChangesLeavesAtOnceEverywhere)
{
    for (const bool tray : { false, true }) {
        Editor editor(tray, tray);
        editor.guard->click();
        // Emitting the shortcut's signal has the effect of Escape without needing an active
        // window. With the click before it, that makes the two dismissals.
        Q_EMIT editor.guard->escapeShortcut()->activated();
        EXPECT_EQ(editor.dismissals, 2) << tray;
        EXPECT_EQ(editor.guard->dialog(), nullptr);
        EXPECT_EQ(editor.guard->escapeShortcut()->key(), QKeySequence(Qt::Key_Escape));
        EXPECT_EQ(editor.guard->text(), "Cancel");
    }
}

TEST(DiscardGuard, InAWindowAsksWithADialog)
{
    Editor editor(false, false);
    editor.dirty = true;
    editor.guard->click();
    EXPECT_EQ(editor.dismissals, 0);
    EXPECT_TRUE(editor.guard->prompt()->isAsking());
    QMessageBox* box = editor.guard->dialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Discard unsaved changes?");
    EXPECT_EQ(box->informativeText(), "Your edits haven't been saved.");
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);

    // Being the box's escape button, Keep Editing is also what the Escape key means there.
    QAbstractButton* keep = box->escapeButton();
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(keep->text(), "Keep Editing");
    keep->click();
    // Lets the closing of the box finish before the state is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.dismissals, 0);
    EXPECT_FALSE(editor.guard->prompt()->isAsking());

    editor.guard->click();
    // Fetched again, since the second question need not use the box that was just closed.
    box = editor.guard->dialog();
    ASSERT_NE(box, nullptr);
    QAbstractButton* discard = nullptr;
    for (QAbstractButton* b : box->buttons())
        if (b->text() == "Discard")
            discard = b;
    ASSERT_NE(discard, nullptr);
    EXPECT_EQ(box->buttonRole(discard), QMessageBox::DestructiveRole);
    discard->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.dismissals, 1);
    EXPECT_FALSE(editor.guard->prompt()->isAsking());
}

TEST(DiscardGuard, HostFlagInAWindowDrivesTheDialogAndNoCard)
{
    Editor editor(false, true);
    editor.dirty = true;
    editor.guard->click();
    EXPECT_TRUE(editor.prompt->isAsking());
    EXPECT_NE(editor.guard->dialog(), nullptr);
    EXPECT_FALSE(editor.card->isShowingCard());
    // The dialog blocks the window by being modal, so unlike the card it leaves the field enabled.
    EXPECT_TRUE(editor.field->isEnabled());
    editor.prompt->setAsking(false); // the host closes the question
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.guard->dialog(), nullptr);
}

TEST(DiscardGuard, InTheTrayPanelShowsTheCard)
{
    Editor editor(true, true);
    editor.dirty = true;
    editor.guard->click();
    EXPECT_EQ(editor.guard->dialog(), nullptr); // never the system dialog here
    ASSERT_TRUE(editor.card->isShowingCard());
    // The card disables what lies beneath it, the guard included, and the checks after the answer
    // make sure that this is undone.
    EXPECT_FALSE(editor.field->isEnabled());
    EXPECT_FALSE(editor.guard->isEnabled());
    EXPECT_EQ(editor.card->geometry(), editor.window.rect());
    // The window is 360 wide, so the card is narrower than the overlay that covers it; its centre
    // may be off by one pixel from rounding.
    EXPECT_LE(editor.card->card()->width(), 300);
    EXPECT_NEAR(editor.card->card()->geometry().center().x(), editor.window.rect().center().x(), 1);

    // While the card shows, the guard's own Escape does nothing.
    Q_EMIT editor.guard->escapeShortcut()->activated();
    EXPECT_TRUE(editor.prompt->isAsking());

    press(editor.card, Qt::Key_Escape); // Keep Editing
    EXPECT_FALSE(editor.card->isShowingCard());
    EXPECT_TRUE(editor.field->isEnabled());
    EXPECT_EQ(editor.dismissals, 0);

    editor.guard->click();
    press(editor.card, Qt::Key_Return); // Discard
    EXPECT_FALSE(editor.prompt->isAsking());
    // One, although both the guard and the card hold a dismiss callback.
    EXPECT_EQ(editor.dismissals, 1);
    EXPECT_TRUE(editor.guard->isEnabled());
}

TEST(DiscardGuard, CardButtons)
{
    Editor editor(true, true);
    editor.dirty = true;
    editor.guard->click();
    EXPECT_EQ(editor.card->keepEditingButton()->text(), "Keep Editing");
    editor.card->keepEditingButton()->click();
    EXPECT_EQ(editor.dismissals, 0);
    EXPECT_FALSE(editor.prompt->isAsking());
    editor.guard->click();
    EXPECT_EQ(editor.card->discardButton()->text(), "Discard");
    // Discard is the prominent button, in the colour used for negative amounts.
    EXPECT_TRUE(pennafor::testing::isProminent(editor.card->discardButton(), Theme::amountNegative()));
    editor.card->discardButton()->click();
    EXPECT_EQ(editor.dismissals, 1);
}

TEST(DiscardGuard, TheWindowsCloseButtonAsksOnlyWhereTheGuardWould)
{
    struct Case {
        const char* what;
        bool trayPanel;
        bool guardShown;
        bool asks;
    };
    const Case cases[] = {
        { "a window", false, true, true }, { "a page without the guard", false, false, false },
        { "the tray panel", true, true, false }, // its own card asks, on Cancel and Escape
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog window;
        setMenuBarHosted(&window, c.trayPanel);
        auto* layout = new QVBoxLayout(&window);
        // Reports changes whenever it is asked, so what differs between the cases is the panel
        // mark and the guard's visibility.
        auto* guard = new DiscardGuardButton([] { return true; }, nullptr, [&window] { window.reject(); }, &window);
        layout->addWidget(guard);
        window.show();
        // Set after show(), so the guard exists but is hidden, as on a page that does not offer
        // it.
        guard->setVisible(c.guardShown);
        // The close goes through exactly where no question is asked. Where one is, the window
        // stays, the box exists and the prompt is asking.
        EXPECT_EQ(pennafor::testing::closeFromTitleBar(&window), !c.asks);
        EXPECT_EQ(window.isVisible(), c.asks);
        EXPECT_EQ(guard->dialog() != nullptr, c.asks);
        EXPECT_EQ(guard->prompt()->isAsking(), c.asks);
    }
}

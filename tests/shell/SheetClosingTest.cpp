// Every editing sheet answers its title bar's close button as Cancel and
// Escape do: with unsaved edits it asks first; a close the app makes itself
// never asks.

#include "design/kit/DiscardGuard.h"
#include "features/Budgets/LimitEditor.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/TransferEditorView.h"
#include "features/Groups/GroupSheets.h"
#include "features/Groups/InviteSheet.h"
#include "features/Inventory/AccountEditor.h"
#include "features/Inventory/TagEditor.h"
#include "support/SignedInService.h"
#include "support/TitleBarClose.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace pennafor;
using pennafor::testing::closeFromTitleBar;
using pennafor::testing::SignedInService;

namespace {

struct SheetCase {
    const char* name;
    std::function<QDialog*(Session&)> make;
    /// The field the user types into.
    std::function<QLineEdit*(QDialog*)> field;
    const char* typed;
};

template <typename Sheet>
QLineEdit* fieldOf(QDialog* sheet, QLineEdit* (Sheet::*get)() const)
{
    return (static_cast<Sheet*>(sheet)->*get)();
}

const QList<SheetCase>& sheets()
{
    static const QList<SheetCase> cases {
        { "event editor",
            [](Session& s) {
                return new EventEditorView(s, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
            },
            [](QDialog* d) { return fieldOf(d, &EventEditorView::subjectField); }, "tea" },
        { "transfer editor",
            [](Session& s) {
                return new TransferEditorView(s, TransferEditorTarget::create("g1"), std::nullopt, [] {});
            },
            [](QDialog* d) { return fieldOf(d, &TransferEditorView::amountField); }, "12" },
        { "budget editor", [](Session& s) { return new LimitEditor(LimitEditor::Target::create(), s, [] {}); },
            [](QDialog* d) { return fieldOf(d, &LimitEditor::nameField); }, "Food" },
        { "rename sheet", [](Session& s) { return new RenameSheet(s); },
            [](QDialog* d) { return fieldOf<GroupNameSheet>(d, &GroupNameSheet::nameField); }, " house" },
        { "create-group sheet", [](Session& s) { return new CreateGroupSheet(s); },
            [](QDialog* d) { return fieldOf<GroupNameSheet>(d, &GroupNameSheet::nameField); }, "Lake" },
        { "invite form", [](Session& s) { return new InviteSheet(s, [] {}); },
            [](QDialog* d) { return fieldOf(d, &InviteSheet::emailField); }, "ann@example.com" },
        { "account editor", [](Session& s) { return new AccountEditor(AccountEditorTarget::create(), &s); },
            [](QDialog* d) { return fieldOf(d, &AccountEditor::nameField); }, "Jar" },
        { "tag editor", [](Session& s) { return new TagEditor(TagEditorTarget::create(), &s); },
            [](QDialog* d) { return fieldOf(d, &TagEditor::nameField); }, "Books" },
    };
    return cases;
}

bool gone(const QPointer<QDialog>& sheet)
{
    QApplication::processEvents();
    return !sheet || !sheet->isVisible();
}

QAbstractButton* answer(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST(SheetClosing, TheCloseButtonAsksOnlyWithUnsavedEdits)
{
    SignedInService service;
    for (const SheetCase& c : sheets()) {
        SCOPED_TRACE(c.name);
        // Untouched: it goes at once.
        QPointer<QDialog> sheet = c.make(*service.session);
        sheet->show();
        QPointer<DiscardGuardButton> guard = sheet->findChild<DiscardGuardButton*>();
        ASSERT_TRUE(guard);
        closeFromTitleBar(sheet);
        EXPECT_TRUE(gone(sheet));
        EXPECT_FALSE(guard && guard->dialog());
        delete sheet;

        // Edited: the question; Keep Editing keeps the sheet and what was typed, Discard closes it.
        sheet = c.make(*service.session);
        sheet->show();
        guard = sheet->findChild<DiscardGuardButton*>();
        QTest::keyClicks(c.field(sheet), c.typed);
        const QString typed = c.field(sheet)->text();
        EXPECT_FALSE(closeFromTitleBar(sheet));
        ASSERT_TRUE(guard->dialog());
        EXPECT_EQ(guard->dialog()->text(), "Discard unsaved changes?");
        EXPECT_TRUE(sheet->isVisible());
        answer(guard->dialog(), "Keep Editing")->click();
        EXPECT_FALSE(gone(sheet));
        EXPECT_EQ(c.field(sheet)->text(), typed);
        EXPECT_FALSE(guard->dialog());

        closeFromTitleBar(sheet);
        ASSERT_TRUE(guard->dialog());
        answer(guard->dialog(), "Discard")->click();
        EXPECT_TRUE(gone(sheet));
        delete sheet;

        // Edited, closed by the app itself (a sheet taking its place, signing out, quitting): no question.
        sheet = c.make(*service.session);
        sheet->show();
        guard = sheet->findChild<DiscardGuardButton*>();
        QTest::keyClicks(c.field(sheet), c.typed);
        sheet->close();
        EXPECT_TRUE(gone(sheet));
        EXPECT_FALSE(guard && guard->dialog());
        delete sheet;
    }
}

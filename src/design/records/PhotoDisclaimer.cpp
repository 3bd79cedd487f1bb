/*
 * Lets an action go ahead only once the user has acknowledged how photos are shared. A request
 * either proceeds at once or asks, through an installed script or the message box, and both ways
 * end in the same callback, which stores a yes and then proceeds. The stored setting and the
 * installed script are shared by all callers.
 */
#include "design/records/PhotoDisclaimer.h"

#include "core/SettingsStore.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/Alert.h"
#include "design/kit/OpenAsSheet.h"
#include "design/symbols/Symbols.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace pennafor {

namespace {

// Built on first use and empty until setAsk fills it; request takes an empty one to mean the
// message box.
PhotoDisclaimer::Ask& scriptedAsk()
{
    static PhotoDisclaimer::Ask ask;
    return ask;
}

} // namespace

QString PhotoDisclaimer::title()
{
    return QCoreApplication::translate("PhotoDisclaimer", "Photos attach to this event for everyone in the group.");
}

QString PhotoDisclaimer::message()
{
    return QCoreApplication::translate("PhotoDisclaimer",
        "Images are stored encrypted and visible to all group members. Faces, documents and card numbers are yours to "
        "blur before adding.");
}

bool PhotoDisclaimer::isAcknowledged()
{
    // A setting never written reads as false, so the user is asked.
    return SettingsStore::shared().value(QString::fromLatin1(ackKey), false).toBool();
}

void PhotoDisclaimer::setAcknowledged(bool acknowledged)
{
    SettingsStore::shared().setValue(QString::fromLatin1(ackKey), acknowledged);
}

void PhotoDisclaimer::setAsk(Ask ask)
{
    scriptedAsk() = std::move(ask);
}

void PhotoDisclaimer::request(QWidget* parent, std::function<void()> proceed)
{
    if (isAcknowledged()) {
        if (proceed)
            proceed();
        return;
    }
    auto answer = [proceed = std::move(proceed)](bool understood) {
        if (!understood)
            return;
        // Stored before proceeding, so a request made from within proceed runs straight through.
        setAcknowledged(true);
        if (proceed)
            proceed();
    };
    if (scriptedAsk())
        scriptedAsk()(parent, std::move(answer));
    else
        present(parent, std::move(answer));
}

QMessageBox* PhotoDisclaimer::present(QWidget* parent, std::function<void(bool understood)> answer)
{
    Alert alert(parent ? parent->window() : nullptr, title(), message());
    // Titled by its own words, shown as its bold line and read as its window's name.
    alert.named(QStringLiteral("photoDisclaimer"));
    QPushButton* understood = alert.addButton(QCoreApplication::translate("PhotoDisclaimer", "I understand"),
        Alert::Role::Default, QStringLiteral("checkmark"));
    alert.addButton(
        QCoreApplication::translate("PhotoDisclaimer", "Cancel"), Alert::Role::Cancel, QStringLiteral("xmark"));
    alert.setDefault(understood);
    QMessageBox* box = alert.box();
    // Shared, because the slot's copies must all see the same callback: the first finish empties
    // it as it calls it, and a later one finds nothing to run.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(answer));
    // Understood, it leads on to the file dialog: the keyboard goes there
    // once, not first back to the control that asked. Held from the press,
    // before the disclaimer leaves the screen.
    QObject::connect(box, &QMessageBox::buttonClicked, box,
        [understood, parent = QPointer<QWidget>(parent)](QAbstractButton* clicked) {
            if (clicked == understood && parent)
                FocusKeeper::holdComebackThroughLead(parent);
        });
    QObject::connect(box, &QMessageBox::finished, box, [box, understood, once] {
        const bool accepted = box->clickedButton() == understood;
        if (*once)
            std::exchange(*once, nullptr)(accepted);
    });
    openAsSheet(box);
    return box;
}

} // namespace pennafor

/*
 * Supplies the parts that set-up pages share: filling a currency picker, and the frame of a page.
 * beginPage() makes the column and the form, the page adds its own sections, and finishPage()
 * places the form and the button bar in the column. The calls must come in that order, as the form
 * is not in the column until finishPage().
 */
#include "features/Setup/SetupForm.h"

#include "design/kit/GroupedForm.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/SeparatorLine.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "features/Setup/InvitationsSection.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace pennafor::SetupForm {

void fillCurrencies(QComboBox* picker, const QList<CurrencyDTO>& currencies, const QString& code)
{
    // Filling and selecting change the current index, which must not look like a user's choice to
    // listeners.
    const QSignalBlocker blocker(picker);
    // Compares codes in order and keeps matching entries, so repeated refreshes do not rebuild the
    // list. The count is checked first, which keeps the loop within both lists.
    bool same = picker->count() == currencies.size();
    for (int i = 0; same && i < currencies.size(); ++i)
        same = picker->itemData(i).toString() == currencies[i].code;
    if (!same) {
        picker->clear();
        for (const CurrencyDTO& currency : currencies)
            picker->addItem(currency.code + QStringLiteral(" — ") + currency.description, currency.code);
    }
    picker->setCurrentIndex(picker->findData(code));
}

Page beginPage(QWidget* owner, SetupModel* model)
{
    Page p;
    p.page = new QVBoxLayout(owner);
    p.page->setContentsMargins(0, 0, 0, 0);
    p.page->setSpacing(0);

    p.form = new GroupedForm;
    p.invitations = new InvitationsSection(model, p.form);
    p.form->add(p.invitations);
    return p;
}

ProminentButton* finishPage(QWidget* owner, const Page& page, const QString& title, const QString& objectName)
{
    // The stretch gives the form all spare height and leaves the bar at its natural size.
    page.page->addWidget(page.form->scrolling(owner), 1);

    page.page->addWidget(new SeparatorLine(Qt::Horizontal, owner));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(14, 14, 14, 14);
    bar->addStretch();
    auto* button = new ProminentButton(title, Theme::accent(), owner);
    setLargeControlSize(button);
    button->setSymbol(QStringLiteral("arrow.right"));
    button->setObjectName(objectName);
    button->setDefault(true);
    bar->addWidget(button);
    page.page->addLayout(bar);
    return button;
}

} // namespace pennafor::SetupForm

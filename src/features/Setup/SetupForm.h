#pragma once

#include "core/models/CurrencyDTO.h"

#include <QList>
#include <QString>

class QComboBox;
class QVBoxLayout;
class QWidget;

namespace pennafor {
class GroupedForm;
class InvitationsSection;
class ProminentButton;
class SetupModel;
} // namespace pennafor

namespace pennafor::SetupForm {

/// Lists the currencies as "EUR — Euro" (data: the code) and selects `code`;
/// no selection when no entry has it.
void fillCurrencies(QComboBox* picker, const QList<CurrencyDTO>& currencies, const QString& code);

/// A set-up page's start: the page's column, and its grouped form with the
/// invitations section on top.
struct Page {
    QVBoxLayout* page = nullptr;
    GroupedForm* form = nullptr;
    InvitationsSection* invitations = nullptr;
};
Page beginPage(QWidget* owner, SetupModel* model);
/// Ends a set-up page: the form scrolls above a hairline, and the large
/// default button (`title`, named `objectName`) sits at the trailing end below.
ProminentButton* finishPage(QWidget* owner, const Page& page, const QString& title, const QString& objectName);

} // namespace pennafor::SetupForm

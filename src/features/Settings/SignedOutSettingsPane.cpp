/*
 * Fills the whole pane with a single placard asking the user to sign in; it is built once in the
 * constructor and reads no session state.
 */
#include "features/Settings/SignedOutSettingsPane.h"

#include "design/kit/Placard.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pennafor {

SignedOutSettingsPane::SignedOutSettingsPane(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("signedOutPane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* placard = new Placard({ QStringLiteral("person.crop.circle.badge.xmark"), tr("Not signed in"),
                                    tr("Sign in to reach your preferences.") },
        this);
    placard->labelView()->setObjectName(QStringLiteral("signedOutTitle"));
    column->addWidget(placard);
}

} // namespace pennafor

#include "features/Settings/SignedOutSettingsPane.h"

#include "design/SymbolView.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"

#include <QVBoxLayout>

namespace pennafor {

SignedOutSettingsPane::SignedOutSettingsPane(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("signedOutPane"));
    auto* column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(
        new SymbolView(QStringLiteral("person.crop.circle.badge.xmark"), Theme::secondaryLabel(), 40, this), 0,
        Qt::AlignHCenter);
    auto* title
        = new TokenLabel(tr("Not signed in"), Theme::label(), Typography::systemFont(17, QFont::DemiBold), this);
    title->setObjectName(QStringLiteral("signedOutTitle"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(new TokenLabel(tr("Sign in to reach your preferences."), Theme::secondaryLabel(),
                          Typography::systemFont(13), this),
        0, Qt::AlignHCenter);
    column->addStretch();
}

} // namespace pennafor

#pragma once

// The currency pickers' pop-ups, as the looks tests open them: the base
// currency's in Settings and the converter's "Add currency" one.

#include "design/kit/CurrencyPickerButton.h"
#include "features/Settings/GeneralPane.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"

#include <QPushButton>
#include <QWidget>

namespace pennafor::testing {

/// Settings' general pane with the euro and the pound loaded, for the base currency's picker.
inline GeneralPane* generalPaneWithCurrencies(FeatureEnv& env)
{
    env.answerEuroAndPound();
    test::awaitVoid(env.session().loadCurrencies());
    return new GeneralPane(env.session(), env.env());
}

/// The base currency picker's pop-up in `pane`, opened once the picker shows;
/// null until then.
inline QWidget* baseCurrencyPopover(QWidget* pane)
{
    auto* picker = pane->findChild<CurrencyPickerButton*>(QStringLiteral("baseCurrency"));
    if (!picker || !picker->isVisible())
        return nullptr;
    if (!picker->isOpen())
        picker->click();
    return picker->popover();
}

/// The converter's "Add currency" pop-up, opened with its button once that
/// shows; null until the pop-up exists.
inline QWidget* addCurrencyPicker(QWidget* converter)
{
    if (auto* popup = converter->findChild<QWidget*>(QStringLiteral("addCurrencyPicker")))
        return popup;
    auto* add = converter->findChild<QPushButton*>(QStringLiteral("addCurrency"));
    if (add && add->isVisible())
        add->click();
    return nullptr;
}

} // namespace pennafor::testing

#pragma once

#include "core/models/CurrencyDTO.h"

#include <QList>
#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QScrollArea;
class QWidget;

namespace pennafor::SetupForm {

/// A form section's header.
QLabel* sectionHeader(const QString& title, QWidget* parent);
/// A hairline across the page.
QFrame* divider(QWidget* parent);
/// A frameless vertical scroll area around `content`.
QScrollArea* scroll(QWidget* content, QWidget* parent);
/// Lists the currencies as "EUR — Euro" (data: the code) and selects `code`;
/// no selection when no entry has it.
void fillCurrencies(QComboBox* picker, const QList<CurrencyDTO>& currencies, const QString& code);

} // namespace pennafor::SetupForm

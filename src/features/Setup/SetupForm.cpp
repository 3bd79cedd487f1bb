#include "features/Setup/SetupForm.h"

#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"

#include <QComboBox>
#include <QFrame>
#include <QScrollArea>
#include <QSignalBlocker>

namespace pennafor::SetupForm {

QLabel* sectionHeader(const QString& title, QWidget* parent)
{
    return new TokenLabel(title, Theme::secondaryLabel(), Typography::systemFont(12, QFont::DemiBold), parent);
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QScrollArea* scroll(QWidget* content, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

void fillCurrencies(QComboBox* picker, const QList<CurrencyDTO>& currencies, const QString& code)
{
    const QSignalBlocker blocker(picker);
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

} // namespace pennafor::SetupForm

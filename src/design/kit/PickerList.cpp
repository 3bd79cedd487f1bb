#include "design/kit/PickerList.h"

#include "design/keyboard/FocusKeeper.h"
#include "design/kit/PickerRow.h"
#include "design/kit/Popover.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace pennafor {

PickerList::PickerList(const QString& prompt, QSize listSize, Popover* popover)
    : QWidget(popover)
{
    auto* padding = new QVBoxLayout(popover);
    padding->setContentsMargins(10, 10, 10, 10);
    padding->addWidget(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(prompt);
    m_search->setAccessibleName(prompt); // the only title it shows
    setSmallControlSize(m_search);
    m_search->setClearButtonEnabled(true);
    column->addWidget(m_search);
    m_list = new QScrollArea(this);
    m_list->setObjectName(QStringLiteral("pickerList"));
    m_list->setFocusPolicy(Qt::NoFocus); // Tab reaches every row
    m_list->setFixedSize(listSize);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setWidgetResizable(true);
    m_rowsHost = new QWidget(m_list);
    m_rows = new QVBoxLayout(m_rowsHost);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    m_rows->addStretch(1);
    m_list->setWidget(m_rowsHost);
    Popover::showPanelThrough(m_list);
    column->addWidget(m_list);
}

QList<PickerRow*> PickerList::rows() const
{
    QList<PickerRow*> rows;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (auto* row = qobject_cast<PickerRow*>(m_rows->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

void PickerList::setRows(const QList<PickerRow*>& rows)
{
    // The keyboard on a row moves once, straight to the new row of the same
    // record, before the old rows go: hidden one by one, they would hand it
    // down through each other first, and a reader would hear every step.
    FocusKeeper keepKeyboard(this);
    const QList<PickerRow*> old = this->rows();
    QWidget* focused = window()->focusWidget();
    PickerRow* leaving = nullptr;
    for (PickerRow* row : old) {
        if (row == focused || row->isAncestorOf(focused))
            leaving = row;
    }
    int at = 0;
    for (PickerRow* row : rows) {
        row->setParent(m_rowsHost);
        m_rows->insertWidget(at++, row);
        // A list already shown shows its new rows too.
        row->show();
    }
    if (leaving) {
        const auto sameRecord = std::find_if(rows.begin(), rows.end(), [leaving](const PickerRow* row) {
            return !leaving->objectName().isEmpty() && row->objectName() == leaving->objectName();
        });
        if (sameRecord != rows.end())
            keepKeyboard.handOver(leaving, *sameRecord);
    }
    // Where its record left the list, the keeper places the keyboard once, on
    // the row standing nearest to where it was.
    for (PickerRow* row : old) {
        m_rows->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
}

PickerRow* PickerList::currencyRow(const QString& code, const QString& description)
{
    auto* row = new PickerRow;
    row->setObjectName(QStringLiteral("pick-") + code);
    row->setProperty(kCodeProperty, code);
    row->setAccessibleName(QString(code + u' ' + description).trimmed());
    auto* codeLabel = new TokenLabel(code, Theme::label(), Typography::systemFont(12, QFont::DemiBold), row);
    codeLabel->setObjectName(QStringLiteral("pickCode"));
    codeLabel->setFixedWidth(42);
    row->addToLine(codeLabel);
    auto* name = new TokenLabel(description, Theme::tertiaryLabel(), Typography::systemFont(11), row);
    name->setObjectName(QStringLiteral("pickDescription"));
    name->setElided(true);
    row->addToLine(name, 1);
    row->setToolTip(typedText(description));
    return row;
}

} // namespace pennafor

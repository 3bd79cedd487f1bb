#include "design/kit/SheetButtonRow.h"

#include <QHBoxLayout>

namespace pennafor {

QHBoxLayout* sheetButtonRow(QWidget* host)
{
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(12, 12, 12, 12);
    // Set here: a sheet's column has no spacing, and a row laid inside it would take that.
    row->setSpacing(kSheetButtonSpacing);
    return row;
}

} // namespace pennafor

/*
 * Appends the shared foot to a sheet's outer layout and returns the parts the caller goes on to
 * change. The busy widget holds both spinner and text, so showing or hiding it covers the two. The
 * returned pointers own nothing: the sheet is the ancestor of these widgets and deletes them.
 */
#include "features/Reports/ExportSheetBar.h"

#include "design/kit/BusySpinner.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/SheetButtonRow.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennafor {

ExportSheetBar addExportSheetBar(QDialog* sheet, QVBoxLayout* outer, const QString& busyText)
{
    ExportSheetBar parts;
    outer->addWidget(new SeparatorLine(Qt::Horizontal, sheet));
    QHBoxLayout* bar = sheetButtonRow();
    parts.busy = new QWidget(sheet);
    auto* busyRow = new QHBoxLayout(parts.busy);
    busyRow->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new BusySpinner(BusySpinner::Size::Small, parts.busy);
    spinner->setObjectName(QStringLiteral("exportSpinner"));
    busyRow->addWidget(spinner);
    parts.busyText = new TokenLabel(busyText, Theme::secondaryLabel(), Typography::systemFont(11), parts.busy);
    busyRow->addWidget(parts.busyText);
    bar->addWidget(parts.busy);
    // The stretch keeps Cancel and Export… at the trailing end, also while the busy part is
    // hidden.
    bar->addStretch();
    auto* cancel = new QPushButton(Symbols::icon(QStringLiteral("xmark")), QDialog::tr("Cancel"), sheet);
    cancel->setShortcut(Qt::Key_Escape);
    // A click and the Escape shortcut both end in `reject()`, so a sheet's `done()` override runs
    // for either.
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    bar->addWidget(cancel);
    parts.exportButton = new ProminentButton(QDialog::tr("Export…"), Theme::accent(), sheet);
    parts.exportButton->setObjectName(QStringLiteral("export"));
    parts.exportButton->setIcon(Symbols::icon(QStringLiteral("square.and.arrow.up")));
    parts.exportButton->setDefault(true);
    bar->addWidget(parts.exportButton);
    outer->addLayout(bar);
    return parts;
}

} // namespace pennafor

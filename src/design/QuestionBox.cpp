#include "design/QuestionBox.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace pennafor::QuestionBox {

void frame(QMessageBox* box, const QString& action)
{
    box->setWindowTitle(action);
    // The box sizes itself to its layout: a spacer across it keeps the width.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(kTextWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
            grid->columnCount());
}

} // namespace pennafor::QuestionBox

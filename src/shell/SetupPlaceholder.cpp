/*
 * A bare screen with one centred, semibold title; the label and the layout are children of the
 * widget and are deleted with it.
 */
#include "shell/SetupPlaceholder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pennafor {

SetupPlaceholder::SetupPlaceholder(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("setupView"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("Set Up"), this);
    QFont font = title->font();
    font.setPixelSize(22);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title, 0, Qt::AlignCenter);
}

} // namespace pennafor

#include "design/layout/SizeAskedAgain.h"

#include <QWidget>

namespace pennafor {

void askSizeAgainUpwards(QWidget* changed)
{
    // Each level drops the size its parent's layout keeps of it and marks that
    // layout to be worked out again; the next activation of a layout above
    // then measures down through all of them.
    for (QWidget* w = changed; w && !w->isWindow(); w = w->parentWidget())
        w->updateGeometry();
}

} // namespace pennafor

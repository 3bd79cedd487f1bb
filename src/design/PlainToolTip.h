#pragma once

#include <QString>
#include <QTextDocument>

namespace pennafor {

/// A tooltip that shows `text` as it stands. Qt reads a tooltip that looks
/// like markup as rich text, so text from the service or another member goes
/// through here: such text comes back escaped inside a paragraph, anything
/// else unchanged.
inline QString plainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace pennafor

#pragma once

#include <QString>
#include <QTextDocument>

namespace pennafor {

/// `text` made to show as it stands where Qt guesses the format from the
/// text itself (tooltips, a message box's informative text): text that looks
/// like markup comes back escaped inside a paragraph, anything else unchanged.
/// Text from the service or another member goes through here.
inline QString typedText(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace pennafor

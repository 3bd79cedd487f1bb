#pragma once

#include "core/TextRules.h"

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

/// `text` made to show as it stands on a button, check box or menu action,
/// where a lone "&" marks a keyboard shortcut and is not drawn: every "&"
/// doubled. Names from the service or another member go through here, so
/// each character is also kept to its first units (TextRules::shownCharacters):
/// a button or menu measures its text whole.
inline QString typedButtonText(const QString& text)
{
    return TextRules::shownCharacters(text).replace(u'&', QStringLiteral("&&"));
}

/// What a button or action with the text `text` shows: "&&" as one "&", a
/// lone "&" (the shortcut mark) left out.
inline QString shownButtonText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        else if (text.at(i) == u'&')
            continue;
        shown.append(text.at(i));
    }
    return shown;
}

} // namespace pennafor

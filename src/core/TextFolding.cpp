/*
 * Strips accents by decomposing the text, then copying each code point that is not a nonspacing
 * mark.
 */
#include "core/TextFolding.h"

namespace pennafor::TextFolding {

QString decomposedWithoutMarks(const QString& text)
{
    // Splits "é" into "e" and U+0301, so the mark can be dropped alone.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t code = decomposed.at(i).unicode();
        qsizetype length = 1;
        if (decomposed.at(i).isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1));
            length = 2;
        }
        if (QChar::category(code) != QChar::Mark_NonSpacing)
            result.append(QStringView(decomposed).mid(i, length));
        // The loop adds one itself; a surrogate pair needs one more.
        i += length - 1;
    }
    return result;
}

} // namespace pennafor::TextFolding

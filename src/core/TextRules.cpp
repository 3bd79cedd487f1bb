#include "core/TextRules.h"

#include <QList>
#include <QStringView>
#include <QTextBoundaryFinder>

namespace pennafor::TextRules {

bool isHorizontalSpace(char32_t codePoint)
{
    return codePoint == U'\t' || QChar::category(codePoint) == QChar::Separator_Space;
}

QString trimHorizontal(const QString& text)
{
    const auto codePoints = text.toUcs4();
    qsizetype first = 0;
    qsizetype last = codePoints.size();
    while (first < last && isHorizontalSpace(codePoints[first]))
        ++first;
    while (last > first && isHorizontalSpace(codePoints[last - 1]))
        --last;
    if (first == 0 && last == codePoints.size())
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()) + first, last - first);
}

qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace pennafor::TextRules

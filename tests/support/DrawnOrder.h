#pragma once

// Checks that a sentence keeps its words in order around a member's text:
// the member's text sits in its own isolate and the app's words, before and
// after it, are drawn left to right in the order they are written.

#include "support/MemberTexts.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace pennafor::testing {

/// The left edge of each character of `text` as a left-to-right paragraph
/// draws it; NaN for characters drawn without a glyph.
inline QList<qreal> drawnLeftEdges(const QString& text, const QFont& font = QFont())
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    QList<qreal> edges;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qreal left = std::numeric_limits<qreal>::quiet_NaN();
        for (const QGlyphRun& run : line.glyphRuns(int(i), 1)) {
            for (const QPointF& position : run.positions())
                left = std::isnan(left) ? position.x() : std::min(left, position.x());
        }
        edges.append(left);
    }
    return edges;
}

/// Blanks and the invisible direction marks have no place of their own to check.
inline bool drawnVisibly(QChar c)
{
    return !c.isSpace() && c.category() != QChar::Other_Format;
}

/// `sentence` holds `member` isolated exactly once, and draws the app's
/// characters before and after it left to right in their written order, the
/// ones before to the left of the member's text and the ones after to its right.
inline void expectKeepsItsOrder(const QString& sentence, const QString& member, const std::string& where)
{
    const QString wrapped = QChar(0x2068) + member + QChar(0x2069);
    const qsizetype start = sentence.indexOf(wrapped);
    ASSERT_GE(start, 0) << where << ": the member's text is not isolated as it is";
    EXPECT_EQ(sentence.indexOf(wrapped, start + 1), -1) << where;
    const qsizetype end = start + wrapped.size();
    const QList<qreal> edges = drawnLeftEdges(sentence);
    qreal memberLeft = std::numeric_limits<qreal>::max();
    qreal memberRight = std::numeric_limits<qreal>::lowest();
    for (qsizetype i = start; i < end; ++i) {
        if (!std::isnan(edges[i]) && drawnVisibly(sentence[i])) {
            memberLeft = std::min(memberLeft, edges[i]);
            memberRight = std::max(memberRight, edges[i]);
        }
    }
    qreal previous = std::numeric_limits<qreal>::lowest();
    for (qsizetype i = 0; i < sentence.size(); ++i) {
        if ((i >= start && i < end) || std::isnan(edges[i]) || !drawnVisibly(sentence[i]))
            continue;
        EXPECT_GT(edges[i], previous) << where << ": '" << QString(sentence[i]).toStdString() << "' at " << i
                                      << " is drawn before the app's text that precedes it";
        if (i < start)
            EXPECT_LT(edges[i], memberLeft) << where << ": '" << QString(sentence[i]).toStdString() << "' at " << i;
        else
            EXPECT_GT(edges[i], memberRight) << where << ": '" << QString(sentence[i]).toStdString() << "' at " << i;
        previous = edges[i];
    }
}

} // namespace pennafor::testing

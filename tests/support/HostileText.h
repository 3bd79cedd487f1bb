#pragma once

// Names a member can give a group, tag, account or event that would render
// as markup if a label or tooltip let Qt guess rich text, and the checks that
// a screen shows them as typed.

#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <QWidget>

#include <array>

#include <gtest/gtest.h>

namespace pennafor::testing {

/// An image that would stretch a label to 4000 x 3000, a link, a 200-point
/// span and plain tags with an ampersand.
inline const std::array<QString, 4> kHostileTexts {
    QStringLiteral(R"(<img src="x" width="4000" height="3000">)"),
    QStringLiteral(R"(<a href="https://example.com">Trip</a>)"),
    QStringLiteral(R"(<span style="font-size:200pt">Big</span>)"),
    QStringLiteral("<b>Bold</b> & <i>co</i>"),
};

/// What a tooltip shows: rich text as its plain text, anything else as is.
inline QString shownToolTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

/// Every label under `root` whose text holds `hostile` shows it as plain
/// text and stays of an ordinary size; at least one label holds it.
inline void expectShownAsTyped(const QWidget& root, const QString& hostile, const char* where)
{
    int holding = 0;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->text().contains(hostile))
            continue;
        ++holding;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << where << ": " << hostile.toStdString();
        const QSize size = label->sizeHint();
        EXPECT_LT(size.width(), 1200) << where << ": " << hostile.toStdString();
        EXPECT_LT(size.height(), 120) << where << ": " << hostile.toStdString();
    }
    EXPECT_GT(holding, 0) << where << ": " << hostile.toStdString();
}

} // namespace pennafor::testing

/*
 * Answers assistive technology for a QLabel. Unless an accessible name is set, the name is made
 * from the label's own text, freed of markup and, where the label has a buddy, of mnemonic marks;
 * what is read then passes through spokenText. Role, relations and image details are taken from
 * the label at each call, so they follow its present content.
 */
#include "design/keyboard/LabelAccessible.h"

#include "design/keyboard/SpokenRow.h"

#include <QLabel>
#include <QPicture>
#include <QTextDocument>

namespace pennafor {

namespace {

/// `text` without its mnemonic marks: "&Subject" reads "Subject", "&&" one "&".
QString withoutMnemonics(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the mark and keeps what follows: "A&&B" gives "A&B". An "&" at the very end has
        // nothing after it and stays.
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        out.append(text.at(i));
    }
    return out;
}

} // namespace

LabelAccessible::LabelAccessible(QLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText)
{ }

QLabel* LabelAccessible::label() const
{
    return static_cast<QLabel*>(widget());
}

QString LabelAccessible::shownWords() const
{
    QString words = label()->text();
    // Only rich text, declared or guessed, goes through a document; in a label set to plain text,
    // "<b>" is part of the words.
    if (label()->textFormat() == Qt::RichText
        || (label()->textFormat() == Qt::AutoText && Qt::mightBeRichText(words))) {
        QTextDocument document;
        document.setHtml(words);
        words = document.toPlainText();
    }
    // Only a label that gives a field its shortcut draws its "&" as an underline.
    return label()->buddy() ? withoutMnemonics(words) : words;
}

QString LabelAccessible::text(QAccessible::Text t) const
{
    QString read;
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        read = shownWords();
    // Reached for kinds of text other than the name, for a name set on the widget, and for a label
    // that shows no words, such as a picture.
    if (read.isEmpty())
        read = QAccessibleWidget::text(t);
    return spokenText(read);
}

QAccessible::Role LabelAccessible::role() const
{
    if (!label()->pixmap().isNull() || !label()->picture().isNull())
        return QAccessible::Graphic;
    if (label()->movie())
        return QAccessible::Animation;
    return QAccessibleWidget::role();
}

QAccessible::State LabelAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> LabelAccessible::relations(QAccessible::Relation match) const
{
    auto related = QAccessibleWidget::relations(match);
    if (match & QAccessible::Labelled) {
        // Without a buddy the query gives null, and the list stays as the base class made it.
        if (QAccessibleInterface* field = QAccessible::queryAccessibleInterface(label()->buddy()))
            related.append({ field, QAccessible::Labelled });
    }
    return related;
}

void* LabelAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The image interface is a second base class, so the pointer must be cast to it before it
    // becomes void*; a bare `this` could point at the wrong base.
    if (t == QAccessible::ImageInterface)
        return static_cast<QAccessibleImageInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QString LabelAccessible::imageDescription() const
{
    return spokenText(widget()->toolTip());
}

QSize LabelAccessible::imageSize() const
{
    return label()->pixmap().size();
}

QPoint LabelAccessible::imagePosition() const
{
    // Without a pixmap the position is the null point, not the label's corner.
    return label()->pixmap().isNull() ? QPoint() : label()->mapToGlobal(QPoint(0, 0));
}

} // namespace pennafor

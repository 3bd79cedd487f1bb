#include "design/kit/NamePicker.h"

#include "core/TextRules.h"

#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace pennafor {

namespace {

/// The letters the picker keeps room for at its narrowest, "…" besides.
constexpr int kLeastLetters = 6;

} // namespace

NamePicker::NamePicker(QWidget* parent)
    : ShownTextComboBox(parent)
{
    // The hint follows the names as they change; the least width does not.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

bool NamePicker::showsIcons() const
{
    for (int i = 0; i < count(); ++i) {
        if (!itemIcon(i).isNull())
            return true;
    }
    return false;
}

QSize NamePicker::minimumSizeHint() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    int text = metrics.averageCharWidth() * kLeastLetters + metrics.horizontalAdvance(QChar(0x2026));
    if (showsIcons())
        text += iconSize().width() + 4;
    const QSize least = style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, metrics.height()), this);
    const QSize whole = ShownTextComboBox::minimumSizeHint();
    return { std::min(least.width(), whole.width()), whole.height() };
}

void NamePicker::initStyleOption(QStyleOptionComboBox* option) const
{
    ShownTextComboBox::initStyleOption(option);
    if (isEditable())
        return;
    // The style draws the choice from the edit field's leading edge, after the
    // icon, 1 in from each end, and cuts it where it runs out of room.
    int room = style()->subControlRect(QStyle::CC_ComboBox, option, QStyle::SC_ComboBoxEditField, this).width() - 2;
    if (!option->currentIcon.isNull())
        room -= option->iconSize.width() + 4;
    option->currentText
        = option->fontMetrics.elidedText(TextRules::onOneLine(option->currentText), Qt::ElideRight, std::max(0, room));
}

QString NamePicker::shownChoice() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return option.currentText;
}

} // namespace pennafor

#include "design/kit/NamePicker.h"

#include "core/TextRules.h"

#include <QAbstractItemModel>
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
    // The hint follows the names as they change, worked out here: Qt's own
    // following would also resize the picker to the longest name for a
    // moment, past its row.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QAbstractItemModel* names = model();
    const auto changed = [this] { updateGeometry(); };
    connect(names, &QAbstractItemModel::rowsInserted, this, changed);
    connect(names, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(names, &QAbstractItemModel::dataChanged, this, changed);
    connect(names, &QAbstractItemModel::modelReset, this, changed);
}

bool NamePicker::showsIcons() const
{
    for (int i = 0; i < count(); ++i) {
        if (!itemIcon(i).isNull())
            return true;
    }
    return false;
}

QSize NamePicker::contentsHint(int textWidth) const
{
    if (showsIcons())
        textWidth += iconSize().width() + 4;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(
        QStyle::CT_ComboBox, &option, QSize(textWidth, fontMetrics().height()), this);
}

QSize NamePicker::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    int widest = metrics.horizontalAdvance(QStringLiteral("xxxxxxx"));
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(TextRules::onOneLine(shownText(i))));
    return { contentsHint(widest).width(), ShownTextComboBox::sizeHint().height() };
}

QSize NamePicker::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int least
        = contentsHint(metrics.averageCharWidth() * kLeastLetters + metrics.horizontalAdvance(QChar(0x2026))).width();
    return { std::min(least, sizeHint().width()), ShownTextComboBox::minimumSizeHint().height() };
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

#include "features/Events/FilterOptionToggle.h"

#include "core/TextRules.h"
#include "design/records/TagView.h"
#include "design/theme/CutText.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"

#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace pennafor {

FilterOptionToggle::FilterOptionToggle(const QString& name, std::optional<QString> tagID, QWidget* parent)
    : QCheckBox(parent)
{
    setFont(Typography::systemFont(12));
    setAccessibleName(name);
    // A check box asks for its whole text at least; this one narrows to its row.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (!tagID) {
        // Measured and cut again at every resize: each character is kept to
        // its first units once, here.
        m_line = TextRules::shownCharacters(TextRules::onOneLine(name));
        setText(typedButtonText(m_line));
        return;
    }
    // The chip only draws: clicks land on the box, which takes the whole row.
    m_tag = new TagView(name, { std::move(tagID), TagView::Flavor::Option, 12, std::nullopt, std::nullopt }, this);
    m_tag->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FilterOptionToggle::setIconRoom(bool reserved)
{
    if (m_iconRoom == reserved)
        return;
    m_iconRoom = reserved;
    updateGeometry();
    if (m_tag)
        placeChip();
}

int FilterOptionToggle::chipIndent() const
{
    // Asked at every layout: the icon is the tag's as it stands now.
    if (!m_tag || !m_iconRoom || m_tag->icon())
        return 0;
    return int(std::ceil(TagView::optionIconRoom()));
}

void FilterOptionToggle::placeChip()
{
    // A chip wider than the row narrows, its name cut, as in the events table.
    const QSize chip = m_tag->sizeHint();
    const int left = labelLeft() + chipIndent();
    const int chipWidth = std::min(chip.width(), std::max(width() - left, m_tag->leastWidth()));
    m_tag->setGeometry(left, (height() - chip.height()) / 2, chipWidth, chip.height());
}

void FilterOptionToggle::fitName()
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const int room = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).width();
    // Cut first, then made to show as it stands: a doubled "&" draws as one.
    const QString shown = typedButtonText(fontMetrics().elidedText(m_line, Qt::ElideRight, room));
    if (shown != text())
        setText(shown);
}

int FilterOptionToggle::labelLeft() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).left();
}

QSize FilterOptionToggle::sizeHint() const
{
    const QSize box = QCheckBox::sizeHint();
    if (!m_tag) {
        // The whole name, whatever part of it shows now.
        const QFontMetrics metrics = fontMetrics();
        return { box.width() + metrics.horizontalAdvance(m_line) - metrics.horizontalAdvance(shownButtonText(text())),
            box.height() };
    }
    const QSize chip = m_tag->sizeHint();
    return { labelLeft() + chipIndent() + chip.width(), std::max(box.height(), chip.height()) };
}

QSize FilterOptionToggle::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    const int label = m_tag ? chipIndent() + m_tag->leastWidth() : CutText::leastWidth(m_line, font());
    return { std::min(whole.width(), labelLeft() + label), whole.height() };
}

bool FilterOptionToggle::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void FilterOptionToggle::resizeEvent(QResizeEvent* event)
{
    QCheckBox::resizeEvent(event);
    if (m_tag)
        placeChip();
    else
        fitName();
}

} // namespace pennafor

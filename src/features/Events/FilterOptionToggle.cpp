#include "features/Events/FilterOptionToggle.h"

#include "design/records/TagView.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"

#include <QStyle>
#include <QStyleOptionButton>

#include <cmath>

namespace pennafor {

FilterOptionToggle::FilterOptionToggle(const QString& name, std::optional<QString> tagID, QWidget* parent)
    : QCheckBox(parent)
{
    setFont(Typography::systemFont(12));
    setAccessibleName(name);
    if (!tagID) {
        setText(typedButtonText(name));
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
    const QSize chip = m_tag->sizeHint();
    m_tag->setGeometry(labelLeft() + chipIndent(), (height() - chip.height()) / 2, chip.width(), chip.height());
}

int FilterOptionToggle::labelLeft() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).left();
}

QSize FilterOptionToggle::sizeHint() const
{
    if (!m_tag)
        return QCheckBox::sizeHint();
    const QSize box = QCheckBox::sizeHint();
    const QSize chip = m_tag->sizeHint();
    return { labelLeft() + chipIndent() + chip.width(), std::max(box.height(), chip.height()) };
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
}

} // namespace pennafor

/*
 * Builds one section as a column of header, card and footer, with the rows laid out inside the
 * card. Both constructors end in build(), which tells the section's own text header from a
 * caller's widget by comparing it with m_header. Titled rows live in a form layout made on demand,
 * through which their title widths are measured and set. An event filter on one chosen row makes
 * the section follow that row's visibility.
 */
#include "design/kit/GroupedSection.h"

#include "design/kit/SectionCard.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace pennafor {

namespace {

/// How far the rows stand in from the card's edges; the header and footer
/// texts line up with them.
constexpr int kInset = 12;

TokenLabel* sectionText(const QString& text, const ThemeColor& color, const QFont& font, QWidget* parent)
{
    auto* label = new TokenLabel(text, color, font, parent);
    // Names and messages from the service never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWrapped();
    label->setContentsMargins(kInset, 0, kInset, 0);
    label->setVisible(!text.isEmpty());
    return label;
}

} // namespace

GroupedSection::GroupedSection(const QString& header, QWidget* parent)
    : QWidget(parent)
{
    // Set before build(), which would otherwise take the label for a caller's widget and indent it
    // a second time.
    m_header = sectionText(header, Theme::secondaryLabel(), Typography::systemFont(11, QFont::DemiBold), this);
    build(m_header);
}

GroupedSection::GroupedSection(QWidget* header, QWidget* parent)
    : QWidget(parent)
{
    build(header);
}

void GroupedSection::build(QWidget* header)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    m_headerWidget = header;
    // A caller's widget gets its inset from a wrapping layout, while the text header already
    // carries it in its margins. A null header matches neither branch, and the card comes first.
    if (header && header != m_header) {
        header->setParent(this);
        auto* indent = new QHBoxLayout;
        indent->setContentsMargins(kInset, 0, kInset, 0);
        indent->addWidget(header);
        column->addLayout(indent);
    } else if (header) {
        column->addWidget(header);
    }
    m_card = new SectionCard(this);
    m_rows = new QVBoxLayout(m_card);
    m_rows->setContentsMargins(kInset, 8, kInset, 8);
    m_rows->setSpacing(6);
    column->addWidget(m_card);
    m_footer = sectionText(QString(), Theme::tertiaryLabel(), Typography::systemFont(11), this);
    column->addWidget(m_footer);
}

QFormLayout* GroupedSection::form()
{
    if (!m_form) {
        m_form = new QFormLayout;
        m_form->setContentsMargins(0, 0, 0, 0);
        m_form->setHorizontalSpacing(12);
        m_form->setVerticalSpacing(6);
        m_form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        m_form->setRowWrapPolicy(QFormLayout::DontWrapRows);
        // The form takes its place at the first call: rows added to the card before it stand
        // above, later ones below.
        m_rows->addLayout(m_form);
    }
    return m_form;
}

int GroupedSection::labelWidthHint() const
{
    int widest = 0;
    // Without a form the loop never runs and the hint stays 0.
    for (int row = 0; m_form && row < m_form->rowCount(); ++row) {
        const QLayoutItem* title = m_form->itemAt(row, QFormLayout::LabelRole);
        // A row that spans both columns has no title item, and a hidden title must not widen the
        // column for the others.
        if (title && title->widget() && !title->widget()->isHidden())
            widest = std::max(widest, title->widget()->sizeHint().width());
    }
    return widest;
}

void GroupedSection::setLabelWidth(int width)
{
    for (int row = 0; m_form && row < m_form->rowCount(); ++row) {
        // Hidden titles get the width too, so that they line up if shown later.
        if (const QLayoutItem* title = m_form->itemAt(row, QFormLayout::LabelRole); title && title->widget())
            title->widget()->setMinimumWidth(width);
    }
}

void GroupedSection::setHeader(const QString& header)
{
    if (!m_header)
        return;
    m_header->setText(header);
    m_header->setVisible(!header.isEmpty());
}

void GroupedSection::showOnlyWith(QWidget* row)
{
    m_leadRow = row;
    row->installEventFilter(this);
    // isHidden() tells the row's own setting; isVisible() would also be false merely because the
    // section or window is not on screen yet.
    setVisible(!row->isHidden());
}

bool GroupedSection::eventFilter(QObject* watched, QEvent* event)
{
    // Sent whenever the row is shown or hidden, also while the section is.
    if (watched == m_leadRow && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        setVisible(event->type() == QEvent::ShowToParent);
    return QWidget::eventFilter(watched, event);
}

void GroupedSection::setFooter(const QString& footer)
{
    m_footer->setText(footer);
    m_footer->setVisible(!footer.isEmpty());
}

} // namespace pennafor

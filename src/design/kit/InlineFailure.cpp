/*
 * Shows a failure's text beside a warning symbol and keeps one control's description in step with
 * it. Text and control may be set in either order, as each setter passes on what the other stored.
 */
#include "design/kit/InlineFailure.h"

#include "design/keyboard/Described.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QHBoxLayout>

namespace pennafor {

InlineFailure::InlineFailure(QWidget* parent)
    : QWidget(parent)
    , m_label(new TokenLabel(QString(), Theme::amountNegative(), Typography::systemFont(11), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), Theme::amountNegative(), 12, this),
        0, Qt::AlignTop);
    // Service messages are shown as they come, never as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWrapped();
    row->addWidget(m_label, 1);
    // The label starts empty, so the line starts hidden, as setText would leave it.
    setVisible(false);
}

QString InlineFailure::text() const
{
    return m_label->text();
}

void InlineFailure::setText(const QString& text)
{
    m_label->setText(text);
    setVisible(!text.isEmpty());
    // Null before describe is called and again once the control is destroyed; an empty text is
    // passed on too.
    if (m_described)
        describeAs(m_described, text);
}

void InlineFailure::describe(QWidget* control)
{
    m_described = control;
    if (control)
        describeAs(control, text());
}

} // namespace pennafor

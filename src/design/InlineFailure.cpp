#include "design/InlineFailure.h"

#include "design/SymbolView.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"

#include <QHBoxLayout>

namespace pennafor {

InlineFailure::InlineFailure(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), Theme::amountNegative(), 13, this),
        0, Qt::AlignTop);
    auto* label = new TokenLabel(QString(), Theme::amountNegative(), Typography::systemFont(11), this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label = label;
    row->addWidget(label, 1);
}

void InlineFailure::setText(const QString& text)
{
    m_label->setText(text);
}

QString InlineFailure::text() const
{
    return m_label->text();
}

} // namespace pennafor

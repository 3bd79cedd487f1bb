#include "design/Placard.h"

#include "design/ProminentButton.h"
#include "design/SymbolView.h"
#include "design/Symbols.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennafor {

Placard::Placard(Content content, QWidget* parent)
    : QWidget(parent)
    , m_content(std::move(content))
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addStretch(1);
    auto* symbol = new SymbolView(m_content.symbol, Theme::tertiaryLabel(), 28, this);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* label = new TokenLabel(m_content.label, Theme::label(), Typography::systemFont(15, QFont::DemiBold), this);
    label->setObjectName(QStringLiteral("placardLabel"));
    column->addWidget(label, 0, Qt::AlignHCenter);
    auto* description
        = new TokenLabel(m_content.description, Theme::secondaryLabel(), Typography::systemFont(12), this);
    description->setObjectName(QStringLiteral("placardDescription"));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    description->setTextFormat(Qt::PlainText);
    description->setMinimumWidth(280); // wrapped text gets a line length, not the narrowest fit
    description->setMaximumWidth(440);
    // Centred between two spacers rather than by the column's alignment, which
    // would ask for the text's height at the column's whole width and then lay
    // it out narrower, cutting its lines at top and bottom.
    auto* measure = new QHBoxLayout;
    measure->setContentsMargins(0, 0, 0, 0);
    measure->setSpacing(0);
    measure->addStretch(1);
    measure->addWidget(description, 100);
    measure->addStretch(1);
    column->addLayout(measure);
    if (!m_content.action.isEmpty()) {
        auto* button = new ProminentButton(m_content.action, Theme::accent(), this);
        button->setIcon(Symbols::icon(m_content.actionSymbol));
        button->setObjectName(QStringLiteral("placardAction"));
        connect(button, &QPushButton::clicked, this, &Placard::actionTriggered);
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

} // namespace pennafor

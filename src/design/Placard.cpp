#include "design/Placard.h"

#include "design/ProminentButton.h"
#include "design/SymbolView.h"
#include "design/Symbols.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/TypedText.h"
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
    // Without a description the button sits right under the label, not a blank line lower.
    description->setHidden(m_content.description.isEmpty());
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
        // The title shows as it stands: an "&" in it is no shortcut mark.
        const QString title = typedButtonText(m_content.action);
        if (m_content.actionStyle == ActionStyle::Prominent) {
            auto* prominent = new ProminentButton(title, Theme::accent(), this);
            prominent->setSymbol(m_content.actionSymbol);
            m_button = prominent;
        } else {
            m_button = new QPushButton(title, this);
            if (!m_content.actionSymbol.isEmpty())
                m_button->setIcon(Symbols::icon(m_content.actionSymbol));
        }
        m_button->setObjectName(QStringLiteral("placardAction"));
        connect(m_button, &QPushButton::clicked, this, &Placard::actionTriggered);
        column->addWidget(m_button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

} // namespace pennafor

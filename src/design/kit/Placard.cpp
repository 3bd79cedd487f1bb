#include "design/kit/Placard.h"

#include "design/keyboard/Described.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"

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
    m_symbol = new SymbolView(m_content.symbol, Theme::tertiaryLabel(), 28, this);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    auto* label = new TokenLabel(m_content.label, Theme::label(), Typography::systemFont(15, QFont::DemiBold), this);
    label->setObjectName(QStringLiteral("placardLabel"));
    label->setTextFormat(Qt::PlainText); // a title may name what the user typed
    column->addWidget(label, 0, Qt::AlignHCenter);
    m_label = label;
    auto* description
        = new TokenLabel(m_content.description, Theme::secondaryLabel(), Typography::systemFont(12), this);
    description->setObjectName(QStringLiteral("placardDescription"));
    description->setWrapped();
    description->setAlignment(Qt::AlignCenter);
    description->setTextFormat(Qt::PlainText);
    description->setMinimumWidth(280); // wrapped text gets a line length, not the narrowest fit
    description->setMaximumWidth(440);
    // Without a description the button sits right under the label, not a blank line lower.
    description->setHidden(m_content.description.isEmpty());
    m_description = description;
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
    m_actions = new QHBoxLayout;
    m_actions->setContentsMargins(0, 0, 0, 0);
    m_actions->setSpacing(8);
    m_actions->addStretch(1);
    m_actions->addStretch(1);
    column->addLayout(m_actions);
    column->addStretch(1);
    showAction();
    nameForReaders();
}

QPushButton* Placard::makeButton(const QString& title, const QString& symbol, ActionStyle style)
{
    // The title shows as it stands: an "&" in it is no shortcut mark.
    QPushButton* button = nullptr;
    if (style == ActionStyle::Prominent) {
        auto* prominent = new ProminentButton(typedButtonText(title), Theme::accent(), this);
        prominent->setSymbol(symbol);
        button = prominent;
    } else {
        button = new QPushButton(typedButtonText(title), this);
        if (!symbol.isEmpty())
            button->setIcon(Symbols::icon(symbol));
    }
    // Before the closing stretch: the buttons stand side by side, centred.
    m_actions->insertWidget(m_actions->count() - 1, button);
    describeAs(button, spokenText(m_content.description));
    return button;
}

void Placard::showAction()
{
    if (m_content.action.isEmpty()) {
        if (m_button)
            m_button->hide();
        return;
    }
    const bool prominent = m_content.actionStyle == ActionStyle::Prominent;
    if (m_button && bool(qobject_cast<ProminentButton*>(m_button)) != prominent) {
        delete m_button;
        m_button = nullptr;
    }
    if (!m_button) {
        m_button = makeButton(m_content.action, m_content.actionSymbol, m_content.actionStyle);
        m_button->setObjectName(QStringLiteral("placardAction"));
        connect(m_button, &QPushButton::clicked, this, &Placard::actionTriggered);
        return;
    }
    m_button->setText(typedButtonText(m_content.action));
    if (auto* prominent = qobject_cast<ProminentButton*>(m_button))
        prominent->setSymbol(m_content.actionSymbol);
    else
        m_button->setIcon(m_content.actionSymbol.isEmpty() ? QIcon() : Symbols::icon(m_content.actionSymbol));
    m_button->show();
}

void Placard::setContent(Content content)
{
    m_content = std::move(content);
    m_symbol->setName(m_content.symbol);
    m_label->setText(m_content.label);
    setDescription(m_content.description);
    showAction();
    nameForReaders();
}

void Placard::setDescription(const QString& description)
{
    m_content.description = description;
    m_description->setText(description);
    m_description->setHidden(description.isEmpty());
    nameForReaders();
}

void Placard::nameForReaders()
{
    // The keyboard comes to an action, never to the texts above it: a reader
    // hears the title as the name of the part it enters and the description
    // beside the action, or would hear "Go to Events" with no word of why.
    // Only words that differ are set, as Qt tells the bus of every setting
    // and a placard shown anew on each keystroke would fill it.
    const QString name = spokenText(m_content.label);
    if (accessibleName() != name)
        setAccessibleName(name);
    const QString description = spokenText(m_content.description);
    for (QPushButton* button : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        describeAs(button, description);
}

QPushButton* Placard::addAction(const QString& title, const QString& symbol, ActionStyle style)
{
    return makeButton(title, symbol, style);
}

} // namespace pennafor

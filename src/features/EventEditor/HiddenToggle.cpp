#include "features/EventEditor/HiddenToggle.h"

#include "design/kit/BorderlessButton.h"
#include "design/kit/Popover.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace pennafor {

HiddenToggle::HiddenToggle(QString info, std::optional<QString> help, QWidget* parent)
    : QWidget(parent)
    , m_info(std::move(info))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_toggle = new QCheckBox(tr("Hide from shared totals"), this);
    if (help)
        m_toggle->setToolTip(*help);
    row->addWidget(m_toggle);
    m_infoButton = new BorderlessButton(QStringLiteral("info.circle"), Theme::secondaryLabel(), this);
    m_infoButton->setObjectName(QStringLiteral("hiddenInfo"));
    m_infoButton->setIconSize(QSize(14, 14));
    m_infoButton->setToolTip(tr("What does hidden mean?"));
    m_infoButton->setAccessibleName(tr("What does hidden mean?"));
    row->addWidget(m_infoButton);
    row->addStretch(1);
    connect(m_toggle, &QCheckBox::toggled, this, &HiddenToggle::toggled);
    connect(m_infoButton, &QToolButton::clicked, this, &HiddenToggle::flipInfo);
}

bool HiddenToggle::isOn() const
{
    return m_toggle->isChecked();
}

void HiddenToggle::setOn(bool on)
{
    const QSignalBlocker quiet(m_toggle);
    m_toggle->setChecked(on);
}

void HiddenToggle::flipInfo()
{
    if (m_popup) {
        m_popup->close();
        return;
    }
    auto* popup = new Popover(this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAccessibleDescription(m_info); // it holds the keyboard itself: what it says is read
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(14, 14, 14, 14);
    auto* text = new TokenLabel(m_info, Theme::label(), Typography::systemFont(12), popup);
    text->setWrapped();
    text->setFixedWidth(300);
    column->addWidget(text);
    m_popup = popup;
    popup->open(m_infoButton);
}

} // namespace pennafor

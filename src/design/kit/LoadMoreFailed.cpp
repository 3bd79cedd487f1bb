/*
 * Stacks a centred message over a small retry button and passes the button's clicks on as a
 * signal. It loads nothing itself, so trying again is up to whoever connects to that signal.
 */
#include "design/kit/LoadMoreFailed.h"

#include "design/kit/TokenLabel.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace pennafor {

LoadMoreFailed::LoadMoreFailed(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(6);
    auto* message
        = new TokenLabel(tr("Couldn't load events"), Theme::secondaryLabel(), Typography::systemFont(11), this);
    message->setAlignment(Qt::AlignCenter);
    layout->addWidget(message, 0, Qt::AlignHCenter);

    m_button = new QPushButton(Symbols::icon(QStringLiteral("arrow.clockwise")), tr("Try Again"), this);
    setSmallControlSize(m_button);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Signal to signal: the checked flag that clicked carries is dropped, as retry takes no
    // argument.
    connect(m_button, &QPushButton::clicked, this, &LoadMoreFailed::retry);
}

} // namespace pennafor

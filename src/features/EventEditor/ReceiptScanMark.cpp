#include "features/EventEditor/ReceiptScanMark.h"

#include "design/kit/BorderlessButton.h"
#include "design/kit/Popover.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace pennafor {

QString ReceiptScanMark::sentence()
{
    return tr("This event was generated from a receipt scan.");
}

ReceiptScanMark::ReceiptScanMark(QWidget* parent)
    : QWidget(parent)
    , m_button(new BorderlessButton(QStringLiteral("doc.text.viewfinder"), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_button->setObjectName(QStringLiteral("receipt-scan-mark"));
    m_button->setIconSize(QSize(16, 16));
    m_button->setToolTip(sentence());
    m_button->setAccessibleName(sentence());
    row->addWidget(m_button);
    row->addStretch(1);
    connect(m_button, &QToolButton::clicked, this, &ReceiptScanMark::flip);
    tint(false);
}

void ReceiptScanMark::tint(bool accented)
{
    m_accented = accented;
    m_button->setTint(m_accented ? Theme::accent() : Theme::secondaryLabel());
}

void ReceiptScanMark::flip()
{
    if (m_popup) {
        m_popup->close();
        return;
    }
    auto* popup = new Popover(this);
    popup->setObjectName(QStringLiteral("receiptScanPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(14, 14, 14, 14);
    auto* text = new TokenLabel(sentence(), Theme::label(), Typography::systemFont(12), popup);
    text->setWrapped();
    text->setFixedWidth(260);
    column->addWidget(text);
    m_popup = popup;
    // Dismissing the popup turns the mark back to its quiet tint; a mark going
    // with its popup open has no tint left to turn.
    connect(popup, &QObject::destroyed, m_button, [this] { tint(false); });
    tint(true);
    popup->open(m_button);
}

} // namespace pennafor

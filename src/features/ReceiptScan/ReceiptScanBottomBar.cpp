/*
 * Turns the sheet's step and mode into a row of buttons. setState() compares the new state with
 * the last one and, when something differs, has rebuild() take the old buttons away and make new
 * ones. Apart from the batch review's guard, which is handed the `dismiss` callback, a button only
 * emits one of the bar's signals and the host does the work. rebuild() also records which button
 * stands for Escape and which for Return; Escape reaches its button through triggerCancel().
 */
#include "features/ReceiptScan/ReceiptScanBottomBar.h"

#include "design/keyboard/FocusKeeper.h"
#include "design/keyboard/WindowEscape.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/SheetButtonRow.h"
#include "features/ReceiptScan/ReceiptViewParts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>

#include <optional>

namespace pennafor {

ReceiptScanBottomBar::ReceiptScanBottomBar(
    std::function<bool()> batchChanged, DiscardPrompt* confirming, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , m_batchChanged(std::move(batchChanged))
    , m_confirming(confirming)
    , m_dismiss(std::move(dismiss))
{
    setObjectName(QStringLiteral("receipt-bottom-bar"));
    m_row = sheetButtonRow(this);
    m_row->addStretch(1);
    // Escape through a shortcut of the sheet's window; the batch review's guard
    // button brings its own.
    m_escape = windowEscape(this);
    connect(m_escape, &QShortcut::activated, this, [this] { triggerCancel(); });
    // Needs the row and the Escape shortcut made above. It shows the default state, so the bar has
    // buttons before the first setState().
    rebuild();
}

void ReceiptScanBottomBar::setState(const State& state)
{
    const bool sameStep = m_built && state.step == m_state.step && state.batch == m_state.batch;
    // Lists the fields that the buttons depend on. A new field in State that changes a button must
    // be compared here too, or its change would not be drawn.
    const bool same = sameStep && state.photoCount == m_state.photoCount
        && state.resultHasEvents == m_state.resultHasEvents && state.canSave == m_state.canSave;
    m_state = state;
    if (same)
        return;
    // Within a step the same buttons come back, and the keyboard stays on its
    // own; the sheet takes it to a new step's content.
    std::optional<FocusKeeper> keepFocus;
    // Made before rebuild() and alive until the function returns, so it spans the swap of buttons.
    // Going from 0 photos to 1 takes this way; going from Photos to Sending does not.
    if (sameStep)
        keepFocus.emplace(this);
    rebuild();
}

// Puts the button in the layout and in `m_buttons`; rebuild() clears away only what that list
// holds.
QPushButton* ReceiptScanBottomBar::add(const QString& text, const QString& symbol, bool prominent, const QString& name)
{
    auto* b = ReceiptViewParts::button(text, symbol, prominent, this);
    if (!name.isEmpty())
        b->setObjectName(name);
    m_row->addWidget(b);
    m_buttons.append(b);
    return b;
}

void ReceiptScanBottomBar::rebuild()
{
    m_built = true;
    for (QPushButton* b : std::as_const(m_buttons)) {
        // The click of one of these buttons may be what led here, through the host and setState().
        // So the button leaves the bar now but is deleted only when control is back in the event
        // loop.
        m_row->removeWidget(b);
        b->hide();
        b->setParent(nullptr);
        b->deleteLater();
    }
    m_buttons.clear();
    // Both pointed at buttons that are about to go. Steps that set neither, such as Sending, leave
    // Escape and Return without a button.
    m_cancel = nullptr;
    m_default = nullptr;

    switch (m_state.step) {
    case Step::Photos: {
        m_cancel = add(tr("Cancel"), QStringLiteral("xmark"), false, QStringLiteral("receipt-cancel"));
        connect(m_cancel, &QPushButton::clicked, this, &ReceiptScanBottomBar::cancelRequested);
        m_default = add(tr("Send"), QStringLiteral("arrow.up"), true, QStringLiteral("receipt-send"));
        m_default->setEnabled(m_state.photoCount > 0);
        connect(m_default, &QPushButton::clicked, this, &ReceiptScanBottomBar::sendRequested);
        break;
    }
    case Step::Sending:
        add(tr("Cancel"), QStringLiteral("xmark"), false, QStringLiteral("receipt-cancel"))->setEnabled(false);
        add(tr("Send"), QStringLiteral("arrow.up"), true, QStringLiteral("receipt-send"))->setEnabled(false);
        break;
    case Step::Summary:
        m_cancel = add(tr("Close"), QStringLiteral("xmark"), false, QStringLiteral("receipt-close"));
        connect(m_cancel, &QPushButton::clicked, this, &ReceiptScanBottomBar::closeRequested);
        if (m_state.resultHasEvents) {
            m_default
                = add(tr("Review events"), QStringLiteral("checkmark"), true, QStringLiteral("receipt-review-next"));
            connect(m_default, &QPushButton::clicked, this, &ReceiptScanBottomBar::reviewRequested);
        }
        break;
    case Step::Review: {
        if (m_state.batch) {
            // Made without add(), so it must be entered in the row, the list and `m_cancel` by
            // hand. It has no signal of the bar connected: leaving goes through `m_dismiss`.
            auto* guard = new DiscardGuardButton(m_batchChanged, m_confirming, m_dismiss, this);
            guard->setObjectName(QStringLiteral("receipt-cancel"));
            m_row->addWidget(guard);
            m_buttons.append(guard);
            m_cancel = guard;
        } else {
            m_cancel = add(tr("Back"), QStringLiteral("chevron.left"), false, QStringLiteral("receipt-back"));
            connect(m_cancel, &QPushButton::clicked, this, &ReceiptScanBottomBar::backRequested);
        }
        m_default = add(tr("Save"), QStringLiteral("checkmark"), true, QStringLiteral("receipt-save"));
        m_default->setEnabled(m_state.canSave);
        connect(m_default, &QPushButton::clicked, this, &ReceiptScanBottomBar::saveRequested);
        break;
    }
    case Step::Saving:
        add(tr("Save"), QStringLiteral("checkmark"), true, QStringLiteral("receipt-save"))->setEnabled(false);
        break;
    }
    for (QPushButton* b : std::as_const(m_buttons)) {
        // In a dialog, an auto-default button takes Return when it has the keyboard; with this
        // off, Return stays with `m_default`.
        b->setAutoDefault(false);
        b->setDefault(b == m_default);
    }
    // The guard button's own Escape shortcut must not meet ours.
    m_escape->setEnabled(m_cancel && !(m_state.step == Step::Review && m_state.batch));
}

QList<QPushButton*> ReceiptScanBottomBar::buttons() const
{
    return m_buttons;
}
QPushButton* ReceiptScanBottomBar::cancelButton() const
{
    return m_cancel;
}
QPushButton* ReceiptScanBottomBar::defaultButton() const
{
    return m_default;
}

bool ReceiptScanBottomBar::triggerCancel()
{
    if (!m_cancel || !m_cancel->isEnabled())
        return false;
    // click() emits clicked() just as the mouse does, so Escape takes the same path. The slot may
    // rebuild the bar, so `m_cancel` is not used after it.
    m_cancel->click();
    return true;
}

} // namespace pennafor

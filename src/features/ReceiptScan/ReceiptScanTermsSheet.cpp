/*
 * Builds a fixed-size consent dialog and runs the agreement as a coroutine. Pressing Agree starts
 * acceptTerms(), which raises m_accepting, awaits the session, then either calls back and closes
 * or leaves the sheet open with a failure line. The widgets follow m_accepting and m_failed
 * through sync(), which has to run after those flags change. reject() reads m_accepting too, so
 * the sheet can't be dismissed while the request is under way. The constructor calls sync() near
 * its end because it touches both buttons, the failure line and the busy holder.
 */
#include "features/ReceiptScan/ReceiptScanTermsSheet.h"

#include "core/session/Session.h"
#include "design/keyboard/BusyHolder.h"
#include "design/kit/FocusRingOverlay.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/SheetButtonRow.h"
#include "design/kit/StatusBadge.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/Theme.h"
#include "features/ReceiptScan/ReceiptViewParts.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pennafor {

// The list is built on the first call and kept, so tr() runs once, with the translator installed
// at that moment. The constructor numbers the points by position, so moving one changes its
// visible number and its object name.
const QStringList& ReceiptScanTermsSheet::points()
{
    static const QStringList list {
        tr("Receipt scanning is an experimental feature. It is free today, but there is no guarantee it stays free."),
        tr("It can be switched off at any time, for everyone or for an individual account, without prior notice."),
        tr("Use it only to scan purchase receipts. Any other use, or excessive use, can lead to the feature being "
           "disabled for your account."),
        tr("To read a receipt, the photo and the names of your tags, subjects and accounts in the selected group are "
           "sent over an encrypted connection to a third-party AI processor. The processor does not keep the photo "
           "or the data after your request is processed and does not use them to train its models, except where the "
           "law requires it or its automated safety systems flag the content."),
        tr("Pennafor keeps only what you choose to save as events. Unsaved results are discarded within an hour."),
        tr("Results are suggestions. Check every value marked with a question mark before saving."),
    };
    return list;
}

// The session is held by reference and used only when Agree is pressed, so it has to outlive the
// sheet.
ReceiptScanTermsSheet::ReceiptScanTermsSheet(Session& session, std::function<void()> onAccepted, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_onAccepted(std::move(onAccepted))
{
    namespace parts = ReceiptViewParts;
    setObjectName(QStringLiteral("receipt-terms"));
    setWindowTitle(tr("Receipt scanning"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(540, 560);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    header->setSpacing(10);
    header->addWidget(new SymbolView(QStringLiteral("doc.text.viewfinder"), Theme::secondaryLabel(), 16, this));
    header->addWidget(parts::text(tr("Receipt scanning"), Theme::label(), 15, QFont::DemiBold, false, this));
    header->addWidget(new StatusBadge(tr("Experimental"), this));
    header->addStretch(1);
    column->addLayout(header);
    column->addWidget(new SeparatorLine(Qt::Horizontal, this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("receipt-terms-text"));
    scroll->setAccessibleName(windowTitle()); // the keyboard scrolls the text
    FocusRingOverlay::attach(scroll); // the text fills the pane: a ring over it
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new GroupedForm(scroll);
    // While the agreement is sent, with both buttons off, the keyboard waits
    // on the text; the sheet's first control has it back after a failure.
    m_busy = new BusyHolder(page, tr("Saving your agreement…"), this);
    auto* section = new GroupedSection(QString(), page);
    section->rows()->setSpacing(10);
    section->rows()->addWidget(
        parts::text(tr("Please read this once before your first scan."), Theme::secondaryLabel(), 12));
    for (int i = 0; i < points().size(); ++i) {
        auto* point = new QWidget(section->card());
        point->setObjectName(QStringLiteral("receipt-terms-point-%1").arg(i + 1));
        // With i = 0 this reads "1. " and then the first point. The text goes in last, so a
        // percent sign followed by a digit in a translation isn't taken for a placeholder.
        point->setAccessibleName(QStringLiteral("%1. %2").arg(i + 1).arg(points()[i]));
        auto* row = new QHBoxLayout(point);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* number
            = parts::text(QStringLiteral("%1.").arg(i + 1), Theme::accent(), 13, QFont::DemiBold, false, point);
        // A fixed 18 plus the spacing of 8 starts every point's text 26 from the row's left edge,
        // whatever the width of its digit.
        number->setFixedWidth(18);
        number->setObjectName(QStringLiteral("number"));
        row->addWidget(number, 0, Qt::AlignTop);
        auto* text = parts::text(points()[i], Theme::label(), 13, QFont::Normal, true, point);
        text->setObjectName(QStringLiteral("text"));
        row->addWidget(text, 1);
        section->rows()->addWidget(point);
    }
    page->add(section);
    m_failure = page->addFailureSection();
    m_failure->setObjectName(QStringLiteral("receipt-terms-failed"));
    scroll->setWidget(page);
    // The stretch gives the text all the height left over, so the header and the buttons stay in
    // place while the terms scroll.
    column->addWidget(scroll, 1);
    column->addWidget(new SeparatorLine(Qt::Horizontal, this));

    QHBoxLayout* footer = sheetButtonRow();
    footer->addStretch(1);
    m_cancel = parts::button(tr("Cancel"), QStringLiteral("xmark"), false, this);
    m_cancel->setObjectName(QStringLiteral("receipt-terms-cancel"));
    connect(m_cancel, &QPushButton::clicked, this, &ReceiptScanTermsSheet::reject);
    footer->addWidget(m_cancel);
    m_agree = parts::button(tr("I understand and agree"), QStringLiteral("checkmark"), true, this);
    m_agree->setObjectName(QStringLiteral("receipt-terms-agree"));
    m_agree->setDefault(true);
    m_agree->setAutoDefault(true);
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle.
    // Nobody awaits it here, so acceptTerms() has to deal with a failed request itself.
    connect(m_agree, &QPushButton::clicked, this, [this] { acceptTerms(); });
    // The keyboard comes back to it after a failure: it says why.
    m_failure->describe(m_agree);
    footer->addWidget(m_agree);
    column->addLayout(footer);
    sync();
    m_agree->setFocus();
}

// The window's close button arrives here as well, through QDialog::closeEvent(), which ignores the
// close if the dialog is still visible afterwards. Returning early therefore holds off both ways
// out.
void ReceiptScanTermsSheet::reject()
{
    // Escape is the Cancel button's, which is off while the agreement is being sent.
    if (m_accepting)
        return;
    QDialog::reject();
}

QCoro::Task<> ReceiptScanTermsSheet::acceptTerms()
{
    // A second call during a request ends here, so one acceptance is sent at a time.
    if (m_accepting)
        co_return;
    // The coroutine doesn't keep the sheet alive. After anything that may destroy it, this pointer
    // is checked before a member is touched.
    QPointer<ReceiptScanTermsSheet> self(this);
    m_accepting = true;
    // A retry takes the old failure message away before the new request starts.
    m_failed = false;
    sync();
    bool ok = true;
    try {
        co_await m_session.acceptReceiptScanTerms();
    } catch (...) {
        // Whatever was thrown becomes the same failed state. The flag carries the result past the
        // lifetime check below, which both outcomes need.
        ok = false;
    }
    if (!self)
        co_return;
    if (ok) {
        if (m_onAccepted)
            m_onAccepted();
        // The callback is the caller's code and may have deleted the sheet.
        if (!self)
            co_return;
        // Lowered before closing, so isAccepting() is already false for code that reacts to the
        // dialog's accepted signal.
        m_accepting = false;
        QDialog::accept();
    } else {
        m_failed = true;
        m_accepting = false;
    }
    sync();
}

void ReceiptScanTermsSheet::sync()
{
    // While sending, Cancel is off and the message empty; after a failure, Cancel is on and the
    // message shown. Cancel changes before Agree, so it is already off and can't take the keyboard
    // when Agree is disabled.
    m_cancel->setEnabled(!m_accepting);
    m_failure->setText(m_failed ? tr("Your agreement couldn't be saved. Try again.") : QString());
    m_busy->enable(m_agree, !m_accepting, m_accepting);
}

} // namespace pennafor

#pragma once

#include "design/kit/BorderlessButton.h"

#include <QPointer>
#include <QWidget>

namespace pennafor {

/// The mark of an event a receipt scan produced: a borderless button whose
/// tooltip and popup say so, tinted with the accent while the popup shows.
class ReceiptScanMark : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptScanMark(QWidget* parent = nullptr);

    static QString sentence();
    bool isShown() const { return m_accented; }
    QToolButton* button() const { return m_button; }
    /// The mark is drawn in the accent tint (while its popup shows).
    bool isAccented() const { return m_accented; }
    /// The popup while it shows.
    QWidget* popup() const { return m_popup.data(); }

private:
    void flip();
    void tint(bool accented);

    BorderlessButton* m_button;
    QPointer<QWidget> m_popup;
    bool m_accented = false;
};

} // namespace pennafor

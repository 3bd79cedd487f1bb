#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace pennafor {

/// The mark of an event a receipt scan produced: a borderless button whose
/// tooltip and popup say so, tinted with the accent while the popup shows.
class ReceiptScanMark : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptScanMark(QWidget* parent = nullptr);

    static QString sentence();
    bool isShown() const { return m_popup; }
    QToolButton* button() const { return m_button; }
    /// The popup while it shows.
    QWidget* popup() const { return m_popup.data(); }

private:
    void flip();
    void tint();

    QToolButton* m_button;
    QPointer<QWidget> m_popup;
};

} // namespace pennafor

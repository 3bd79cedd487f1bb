#pragma once

#include <QComboBox>

class QIdentityProxyModel;

namespace pennafor {

/// A pop-up picker whose items may draw a text other than the one they are
/// read by. On this desktop a picker reads its current item's text as its
/// name, and its list reads each item's text; an item that inserts a member's
/// text into the app's words draws that text isolated (its shown text), which
/// a reader is better off without.
class ShownTextComboBox : public QComboBox {
    Q_OBJECT
public:
    /// Where an item keeps its shown text.
    static constexpr int ShownTextRole = Qt::UserRole + 0x5e0;

    explicit ShownTextComboBox(QWidget* parent = nullptr);

    /// Appends an item read as `text` and drawn as `shown` (as `text` when empty).
    void addItem(const QString& text, const QString& shown);
    /// What item `index` draws.
    QString shownText(int index) const;

protected:
    void initStyleOption(QStyleOptionComboBox* option) const override;

private:
    QIdentityProxyModel* m_shown;
};

} // namespace pennafor

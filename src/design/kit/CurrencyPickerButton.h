#pragma once

#include "core/models/CurrencyDTO.h"
#include "design/kit/Popover.h"

#include <QPointer>
#include <QPushButton>

#include <optional>

class QLineEdit;

namespace pennafor {

class PickerList;
class TokenLabel;

/// A push button showing the chosen currency's code and name; clicking it opens a
/// popover with a search field and every currency, the host's likely ones first and
/// the rest by code. Picking a row reports the code through `codeChanged` and closes.
class CurrencyPickerButton : public QPushButton {
    Q_OBJECT
public:
    CurrencyPickerButton(std::optional<QString> code, QList<CurrencyDTO> currencies, QString placeholder,
        QStringList likely, QWidget* parent = nullptr);

    std::optional<QString> code() const { return m_code; }
    /// Sets the chosen code from the host; does not emit `codeChanged`. The
    /// same code or list again changes nothing, the open list included.
    void setCode(std::optional<QString> code);
    void setCurrencies(QList<CurrencyDTO> currencies);

    /// The likely currencies in their order (unknown codes skipped, each listed once),
    /// then the rest by code; filtered and ranked by `query` unless it is blank.
    static QList<CurrencyDTO> displayOrder(
        const QList<CurrencyDTO>& currencies, const QStringList& likely, const QString& query);

    /// The text the face shows: the code, or the placeholder.
    QString faceTitle() const;
    /// The chosen currency's name beside the code (empty when not in the list).
    QString faceDescription() const;

    /// What the popover is called: the title the screen shows beside the
    /// button where it shows one, else the placeholder.
    QString title() const;
    /// The popover while it exists, its search field and the codes of its rows in order.
    Popover* popover() const { return m_popover; }
    bool isOpen() const;
    QLineEdit* searchField() const;
    QStringList shownCodes() const;
    /// Picks the row of `code`, as a click on it does; false when no row shows it.
    bool pickRow(const QString& code);

Q_SIGNALS:
    /// The user picked a currency.
    void codeChanged(const QString& code);

private:
    void updateFace();
    void openPopover();
    void rebuildRows();
    void pick(const QString& code);

    std::optional<QString> m_code;
    QList<CurrencyDTO> m_currencies;
    QString m_placeholder;
    QStringList m_likely;

    TokenLabel* m_codeLabel;
    TokenLabel* m_descriptionLabel;
    TokenLabel* m_placeholderLabel;

    QPointer<Popover> m_popover;
    PickerList* m_list = nullptr;
    QString m_query; // kept when the popover is dismissed without a pick
};

} // namespace pennafor

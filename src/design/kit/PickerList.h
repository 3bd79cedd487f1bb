#pragma once

#include <QList>
#include <QWidget>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace pennafor {

class PickerRow;
class Popover;

/// What a popover that picks one of many holds: a search field over a list of
/// picker rows that scrolls within a size of its own, in a column with the
/// popover's padding round it. The host fills the list with its rows and
/// keeps the search text its own way; Tab goes from the field down the rows.
class PickerList : public QWidget {
    Q_OBJECT
public:
    /// Lays itself into `popover`: the search field prompting `prompt`, the
    /// list exactly `listSize` under it.
    PickerList(const QString& prompt, QSize listSize, Popover* popover);

    QLineEdit* searchField() const { return m_search; }
    QScrollArea* list() const { return m_list; }
    /// The rows shown, in order.
    QList<PickerRow*> rows() const;
    /// Shows `rows`, in order, in place of those shown. The rows it replaces
    /// go once the click that replaced them (a pick, a search) has returned.
    /// The keyboard on a row moves once: to the new row of the same record
    /// (the row of the same object name), else to the row standing nearest.
    void setRows(const QList<PickerRow*>& rows);

    /// A row standing for a currency: its code in a column of its own, so
    /// that the codes line up, then its name on one line. The code is kept
    /// in the row's property `kCodeProperty`.
    static PickerRow* currencyRow(const QString& code, const QString& description);
    static constexpr const char* kCodeProperty = "currencyCode";

private:
    QLineEdit* m_search;
    QScrollArea* m_list;
    QWidget* m_rowsHost;
    QVBoxLayout* m_rows;
};

} // namespace pennafor

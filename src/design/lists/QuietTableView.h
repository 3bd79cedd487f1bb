#pragma once

#include <QTableView>

namespace pennafor {

/// A table that tells assistive technology about its current cell only while
/// it has keyboard focus. Qt's table announces every new current cell as
/// focused, so a row the app makes current from elsewhere (a picked day, a
/// saved event, a list refreshed by another member) would be read out while
/// the keyboard is somewhere else. The cell is announced when the table
/// takes focus.
class QuietTableView : public QTableView {
    Q_OBJECT
public:
    explicit QuietTableView(QWidget* parent = nullptr);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

} // namespace pennafor

#pragma once

#include <QTreeView>

namespace pennafor {

/// The list of the information sheet's events: one column of rows, day
/// headers among them, nothing selected. A screen reader reads a day's header
/// as a heading and each event as an item of the list (see
/// `InfoEventsAccessible`).
class InfoEventsView : public QTreeView {
    Q_OBJECT
public:
    explicit InfoEventsView(QWidget* parent = nullptr);

    /// Whether the row of `index` is a day's header.
    static bool isHeader(const QModelIndex& index);
};

} // namespace pennafor

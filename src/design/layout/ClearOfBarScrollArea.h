#pragma once

#include <QScrollArea>

namespace pennafor {

/// A scroll area whose content never runs under its vertical scroll bar: a bar
/// that takes its own room narrows the viewport by itself; one that the style
/// floats over the content gets its width kept free beside it.
class ClearOfBarScrollArea : public QScrollArea {
    Q_OBJECT
public:
    enum class Room {
        Always, ///< whether or not there is anything to scroll
        WhileScrollable, ///< only while the content is taller than the viewport
    };

    explicit ClearOfBarScrollArea(Room room, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void reserveBar();

    Room m_room;
};

} // namespace pennafor

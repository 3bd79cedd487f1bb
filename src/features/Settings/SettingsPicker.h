#pragma once

#include <QComboBox>

namespace pennafor {

/// A pop-up picker in the scrolling settings panes. A wheel turned over it
/// while it has no focus scrolls the pane instead of changing (and saving)
/// the choice on the way past.
class SettingsPicker : public QComboBox {
    Q_OBJECT
public:
    explicit SettingsPicker(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace pennafor

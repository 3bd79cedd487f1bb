#pragma once

#include <QPushButton>

namespace pennafor {

/// The add control at the end of a row of photos: a "plus" on a faint rounded
/// square the size of a photo (`StagedThumb`), ringed while the keyboard is
/// on it. What it adds and its tooltip are the host's.
class AddPhotoButton : public QPushButton {
    Q_OBJECT
public:
    explicit AddPhotoButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pennafor

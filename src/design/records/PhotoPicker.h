#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace pennafor {

/// Where a photo to attach comes from: one image file picked by the user.
/// The answer comes later (none when the pick was cancelled or failed).
class PhotoPicker {
public:
    using Answer = std::function<void(std::optional<QString> path)>;
    using Pick = std::function<void(QWidget* parent, Answer answer)>;

    /// A window-modal file dialog for one existing image file, opened without
    /// a nested event loop, unless a pick is installed.
    static void pick(QWidget* parent, Answer answer);
    /// Replaces the dialog for this process (tests and end-to-end runs script
    /// the file); an empty one restores it.
    static void setPick(Pick pick);

    /// "Images (*.jpg *.png …)": every image type a reader here takes.
    static QString nameFilter();
};

} // namespace pennafor

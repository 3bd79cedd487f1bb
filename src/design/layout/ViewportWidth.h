#pragma once

#include <QSizePolicy>
#include <QWidget>

namespace pennafor {

/// Makes a scroll area's content as wide as the viewport even where that is less
/// than its layouts' least width: they then take the room from their widest items
/// first, and long figures there shrink and are cut with "…", rather than the
/// content running past the window's edge. For areas that never scroll sideways.
inline void holdToViewportWidth(QWidget* content)
{
    content->setSizePolicy(QSizePolicy::Ignored, content->sizePolicy().verticalPolicy());
}

} // namespace pennafor

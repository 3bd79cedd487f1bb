#pragma once

#include <QFont>

namespace pennafor::Typography {

/// Small secondary texts: the system font at 11 pixels, regular.
QFont rowSecondary();
/// Tag chips and other small captions: the system font at 10 pixels, medium.
QFont chip();

/// The system font at `pixelSize` with `weight`: the base of every text style.
QFont systemFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);
/// `font` at `pixelSize`, all else kept.
QFont resized(QFont font, qreal pixelSize);
/// The size `font` is set in, in logical pixels.
qreal pixelSize(const QFont& font);

} // namespace pennafor::Typography

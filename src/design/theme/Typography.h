#pragma once

#include <QFont>

namespace pennafor::Typography {

/// Small secondary texts: the system font at 11 pixels, regular.
QFont rowSecondary();
/// Tag chips and other small captions: the system font at 10 pixels, medium.
QFont chip();

/// The system font at `pixelSize` with `weight`: the base of every text style.
QFont systemFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);
/// The font for figures that stand in columns or change in place (amounts,
/// counts, times, percentages), so that a "1" takes the room of an "8": the
/// system font at `pixelSize` with `weight`.
/// Qt 6.4 cannot ask a face for its figures of equal width: QFont reaches
/// OpenType features ("tnum") only from 6.7, and a style hint only steers
/// which face stands in for a missing one. So the digits are the system face's
/// own, which are of one width in the usual desktop faces (DejaVu Sans, Noto
/// Sans); where a face's digits differ in width the figures still read, but do
/// not line up. This is the one place to ask for them once Qt can.
QFont figures(qreal pixelSize, QFont::Weight weight = QFont::Normal);
/// `font` at `pixelSize`, all else kept.
QFont resized(QFont font, qreal pixelSize);
/// The size `font` is set in, in logical pixels.
qreal pixelSize(const QFont& font);

} // namespace pennafor::Typography

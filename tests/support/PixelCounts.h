#pragma once

#include <QHash>
#include <QImage>
#include <QRect>

namespace pennafor::test {

/// How often each colour stands in `area` of `image`.
inline QHash<QRgb, int> pixelCounts(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    return counts;
}

/// The most common colour of the counts: what a text is drawn on.
inline QRgb mostCommon(const QHash<QRgb, int>& counts)
{
    QRgb colour = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            colour = it.key();
        }
    }
    return colour;
}

/// Where two pictures of one size differ, against an area (in pixels).
struct Differences {
    bool inside = false; ///< some pixel in the area differs
    int outside = 0; ///< how many pixels outside it differ
};

inline Differences differences(const QImage& before, const QImage& after, const QRect& area)
{
    Differences found;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (before.pixel(x, y) == after.pixel(x, y))
                continue;
            if (area.contains(x, y))
                found.inside = true;
            else
                ++found.outside;
        }
    }
    return found;
}

} // namespace pennafor::test

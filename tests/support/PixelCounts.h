#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdlib>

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

/// The largest difference of a colour channel between two images of one size.
inline int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            largest = std::max({ largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha()) });
        }
    }
    return largest;
}

/// How far apart two colours are: the sum of their red, green and blue differences.
inline int colourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace pennafor::test

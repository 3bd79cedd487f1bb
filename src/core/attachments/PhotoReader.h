#pragma once

#include <QByteArray>
#include <QImage>

#include <limits>

namespace pennafor {

/// Reads a photo format that Qt's image plugins do not read.
class PhotoReader {
public:
    virtual ~PhotoReader() = default;

    /// Whether the bytes (at least the first few dozen) are in this format.
    virtual bool recognizes(const QByteArray& head) const = 0;

    struct Reading {
        QSize stated; ///< the header's size; invalid when the header cannot be read
        QImage image; ///< null when not decoded or not readable
    };

    /// Parses the container once: the size its header states and, only when
    /// that is at most `maxPixels` pixels, the photo upright, scaled so no side
    /// is longer than `maxEdge` when it is above 0.
    virtual Reading decode(const QByteArray& bytes, qint64 maxPixels, int maxEdge = 0) const = 0;

    /// The size the photo's header states, read without decoding any pixels.
    QSize size(const QByteArray& bytes) const { return decode(bytes, 0).stated; }

    /// The photo whatever size it states (a null image when the bytes cannot
    /// be read).
    QImage read(const QByteArray& bytes, int maxEdge = 0) const
    {
        return decode(bytes, std::numeric_limits<qint64>::max(), maxEdge).image;
    }

    /// The reader for `head`'s format, or null when Qt's readers are the ones
    /// to ask.
    static const PhotoReader* forBytes(const QByteArray& head);
};

} // namespace pennafor

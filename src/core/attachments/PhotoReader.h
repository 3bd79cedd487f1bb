#pragma once

#include <QByteArray>
#include <QImage>

namespace pennafor {

/// Reads a photo format that Qt's image plugins do not read.
class PhotoReader {
public:
    virtual ~PhotoReader() = default;

    /// Whether the bytes (at least the first few dozen) are in this format.
    virtual bool recognizes(const QByteArray& head) const = 0;

    /// The size the photo's header states, read without decoding any pixels;
    /// invalid when the header cannot be read.
    virtual QSize size(const QByteArray& bytes) const = 0;

    /// The photo upright, scaled so no side is longer than `maxEdge` when it
    /// is above 0. A null image when the bytes cannot be read.
    virtual QImage read(const QByteArray& bytes, int maxEdge = 0) const = 0;

    /// The reader for `head`'s format, or null when Qt's readers are the ones
    /// to ask.
    static const PhotoReader* forBytes(const QByteArray& head);
};

} // namespace pennafor

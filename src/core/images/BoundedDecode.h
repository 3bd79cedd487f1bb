#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>

class QImageReader;

namespace pennafor::BoundedDecode {

/// A picture whose header states more pixels than this is not decoded: even
/// a scaled decode reads all of a picture's data, and a progressive JPEG holds
/// all of it at once. One whose format tells no size beforehand is dropped
/// once decoded. This holds whatever Qt's bound on decoded pictures
/// (`ImageDecodeLimit`).
inline constexpr qint64 kMaxPixels = 50'000'000;
/// A JPEG of more scans than this is not decoded either: a progressive
/// decoder passes over the whole picture once per scan. The service takes no
/// more in a photo; one the app writes has about ten.
inline constexpr int kMaxJpegScans = 64;

/// Given a picture's reader and the size its header states, asks for a
/// smaller picture where the reader can decode one.
using PrepareReader = std::function<void(QImageReader& reader, const QSize& stored)>;

/// A picture from another member or a server, upright and decoded under the
/// bounds: null when it is no image, states more than `kMaxPixels` (or has
/// them once decoded), or is a JPEG of more than `kMaxJpegScans` scans.
/// Runs on any thread.
QImage decode(const QByteArray& bytes, const PrepareReader& prepare);

} // namespace pennafor::BoundedDecode

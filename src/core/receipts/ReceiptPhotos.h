#pragma once

#include "core/receipts/ReceiptScanAttempt.h"

#include <optional>

namespace pennafor::ReceiptPhotos {

/// The longest edge a receipt photo is sent with.
constexpr double kMaxEdge = 2576;
/// The largest file taken as a receipt photo.
constexpr qint64 kMaxFileBytes = 30LL * 1024 * 1024;

/// A chosen file as a photo ready to send: a local regular file of at most
/// 30 MB whose content reads as an image, shrunk to JPEG in memory. Absent
/// for anything else.
std::optional<ReceiptSegment> prepare(const QString& path);

} // namespace pennafor::ReceiptPhotos

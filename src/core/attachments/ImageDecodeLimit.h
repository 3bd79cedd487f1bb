#pragma once

namespace pennafor::ImageDecodeLimit {

/// The most memory, in MiB, that Qt's readers (and the HEIC reader) give one
/// decoded picture: room for the user's own phone photo of up to 67 million
/// pixels, read whole before it is shrunk as formats without scaled decoding
/// are. Photos from others are held to a lower bound of their own
/// (`BoundedDecode::kMaxPixels`).
inline constexpr int kMegabytes = 256;

/// Sets the bound for the whole process. Called once at start-up, before any
/// picture is decoded: decoders on worker threads read it, so it never
/// changes while the app runs.
void install();

} // namespace pennafor::ImageDecodeLimit

#pragma once

// Progressive JPEGs made byte by byte, for photos of more scans than any
// camera or image writer makes: a grey 16 × 16 picture whose every scan is a
// pass over its four blocks, every coefficient zero.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <algorithm>

namespace pennafor::testing {

namespace progressive_jpeg {

inline QByteArray segment(quint8 marker, const QByteArray& body)
{
    const qsizetype length = body.size() + 2;
    QByteArray out;
    out += char(0xFF);
    out += char(marker);
    out += char(length >> 8);
    out += char(length & 0xFF);
    return out + body;
}

/// A scan of the one component over the coefficients `first` to `last`,
/// with the successive-approximation bits `high` and `low`, and its data: one
/// zero bit for each of the four blocks (a zero DC difference, an end of
/// block or a zero refinement bit), padded with ones.
inline QByteArray scan(int first, int last, int high, int low)
{
    QByteArray header;
    header += char(1); // one component
    header += char(1); // component 1
    header += char(0x00); // DC and AC table 0
    header += char(first);
    header += char(last);
    header += char((high << 4) | low);
    return segment(0xDA, header) + QByteArray(1, char(0x0F));
}

/// A Huffman table of one one-bit code, for `symbol`.
inline QByteArray table(quint8 classAndID, quint8 symbol)
{
    QByteArray body;
    body += char(classAndID);
    body += char(1);
    body += QByteArray(15, '\0');
    body += char(symbol);
    return segment(0xC4, body);
}

} // namespace progressive_jpeg

/// The most scans `progressiveJpeg` makes.
inline constexpr int kMostProgressiveScans = 1 + 13 + 63;

/// A progressive JPEG of `scans` scans (1 to `kMostProgressiveScans`), in the
/// order a decoder accepts: the DC coefficients first, refined bit by bit
/// when more scans are asked than the AC coefficients can take, then the AC
/// coefficients one band each.
inline QByteArray progressiveJpeg(int scans)
{
    using namespace progressive_jpeg;
    scans = std::clamp(scans, 1, kMostProgressiveScans);
    const int bands = std::min(scans - 1, 63);
    const int refinements = scans - 1 - bands;

    QByteArray quantisation(1, '\0');
    quantisation += QByteArray(64, char(1));
    QByteArray frame;
    frame += char(8); // bits per sample
    frame += QByteArray::fromHex("0010"
                                 "0010"); // 16 high, 16 wide
    frame += char(1); // one component:
    frame += QByteArray::fromHex("01"
                                 "11"
                                 "00"); // id 1, no subsampling, quantisation table 0

    QByteArray jpeg = QByteArray::fromHex("FFD8");
    jpeg += segment(0xDB, quantisation);
    jpeg += segment(0xC2, frame);
    jpeg += table(0x00, 0x00); // DC: a difference of zero
    jpeg += table(0x10, 0x00); // AC: the end of the block
    jpeg += scan(0, 0, 0, refinements);
    for (int bit = refinements; bit > 0; --bit)
        jpeg += scan(0, 0, bit, bit - 1);
    for (int band = 1; band <= bands; ++band)
        jpeg += scan(band, band, 0, 0);
    return jpeg + QByteArray::fromHex("FFD9");
}

/// `image` as a progressive JPEG, as image writers make one (about ten scans).
inline QByteArray progressivelyEncoded(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

} // namespace pennafor::testing

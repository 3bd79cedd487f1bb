// The type of a photo read from its first bytes, not from what the upload declares: every
// member's app that shows a photo decodes it by its content.

const startsWith = (data, bytes, at = 0) => data.length >= at + bytes.length && bytes.every((b, i) => data[at + i] === b);
const ascii = (text) => [...text].map((c) => c.charCodeAt(0));

// The brands of an ISO media file that hold HEVC-coded pictures (a generic HEIF brand alone may
// hold AVIF, another codec).
const HEIC_BRANDS = new Set(['heic', 'heix', 'heim', 'heis', 'hevc', 'hevx', 'hevm', 'hevs']);

// Whether the file opens with an ISO media file type box naming a HEIC brand, as its major brand
// or among its compatible ones.
function isHeic(data) {
  if (!startsWith(data, ascii('ftyp'), 4)) return false;
  const size = data.readUInt32BE(0);
  if (size < 16 || size > data.length) return false;
  const brand = (at) => data.toString('latin1', at, at + 4);
  if (HEIC_BRANDS.has(brand(8))) return true;
  for (let at = 16; at + 4 <= size; at += 4) if (HEIC_BRANDS.has(brand(at))) return true;
  return false;
}

// 'image/jpeg', 'image/png', 'image/webp', 'image/heic', or undefined for anything else.
export function photoType(data) {
  if (startsWith(data, [0xff, 0xd8, 0xff])) return 'image/jpeg';
  if (startsWith(data, [0x89, ...ascii('PNG\r\n'), 0x1a, 0x0a])) return 'image/png';
  if (startsWith(data, ascii('RIFF')) && startsWith(data, ascii('WEBP'), 8)) return 'image/webp';
  if (isHeic(data)) return 'image/heic';
  return undefined;
}

// Hand-made grey JPEGs that cost jpeg-js far more than their size suggests. Every Huffman table
// holds one one-bit code: a baseline block is two bits (no change of the DC level, end of
// block); a progressive AC scan skips up to 32,767 blocks with one 15-bit end-of-band run.
import jpeg from 'jpeg-js';

const u16 = (n) => Buffer.from([n >> 8, n & 255]);
export const segment = (marker, body) => Buffer.concat([Buffer.from([0xff, marker]), u16(body.length + 2), body]);
const SOI = Buffer.from([0xff, 0xd8]);
const EOI = Buffer.from([0xff, 0xd9]);
const quantisation = segment(0xdb, Buffer.concat([Buffer.from([0]), Buffer.alloc(64, 1)]));
// A frame's header and a scan's header over `count` components, numbered from 1, all sampled
// alike and using table 0.
const ids = (count, rest) => Array.from({ length: count }, (_, c) => Buffer.from([c + 1, ...rest]));
export const frame = (marker, width, height, count = 1) => segment(marker, Buffer.concat([Buffer.from([8]), u16(height), u16(width), Buffer.from([count]), ...ids(count, [0x11, 0])]));
const table = (classAndId, symbol) => segment(0xc4, Buffer.concat([Buffer.from([classAndId, 1]), Buffer.alloc(15), Buffer.from([symbol])]));
const scanOf = (start, end, count = 1) => segment(0xda, Buffer.concat([Buffer.from([count]), ...ids(count, [0x00]), Buffer.from([start, end, 0])]));

// Scan data from a text of bits, padded with ones, every 0xFF byte followed by a stuffed zero.
function bits(text) {
  const padded = text.padEnd(Math.ceil(text.length / 8) * 8, '1');
  const out = [];
  for (let i = 0; i < padded.length; i += 8) {
    const byte = parseInt(padded.slice(i, i + 8), 2);
    out.push(byte);
    if (byte === 0xff) out.push(0);
  }
  return Buffer.from(out);
}
const blocksOf = (width, height) => Math.ceil(width / 8) * Math.ceil(height / 8);

// A baseline picture of `width` x `height`, whole.
export function baseline(width, height) {
  return Buffer.concat([
    SOI, quantisation, frame(0xc0, width, height), table(0x00, 0), table(0x10, 0), scanOf(0, 63),
    bits('00'.repeat(blocksOf(width, height))), EOI,
  ]);
}

// A 16 x 16 frame with its scan, then a frame of `width` x `height` whose scan data never comes
// (jpeg-js reads zeros past the end: every block of the second frame gets decoded). `between`
// goes into the first scan's data: restart markers and stuffed bytes that do not end it.
export function twoFrames(width = 7700, height = 7700, { between = Buffer.alloc(0) } = {}) {
  return Buffer.concat([
    SOI, quantisation, frame(0xc0, 16, 16), table(0x00, 0), table(0x10, 0), scanOf(0, 63), bits('00'.repeat(4)), between,
    frame(0xc0, width, height), scanOf(0, 63),
  ]);
}

// A progressive picture with `scans` AC scans, each a pass over every block.
export function progressive(width, height, scans) {
  const runs = Math.ceil(blocksOf(width, height) / 32_767);
  const scan = Buffer.concat([scanOf(1, 63), bits(`0${'1'.repeat(14)}`.repeat(runs))]);
  return Buffer.concat([SOI, quantisation, frame(0xc2, width, height), table(0x10, 0xe0), ...Array(scans).fill(scan), EOI]);
}

// The headers of a baseline frame of `width` x `height` with `components` colour components
// (one scan over all of them), its scan data missing: jpeg-js reads zeros past the end, so
// decoding it costs a pass over every block of every component.
export function components(width, height, count) {
  return Buffer.concat([SOI, quantisation, frame(0xc0, width, height, count), table(0x00, 0), table(0x10, 0), scanOf(0, 63, count)]);
}

// A 16 x 16 frame, then a quantisation table whose segment says one table of 8-bit values while
// its first byte says 16-bit ones: the decoder reads 64 bytes past the segment, into a comment
// that holds, where the decoder goes on, a 2576 x 2576 frame of fifteen components and its scan
// (whose data never comes). Stepping over segments by their lengths finds the small frame only.
export function hiddenFrame() {
  const hidden = Buffer.concat([
    frame(0xc0, 2576, 2576, 15), table(0x00, 0), table(0x10, 0), scanOf(0, 63),
  ]);
  const shortTable = Buffer.concat([Buffer.from([0xff, 0xdb]), u16(67), Buffer.from([0x10]), Buffer.alloc(64, 1)]);
  // The decoder goes on 129 bytes after the table's length field, the comment's text begins 69 after.
  const comment = segment(0xfe, Buffer.concat([Buffer.alloc(60, 0x20), hidden]));
  return Buffer.concat([SOI, frame(0xc0, 16, 16), shortTable, comment]);
}

// `picture` with `bytes` put in just before its first frame: a segment or a bare marker.
export function withBefore(picture, bytes) {
  const at = picture.indexOf(Buffer.from([0xff, 0xc0]));
  return Buffer.concat([picture.subarray(0, at), bytes, picture.subarray(at)]);
}

// `picture` with `spare` zero bytes at the end of its first segment of `marker`, its declared
// length grown to take them: stepping over segments by their lengths finds nothing wrong.
export function padded(picture, marker, spare) {
  const at = picture.indexOf(Buffer.from([0xff, marker]));
  const end = at + 2 + picture.readUInt16BE(at + 2);
  const out = Buffer.concat([picture.subarray(0, end), Buffer.alloc(spare), picture.subarray(end)]);
  out.writeUInt16BE(picture.readUInt16BE(at + 2) + spare, at + 2);
  return out;
}

// `picture` cut just before its first scan, where a comment begins whose length runs past the end.
export function unfinished(picture) {
  const at = picture.indexOf(Buffer.from([0xff, 0xda]));
  return Buffer.concat([picture.subarray(0, at), Buffer.from([0xff, 0xfe, 0, 100]), Buffer.alloc(10)]);
}

// A baseline picture whose scan header names `selectors` (component ids, each with table 0).
export function scanNaming(selectors, count = 1) {
  const scan = segment(0xda, Buffer.concat([Buffer.from([selectors.length]), ...selectors.map((id) => Buffer.from([id, 0])), Buffer.from([0, 63, 0])]));
  return Buffer.concat([SOI, quantisation, frame(0xc0, 16, 16, count), table(0x00, 0), table(0x10, 0), scan, bits('00'.repeat(4 * count)), EOI]);
}

// A baseline picture of `width` x `height` with a restart interval of one block and a restart
// marker after each block but the last.
export function restarting(width, height) {
  const blocks = blocksOf(width, height);
  const data = Array.from({ length: blocks }, (_, i) => Buffer.concat([bits('00'), i < blocks - 1 ? Buffer.from([0xff, 0xd0 + (i % 8)]) : Buffer.alloc(0)]));
  return Buffer.concat([
    SOI, segment(0xe0, Buffer.from('JFIF\0\x01\x01\0\0\x01\0\x01\0\0', 'latin1')), segment(0xfe, Buffer.alloc(0)), quantisation,
    segment(0xdd, u16(1)), frame(0xc0, width, height), table(0x00, 0), table(0x10, 0), scanOf(0, 63), ...data, EOI,
  ]);
}

// A colour picture of four components (CMYK, as an Adobe segment says) of `width` x `height`, its
// scan data all zeros.
export function adobeCmyk(width, height) {
  const adobe = segment(0xee, Buffer.from('Adobe\0\x64\0\0\0\0\0', 'latin1'));
  return Buffer.concat([
    SOI, adobe, quantisation, frame(0xc0, width, height, 4), table(0x00, 0), table(0x10, 0), scanOf(0, 63, 4),
    Buffer.alloc(Math.ceil((blocksOf(width, height) * 4 * 2) / 8)), EOI,
  ]);
}

// A JPEG of exactly `size` bytes: a small picture followed, after its end, by bytes of `fill`.
export function photoOfSize(size, fill) {
  const picture = baseline(8, 8);
  return Buffer.concat([picture, Buffer.alloc(size - picture.length, fill)]);
}

// A picture the app could send at its largest (2576 px square), smooth so that it stays small.
let largest;
export function largestPhoto() {
  if (!largest) {
    const edge = 2576;
    const data = Buffer.alloc(edge * edge * 4);
    for (let y = 0; y < edge; y += 1) {
      for (let x = 0; x < edge; x += 1) {
        const i = (y * edge + x) * 4;
        data[i] = x & 255;
        data[i + 1] = y & 255;
        data[i + 2] = (x ^ y) & 255;
        data[i + 3] = 255;
      }
    }
    largest = Buffer.from(jpeg.encode({ data, width: edge, height: edge }, 85).data);
  }
  return largest;
}

// Hand-made grey JPEGs that cost jpeg-js far more than their size suggests. Every Huffman table
// holds one one-bit code: a baseline block is two bits (no change of the DC level, end of
// block); a progressive AC scan skips up to 32,767 blocks with one 15-bit end-of-band run.
import jpeg from 'jpeg-js';

const u16 = (n) => Buffer.from([n >> 8, n & 255]);
const segment = (marker, body) => Buffer.concat([Buffer.from([0xff, marker]), u16(body.length + 2), body]);
const SOI = Buffer.from([0xff, 0xd8]);
const EOI = Buffer.from([0xff, 0xd9]);
const quantisation = segment(0xdb, Buffer.concat([Buffer.from([0]), Buffer.alloc(64, 1)]));
// A frame's header and a scan's header over `count` components, numbered from 1, all sampled
// alike and using table 0.
const ids = (count, rest) => Array.from({ length: count }, (_, c) => Buffer.from([c + 1, ...rest]));
const frame = (marker, width, height, count = 1) => segment(marker, Buffer.concat([Buffer.from([8]), u16(height), u16(width), Buffer.from([count]), ...ids(count, [0x11, 0])]));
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

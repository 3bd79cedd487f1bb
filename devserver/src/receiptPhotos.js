// Receipt photos for the stand-in reading service: decoding under limits, a grey-level
// fingerprint that survives scaling and re-encoding, and drawing the demo receipts.
import jpeg from 'jpeg-js';
import { walkSoon } from './slices.js';

// The app scales every receipt photo to at most this many pixels on the longer edge and sends
// it as an ordinary colour JPEG (three components; four at most in a JPEG the app could read),
// up to eight photos a scan (a long receipt taken from the top down). Decoding costs in
// proportion to pixels times components, so a photo's cost is counted in pixels of three
// components: one scan may cost at most eight of the largest colour photos, and one photo at
// most two (a four-component one, or a few frames), so that no single photo costs a scan's worth.
export const MAX_EDGE = 2576;
const MAX_COMPONENTS = 4;
export const MAX_PHOTOS_PER_SCAN = 8;
export const MAX_PHOTO_COST = 2 * MAX_EDGE * MAX_EDGE;
export const MAX_SCAN_COST = MAX_PHOTOS_PER_SCAN * MAX_EDGE * MAX_EDGE;
// A progressive photo of the app's has about ten scans; each scan costs a pass over every block.
export const MAX_SCANS = 64;
// No frame larger than the app sends is ever decoded, whatever the headers around it say. The
// memory bound is what decoding the largest photos the app could send takes, counted as jpeg-js
// counts it (blocks, lines and pixels): 140 MB for a colour photo of 2576 x 2576, 178 MB with four
// components (CMYK); 192 MB holds both with room for their tables, and stops anything larger
// (fifteen components of that size, say) when its blocks are asked for, before any is decoded.
export const DECODE_LIMITS = { maxResolutionInMP: (MAX_EDGE * MAX_EDGE) / 1e6, maxMemoryUsageInMB: 192, tolerantDecoding: true };
const GRID_W = 12;
const GRID_H = 28;

// The segments jpeg-js reads field by field rather than by their declared lengths, with the
// length their fields take from where the fields begin (`at`), or undefined when they cannot be
// read: a frame (baseline, extended or progressive), a quantisation or Huffman table segment, a
// restart interval, a number of lines and a scan header.
const FRAMES = [0xc0, 0xc1, 0xc2];
const READ_BY_FIELDS = {
  0xdb: (data, at, end) => { // quantisation tables of 64 values of 8 or 16 bits
    let i = at;
    while (i < end) {
      const precision = data[i] >> 4;
      if (precision > 1) return undefined;
      i += 1 + 64 * (precision + 1);
    }
    return i - at;
  },
  0xc4: (data, at, end) => { // Huffman tables: a class and id, 16 counts, the values counted
    let i = at;
    while (i < end) {
      if (i + 17 > data.length) return undefined;
      let values = 0;
      for (let k = 1; k <= 16; k += 1) values += data[i + k];
      i += 17 + values;
    }
    return i - at;
  },
  0xdd: () => 2,
  0xdc: () => 2,
  0xda: (data, at) => 1 + 2 * data[at] + 3,
};
for (const marker of FRAMES) READ_BY_FIELDS[marker] = (data, at) => 6 + 3 * data[at + 5];
// What the decoder steps over by its declared length: application data and comments.
const steppedOver = (marker) => (marker >= 0xe0 && marker <= 0xef) || marker === 0xfe;

// The sizes and colour components of every frame a JPEG's headers state and the number of its
// scans, read without decoding, exactly as the decoder will read them: every marker up to the end
// of the image, stepping over the data of each scan. Undefined when the decoder would read the
// headers otherwise than their lengths say: a segment it reads field by field whose fields do not
// fill its length exactly (a short table would make it read the next segments as table values),
// a segment running past the end, a marker it does not step over by its length, a scan before any
// frame, or a scan naming a component twice, one its frame lacks, or more than four.
export function jpegLayout(data) {
  const walk = layoutWalk(data);
  for (;;) {
    const step = walk.next();
    if (step.done) return step.value;
  }
}

// The same, a piece at a time with other requests let in between: a photo of megabytes of
// stuffed bytes takes a long walk.
export function jpegLayoutSoon(data) {
  return walkSoon(layoutWalk(data), { ms: WALK_SLICE_MS });
}

// How long a walk of a photo's headers goes on before it lets other requests in, and how many of
// a scan's markers it steps over between two readings of the clock.
const WALK_SLICE_MS = 10;
const MARKERS_A_STEP = 4096;

// jpegLayout's walk, pausing (yielding) every few thousand markers of a scan's data.
function* layoutWalk(data) {
  const frames = [];
  let components = []; // the ids of the latest frame's components
  let scans = 0;
  if (data.length < 4 || data[0] !== 0xff || data[1] !== 0xd8) return undefined;
  let i = 2;
  while (i + 1 < data.length) {
    if (data[i] !== 0xff) return undefined;
    const marker = data[i + 1];
    if (marker === 0xff) { i += 1; continue; } // a fill byte
    if (marker === 0xd9) break; // the end of the image
    const fields = READ_BY_FIELDS[marker];
    if (!fields && !steppedOver(marker)) return undefined;
    if (i + 4 > data.length) return undefined;
    const length = data.readUInt16BE(i + 2);
    const end = i + 2 + length;
    if (length < 2 || end > data.length) return undefined;
    if (fields && fields(data, i + 4, end) !== length - 2) return undefined;
    if (FRAMES.includes(marker)) {
      const count = data[i + 9];
      frames.push({ height: data.readUInt16BE(i + 5), width: data.readUInt16BE(i + 7), components: count });
      components = Array.from({ length: count }, (_, c) => data[i + 10 + 3 * c]);
    }
    if (marker === 0xda) {
      const named = Array.from({ length: data[i + 4] }, (_, c) => data[i + 5 + 2 * c]);
      if (!frames.length || named.length < 1 || named.length > 4 || new Set(named).size !== named.length
        || named.some((id) => !components.includes(id))) return undefined;
    }
    i = end;
    if (marker !== 0xda) continue;
    // The scan's data runs to the next marker other than a stuffed zero or a restart marker.
    scans += 1;
    for (let stepped = 0; ; stepped += 1) {
      if (stepped % MARKERS_A_STEP === MARKERS_A_STEP - 1) yield;
      i = data.indexOf(0xff, i);
      if (i < 0 || i + 1 >= data.length) return { frames, scans };
      const next = data[i + 1];
      if (next === 0x00 || (next >= 0xd0 && next <= 0xd7)) { i += 2; continue; }
      if (next === 0xff) { i += 1; continue; }
      break;
    }
  }
  return frames.length ? { frames, scans } : undefined;
}

// Whether a stated frame is one the app could have sent: no edge longer than it makes, and
// at least one and at most four colour components.
export const fitsApp = (frame) => Boolean(frame) && frame.width > 0 && frame.height > 0 && Math.max(frame.width, frame.height) <= MAX_EDGE
  && frame.components >= 1 && frame.components <= MAX_COMPONENTS;

// What decoding these photos would cost, in pixels of three components (width x height x
// components / 3), or Infinity when one of them is not a photo the app could have sent: a
// frame larger than it makes or of more components, frames costing more than MAX_PHOTO_COST in
// all, too many scans, or headers that cannot be followed.
export function decodingCost(photos) {
  let samples = 0;
  for (const data of photos) {
    const cost = costOf(jpegLayout(data));
    if (cost === Infinity) return Infinity;
    samples += cost;
  }
  return samples / 3;
}

// The same, each photo's headers walked a piece at a time with other requests let in between.
export async function decodingCostSoon(photos) {
  let samples = 0;
  for (const data of photos) {
    const cost = costOf(await jpegLayoutSoon(data));
    if (cost === Infinity) return Infinity;
    samples += cost;
  }
  return samples / 3;
}

// A photo's samples (width x height x components of every frame), or Infinity for one the app
// could not have sent.
function costOf(layout) {
  if (!layout || layout.scans > MAX_SCANS || !layout.frames.every(fitsApp)) return Infinity;
  const samples = layout.frames.reduce((t, f) => t + f.width * f.height * f.components, 0);
  return samples / 3 > MAX_PHOTO_COST ? Infinity : samples;
}

// Decodes a JPEG; throws on anything jpeg-js cannot read within the limits. A photo the app
// could never have sent is refused before decoding: jpeg-js would spend seconds on it.
export function decode(data) {
  if (decodingCost([data]) > MAX_PHOTO_COST) throw new Error('the photo is not one the app sends');
  return jpeg.decode(data, { ...DECODE_LIMITS, useTArray: true, formatAsRGBA: true });
}

export function encode(image, quality = 85) {
  return jpeg.encode({ data: image.data, width: image.width, height: image.height }, quality).data;
}

// The mean grey level of each cell of a fixed grid laid over the whole picture, plus its aspect.
export function fingerprint(image) {
  const { width, height, data } = image;
  const sums = new Float64Array(GRID_W * GRID_H);
  const counts = new Float64Array(GRID_W * GRID_H);
  for (let y = 0; y < height; y += 1) {
    const gy = Math.min(GRID_H - 1, Math.floor((y * GRID_H) / height));
    for (let x = 0; x < width; x += 1) {
      const gx = Math.min(GRID_W - 1, Math.floor((x * GRID_W) / width));
      const i = (y * width + x) * 4;
      sums[gy * GRID_W + gx] += 0.299 * data[i] + 0.587 * data[i + 1] + 0.114 * data[i + 2];
      counts[gy * GRID_W + gx] += 1;
    }
  }
  return { aspect: width / height, cells: Array.from(sums, (s, i) => s / Math.max(1, counts[i])) };
}

// How far apart two fingerprints are: the mean absolute difference of the cells (0..255),
// or Infinity when the pictures' shapes differ.
export function distance(a, b) {
  if (Math.abs(a.aspect - b.aspect) > 0.03 * Math.max(a.aspect, b.aspect)) return Infinity;
  let sum = 0;
  for (let i = 0; i < a.cells.length; i += 1) sum += Math.abs(a.cells[i] - b.cells[i]);
  return sum / a.cells.length;
}

// Bilinear scaling so that the longer edge is `edge` pixels (the app's preparation does the same).
export function scaleTo(image, edge) {
  const f = edge / Math.max(image.width, image.height);
  const width = Math.max(1, Math.round(image.width * f));
  const height = Math.max(1, Math.round(image.height * f));
  const out = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y += 1) {
    const sy = Math.min(image.height - 1, (y + 0.5) / f - 0.5);
    const y0 = Math.max(0, Math.floor(sy));
    const y1 = Math.min(image.height - 1, y0 + 1);
    const fy = Math.max(0, sy - y0);
    for (let x = 0; x < width; x += 1) {
      const sx = Math.min(image.width - 1, (x + 0.5) / f - 0.5);
      const x0 = Math.max(0, Math.floor(sx));
      const x1 = Math.min(image.width - 1, x0 + 1);
      const fx = Math.max(0, sx - x0);
      for (let c = 0; c < 4; c += 1) {
        const p = (xx, yy) => image.data[(yy * image.width + xx) * 4 + c];
        const top = p(x0, y0) * (1 - fx) + p(x1, y0) * fx;
        const bottom = p(x0, y1) * (1 - fx) + p(x1, y1) * fx;
        out[(y * width + x) * 4 + c] = Math.round(top * (1 - fy) + bottom * fy);
      }
    }
  }
  return { width, height, data: out };
}

// ---- drawing the demo receipts: a 5x7 pixel font on thermal paper ----
const GLYPHS = {
  A: ['01110', '10001', '10001', '11111', '10001', '10001', '10001'],
  B: ['11110', '10001', '10001', '11110', '10001', '10001', '11110'],
  C: ['01110', '10001', '10000', '10000', '10000', '10001', '01110'],
  D: ['11110', '10001', '10001', '10001', '10001', '10001', '11110'],
  E: ['11111', '10000', '10000', '11110', '10000', '10000', '11111'],
  F: ['11111', '10000', '10000', '11110', '10000', '10000', '10000'],
  G: ['01110', '10001', '10000', '10111', '10001', '10001', '01111'],
  H: ['10001', '10001', '10001', '11111', '10001', '10001', '10001'],
  I: ['01110', '00100', '00100', '00100', '00100', '00100', '01110'],
  J: ['00111', '00010', '00010', '00010', '00010', '10010', '01100'],
  K: ['10001', '10010', '10100', '11000', '10100', '10010', '10001'],
  L: ['10000', '10000', '10000', '10000', '10000', '10000', '11111'],
  M: ['10001', '11011', '10101', '10101', '10001', '10001', '10001'],
  N: ['10001', '10001', '11001', '10101', '10011', '10001', '10001'],
  O: ['01110', '10001', '10001', '10001', '10001', '10001', '01110'],
  P: ['11110', '10001', '10001', '11110', '10000', '10000', '10000'],
  Q: ['01110', '10001', '10001', '10001', '10101', '10010', '01101'],
  R: ['11110', '10001', '10001', '11110', '10100', '10010', '10001'],
  S: ['01111', '10000', '10000', '01110', '00001', '00001', '11110'],
  T: ['11111', '00100', '00100', '00100', '00100', '00100', '00100'],
  U: ['10001', '10001', '10001', '10001', '10001', '10001', '01110'],
  V: ['10001', '10001', '10001', '10001', '10001', '01010', '00100'],
  W: ['10001', '10001', '10001', '10101', '10101', '10101', '01010'],
  X: ['10001', '10001', '01010', '00100', '01010', '10001', '10001'],
  Y: ['10001', '10001', '01010', '00100', '00100', '00100', '00100'],
  Z: ['11111', '00001', '00010', '00100', '01000', '10000', '11111'],
  0: ['01110', '10001', '10011', '10101', '11001', '10001', '01110'],
  1: ['00100', '01100', '00100', '00100', '00100', '00100', '01110'],
  2: ['01110', '10001', '00001', '00010', '00100', '01000', '11111'],
  3: ['11111', '00010', '00100', '00010', '00001', '10001', '01110'],
  4: ['00010', '00110', '01010', '10010', '11111', '00010', '00010'],
  5: ['11111', '10000', '11110', '00001', '00001', '10001', '01110'],
  6: ['00110', '01000', '10000', '11110', '10001', '10001', '01110'],
  7: ['11111', '00001', '00010', '00100', '01000', '01000', '01000'],
  8: ['01110', '10001', '10001', '01110', '10001', '10001', '01110'],
  9: ['01110', '10001', '10001', '01111', '00001', '00010', '01100'],
  '.': ['00000', '00000', '00000', '00000', '00000', '01100', '01100'],
  ',': ['00000', '00000', '00000', '00000', '01100', '00100', '01000'],
  '-': ['00000', '00000', '00000', '11111', '00000', '00000', '00000'],
  ':': ['00000', '01100', '01100', '00000', '01100', '01100', '00000'],
  '%': ['11000', '11001', '00010', '00100', '01000', '10011', '00011'],
  '/': ['00000', '00001', '00010', '00100', '01000', '10000', '00000'],
  '*': ['00000', '00100', '10101', '01110', '10101', '00100', '00000'],
  '#': ['01010', '01010', '11111', '01010', '11111', '01010', '01010'],
  '=': ['00000', '00000', '11111', '00000', '11111', '00000', '00000'],
  '&': ['01100', '10010', '10100', '01000', '10101', '10010', '01101'],
  "'": ['00100', '00100', '01000', '00000', '00000', '00000', '00000'],
};

// Draws receipt lines (each a text, or [left, right] set flush to both margins) on paper of
// `width` x `height`, with `paper` and `ink` grey levels and an optional box blur radius.
export function drawReceipt({ width = 720, height = 1560, scale = 3, columns = 36, lines, paper = 246, ink = 40, margin = 40, top = 60, blur = 0 }) {
  const grey = new Float64Array(width * height).fill(paper);
  const pitch = 6 * scale;
  const left = Math.round((width - columns * pitch) / 2);
  const put = (text, col, row) => {
    for (let k = 0; k < text.length; k += 1) {
      const glyph = GLYPHS[text[k].toUpperCase()];
      if (!glyph) continue;
      for (let gy = 0; gy < 7; gy += 1) {
        for (let gx = 0; gx < 5; gx += 1) {
          if (glyph[gy][gx] !== '1') continue;
          for (let dy = 0; dy < scale; dy += 1) {
            for (let dx = 0; dx < scale; dx += 1) {
              const x = left + (col + k) * pitch + gx * scale + dx;
              const y = top + row * 10 * scale + gy * scale + dy;
              if (x >= 0 && x < width && y >= 0 && y < height) grey[y * width + x] = ink;
            }
          }
        }
      }
    }
  };
  lines.forEach((line, row) => {
    if (Array.isArray(line)) {
      put(line[0], 0, row);
      put(line[1], columns - line[1].length, row);
    } else if (line.startsWith('^')) {
      const text = line.slice(1);
      put(text, Math.floor((columns - text.length) / 2), row);
    } else {
      put(line, 0, row);
    }
  });
  // A soft shadow at the edges, as a phone photo of paper has.
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const edge = Math.min(x, y, width - 1 - x, height - 1 - y);
      if (edge < margin) grey[y * width + x] -= (margin - edge) * 0.6;
    }
  }
  const blurred = blur > 0 ? boxBlur(boxBlur(grey, width, height, blur), width, height, blur) : grey;
  const data = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i += 1) {
    const v = Math.max(0, Math.min(255, Math.round(blurred[i])));
    data[i * 4] = v;
    data[i * 4 + 1] = v;
    data[i * 4 + 2] = Math.max(0, v - 6);
    data[i * 4 + 3] = 255;
  }
  return { width, height, data };
}

function boxBlur(src, width, height, r) {
  const tmp = new Float64Array(src.length);
  const out = new Float64Array(src.length);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      let s = 0; let n = 0;
      for (let k = Math.max(0, x - r); k <= Math.min(width - 1, x + r); k += 1) { s += src[y * width + k]; n += 1; }
      tmp[y * width + x] = s / n;
    }
  }
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      let s = 0; let n = 0;
      for (let k = Math.max(0, y - r); k <= Math.min(height - 1, y + r); k += 1) { s += tmp[k * width + x]; n += 1; }
      out[y * width + x] = s / n;
    }
  }
  return out;
}

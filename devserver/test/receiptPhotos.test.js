// Reading receipt photos: what the headers tell before decoding, and decoding off the main
// thread within a time limit.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { ROOT } from './helpers.js';
import jpeg from 'jpeg-js';
import {
  adobeCmyk, baseline, components, frame, hiddenFrame, largestPhoto, padded, progressive, restarting, scanNaming, segment, twoFrames,
  unfinished, withBefore,
} from './jpegs.js';
import {
  decode, decodingCost, jpegLayout, DECODE_LIMITS, MAX_PHOTO_COST, MAX_PHOTOS_PER_SCAN, MAX_SCAN_COST, MAX_SCANS,
} from '../src/receiptPhotos.js';
import { PhotoReader, ReaderBusy, TooManyReadings } from '../src/photoReader.js';

// As much as a scan may cost: a frame as large as the app sends, with as many scans as allowed.
const slowPhoto = progressive(2576, 2576, MAX_SCANS);

test('every frame, component and scan of a photo is counted before anything is decoded', () => {
  const demo = readFileSync(path.join(ROOT, 'data', 'receipts', 'groceries.jpg'));
  // [what, photos, their decoding cost in pixels of three components (Infinity: refused)]; the
  // hand-made photos are grey (one component) unless said otherwise.
  const cases = [
    ['a demo receipt (colour)', [demo], 720 * 900],
    ['two photos', [demo, baseline(2576, 100)], (720 * 900 * 3 + 2576 * 100) / 3],
    ['a second frame larger than the app sends', [twoFrames()], Infinity],
    ['a second frame behind restart markers and stuffed bytes', [twoFrames(2600, 10, { between: Buffer.from([0xff, 0xd0, 0xff, 0x00, 0x12, 0xff, 0xff, 0xd7]) })], Infinity],
    ['two frames the app could each send', [twoFrames(2576, 2576)], (16 * 16 + 2576 * 2576) / 3],
    [`${MAX_SCANS} scans`, [progressive(2576, 2576, MAX_SCANS)], (2576 * 2576) / 3],
    [`${MAX_SCANS + 1} scans`, [progressive(64, 64, MAX_SCANS + 1)], Infinity],
    ['a scan before any frame', [Buffer.from([0xff, 0xd8, 0xff, 0xda, 0, 2, 0xff, 0xd9])], Infinity],
    ['markers that cannot be followed', [Buffer.concat([demo.subarray(0, 20), Buffer.from([0x12, 0x34]), demo.subarray(20)])], Infinity],
    ['four components (CMYK)', [components(2576, 2576, 4)], (2576 * 2576 * 4) / 3],
    ['five components', [components(16, 16, 5)], Infinity],
    ['fifteen components', [components(2576, 2576, 15)], Infinity],
    ['no component', [components(16, 16, 0)], Infinity],
    // Segments the decoder reads field by field must hold exactly what their lengths say, or
    // the decoder reads other segments than these headers show.
    ['a short quantisation table hiding a large frame', [hiddenFrame()], Infinity],
    ...[[0xdb, 'a quantisation table'], [0xc4, 'a Huffman table'], [0xc0, 'a frame header'], [0xda, 'a scan header'],
      [0xdd, 'a restart interval']].map(([marker, what]) => [`${what} with bytes to spare`, [padded(restarting(16, 16), marker, 2)], Infinity]),
    ['a number of lines of three bytes', [withBefore(baseline(16, 16), Buffer.from([0xff, 0xdc, 0, 5, 0, 16, 0]))], Infinity],
    ['a segment running past the end', [unfinished(baseline(16, 16))], Infinity],
    // The decoder steps over application data and comments by their lengths and reads the rest
    // itself; any other marker is none it reads as these headers do.
    ...[[0xc3, 'a lossless frame'], [0xc5, 'a differential frame'], [0xc9, 'an arithmetic-coded frame']]
      .map(([marker, what]) => [what, [withBefore(baseline(16, 16), frame(marker, 16, 16))], Infinity]),
    ...[[0xcc, 'arithmetic conditioning'], [0xc8, 'a reserved frame marker'], [0xf0, 'a JPEG extension'], [0xde, 'a hierarchical progression'],
      [0x00, 'a stuffed zero']].map(([marker, what]) => [`${what} between segments`, [withBefore(baseline(16, 16), segment(marker, Buffer.alloc(2)))], Infinity]),
    ...[[0x01, 'a TEM marker'], [0xd0, 'a restart marker'], [0xd8, 'a second start of image']]
      .map(([marker, what]) => [`${what} between segments`, [withBefore(baseline(16, 16), Buffer.from([0xff, marker]))], Infinity]),
    ['a scan of a component twice', [scanNaming([1, 1], 1)], Infinity],
    ['a scan of a component not in the frame', [scanNaming([2], 1)], Infinity],
    // What encoders write around the headers stays readable.
    ['restart markers, a restart interval, application data and an empty comment', [restarting(40, 24)], (40 * 24) / 3],
    ['fill bytes before a marker', [withBefore(baseline(16, 16), Buffer.from([0xff, 0xff, 0xff]))], (16 * 16) / 3],
    ['a scan of three components', [scanNaming([3, 1, 2], 3)], 16 * 16],
    // libjpeg's cjpeg -sample 2x2 -optimize, then jpegtran -progressive -restart 1: ten scans,
    // Huffman tables between them, a restart marker every row of blocks.
    ['a progressive photo from libjpeg, with restart markers', [readFileSync(path.join(ROOT, 'test', 'photos', 'progressive.jpg'))], 96 * 64],
  ];
  for (const [what, photos, cost] of cases) assert.equal(decodingCost(photos), cost, what);
  // Eight of the largest colour photos the app sends fit one scan, and nothing more does.
  const eight = Array(MAX_PHOTOS_PER_SCAN).fill(largestPhoto());
  const largestFrame = components(2576, 2576, 3); // its headers: a frame and a scan of it
  assert.equal(decodingCost(eight), MAX_SCAN_COST);
  assert.ok(decodingCost([...eight, baseline(8, 8)]) > MAX_SCAN_COST);
  assert.ok(decodingCost([components(2576, 2576, 4), ...eight.slice(1)]) > MAX_SCAN_COST);
  // One photo costs at most two of them, however many frames it holds, so that no photo costs
  // a scan's worth: two frames of the largest fit, three do not.
  const frames = (n) => Buffer.concat([largestFrame, ...Array(n - 1).fill(largestFrame.subarray(2))]);
  assert.equal(decodingCost([frames(2)]), MAX_PHOTO_COST);
  assert.equal(decodingCost([frames(3)]), Infinity);
  assert.ok(decodingCost([components(2576, 2576, 4)]) < MAX_PHOTO_COST);
  assert.deepEqual(jpegLayout(progressive(100, 50, 3)), { frames: [{ width: 100, height: 50, components: 1 }], scans: 3 });
});

test("the decoder's memory bound holds the largest photos the app sends, and stops a larger frame before decoding it", () => {
  for (const [what, photo] of [['the largest colour photo', largestPhoto()], ['a four-component photo as large', adobeCmyk(2576, 2576)]]) {
    const image = decode(photo);
    assert.deepEqual([image.width, image.height], [2576, 2576], what);
  }
  // Past the headers' checks (as a decoder bug might let it), fifteen components of the largest
  // frame are refused when their blocks are asked for, before any of them is decoded.
  assert.throws(() => jpeg.decode(hiddenFrame(), { ...DECODE_LIMITS, useTArray: true }), /maxMemoryUsageInMB/);
});

test('a reading past its time limit is stopped; a fresh worker reads the next', async (t) => {
  const reader = new PhotoReader({ workers: 1, timeLimitMs: 100 });
  t.after(() => reader.close());
  // Refused as too long, not answered: the limit ended the reading before its decoding did (how
  // soon after the limit the refusal comes is the machine's business, not the reader's).
  await assert.rejects(reader.read([slowPhoto, slowPhoto]), /too long/);
  const { prints, match } = await reader.read([baseline(16, 16)], { timeLimitMs: 30_000 });
  assert.equal(prints.length, 1);
  assert.equal(prints[0].aspect, 1);
  assert.equal(match, -1);
});

test('the time limit counts from arrival: a reading that had to wait is refused as busy, never as too slow', async (t) => {
  const reader = new PhotoReader({ workers: 1 });
  t.after(() => reader.close());
  // Its limit ends while it waits.
  let slowEnded = false;
  reader.read([slowPhoto, slowPhoto], { timeLimitMs: 30_000 }).catch(() => {}).finally(() => { slowEnded = true; });
  await assert.rejects(reader.read([baseline(16, 16)], { timeLimitMs: 100 }), ReaderBusy);
  assert.equal(slowEnded, false, 'refused at its limit, while the worker was still busy');
  await reader.close();

  // Its limit ends soon after the worker came free: what is left of it is no fair try.
  const fresh = new PhotoReader({ workers: 1 });
  t.after(() => fresh.close());
  const first = fresh.read([slowPhoto, slowPhoto], { timeLimitMs: 200 });
  const second = fresh.read([slowPhoto, slowPhoto], { timeLimitMs: 200 });
  await assert.rejects(first, /too long/);
  await assert.rejects(second, ReaderBusy);
});

test('a member has at most two readings waiting or running; the next is refused at once, and taken once one ends', async (t) => {
  const reader = new PhotoReader({ workers: 1 });
  t.after(() => reader.close());
  const running = reader.read([slowPhoto], { owner: 'anna', timeLimitMs: 200 });
  const waiting = reader.read([baseline(16, 16)], { owner: 'anna' });
  await assert.rejects(reader.read([baseline(16, 16)], { owner: 'anna' }), TooManyReadings);
  // Another member, and the service's own readings, are not counted with hers.
  const ben = reader.read([baseline(16, 16)], { owner: 'ben' });
  const own = reader.read([baseline(16, 16)]);
  await Promise.allSettled([running]);
  await Promise.all([waiting, ben, own]);
  assert.equal((await reader.read([baseline(16, 16)], { owner: 'anna' })).prints.length, 1);
});

test('a slow reading holds up no other: readings run side by side', async (t) => {
  const reader = new PhotoReader({ workers: 2 });
  t.after(() => reader.close());
  const order = [];
  const slow = reader.read([slowPhoto]).then(() => order.push('slow'));
  const quick = reader.read([baseline(16, 16)]).then(() => order.push('quick'));
  await Promise.all([slow, quick]);
  assert.deepEqual(order, ['quick', 'slow']);
});

test('the first photo near a known print is named, and the photos after it are not read', async (t) => {
  const reader = new PhotoReader({ workers: 1 });
  t.after(() => reader.close());
  const demo = readFileSync(path.join(ROOT, 'data', 'receipts', 'cafe.jpg'));
  const [print] = (await reader.read([demo])).prints;
  const found = await reader.read([baseline(16, 16), demo, demo], { known: [print], tolerance: 2.5 });
  assert.equal(found.match, 0);
  assert.equal(found.prints[0].aspect, 1);
  assert.equal(found.prints.length, 2, 'reading stopped at the match');
});

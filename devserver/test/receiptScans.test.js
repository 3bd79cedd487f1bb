import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import { spawn } from 'node:child_process';
import { availableParallelism, loadavg } from 'node:os';
import path from 'node:path';
import { randomUUID } from 'node:crypto';
import { start, signIn, api, ANNA, BEN, CLARA, seed, ROOT, demoUser, WAIT_LIMIT_MS } from './helpers.js';
import { assertListError, assertObjectError } from './records.js';
import { decode, encode, scaleTo, drawReceipt } from '../src/receiptPhotos.js';
import {
  BUSY, MAX_NEW_TAGS_PER_SAVE, MAX_SEGMENT_BYTES, MAX_SEGMENTS, TOO_MANY, UNREADABLE,
} from '../src/routes/receiptScans.js';
import { MAX_PAGE_SIZE, MAX_TAGS_PER_GROUP, TOO_MANY_TAGS } from '../src/rules.js';
import { MAX_SCANS } from '../src/receiptPhotos.js';
import {
  components, largestPhoto, photoOfSize, progressive, twoFrames,
} from './jpegs.js';

const home = seed.groups.find((g) => g.name === 'Household');
const personal = seed.groups.find((g) => g.name === 'Anna personal');
const accountNamed = (name) => seed.accounts.find((a) => a.groupId === home.id && a.name === name);
const tagNamed = (name) => seed.tags.find((t) => t.groupId === home.id && t.name === name);
const photo = (name) => readFileSync(path.join(ROOT, 'data', 'receipts', `${name}.jpg`));

let server;
let anna; let ben; let clara;
let tokens;

before(async () => {
  server = await start();
  tokens = await Promise.all([ANNA, BEN, CLARA].map((e) => signIn(server.origin, e)));
  [anna, ben, clara] = tokens.map((t) => api(server.origin, t.body.access_token));
});
after(async () => { await server.close(); });

// The app's scan request: "scanId", "groupId", then the photos as "segments".
function scanBody({ scanId = randomUUID(), groupId = home.id, segments = [photo('groceries')], type = 'image/jpeg', fields = {} } = {}) {
  const boundary = `----pennafor${randomUUID()}`;
  const chunks = [];
  const text = (name, value) => chunks.push(Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="${name}"\r\n\r\n${value}\r\n`));
  if (scanId !== null) text('scanId', scanId);
  if (groupId !== null) text('groupId', groupId);
  for (const [k, v] of Object.entries(fields)) text(k, v);
  segments.forEach((data, i) => {
    chunks.push(Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="segments"; filename="segment-${i + 1}.jpg"\r\nContent-Type: ${type}\r\n\r\n`));
    chunks.push(data, Buffer.from('\r\n'));
  });
  chunks.push(Buffer.from(`--${boundary}--\r\n`));
  return { body: Buffer.concat(chunks), type: `multipart/form-data; boundary=${boundary}`, scanId };
}
async function scan(call, options) {
  const b = scanBody(options);
  const r = await call('POST', '/receipt-scans', new Uint8Array(b.body), { 'content-type': b.type });
  return { ...r, scanId: b.scanId };
}
// A scan the service refuses before it has read the whole body: its answer, read as soon as it
// comes. (fetch reads it only once it has sent the whole body; on a busy machine the service
// may have closed the connection by then, and the answer is lost with it.)
function refusedScan(token, options) {
  const b = scanBody(options);
  return new Promise((resolve, reject) => {
    const req = http.request(`${server.origin}/receipt-scans`, {
      method: 'POST',
      headers: { authorization: `Bearer ${token}`, 'content-type': b.type, 'content-length': b.body.length },
    });
    const timer = setTimeout(() => { req.destroy(); reject(new Error('no answer to the scan')); }, WAIT_LIMIT_MS);
    req.on('response', (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        clearTimeout(timer);
        req.destroy();
        resolve({ status: res.statusCode, body: JSON.parse(Buffer.concat(chunks).toString('utf8')) });
      });
    });
    // Sending the rest may fail once the answer has come: that is the answer's to tell.
    req.on('error', (err) => { if (err.code !== 'ECONNRESET' && err.code !== 'EPIPE') reject(err); });
    req.end(b.body);
  });
}
const who = (i) => demoUser([ANNA, BEN, CLARA][i]);

// Busy loops in processes of their own, as many as make one a core with what the machine runs
// already (its load over the last minute); the returned function ends them.
function busyLoops(t) {
  const count = Math.max(0, availableParallelism() - Math.round(loadavg()[0]));
  const loops = Array.from({ length: count }, () => spawn(process.execPath, ['-e', 'for (;;);'], { stdio: 'ignore' }));
  const stop = () => { for (const loop of loops) loop.kill('SIGKILL'); };
  t.after(stop);
  return stop;
}

// A commit of every proposed event of a reading, on its account, with its proposed tags.
function commitOf(reading, overrides = {}) {
  const newTags = [];
  const events = reading.events.map((c) => ({
    id: randomUUID(), subject: c.subject.text, amount: c.amount.value, forDate: reading.receipt.date.value, notes: '',
    transactionAccountId: reading.receipt.account.accountId,
    tags: c.tags.map((t) => {
      if (t.tagId) return t.tagId;
      let tag = newTags.find((n) => n.name === t.proposal.name);
      if (!tag) { tag = { id: randomUUID(), name: t.proposal.name, iconId: null }; newTags.push(tag); }
      return tag.id;
    }),
    isHidden: false, receiptAmount: c.amount.value, ...(c.measures ? { measures: c.measures } : {}),
  }));
  return { groupId: home.id, newTags, newAccounts: [], events, receiptCurrencyCode: reading.receipt.currency.code, ...overrides };
}
// The group's events carrying that scan id, as the events list gives them.
async function listed(call, scanId) {
  const found = [];
  for (let page = 0; ; page += 1) {
    const r = await call('GET', `/groups/${home.id}/transactions/paged?pageIndex=${page}&pageSize=200`);
    assert.equal(r.status, 200);
    found.push(...r.body.items.filter((e) => e.receiptScanId === scanId));
    if (r.body.items.length < 200) return found;
  }
}

describe('terms', () => {
  test('a user who has not accepted cannot scan until the current version is accepted', async () => {
    const refused = await scan(ben);
    assert.equal(refused.status, 403);
    assert.equal(refused.body.error, 'terms_not_accepted');
    for (const body of [{ version: 2 }, { version: '1' }, {}]) {
      const r = await ben('POST', '/receipt-scans/terms-accept', body);
      assert.equal(r.status, 400, JSON.stringify(body));
      assertListError(r.body);
    }
    assert.equal((await ben('GET', '/receipt-scans/availability')).body.termsAccepted, false);
    assert.equal((await ben('POST', '/receipt-scans/terms-accept', { version: 1 })).status, 204);
    assert.equal((await ben('GET', '/receipt-scans/availability')).body.termsAccepted, true);
  });

  test('a scanning-off user is told so by the availability and by a scan', async () => {
    const state = server.store.userState(who(0).id);
    state.receiptScanning = 'disabled';
    try {
      const a = await anna('GET', '/receipt-scans/availability');
      assert.equal(a.body.state, 'disabled');
      assert.ok(a.body.message);
      const r = await scan(anna);
      assert.equal(r.status, 403);
      assert.equal(r.body.error, 'receipt_scanning_disabled');
    } finally {
      delete state.receiptScanning;
    }
  });
});

describe('reading photos', () => {
  test('the grocery receipt is read with the group ids, proposals, a discount, a location and a matching total', async () => {
    const r = await scan(anna);
    assert.equal(r.status, 200);
    assert.equal(r.body.scanId, r.scanId);
    assert.equal(r.body.outcome, 'ok');
    const { receipt, events, totalCheck } = r.body;
    assert.equal(receipt.account.accountId, accountNamed('Joint checking').id);
    assert.equal(receipt.currency.code, 'EUR');
    assert.equal(receipt.date.value, '2026-12-10');
    assert.deepEqual(receipt.discount, { amount: 0.28, percent: null });
    assert.equal(typeof receipt.location.latitude, 'number');
    assert.deepEqual(events[0].tags, [{ tagId: tagNamed('Groceries').id }, { tagId: tagNamed('FreshMart').id }]);
    assert.deepEqual(events[1].tags[1], { proposal: { name: 'Dairy', iconHint: '', iconId: null } });
    assert.equal(events[2].discountPercent, 10);
    assert.equal(totalCheck.status, 'ok');
    assert.equal(totalCheck.receiptTotal, -9.78);
  });

  test('the cafe photo scaled to 2576 px at quality 85 is still recognised', async () => {
    const scaled = encode(scaleTo(decode(photo('cafe')), 2576), 85);
    const r = await scan(anna, { segments: [scaled] });
    assert.equal(r.status, 200);
    assert.equal(r.body.receipt.currency.code, 'USD');
    assert.equal(r.body.receipt.account.accountId, accountNamed('Joint checking').id);
    assert.equal(r.body.totalCheck.status, 'mismatch');
    assert.equal(r.body.events[2].amount.printedNeedsReview, true);
    assert.deepEqual(r.body.events[1].tags[1], { proposal: { name: 'Pastries', iconHint: '', iconId: null } });
  });

  test('the blurred receipt asks for a retake', async () => {
    const r = await scan(anna, { segments: [photo('blurred')] });
    assert.equal(r.status, 200);
    assert.equal(r.body.outcome, 'retake');
    assert.deepEqual(r.body.quality.issues, ['blur']);
    assert.deepEqual(r.body.events, []);
  });

  test('any other photo gets 422 saying the stand-in cannot read receipts', async () => {
    const other = encode(drawReceipt({ height: 900, lines: ['^SOME OTHER SHOP', '', ['BANANAS', '1.99'], ['TOTAL', '1.99']] }), 85);
    for (const segments of [[other], [Buffer.from([0xff, 0xd8, 0xff, 0xe0, 1, 2, 3, 4])]]) {
      const r = await scan(anna, { segments });
      assert.equal(r.status, 422);
      assertListError(r.body);
      assert.equal(r.body[0].errorCode, 'receipt_unreadable');
      assert.equal(r.body[0].errorMessage, UNREADABLE);
    }
  });

  test('a photo whose header states more pixels than the app sends is refused at once, without decoding it', async (t) => {
    // A valid small JPEG with the size in its frame header (SOF0) edited.
    const small = encode(drawReceipt({ width: 16, height: 16, margin: 2, top: 0, lines: [] }), 85);
    const stating = (width, height) => {
      const data = Buffer.from(small);
      const sof = data.indexOf(Buffer.from([0xff, 0xc0]));
      data.writeUInt16BE(height, sof + 5);
      data.writeUInt16BE(width, sof + 7);
      return data;
    };
    assert.equal(small.length < 1000 && decode(stating(16, 16)).width, 16, 'the edit keeps a readable JPEG');
    await scan(anna); // the demo receipts' prints are ready
    const largestFrame = components(2576, 2576, 3); // its headers: a frame and a scan of it
    const cases = [
      ['one of 6000 x 6000', [stating(6000, 6000)]],
      ['eight of 6000 x 6000', Array.from({ length: 8 }, () => stating(6000, 6000))],
      ['an edge one pixel longer than the app makes', [stating(2577, 100)]],
      ['more than the pixels of a request in all', [...Array.from({ length: 7 }, () => stating(2576, 2576)), components(2576, 2576, 4)]],
      ['no frame header', [Buffer.concat([small.subarray(0, 2), Buffer.from([0xff, 0xd9])])]],
      ['fifteen colour components, fewer than a scan may cost', [components(1024, 1024, 15)]],
      ['eight photos of four components, more than a scan may cost', Array.from({ length: 8 }, () => components(2576, 2576, 4))],
      ['three frames of the largest in one photo, more than a photo may cost', [Buffer.concat([largestFrame, largestFrame.subarray(2), largestFrame.subarray(2)])]],
    ];
    // Refused from the headers alone: the photos never reach the reader.
    let reads = 0;
    const reader = server.photoReader;
    reader.read = (...args) => { reads += 1; return Object.getPrototypeOf(reader).read.apply(reader, args); };
    t.after(() => { delete reader.read; });
    for (const [what, segments] of cases) {
      const r = await scan(anna, { segments });
      assert.equal(r.status, 422, what);
      assert.equal(r.body[0].errorCode, 'receipt_unreadable', what);
      assert.equal(reads, 0, `${what}: not decoded`);
    }
    assert.equal((await scan(anna, { segments: [small] })).status, 422);
    assert.equal(reads, 1, 'a photo the app could send is read');
  });

  test('a long receipt in up to eight photos is read, beside a busy machine too', async (t) => {
    // A service of its own whose readings have all the time they take: what is tried here is
    // that eight photos' worth is read, not how fast this machine reads them (the time limit's
    // figures are beside it in photoReader.js).
    const own = await start({ scanTimeLimitMs: 10 * 60_000 });
    t.after(() => own.close());
    const call = api(own.origin, (await signIn(own.origin, ANNA)).body.access_token, { answerTimeoutMs: 10 * 60_000 });
    assert.equal((await call('POST', '/receipt-scans/terms-accept', { version: 1 })).status, 204);
    const tall = (name) => encode(scaleTo(decode(photo(name)), 2576), 85); // receipts are taller than wide
    // [what, photos, the currency of the receipt read, with busy loops beside]
    const cases = [
      ['the three demo receipts, each 2,576 px tall', ['groceries', 'cafe', 'blurred'].map(tall), 'EUR'],
      ['seven of the largest photos, then a demo receipt', [...Array.from({ length: 7 }, () => largestPhoto()), photo('cafe')], 'USD', true],
    ];
    for (const [what, segments, currency, busy] of cases) {
      const stop = busy ? busyLoops(t) : () => {};
      try {
        const r = await scan(call, { segments });
        assert.equal(r.status, 200, `${what}: ${r.text}`);
        assert.equal(r.body.receipt.currency.code, currency, what);
      } finally {
        stop();
      }
    }
  });

  test('a photo that would take seconds to decode is refused at once, and a read alongside is answered', async () => {
    await scan(anna); // the demo receipts' prints are ready
    const cases = [
      ['a 16 x 16 frame, then a 7700 x 7700 one', [twoFrames()]],
      ['a progressive photo of 20,000 scans', [progressive(800, 800, 20_000)]],
    ];
    for (const [what, segments] of cases) {
      const started = performance.now();
      const scanning = scan(anna, { segments });
      const read = await anna('GET', `/groups/${home.id}/transactions/count`);
      const readMs = performance.now() - started;
      const r = await scanning;
      const ms = performance.now() - started;
      assert.equal(r.status, 422, what);
      assert.equal(r.body[0].errorCode, 'receipt_unreadable', what);
      assert.equal(read.status, 200, what);
      assert.ok(ms < 1000, `${what}: refused after ${ms.toFixed(0)} ms`);
      assert.ok(readMs < 1000, `${what}: the read alongside took ${readMs.toFixed(0)} ms`);
    }
  });

  test('while a photo is decoded, other requests are answered at once', async () => {
    const photo = largestPhoto();
    await scan(anna);
    let scanned = false;
    const scanning = scan(anna, { segments: [photo] }).finally(() => { scanned = true; });
    const reads = [];
    while (!scanned) {
      const started = performance.now();
      assert.equal((await anna('GET', '/receipt-scans/availability')).status, 200);
      reads.push(performance.now() - started);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    assert.equal((await scanning).status, 422, 'decoded, and not a demo receipt');
    assert.ok(reads.length >= 3, `${reads.length} reads while the photo was decoded`);
    assert.ok(Math.max(...reads) < 750, `the slowest read took ${Math.max(...reads).toFixed(0)} ms`);
  });

  test('requests are checked: form, ids, photos, sizes and roles', async () => {
    const cases = [
      [{ scanId: randomUUID().toUpperCase() }, 400],
      [{ scanId: 'not-a-uuid' }, 400],
      [{ scanId: null }, 400],
      [{ segments: [] }, 400],
      [{ segments: Array.from({ length: 9 }, () => photo('groceries')) }, 400],
      [{ type: 'image/png' }, 400],
      [{ segments: [Buffer.from('GIF89a not a jpeg')] }, 400],
      [{ segments: [Buffer.concat([Buffer.from([0xff, 0xd8, 0xff]), Buffer.alloc(5 * 1024 * 1024)])] }, 413],
      [{ groupId: personal.id, call: () => ben }, 403],
      [{ call: () => clara }, 403],
    ];
    for (const [options, status] of cases) {
      const { call, ...rest } = options;
      const r = await scan((call ?? (() => anna))(), rest);
      assert.equal(r.status, status, JSON.stringify(Object.keys(rest)));
      if (status === 400) assertListError(r.body); else assertObjectError(r.body);
    }
    const json = await anna('POST', '/receipt-scans', { scanId: randomUUID(), groupId: home.id });
    assert.equal(json.status, 400);
    const huge = await refusedScan(tokens[0].body.access_token, { segments: Array.from({ length: 8 }, () => Buffer.concat([Buffer.from([0xff, 0xd8, 0xff]), Buffer.alloc(5.2 * 1024 * 1024)])) });
    assert.equal(huge.status, 413);
    // Eight photos of the largest size with their fields: the body is taken in, the photos read.
    const full = await scan(anna, { segments: Array.from({ length: MAX_SEGMENTS }, () => photoOfSize(MAX_SEGMENT_BYTES, 0)) });
    assert.equal(full.status, 422, full.text);
    assert.equal(full.body[0].errorCode, 'receipt_unreadable');
  });
});

describe('a busy photo reader', () => {
  // One worker and a two-second limit; six photos that cost no more than a scan may, yet take
  // longer than half the limit to decode, so that what a waiting scan has left of its limit is
  // never enough.
  let busy;
  let calls;
  const slow = Array.from({ length: 6 }, () => progressive(2576, 2576, MAX_SCANS));
  before(async () => {
    busy = await start({ scanWorkers: 1, scanTimeLimitMs: 2000 });
    const signedIn = await Promise.all([ANNA, BEN].map((e) => signIn(busy.origin, e)));
    calls = signedIn.map((x) => api(busy.origin, x.body.access_token));
    busy.store.userState(who(1).id).receiptScanTermsAccepted = true;
    assert.equal((await scan(calls[0])).status, 200, 'the demo receipts are read');
  });
  after(async () => { await busy.close(); });

  // Holds the busy reader's next `count` readings until all of them have come (and, with
  // `refusals`, until that many further scans were refused a reading), then hands them to the
  // reader at once in the order they came: however long a busy machine takes over each request
  // before its photos are read, the readings meet in the reader (the first has the worker, the
  // others wait in line, all their limits counted from the same moment).
  function meetInTheReader(t, count, { refusals = 0 } = {}) {
    const reader = busy.photoReader;
    const held = [];
    let refused = 0;
    const release = () => {
      if (held.length < count || refused < refusals) return;
      delete reader.read;
      delete reader.reserve;
      for (const start of held) start();
    };
    reader.read = (...args) => new Promise((resolve, reject) => {
      held.push(() => Object.getPrototypeOf(reader).read.apply(reader, args).then(resolve, reject));
      release();
    });
    reader.reserve = (...args) => {
      try {
        return Object.getPrototypeOf(reader).reserve.apply(reader, args);
      } catch (err) {
        refused += 1;
        release();
        throw err;
      }
    };
    t.after(() => { delete reader.read; delete reader.reserve; });
  }

  test("a scan that waited for another member's is answered busy, never unreadable", async (t) => {
    meetInTheReader(t, 2);
    const answers = await Promise.all(calls.map((call) => scan(call, { segments: slow })));
    assert.deepEqual(answers.map((r) => r.status).sort(), [422, 503], 'the first read is too slow by itself; the other waited');
    const waited = answers.find((r) => r.status === 503);
    assertListError(waited.body);
    assert.deepEqual(waited.body, [{ errorCode: 'receipt_reader_busy', errorMessage: BUSY }]);
  });

  test("a member's third scan at once is refused with 429 and a try-again message; once they are answered she may scan again", async (t) => {
    // The third is refused before its photos are read, while the first two wait to be read.
    meetInTheReader(t, 2, { refusals: 1 });
    const answers = await Promise.all([1, 2, 3].map(() => scan(calls[0], { segments: slow })));
    const refused = answers.filter((r) => r.status === 429);
    assert.equal(refused.length, 1, JSON.stringify(answers.map((r) => r.status)));
    assert.deepEqual(refused[0].body, [{ errorCode: 'too_many_scans', errorMessage: TOO_MANY }]);
    assert.match(TOO_MANY, /Try again/);
    for (const r of answers.filter((x) => x !== refused[0])) assert.ok([422, 503].includes(r.status), String(r.status));
    assert.notEqual((await scan(calls[0])).status, 429);
  });
});

describe('what is checked before the photos are read', () => {
  // A scan request that announces 30 MB but sends only `head`, then waits: the answer it gets
  // before sending more, or null when none comes within `ms`.
  function answerBeforeTheRest(token, head, ms = WAIT_LIMIT_MS) {
    const boundary = `----pennafor${randomUUID()}`;
    const bytes = typeof head === 'function' ? head(boundary) : Buffer.alloc(0);
    return new Promise((resolve, reject) => {
      const req = http.request(`${server.origin}/receipt-scans`, {
        method: 'POST',
        headers: {
          authorization: `Bearer ${token}`, 'content-type': `multipart/form-data; boundary=${boundary}`, 'content-length': 30 * 1024 * 1024,
        },
      });
      const timer = setTimeout(() => { req.destroy(); resolve(null); }, ms);
      req.on('response', (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => {
          clearTimeout(timer);
          req.destroy();
          resolve({ status: res.statusCode, body: JSON.parse(Buffer.concat(chunks).toString('utf8')) });
        });
      });
      req.on('error', (err) => { clearTimeout(timer); if (err.code !== 'ECONNRESET') reject(err); });
      req.flushHeaders();
      if (bytes.length) req.write(bytes);
    });
  }
  // The fields, then the start of the first photo.
  const fieldsThenPhoto = (groupId) => (boundary) => Buffer.concat([
    Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="scanId"\r\n\r\n${randomUUID()}\r\n`),
    Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="groupId"\r\n\r\n${groupId}\r\n`),
    Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="segments"; filename="segment-1.jpg"\r\nContent-Type: image/jpeg\r\n\r\n`),
    photo('groceries').subarray(0, 1000),
  ]);

  test('scanning switched off or terms not accepted: refused before any of the body is read', async () => {
    const annaState = server.store.userState(who(0).id);
    annaState.receiptScanning = 'disabled';
    try {
      const off = await answerBeforeTheRest(tokens[0].body.access_token);
      assert.equal(off?.status, 403);
      assert.equal(off.body.error, 'receipt_scanning_disabled');
    } finally {
      delete annaState.receiptScanning;
    }
    const noTerms = await answerBeforeTheRest(tokens[2].body.access_token);
    assert.equal(noTerms?.status, 403);
    assert.equal(noTerms.body.error, 'terms_not_accepted');
  });

  test('a role that may not add events in the named group: refused once the fields are read, before the photos', async () => {
    const claraState = server.store.userState(who(2).id);
    claraState.receiptScanTermsAccepted = true;
    try {
      const observer = await answerBeforeTheRest(tokens[2].body.access_token, fieldsThenPhoto(home.id));
      assert.equal(observer?.status, 403, 'an observer');
      assert.equal(observer.body.error, 'forbidden');
    } finally {
      claraState.receiptScanTermsAccepted = false;
    }
    server.store.userState(who(1).id).receiptScanTermsAccepted = true;
    const stranger = await answerBeforeTheRest(tokens[1].body.access_token, fieldsThenPhoto(personal.id));
    assert.equal(stranger?.status, 403, 'not a member');
    assert.equal(stranger.body.error, 'forbidden');
    // A member who may scan there is read on: no answer comes before the photos.
    assert.equal(await answerBeforeTheRest(tokens[0].body.access_token, fieldsThenPhoto(home.id), 300), null);
  });
});

describe('saving', () => {
  test('a commit stores the events with the scan id and new tags; the scan cannot be committed twice', async () => {
    const r = await scan(anna);
    const body = commitOf(r.body);
    const saved = await anna('POST', `/receipt-scans/${r.scanId}/commit`, body);
    assert.equal(saved.status, 200);
    assert.deepEqual(saved.body.eventIds, body.events.map((e) => e.id));
    assert.deepEqual(saved.body.tagIds, body.newTags.map((t) => t.id));
    const events = await listed(anna, r.scanId);
    assert.deepEqual(events.map((e) => e.subject).sort(), ['Apples', 'Dish soap', 'Milk', 'Oat biscuits']);
    const milk = events.find((e) => e.subject === 'Milk');
    assert.deepEqual(milk.measures, { quantity: null, weightGrams: null, volumeMl: 1000 });
    assert.equal(milk.amount, -1.29);
    assert.ok(milk.location);
    const tags = (await anna('GET', `/groups/${home.id}/tags`)).body;
    assert.ok(tags.some((t) => t.name === 'Dairy' && milk.tags.includes(t.id)));
    const back = await anna('GET', `/receipt-scans/${r.scanId}/events`);
    assert.equal(back.status, 200);
    assert.equal(back.body.currencyCode, 'EUR');
    assert.equal(back.body.receiptTotal, -9.78);
    assert.equal(back.body.receiptAmounts[milk.id], -1.29);
    assert.deepEqual(back.body.events.map((e) => e.id).sort(), body.events.map((e) => e.id).sort());
    const again = await anna('POST', `/receipt-scans/${r.scanId}/commit`, commitOf(r.body));
    assert.equal(again.status, 409);
    assertObjectError(again.body);
  });

  test('a commit is checked: own open scan, accounts, tags, days and amounts', async () => {
    const mine = await scan(anna);
    assert.equal((await ben('POST', `/receipt-scans/${mine.scanId}/commit`, commitOf(mine.body))).status, 409);
    assert.equal((await anna('POST', `/receipt-scans/${randomUUID()}/commit`, commitOf(mine.body))).status, 409);
    const bad = [
      (b) => { b.events[0].transactionAccountId = seed.accounts.find((a) => a.groupId === personal.id).id; },
      (b) => { b.events[0].tags = [randomUUID()]; },
      (b) => { b.events[0].forDate = '2026-02-30'; },
      (b) => { b.events[0].amount = 'twelve'; },
      (b) => { b.events[0].amount = null; },
      (b) => { b.groupId = personal.id; },
      (b) => { b.events = []; },
      (b) => { b.newAccounts = [{ id: randomUUID(), name: 'X', currencyCode: 'EUR' }]; },
      (b) => { b.newTags.push({ id: randomUUID(), name: 'groceries', iconId: null }); },
      (b) => { b.receiptCurrencyCode = 'XXX'; },
    ];
    for (const change of bad) {
      const body = commitOf(mine.body);
      change(body);
      const r = await anna('POST', `/receipt-scans/${mine.scanId}/commit`, body);
      assert.equal(r.status, 400, change.toString());
      assertListError(r.body);
    }
    assert.equal((await listed(anna, mine.scanId)).length, 0);
  });

  test("a save's new tags stay within the group's cap, and a tag named twice in an event is stored once", async () => {
    const s = server.store.state;
    const room = (left) => {
      s.tags = s.tags.filter((t) => !t.filler);
      const held = s.tags.filter((t) => t.groupId === home.id).length;
      s.tags.push(...Array.from({ length: MAX_TAGS_PER_GROUP - held - left }, (_, i) => ({
        id: randomUUID(), groupId: home.id, name: `Filler ${i}`, createdOn: '2026-01-01T00:00:00Z', createdByUserId: who(0).id, filler: true,
      })));
    };
    try {
      const r = await scan(anna);
      const body = commitOf(r.body);
      body.newTags.push(...['Capped one', 'Capped two'].map((name) => ({ id: randomUUID(), name, iconId: null })));
      room(body.newTags.length - 1);
      const refused = await anna('POST', `/receipt-scans/${r.scanId}/commit`, body);
      assert.equal(refused.status, 400);
      assert.deepEqual(refused.body, [{ errorCode: 'too_many_tags', errorMessage: TOO_MANY_TAGS }]);
      assert.equal((await listed(anna, r.scanId)).length, 0);
      room(body.newTags.length + 1);
      const [first] = body.events;
      first.tags = [first.tags[0], first.tags[0], ...first.tags];
      assert.equal((await anna('POST', `/receipt-scans/${r.scanId}/commit`, body)).status, 200);
      const stored = async () => (await listed(anna, r.scanId)).find((e) => e.id === first.id).tags;
      assert.deepEqual(await stored(), [...new Set(first.tags)]);

      const newTags = [{ id: randomUUID(), name: 'Over one' }, { id: randomUUID(), name: 'Over two' }];
      const edit = { groupId: home.id, newTags, events: [{ ...first, tags: [newTags[0].id, newTags[0].id] }], deletedEventIds: [] };
      const over = await anna('PUT', `/receipt-scans/${r.scanId}/events`, edit);
      assert.equal(over.status, 400);
      assert.deepEqual(over.body, [{ errorCode: 'too_many_tags', errorMessage: TOO_MANY_TAGS }]);
      assert.equal((await anna('PUT', `/receipt-scans/${r.scanId}/events`, { ...edit, newTags: newTags.slice(0, 1) })).status, 200);
      assert.deepEqual(await stored(), [newTags[0].id]);
    } finally {
      s.tags = s.tags.filter((t) => !t.filler);
    }
  });

  test(`a save holds at most ${MAX_PAGE_SIZE} events and ${MAX_NEW_TAGS_PER_SAVE} new tags; a larger one stores nothing`, async () => {
    const r = await scan(anna);
    const base = commitOf(r.body);
    const sized = (events, newTags) => {
      const tags = Array.from({ length: newTags }, (_, i) => ({ id: randomUUID(), name: `Sized ${events} ${newTags} ${i}`, iconId: null }));
      const lines = Array.from({ length: events }, (_, i) => ({ ...base.events[i % base.events.length], id: randomUUID(), tags: [] }));
      if (tags.length) lines[0].tags = tags.map((t) => t.id);
      return { ...base, newTags: tags, events: lines };
    };
    const tooManyEvents = (n) => ({ errorCode: 'invalid_events', errorMessage: `A receipt can be saved with at most 500 events; this one has ${n}.` });
    const tooManyTags = (n) => ({ errorCode: 'invalid_newTags', errorMessage: `A receipt can add at most 100 new tags; this one adds ${n}.` });
    const tagCount = async () => (await anna('GET', `/groups/${home.id}/tags`)).body.length;
    const tagsBefore = await tagCount();
    // [events, new tags, the refusal]
    const refused = [
      [MAX_PAGE_SIZE + 1, 0, [tooManyEvents(501)]],
      [1, MAX_NEW_TAGS_PER_SAVE + 1, [tooManyTags(101)]],
      [MAX_PAGE_SIZE + 1, MAX_NEW_TAGS_PER_SAVE + 1, [tooManyEvents(501), tooManyTags(101)]],
    ];
    for (const [events, newTags, failures] of refused) {
      const what = `${events} events, ${newTags} new tags`;
      const answer = await anna('POST', `/receipt-scans/${r.scanId}/commit`, sized(events, newTags));
      assert.equal(answer.status, 400, what);
      assert.deepEqual(answer.body, failures, what);
    }
    assert.equal((await listed(anna, r.scanId)).length, 0);
    assert.equal(await tagCount(), tagsBefore);

    const body = sized(MAX_PAGE_SIZE, MAX_NEW_TAGS_PER_SAVE);
    assert.equal((await anna('POST', `/receipt-scans/${r.scanId}/commit`, body)).status, 200);
    assert.equal((await listed(anna, r.scanId)).length, MAX_PAGE_SIZE);
    assert.equal(await tagCount(), tagsBefore + MAX_NEW_TAGS_PER_SAVE);

    const edit = { groupId: home.id, newTags: sized(1, MAX_NEW_TAGS_PER_SAVE + 1).newTags, events: [], deletedEventIds: [] };
    const over = await anna('PUT', `/receipt-scans/${r.scanId}/events`, edit);
    assert.equal(over.status, 400);
    assert.deepEqual(over.body, [tooManyTags(101)]);
    assert.equal(await tagCount(), tagsBefore + MAX_NEW_TAGS_PER_SAVE);
  });

  test('an unsaved scan can be discarded and expires after an hour', async () => {
    const r = await scan(anna);
    assert.equal((await ben('DELETE', `/receipt-scans/${r.scanId}`)).status, 409);
    assert.equal((await anna('DELETE', `/receipt-scans/${r.scanId}`)).status, 204);
    assert.equal((await anna('POST', `/receipt-scans/${r.scanId}/commit`, commitOf(r.body))).status, 409);
    const old = await scan(anna);
    server.store.state.receiptScans.find((x) => x.id === old.scanId).readOn = new Date(Date.now() - 61 * 60 * 1000).toISOString();
    assert.equal((await anna('POST', `/receipt-scans/${old.scanId}/commit`, commitOf(old.body))).status, 409);
  });
});

describe('editing a saved batch', () => {
  test('PUT changes events, keeps or clears measures, deletes the removed ones', async () => {
    const r = await scan(anna);
    const body = commitOf(r.body);
    await anna('POST', `/receipt-scans/${r.scanId}/commit`, body);
    const [apples, milk, biscuits, soap] = body.events;
    const update = {
      groupId: home.id, newTags: [{ id: randomUUID(), name: 'Fruit', iconId: null, kind: 'category' }],
      events: [
        { ...apples, subject: 'Green apples', amount: -3.2, tags: [...apples.tags] },
        { ...milk, measures: { quantity: null, weightGrams: null, volumeMl: null } },
        { ...biscuits, measures: undefined },
      ],
      deletedEventIds: [soap.id],
      receiptCurrencyCode: 'EUR',
    };
    update.events[0].tags.push(update.newTags[0].id);
    const forbiddenForBen = await ben('PUT', `/receipt-scans/${r.scanId}/events`, update);
    assert.equal(forbiddenForBen.status, 403);
    const outsider = { ...update, deletedEventIds: [randomUUID()] };
    assert.equal((await anna('PUT', `/receipt-scans/${r.scanId}/events`, outsider)).status, 400);

    const saved = await anna('PUT', `/receipt-scans/${r.scanId}/events`, update);
    assert.equal(saved.status, 200);
    assert.deepEqual(saved.body.updatedEventIds, [apples.id, milk.id, biscuits.id]);
    assert.deepEqual(saved.body.deletedEventIds, [soap.id]);
    assert.deepEqual(saved.body.tagIds, [update.newTags[0].id]);
    const events = await listed(anna, r.scanId);
    assert.equal(events.length, 3);
    const byId = Object.fromEntries(events.map((e) => [e.id, e]));
    assert.equal(byId[apples.id].subject, 'Green apples');
    assert.equal(byId[apples.id].amount, -3.2);
    assert.deepEqual(byId[apples.id].measures, { quantity: null, weightGrams: 1500, volumeMl: null });
    assert.equal(byId[milk.id].measures, undefined);
    assert.equal(byId[soap.id], undefined);
    assert.equal((await anna('PUT', `/receipt-scans/${randomUUID()}/events`, update)).status, 404);
  });
});

describe('new ids of a save are all checked before anything is made', () => {
  const storedTag = seed.tags.find((t) => t.groupId === home.id);
  const tagsNamed = async (name) => (await anna('GET', `/groups/${home.id}/tags`)).body.filter((t) => t.name === name);
  // [what is wrong, the change to a commit with two new tags, status]
  const cases = [
    ['the last new tag has a stored id', (b) => { b.newTags.at(-1).id = storedTag.id; }, 409],
    ['the last new tag has an event id of the request', (b) => { b.newTags.at(-1).id = b.events[0].id; }, 400],
    ['two new tags share an id', (b) => { b.newTags.at(-1).id = b.newTags.at(-2).id.toUpperCase(); }, 400],
    ['an event has a stored id', (b) => { b.events[1].id = storedTag.id; }, 409],
  ];
  for (const [what, change, status] of cases) {
    test(`a commit where ${what}: ${status}, nothing is made, and the corrected retry is saved`, async () => {
      const r = await scan(anna);
      const body = commitOf(r.body);
      const names = [`Fresh ${randomUUID().slice(0, 6)}`, `Other ${randomUUID().slice(0, 6)}`];
      body.newTags.push(...names.map((name) => ({ id: randomUUID(), name, iconId: null })));
      const good = structuredClone(body);
      change(body);
      const refused = await anna('POST', `/receipt-scans/${r.scanId}/commit`, body);
      assert.equal(refused.status, status, JSON.stringify(refused.body));
      for (const name of names) assert.deepEqual(await tagsNamed(name), [], `no tag "${name}" was made`);
      assert.equal((await listed(anna, r.scanId)).length, 0, 'no event was made');
      const retried = await anna('POST', `/receipt-scans/${r.scanId}/commit`, good);
      assert.equal(retried.status, 200, JSON.stringify(retried.body));
      for (const name of names) assert.equal((await tagsNamed(name)).length, 1);
    });
  }

  test('a batch edit with a new tag of a stored id makes no tag; its retry works', async () => {
    const r = await scan(anna);
    const body = commitOf(r.body);
    assert.equal((await anna('POST', `/receipt-scans/${r.scanId}/commit`, body)).status, 200);
    const names = [`Kept ${randomUUID().slice(0, 6)}`, `Clash ${randomUUID().slice(0, 6)}`];
    const update = {
      groupId: home.id, newTags: names.map((name) => ({ id: randomUUID(), name, iconId: null })), events: [body.events[0]], deletedEventIds: [],
    };
    const good = structuredClone(update);
    for (const [id, status] of [[storedTag.id, 409], [body.events[1].id, 409], [update.newTags[0].id, 400]]) {
      const bad = structuredClone(update);
      bad.newTags[1].id = id;
      const refused = await anna('PUT', `/receipt-scans/${r.scanId}/events`, bad);
      assert.equal(refused.status, status, JSON.stringify(refused.body));
      for (const name of names) assert.deepEqual(await tagsNamed(name), [], `no tag "${name}" was made`);
    }
    assert.equal((await anna('PUT', `/receipt-scans/${r.scanId}/events`, good)).status, 200);
    for (const name of names) assert.equal((await tagsNamed(name)).length, 1);
  });
});

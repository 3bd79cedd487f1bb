// Small HTTP helpers shared by the provider routes, the REST API and the hub.
import { Readable } from 'node:stream';
import { walkSoon } from './slices.js';

export const MAX_JSON_BYTES = 1024 * 1024;
export const MAX_UPLOAD_BYTES = 10 * 1024 * 1024;
// How long a request body may pause between two of its pieces. A slow upload is never cut while
// it moves, however long it takes in all; one that stopped coming is.
export const BODY_PAUSE_MS = 60_000;
// How long a request body may take in all while it is read. The largest body the app sends (a
// receipt scan of 40 MiB) comes over the loopback in well under a second, and in a few seconds on
// a machine busy with builds; one still coming after two minutes came at under 350 kB/s, which
// only a sender that trickles on purpose does. Such a body holds its connection and its memory
// however steadily it moves, so it is cut.
export const BODY_TIME_MS = 120_000;

// An answer with a status and the object error body {"error", "message"}.
export class HttpError extends Error {
  constructor(status, error, message) {
    super(message);
    this.status = status;
    this.error = error;
  }
}

// An answer with the list error body [{"errorCode", "errorMessage"}, ...]: 400 unless told.
export class ValidationError extends Error {
  constructor(failures, status = 400) {
    super(failures.map((f) => f.errorMessage).join(' '));
    this.failures = failures;
    this.status = status;
  }
}

// A list error holding one failure, with its status; badRequest is the 400 one.
export const listError = (status, code, message) => new ValidationError([{ errorCode: code, errorMessage: message }], status);
export const badRequest = (code, message) => listError(400, code, message);
export const forbidden = (message = 'You may not do this in this group.') => new HttpError(403, 'forbidden', message);
export const notFound = (message = 'Not found.') => new HttpError(404, 'not_found', message);

export function sendJSON(res, status, body, headers = {}) {
  const text = JSON.stringify(body);
  res.writeHead(status, {
    'Content-Type': 'application/json; charset=utf-8',
    'Content-Length': Buffer.byteLength(text),
    'Cache-Control': 'no-store',
    ...headers,
  });
  res.end(text);
}

export function sendEmpty(res, status = 204) {
  res.writeHead(status, { 'Cache-Control': 'no-store' });
  res.end();
}

export function sendError(res, err) {
  if (err instanceof ValidationError) {
    sendJSON(res, err.status, err.failures);
  } else if (err instanceof HttpError) {
    // A body that stopped coming leaves its connection nothing more to carry.
    const headers = err.status === 401 ? { 'WWW-Authenticate': 'Bearer realm="pennafor"' } : err.status === 408 ? { Connection: 'close' } : {};
    sendJSON(res, err.status, { error: err.error, message: err.message }, headers);
  } else {
    sendJSON(res, 500, { error: 'internal', message: 'The server failed to answer the request.' });
  }
}

// The bytes of a body as they come: copied a piece at a time into one buffer that grows (twice as
// large each time) up to the size the request declares, or kept as pieces and joined at the end
// when it declares none. A body of megabytes copied whole at its end would hold up every other
// request while it is copied; one declared large and sent slowly (or never) holds no more than
// twice what has come: its first buffer is as large as its first piece, never what it declares.
// `room` (intake.js) is told of every byte kept before it is kept.

class Bytes {
  constructor(req, limit, room) {
    const declared = Number(req.headers['content-length']);
    this.declared = Number.isSafeInteger(declared) && declared > 0 && declared <= limit ? declared : undefined;
    this.whole = undefined; // the buffer filled so far, of a declared body
    this.chunks = [];
    this.size = 0;
    this.room = room;
    this.held = 0;
  }

  add(chunk) {
    if (this.declared !== undefined && this.size + chunk.length <= this.declared) {
      if (this.size + chunk.length > (this.whole?.length ?? 0)) this.grow(this.size + chunk.length);
      chunk.copy(this.whole, this.size);
    } else {
      this.hold(chunk.length);
      if (this.whole) this.chunks = [this.whole.subarray(0, this.size)];
      this.whole = undefined;
      this.declared = undefined;
      this.chunks.push(chunk);
    }
    this.size += chunk.length;
  }

  // The buffer made large enough for `needed` bytes.
  grow(needed) {
    const was = this.whole?.length ?? 0;
    const size = Math.min(this.declared, Math.max(needed, 2 * was));
    this.hold(size);
    const next = Buffer.allocUnsafeSlow(size);
    this.whole?.copy(next, 0, 0, this.size);
    this.whole = next;
    this.free(was);
  }

  hold(n) {
    this.room?.hold(n);
    this.held += n;
  }

  free(n) {
    this.room?.free(n);
    this.held -= n;
  }

  // What has come (a buffer of its own when all it declared came: see ownBuffer).
  get value() {
    if (this.whole) return this.whole.subarray(0, this.size);
    if (this.chunks.length > 1) this.chunks = [Buffer.concat(this.chunks)];
    return this.chunks[0] ?? Buffer.alloc(0);
  }

  drop() {
    this.whole = undefined;
    this.chunks = [];
    this.free(this.held);
  }
}

// The memory of `bytes` when nothing else lives in it, so that it may be handed to a worker
// rather than copied; else undefined.
export const ownBuffer = (bytes) => (bytes.byteOffset === 0 && bytes.buffer.byteLength === bytes.length ? bytes.buffer : undefined);

// The answer to a body that stopped coming, and to one still coming at its time bound; the
// connection is closed after either.
const stalled = () => new HttpError(408, 'body_stalled', 'The request body stopped coming.');
const tooSlow = () => new HttpError(408, 'body_too_slow', 'The request body came too slowly.');

// A size as a person reads it: whole MiB or KiB when it is one, with the bytes.
const sizeText = (bytes) => {
  const unit = bytes % (1024 * 1024) === 0 ? `${bytes / (1024 * 1024)} MiB` : bytes % 1024 === 0 ? `${bytes / 1024} KiB` : undefined;
  const exact = `${bytes.toLocaleString('en-US')} bytes`;
  return unit ? `${unit} (${exact})` : exact;
};

// The answer to a body past `limit`: the sentence clients know it by, then the bound it broke.
export const tooLarge = (limit) => new HttpError(413, 'too_large', `The request body is too large. This request takes at most ${sizeText(limit)}.`);

// Calls `stop()` once `ms` pass with no call of the returned function between; `cancel()` ends it.
function pauseWatch(ms, stop) {
  let timer;
  const moved = () => {
    clearTimeout(timer);
    timer = setTimeout(stop, ms);
    timer.unref();
  };
  moved.cancel = () => clearTimeout(timer);
  return moved;
}

// The time a body has been read, counted only while the service waits for it (`run()` to
// `halt()`): a body the service leaves unread meanwhile (its turn, a check between its parts) is
// not the sender's doing. `out()` is called once `limitMs` are spent. The request carries its clock
// while it is read (BODY_CLOCK), so that the connection bound (connections.js) can let the
// slowest go first.
export const BODY_CLOCK = Symbol('body clock');

class BodyClock {
  constructor(req, limitMs, out) {
    this.req = req;
    this.limitMs = limitMs;
    this.out = out;
    this.spentMs = 0;
    this.since = undefined; // when the running stretch began
    this.timer = undefined;
  }

  get running() { return this.since !== undefined; }

  spent(now = performance.now()) { return this.spentMs + (this.running ? now - this.since : 0); }

  run() {
    if (this.running) return;
    this.since = performance.now();
    this.req[BODY_CLOCK] = this;
    this.timer = setTimeout(this.out, Math.max(0, this.limitMs - this.spentMs));
    this.timer.unref();
  }

  halt() {
    if (!this.running) return;
    this.spentMs = this.spent();
    this.since = undefined;
    clearTimeout(this.timer);
    if (this.req[BODY_CLOCK] === this) delete this.req[BODY_CLOCK];
  }
}

// What comes of a body after its request is answered (a body never read, or refused part way) is
// let go by as it comes; once nothing has come on its connection for `pauseMs`, or it is still
// coming `timeMs` after the answer, the connection is closed, so that a sender that stalls or
// trickles holds none for good. Node lets such bytes go without telling of them: the connection's
// count of bytes read is looked at every `pauseMs`. The watch ends, with every listener it added,
// when the body has come or the connection closes: a kept-alive connection carries many requests.
export function closeWhenLeftoverStalls(req, res, { pauseMs = BODY_PAUSE_MS, timeMs = BODY_TIME_MS } = {}) {
  res.once('finish', () => {
    const { socket } = req;
    if (req.complete || !socket || socket.destroyed) return;
    let read = socket.bytesRead;
    const done = () => {
      clearInterval(looks);
      clearTimeout(cut);
      socket.off('close', done);
      req.off('end', done);
    };
    const close = () => { done(); socket.destroy(); };
    const looks = setInterval(() => {
      if (req.complete || socket.destroyed) done();
      else if (socket.bytesRead === read) close(); else read = socket.bytesRead;
    }, pauseMs);
    const cut = setTimeout(() => { if (req.complete) done(); else close(); }, timeMs);
    looks.unref();
    cut.unref();
    socket.once('close', done);
    req.once('end', done);
  });
}

// The whole body, up to `limit` bytes (413 beyond); a pause of more than `pauseMs` between its
// pieces, or more than `timeMs` in all, is a 408. `room`: the share of the body's bytes
// (intake.js), whose refusal ends it.
export function readBody(req, limit = MAX_JSON_BYTES, { pauseMs = BODY_PAUSE_MS, timeMs = BODY_TIME_MS, room } = {}) {
  return new Promise((resolve, reject) => {
    const bytes = new Bytes(req, limit, room);
    let failed = false;
    const fail = (err) => {
      if (failed) return;
      failed = true;
      moved.cancel();
      clock.halt();
      bytes.drop();
      reject(err);
    };
    const moved = pauseWatch(pauseMs, () => { fail(stalled()); req.resume(); });
    const clock = new BodyClock(req, timeMs, () => { fail(tooSlow()); req.resume(); });
    moved();
    clock.run();
    req.on('data', (chunk) => {
      if (failed) return;
      moved();
      if (bytes.size + chunk.length > limit) {
        fail(tooLarge(limit));
        req.resume();
        return;
      }
      try {
        bytes.add(chunk);
      } catch (err) {
        fail(err);
        req.resume();
      }
    });
    req.on('end', () => {
      if (failed) return;
      moved.cancel();
      clock.halt();
      resolve(bytes.value);
    });
    // A connection closed before the body's end (the sender gone, or let go by the connection
    // bound) ends the read at once, with all it held. Node tells of a sender gone first as the
    // request's error ("aborted"): a cut body is the sender's doing, as a stalled one is.
    req.on('error', (err) => fail(req.complete ? err : stalled()));
    req.on('close', () => { if (!req.complete) fail(stalled()); });
  });
}

// Whether a request comes with a body.
export const hasBody = (req) => Number(req.headers['content-length'] || 0) > 0 || Boolean(req.headers['transfer-encoding']);

// A form body (up to 64 kB); `options` as for readBody.
export async function readForm(req, options = {}) {
  const body = await readBody(req, 64 * 1024, options);
  return new URLSearchParams(body.toString('utf8'));
}

// A request whose body has been read already, as a request of its own for code that reads the
// body itself: the same head, the body given again from memory.
export function replayed(req, body) {
  const copy = new Readable({ read() {} });
  copy.push(body);
  copy.push(null);
  for (const key of ['headers', 'rawHeaders', 'method', 'url', 'httpVersion', 'httpVersionMajor', 'httpVersionMinor', 'socket', 'complete']) {
    copy[key] = req[key];
  }
  copy.connection = req.socket;
  return copy;
}

// Reads a JSON body; a missing or unreadable body is a 400 with the list error form.
export async function readJSON(req, options = {}) {
  const type = String(req.headers['content-type'] || '');
  const body = await readBody(req, MAX_JSON_BYTES, options);
  if (!type.toLowerCase().startsWith('application/json')) {
    throw badRequest('invalid_body', 'The request body must be JSON (Content-Type application/json).');
  }
  const text = body.toString('utf8');
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    throw badRequest('invalid_json', 'The request body is not valid JSON.');
  }
  // Decoding bytes never yields a lone surrogate (bad bytes become U+FFFD), so only a
  // \uD800-\uDFFF escape can bring one in: without such an escape there is nothing to walk.
  if (SURROGATE_ESCAPE.test(text) && !wellFormed(value)) {
    throw badRequest('invalid_body', 'The request body holds text that is not well-formed Unicode (an unpaired surrogate).');
  }
  return value;
}

const SURROGATE_ESCAPE = /\\u[dD][89a-fA-F]/;

// Whether every string of a parsed JSON value, keys included, is well-formed Unicode. JSON
// lets a "\ud800" escape stand alone; stored, such text makes every later answer that carries
// it unreadable to a strict reader. Walked without recursion: a body may nest deeply.
function wellFormed(value) {
  const pending = [value];
  while (pending.length) {
    const v = pending.pop();
    if (typeof v === 'string') {
      if (!v.isWellFormed()) return false;
    } else if (Array.isArray(v)) {
      for (const item of v) pending.push(item);
    } else if (v !== null && typeof v === 'object') {
      for (const key of Object.keys(v)) {
        if (!key.isWellFormed()) return false;
        pending.push(v[key]);
      }
    }
  }
  return true;
}

// Reads a request body as it comes: `until(test)` stops once what came so far passes `test` (or
// the body ended), `rest()` reads on to the end, `discard()` lets whatever is left go by unkept.
// More than `limit` bytes in all is a 413; a pause of more than `pauseMs` while the body is read,
// or more than `timeMs` spent reading it in all, is a 408; `room` as for readBody.
export class BodyReader {
  constructor(req, limit, { pauseMs = BODY_PAUSE_MS, timeMs = BODY_TIME_MS, room } = {}) {
    this.req = req;
    this.limit = limit;
    this.received = new Bytes(req, limit, room);
    this.size = 0;
    this.ended = false;
    this.failure = undefined;
    this.wake = undefined;
    this.moved = pauseWatch(pauseMs, () => {
      this.failure ??= stalled();
      this.notify();
    });
    this.clock = new BodyClock(req, timeMs, () => {
      this.failure ??= tooSlow();
      this.notify();
    });
    req.pause();
    this.reading = false; // while until() waits for the body
    this.onData = (chunk) => {
      if (this.reading) this.moved();
      this.size += chunk.length;
      if (this.size > limit) {
        this.failure ??= tooLarge(limit);
        this.discard();
      } else {
        try {
          this.received.add(chunk);
        } catch (err) {
          this.failure ??= err;
          this.discard();
        }
      }
      this.notify();
    };
    req.on('data', this.onData);
    req.on('end', () => { this.ended = true; this.notify(); });
    // A body its sender cut off, told first as the request's error, is a stalled one (readBody).
    req.on('error', (e) => { this.failure ??= req.complete ? e : stalled(); this.notify(); });
    req.on('close', () => {
      if (req.complete) return;
      this.failure ??= stalled();
      this.notify();
    });
  }

  notify() {
    const wake = this.wake;
    this.wake = undefined;
    wake?.();
  }

  bytes() {
    return this.received.value;
  }

  async until(test) {
    this.reading = true;
    this.moved();
    this.clock.run();
    try {
      for (;;) {
        if (this.failure) throw this.failure;
        if (this.ended || (test && test(this.bytes()))) {
          this.req.pause();
          return this.bytes();
        }
        await new Promise((resolve) => {
          this.wake = resolve;
          this.req.resume();
        });
      }
    } finally {
      this.reading = false;
      this.moved.cancel();
      this.clock.halt();
    }
  }

  rest() {
    return this.until(undefined);
  }

  discard() {
    this.received.drop();
    this.req.off('data', this.onData);
    this.req.resume();
  }
}

// The boundary line of a multipart/form-data body, from its content type.
export function multipartBoundary(contentType) {
  const m = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType || '');
  if (!/^multipart\/form-data/i.test(contentType || '') || !m) {
    throw badRequest('invalid_body', 'The request body must be multipart/form-data.');
  }
  return Buffer.from(`--${(m[1] || m[2]).trim()}`);
}

// The parts of a multipart body (or of as much of it as has come) in order, each with its name,
// file name and type; `data` is missing from a part whose end has not come yet. Stops after the
// first part that passes `stopAt`.
function multipartParts(boundary, body, options) {
  const walk = partsWalk(boundary, body, options);
  for (;;) {
    const step = walk.next();
    if (step.done) return step.value;
  }
}

// multipartParts' walk, pausing (yielding) after each part.
function* partsWalk(boundary, body, { partial = false, stopAt } = {}) {
  const malformed = () => badRequest('invalid_body', 'The multipart body is malformed.');
  const parts = [];
  let pos = body.indexOf(boundary);
  if (pos < 0) {
    if (partial) return parts;
    throw badRequest('invalid_body', 'The multipart body has no parts.');
  }
  for (;;) {
    pos += boundary.length;
    if (body.slice(pos, pos + 2).toString() === '--') break;
    if (body.slice(pos, pos + 2).toString() === '\r\n') pos += 2;
    const headerEnd = body.indexOf('\r\n\r\n', pos);
    const next = body.indexOf(boundary, pos);
    if (headerEnd < 0 || (next >= 0 && headerEnd > next)) {
      if (partial && headerEnd < 0 && next < 0) break;
      throw malformed();
    }
    const headers = {};
    for (const line of body.slice(pos, headerEnd).toString('utf8').split('\r\n')) {
      const i = line.indexOf(':');
      if (i > 0) headers[line.slice(0, i).trim().toLowerCase()] = line.slice(i + 1).trim();
    }
    const disposition = headers['content-disposition'] || '';
    const part = {
      name: /\bname="([^"]*)"/i.exec(disposition)?.[1],
      filename: /\bfilename="([^"]*)"/i.exec(disposition)?.[1],
      contentType: headers['content-type'],
    };
    parts.push(part);
    if (stopAt?.(part)) break;
    if (next < 0) {
      if (partial) break;
      throw malformed();
    }
    let end = next;
    if (body.slice(end - 2, end).toString() === '\r\n') end -= 2;
    part.data = body.slice(headerEnd + 4, end);
    pos = next;
    yield;
  }
  return parts;
}

// Splits a multipart/form-data body into its parts.
export function parseMultipart(contentType, body) {
  return multipartParts(multipartBoundary(contentType), body);
}

// The same, with other requests let in after each part: a body of many photos is long to split.
export function parseMultipartSoon(contentType, body) {
  return walkSoon(partsWalk(multipartBoundary(contentType), body), { ms: 0 });
}

// What has come of a multipart body up to its first file part: the text fields before it (the
// first of each name) and whether that part has begun.
export function leadingFields(boundary, body) {
  const parts = multipartParts(boundary, body, { partial: true, stopAt: (p) => p.filename !== undefined });
  const fields = new Map();
  for (const p of parts) {
    if (p.filename === undefined && p.data && p.name !== undefined && !fields.has(p.name)) fields.set(p.name, p.data.toString('utf8'));
  }
  return { fields, atFile: parts.some((p) => p.filename !== undefined) };
}

export function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
}

export function bearerToken(req) {
  const header = String(req.headers.authorization || '');
  const m = /^Bearer\s+(\S+)$/i.exec(header);
  return m ? m[1] : undefined;
}

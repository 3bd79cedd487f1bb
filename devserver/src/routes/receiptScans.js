// Receipt scans: terms, reading photos, committing the reviewed events, rewriting and
// discarding a scan. The stand-in cannot read photos: it recognises its demo receipts
// (data/receipts) by a fingerprint of the decoded picture and answers their scripted readings.
import { readFileSync, readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import {
  HttpError, badRequest, leadingFields, listError, multipartBoundary, ownBuffer, parseMultipartSoon, sendJSON,
} from '../http.js';
import {
  Check, isDay, isMoney, withinCharacters,
} from '../check.js';
import { decodingCostSoon, MAX_PHOTOS_PER_SCAN, MAX_SCAN_COST } from '../receiptPhotos.js';
import { photoType } from '../photoTypes.js';
import { cents, sumOf } from '../reporting.js';
import { MAX_READINGS_PER_MEMBER, ReaderBusy, TooManyReadings } from '../photoReader.js';
import {
  A, MAX_NOTES_CHARACTERS, MAX_PAGE_SIZE, MAX_QUICK_TAG_CHARACTERS, MAX_SUBJECT_CHARACTERS, MAX_TAGS_PER_GROUP, TAG_KINDS, TOO_MANY_TAGS, now,
  visibleTo,
} from '../rules.js';

export const TERMS_VERSION = 1;
export const MAX_SEGMENTS = MAX_PHOTOS_PER_SCAN;
export const MAX_SEGMENT_BYTES = 5 * 1024 * 1024;
// The text fields come before the photos and are short.
const MAX_FIELD_BYTES = 64 * 1024;
// A scan's body holds its fields and its photos, each photo in a part of its own, whose boundary
// and headers take a few hundred bytes: eight photos of the largest size fit with their fields.
const PART_HEAD_BYTES = 1024;
export const MAX_SCAN_BODY_BYTES = MAX_FIELD_BYTES + MAX_SEGMENTS * (PART_HEAD_BYTES + MAX_SEGMENT_BYTES);
export const UNREADABLE = 'This stand-in service cannot read receipts; it recognises only its demo receipts.';
// Refusals that say nothing of the photos. They come in the list form, as the unreadable
// answer does, so that the app shows their message.
export const TOO_MANY = `You have ${MAX_READINGS_PER_MEMBER} receipts being read already. Try again when one is done.`;
export const BUSY = 'The receipt reader is busy. Try again in a moment.';
const SCAN_LIFETIME_MS = 60 * 60 * 1000;
const TOLERANCE = 2.5;
// The demo receipts are the service's own small pictures.
const DEMO_TIME_LIMIT_MS = 60_000;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
const ID = /^[0-9A-Za-z-]{1,64}$/;
// A receipt's new tags are its shop, its place and the categories of its lines, each once: a few.
// Each one made is told to every member's app.
export const MAX_NEW_TAGS_PER_SAVE = 100;
const count = (n) => n.toLocaleString('en');

const folder = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'data', 'receipts');
let demos;
// The demo receipts with their fingerprints and scripts, read once (again after a failed try).
function demoReceipts(reader) {
  if (!demos) {
    const files = readdirSync(folder).filter((f) => f.endsWith('.jpg')).sort();
    demos = reader.read(files.map((file) => readFileSync(path.join(folder, file))), { timeLimitMs: DEMO_TIME_LIMIT_MS })
      .then(({ prints }) => files.map((file, i) => {
        const name = file.slice(0, -4);
        if (!prints[i]) throw new Error(`the demo receipt ${file} cannot be read`);
        return { name, print: prints[i], script: JSON.parse(readFileSync(path.join(folder, `${name}.json`), 'utf8')) };
      }));
    demos.catch(() => { demos = undefined; });
  }
  return demos;
}

export default function register(route, h) {
  const {
    s, store, editor, changed, eventChanged, eventsSeenBy, inGroup, mayModify, tagsOf, accountsOf, currencyOf, photoReader,
  } = h;

  // One of the member's few readings at once, taken before the photos are read; a further scan
  // is refused.
  function takeReading(ctx) {
    try {
      return photoReader.reserve(ctx.me.id);
    } catch (err) {
      if (err instanceof TooManyReadings) throw listError(429, 'too_many_scans', TOO_MANY);
      throw err;
    }
  }

  // The demo receipt among these photos (the first one recognised), or none. Photos the app
  // could never have sent, or more in all than one scan may cost, are not decoded (their headers
  // are walked a piece at a time); the rest are decoded in a worker within the time limit, as the
  // member's reading `place`, while the member's other requests go on.
  // The photos' memory (`handOver`) goes to the worker: they are not looked at here afterwards.
  async function recognised(ctx, photos, place, handOver) {
    if (await decodingCostSoon(photos) > MAX_SCAN_COST) return undefined;
    const busy = () => listError(503, 'receipt_reader_busy', BUSY);
    const known = await ctx.away(demoReceipts(photoReader)).catch((err) => { throw err instanceof ReaderBusy ? busy() : err; });
    try {
      const { match } = await ctx.away(photoReader.read(photos, {
        known: known.map((d) => d.print), tolerance: TOLERANCE, place, handOver,
      }));
      return known[match];
    } catch (err) {
      if (err instanceof ReaderBusy) throw busy();
      return undefined; // too slow, or the worker failed: not a photo of ours
    }
  }

  // Scans read and not yet saved live an hour; committed ones keep what the batch needs.
  const live = (x) => x.committed || Date.parse(x.readOn) >= Date.now() - SCAN_LIFETIME_MS;
  // The live scan of this id, if any (a look that changes nothing).
  const scanOf = (scanId) => (s.receiptScans ?? []).find((x) => x.id === scanId && live(x));
  // The list of scans with the expired ones let go, to be changed: by a route after its last wait,
  // as every change of memory is.
  const liveScans = () => {
    s.receiptScans = (s.receiptScans ?? []).filter(live);
    return s.receiptScans;
  };
  const ownOpenScan = (ctx, scanId) => {
    const scan = scanOf(scanId);
    if (!scan || scan.userId !== ctx.me.id || scan.committed) {
      throw new HttpError(409, 'scan_not_open', 'This scan is not an unsaved scan of yours.');
    }
    return scan;
  };

  // Whether this user may scan now: a scanning-off state, then the terms.
  function mayScan(ctx) {
    const state = store.userState(ctx.me.id);
    if (state.receiptScanning === 'disabled') {
      throw new HttpError(403, 'receipt_scanning_disabled', 'Receipt scanning is switched off for this account.');
    }
    if (state.receiptScanTermsAccepted !== true) {
      throw new HttpError(403, 'terms_not_accepted', 'Accept the receipt scanning terms first.');
    }
  }

  route('POST', '/receipt-scans/terms-accept', (ctx) => {
    const c = new Check(ctx.body ?? {});
    const version = c.integer('version');
    c.done();
    if (version !== TERMS_VERSION) throw badRequest('invalid_version', `"version" must be the current terms version, ${TERMS_VERSION}.`);
    store.ownUserState(ctx.me.id).receiptScanTermsAccepted = true;
    return undefined;
  });

  // Nothing of the body is read before the member may scan at all, and the photos only once the
  // fields before them name a group where the member may add events and the member has room for
  // another reading. The body comes in with the member's turn given up.
  route('POST', '/receipt-scans', async (ctx) => {
    mayScan(ctx);
    const contentType = ctx.req.headers['content-type'];
    const boundary = multipartBoundary(contentType);
    const body = ctx.bodyReader(MAX_SCAN_BODY_BYTES);
    let parts;
    let place;
    let whole;
    try {
      const head = await ctx.away(body.until((bytes) => bytes.length > MAX_FIELD_BYTES || leadingFields(boundary, bytes).atFile));
      const { fields } = leadingFields(boundary, head);
      const scanId = fields.get('scanId');
      const groupId = fields.get('groupId');
      if (!scanId || !UUID.test(scanId)) throw badRequest('invalid_scanId', '"scanId" must be a lower-case UUID.');
      if (!groupId) throw badRequest('invalid_groupId', '"groupId" is required.');
      editor(ctx, groupId);
      place = takeReading(ctx);
      whole = await ctx.away(body.rest());
      parts = await parseMultipartSoon(contentType, whole);
    } catch (err) {
      body.discard();
      place?.release();
      throw err;
    }
    try {
      const own = ownBuffer(whole);
      return await readScan(ctx, parts, place, own ? [own] : []);
    } finally {
      place.release();
    }
  }, { rawBody: true });

  // The scan's photos checked, read as the member's reading `place`, and the reading answered.
  async function readScan(ctx, parts, place, handOver) {
    const field = (name) => {
      const p = parts.find((x) => x.name === name && x.filename === undefined);
      return p ? p.data.toString('utf8') : undefined;
    };
    const scanId = field('scanId');
    const groupId = field('groupId');
    // Checked once the photos are in and again once they are read: the state may change meanwhile.
    const mayRead = () => {
      mayScan(ctx);
      editor(ctx, groupId);
      const existing = scanOf(scanId);
      if (existing && (existing.userId !== ctx.me.id || existing.committed)) {
        throw new HttpError(409, 'scan_exists', 'This scan id is already used.');
      }
      return existing;
    };
    const segments = parts.filter((x) => x.name === 'segments');
    if (segments.length < 1 || segments.length > MAX_SEGMENTS) {
      throw badRequest('invalid_segments', `Send 1 to ${MAX_SEGMENTS} photos as "segments".`);
    }
    for (const p of segments) {
      const jpegType = String(p.contentType || '').toLowerCase() === 'image/jpeg';
      if (p.filename === undefined || !jpegType || photoType(p.data) !== 'image/jpeg') throw badRequest('invalid_segments', 'Every photo must be a JPEG file.');
      if (p.data.length > MAX_SEGMENT_BYTES) throw new HttpError(413, 'too_large', 'A photo may be at most 5 MB.');
    }
    mayRead();
    // Photos are only looked at, never stored.
    const demo = await recognised(ctx, segments.map((p) => p.data), place, handOver);
    const existing = mayRead();
    if (!demo) {
      sendJSON(ctx.res, 422, [{ errorCode: 'receipt_unreadable', errorMessage: UNREADABLE }]);
      return ctx.answered;
    }
    const reading = readingOf(ctx, demo.script, scanId, groupId);
    const scan = existing ?? { id: scanId, userId: ctx.me.id, groupId };
    const all = liveScans();
    Object.assign(scan, {
      groupId, readOn: now(), outcome: reading.outcome, currencyCode: demo.script.currency ?? null,
      receiptTotal: demo.script.total ?? null, discountPercent: demo.script.discount?.percent ?? null,
      location: demo.script.location ? { latitude: demo.script.location.latitude, longitude: demo.script.location.longitude } : null,
    });
    if (!existing) all.push(scan);
    return reading;
  }

  // The scripted reading in the service's answer form, with names turned into the group's ids.
  function readingOf(ctx, script, scanId, groupId) {
    const byName = (list, name) => list.find((x) => x.name.trim().toLowerCase() === String(name).trim().toLowerCase());
    const subjects = new Set(eventsSeenBy(ctx.me.id, groupId).map((e) => e.subject.toLowerCase()));
    const events = (script.events ?? []).map((e, i) => ({
      candidateId: `c${i + 1}`,
      subject: { text: e.subject, isExisting: subjects.has(e.subject.toLowerCase()), confidence: 'high', needsReview: false },
      details: '',
      notes: '',
      tags: (e.tags ?? []).map((name) => {
        const tag = byName(tagsOf(groupId), name);
        return tag ? { tagId: tag.id } : { proposal: { name, iconHint: '', iconId: null } };
      }),
      amount: {
        value: e.amount, printed: e.amount, printedNeedsReview: e.amountNeedsReview === true,
        confidence: e.amountNeedsReview ? 'low' : 'high', needsReview: e.amountNeedsReview === true,
      },
      measures: e.measures ? { quantity: null, weightGrams: null, volumeMl: null, ...e.measures } : null,
      discountPercent: e.discountPercent ?? null,
      items: (e.items ?? []).map(([text, amount]) => ({ text, amount, confidence: amount === null ? 'low' : 'high', needsReview: amount === null })),
    }));
    const reading = { scanId, outcome: script.outcome, quality: script.quality ?? null, events, warnings: script.warnings ?? [] };
    if (script.outcome !== 'ok') return reading;

    const account = script.account ? byName(accountsOf(groupId).filter((a) => !a.archived), script.account.name) : undefined;
    reading.receipt = {
      merchant: { value: script.merchant, confidence: 'high', needsReview: false },
      date: { value: script.date, confidence: 'high', needsReview: false },
      currency: { code: script.currency, confidence: 'high', needsReview: false, evidence: script.currency },
      total: { value: script.total, printed: script.total, confidence: 'high', needsReview: false },
      payment: script.payment ?? null,
      account: account
        ? { accountId: account.id, confidence: 'high', needsReview: false, reason: 'Named on the receipt.' }
        : { proposal: { name: script.account?.name ?? script.merchant, currencyCode: script.account?.currencyCode ?? script.currency }, confidence: 'low', needsReview: true, reason: 'No account of the group fits.' },
      location: script.location ?? null,
      discount: script.discount ? { amount: script.discount.amount ?? null, percent: script.discount.percent ?? null } : null,
    };
    const eventsTotal = cents(sumOf(events, (e) => e.amount.value));
    const difference = cents(eventsTotal - script.total);
    reading.totalCheck = { status: difference === 0 ? 'ok' : 'mismatch', receiptTotal: script.total, eventsTotal, difference };
    return reading;
  }

  // ---- saving: the commit of a new scan and the rewrite of a saved one ----

  // A save with more events or new tags than one receipt holds is refused whole, before any of
  // its entries is checked.
  function withinSaveCaps(c) {
    const { events, newTags } = c.body;
    if (Array.isArray(events) && events.length > MAX_PAGE_SIZE) {
      c.fail('events', `A receipt can be saved with at most ${count(MAX_PAGE_SIZE)} events; this one has ${count(events.length)}.`);
    }
    if (Array.isArray(newTags) && newTags.length > MAX_NEW_TAGS_PER_SAVE) {
      c.fail('newTags', `A receipt can add at most ${count(MAX_NEW_TAGS_PER_SAVE)} new tags; this one adds ${count(newTags.length)}.`);
    }
    c.done();
  }

  // The new tags of a save request, checked; their ids may be used by the events.
  function newTagsOf(c, groupId) {
    const list = c.value('newTags', false, Array.isArray, 'a list');
    if (!list) return [];
    const names = new Set(tagsOf(groupId).map((t) => t.name.trim().toLowerCase()));
    return list.map((t, i) => {
      const ok = t && typeof t === 'object' && typeof t.id === 'string' && ID.test(t.id) && typeof t.name === 'string'
        && t.name.trim() && (t.iconId == null || Number.isSafeInteger(t.iconId))
        && (t.kind === undefined || TAG_KINDS.includes(t.kind));
      if (!ok) return c.fail('newTags', `"newTags" entry ${i + 1} needs an id, a name and, if any, a known kind.`);
      // Counted trimmed, as the app counts the name it lets a tag made here have.
      if (!withinCharacters(t.name.trim(), MAX_QUICK_TAG_CHARACTERS)) {
        return c.fail('newTags', `"newTags" entry ${i + 1} needs a name of at most ${count(MAX_QUICK_TAG_CHARACTERS)} characters.`);
      }
      if (names.has(t.name.trim().toLowerCase())) return c.fail('newTags', `A tag named "${t.name.trim()}" already exists.`);
      names.add(t.name.trim().toLowerCase());
      return { id: t.id.toLowerCase(), name: t.name.trim(), kind: t.kind ?? 'category' };
    }).filter(Boolean);
  }

  // The events of a save request, checked against the group's accounts and tags and the new tags.
  function eventsOf(c, groupId, newTagIds) {
    const list = c.value('events', false, Array.isArray, 'a list');
    if (!list) return [];
    const tagIds = new Set([...tagsOf(groupId).map((t) => t.id), ...newTagIds]);
    const finite = (x) => typeof x === 'number' && Number.isFinite(x);
    return list.map((e, i) => {
      const at = `"events" entry ${i + 1}`;
      if (!e || typeof e !== 'object') return c.fail('events', `${at} must be an object.`);
      const failures = [];
      if (typeof e.id !== 'string' || !ID.test(e.id)) failures.push('an id');
      if (typeof e.subject !== 'string' || !withinCharacters(e.subject, MAX_SUBJECT_CHARACTERS)) failures.push(`a subject of at most ${count(MAX_SUBJECT_CHARACTERS)} characters`);
      if (!isMoney(e.amount)) failures.push('an amount below 1,000,000,000,000,000 in magnitude');
      if (typeof e.forDate !== 'string' || !isDay(e.forDate)) failures.push('a day written yyyy-MM-dd');
      if (typeof e.notes !== 'string' || !withinCharacters(e.notes, MAX_NOTES_CHARACTERS)) failures.push(`notes of at most ${count(MAX_NOTES_CHARACTERS)} characters`);
      if (typeof e.transactionAccountId !== 'string' || !inGroup(s.accounts, groupId, e.transactionAccountId)) failures.push('an account of this group');
      if (!Array.isArray(e.tags) || !e.tags.every((t) => typeof t === 'string' && tagIds.has(t))) failures.push('tags of this group');
      if (typeof e.isHidden !== 'boolean') failures.push('a hidden flag');
      if (e.receiptAmount != null && !isMoney(e.receiptAmount)) failures.push('a receipt amount below 1,000,000,000,000,000 in magnitude');
      if (e.discountPercent != null && !(finite(e.discountPercent) && e.discountPercent > 0 && e.discountPercent < 100)) failures.push('a discount between 0 and 100');
      const m = e.measures;
      const okQ = (q) => q == null || (Number.isSafeInteger(q) && q >= 1 && q <= 1_000_000);
      const okN = (x) => x == null || (typeof x === 'number' && x > 0 && x <= 10_000_000);
      if (m !== undefined && m !== null && !(typeof m === 'object' && okQ(m.quantity) && okN(m.weightGrams) && okN(m.volumeMl))) failures.push('measures in range');
      if (failures.length) return c.fail('events', `${at} needs ${failures.join(', ')}.`);
      return e;
    }).filter(Boolean);
  }

  function optionalCurrency(c) {
    const code = c.text('receiptCurrencyCode', { optional: true, max: 8 });
    if (code !== undefined && !s.currencies.some((x) => x.code === code.toUpperCase())) c.fail('receiptCurrencyCode', '"receiptCurrencyCode" names no known currency.');
    return code?.toUpperCase();
  }

  // Absent measures keep what is stored; a record of three nulls clears it.
  function applyMeasures(e, m) {
    if (m === undefined) return;
    if (m === null || (m.quantity == null && m.weightGrams == null && m.volumeMl == null)) delete e.measures;
    else e.measures = { quantity: m.quantity ?? null, weightGrams: m.weightGrams ?? null, volumeMl: m.volumeMl ?? null };
  }

  // Makes the new tags, whose ids were checked with the request's other new ids, if the group
  // has room for all of them.
  function createTags(ctx, groupId, tags) {
    if (tags.length && tagsOf(groupId).length + tags.length > MAX_TAGS_PER_GROUP) throw badRequest('too_many_tags', TOO_MANY_TAGS);
    for (const t of tags) {
      const tag = { id: t.id, groupId, name: t.name, createdOn: now(), createdByUserId: ctx.me.id, isPriorityIcon: false, kind: t.kind };
      s.tags.push(tag);
      changed(ctx, groupId, A.tagCreated, tag.id, { tagName: tag.name }, { notify: false });
    }
  }

  route('POST', '/receipt-scans/:scanId/commit', (ctx, p) => {
    const scan = ownOpenScan(ctx, p.scanId);
    const c = new Check(ctx.body);
    withinSaveCaps(c);
    const groupId = c.text('groupId', { max: 64 });
    if (groupId !== undefined && groupId !== scan.groupId) c.fail('groupId', '"groupId" must be the group the receipt was read for.');
    const newTags = newTagsOf(c, scan.groupId);
    const accounts = c.value('newAccounts', false, (x) => Array.isArray(x) && x.length === 0, 'an empty list (create accounts beforehand)');
    const events = eventsOf(c, scan.groupId, newTags.map((t) => t.id));
    if (accounts && events.length === 0 && !c.failures.length) c.fail('events', '"events" must list at least one event.');
    const currencyCode = optionalCurrency(c);
    const charged = c.money('chargedAmount', { optional: true });
    c.done();
    editor(ctx, scan.groupId);
    // Every new id, of the tags and of the events, is checked before anything is made.
    const ids = h.freshIds([...newTags.map((t) => t.id), ...events.map((e) => e.id)], 'events').slice(newTags.length);

    createTags(ctx, scan.groupId, newTags);
    const alerts = h.watchLimits(ctx, scan.groupId);
    const created = now();
    const saved = events.map((r, i) => {
      const e = {
        id: ids[i], userId: ctx.me.id, groupId: scan.groupId, transactionAccountId: r.transactionAccountId, forDate: r.forDate,
        createdOn: created, subject: r.subject.trim(), amount: r.amount, notes: r.notes, tags: [...new Set(r.tags)], isHidden: r.isHidden,
        receiptScanId: scan.id, receiptAmount: r.receiptAmount ?? r.amount,
      };
      // What the batch read-back reports: the receipt's currency and printed total.
      const code = currencyCode ?? scan.currencyCode;
      if (code) e.receiptCurrencyCode = code;
      if (typeof scan.receiptTotal === 'number') e.receiptTotal = scan.receiptTotal;
      applyMeasures(e, r.measures);
      if (r.discountPercent != null) e.discountPercent = r.discountPercent;
      if (scan.location) e.location = { ...scan.location };
      return e;
    });
    h.addEvents(saved);
    for (const e of saved) eventChanged(ctx, e, A.eventCreated);
    alerts(saved);
    Object.assign(scan, {
      committed: true, committedOn: created, currencyCode: currencyCode ?? scan.currencyCode ?? null, chargedAmount: charged ?? null,
    });
    liveScans();
    return { scanId: scan.id, eventIds: ids, tagIds: newTags.map((t) => t.id), accountIds: [] };
  });

  // The saved events of a scan in a group the caller belongs to, those the caller may see.
  function batchEvents(ctx, scanId) {
    const events = h.eventsOfScan(scanId);
    // A scan of a group the caller is not in is as unknown as one never saved.
    if (!events.length || !h.isMember(ctx, events[0].groupId)) throw new HttpError(404, 'not_found', 'No saved scan with this id.');
    const seen = events.filter((e) => e.groupId === events[0].groupId && visibleTo(ctx.me.id)(e));
    if (!seen.length) throw new HttpError(404, 'not_found', 'No saved scan with this id.');
    return seen;
  }

  route('PUT', '/receipt-scans/:scanId/events', (ctx, p) => {
    const saved = batchEvents(ctx, p.scanId);
    const groupId = saved[0].groupId;
    const c = new Check(ctx.body);
    withinSaveCaps(c);
    const bodyGroup = c.text('groupId', { max: 64 });
    if (bodyGroup !== undefined && bodyGroup !== groupId) c.fail('groupId', '"groupId" must be the group of the scan.');
    const newTags = newTagsOf(c, groupId);
    const events = eventsOf(c, groupId, newTags.map((t) => t.id));
    const deleted = c.textList('deletedEventIds', { max: MAX_PAGE_SIZE }) ?? []; // a receipt's events at most
    const currencyCode = optionalCurrency(c);
    const charged = c.money('chargedAmount', { optional: true });
    c.done();
    editor(ctx, groupId);
    const byId = new Map(saved.map((e) => [e.id, e]));
    for (const r of events) if (!byId.has(r.id)) throw badRequest('invalid_events', `"events" names an event that is not part of this scan: ${r.id}.`);
    for (const id of deleted) if (!byId.has(id)) throw badRequest('invalid_deletedEventIds', `"deletedEventIds" names an event that is not part of this scan: ${id}.`);
    if (events.some((r) => deleted.includes(r.id))) throw badRequest('invalid_deletedEventIds', 'An event cannot be both changed and deleted.');
    for (const id of new Set([...events.map((r) => r.id), ...deleted])) mayModify(ctx, groupId, byId.get(id).userId);
    h.freshIds(newTags.map((t) => t.id), 'newTags');

    createTags(ctx, groupId, newTags);
    const edited = events.map((r) => byId.get(r.id));
    const gone = [...new Set(deleted.map((id) => byId.get(id)))];
    const alerts = h.watchLimits(ctx, groupId, [...edited, ...gone]);
    h.editEvents(edited, () => {
      for (const r of events) {
        const e = byId.get(r.id);
        const wasHidden = e.isHidden;
        Object.assign(e, {
          transactionAccountId: r.transactionAccountId, forDate: r.forDate, subject: r.subject.trim(), amount: r.amount, notes: r.notes,
          tags: [...new Set(r.tags)], isHidden: r.isHidden,
        });
        if (r.receiptAmount != null) e.receiptAmount = r.receiptAmount;
        if (currencyCode) e.receiptCurrencyCode = currencyCode;
        applyMeasures(e, r.measures);
        if (r.discountPercent != null) e.discountPercent = r.discountPercent;
        eventChanged(ctx, e, A.eventUpdated, { wasHidden });
      }
    });
    h.removeEvents(gone);
    for (const e of gone) eventChanged(ctx, e, A.eventDeleted);
    alerts(edited);
    const scan = scanOf(p.scanId);
    if (scan) {
      if (currencyCode) scan.currencyCode = currencyCode;
      if (charged !== undefined) scan.chargedAmount = charged;
    }
    liveScans();
    return { scanId: p.scanId, updatedEventIds: events.map((r) => r.id), deletedEventIds: [...new Set(deleted)], tagIds: newTags.map((t) => t.id) };
  });

  // Throws away a read scan that was not saved; a saved one stays.
  route('DELETE', '/receipt-scans/:scanId', (ctx, p) => {
    ownOpenScan(ctx, p.scanId);
    s.receiptScans = liveScans().filter((x) => x.id !== p.scanId);
    return undefined;
  });
}

// Events, transfers and their photo attachments.
import { randomUUID } from 'node:crypto';
import {
  HttpError, badRequest, notFound, parseMultipart, MAX_UPLOAD_BYTES,
} from '../http.js';
import { Check, isDay, isMoney } from '../check.js';
import { jpegLayoutSoon, MAX_SCANS } from '../receiptPhotos.js';
import { photoType } from '../photoTypes.js';
import { chooseSoon } from '../slices.js';
import { attachmentDTO, transactionFullDTO } from '../records.js';
import {
  MAX_NOTES_CHARACTERS, MAX_PAGE_SIZE, MAX_SUBJECT_CHARACTERS, MAX_TAGS_PER_GROUP, PHOTO_TYPES, A, now, byDate, intParam, isTransferLeg,
  visibleTo,
} from '../rules.js';

const UNREADABLE_JPEG = 'This photo cannot be read as a JPEG: its headers do not hold together. Save it again as an ordinary JPEG.';
const TOO_MANY_SCANS = `This photo is drawn in more than ${MAX_SCANS} passes, more than a photo needs. Save it again as an ordinary JPEG.`;
const NOT_A_PHOTO = 'The file must be a JPEG, PNG, HEIC or WebP photo.';
const TYPE_NAMES = {
  'image/jpeg': 'JPEG', 'image/png': 'PNG', 'image/webp': 'WebP', 'image/heic': 'HEIC',
};
// How long a search looks at events before it lets other requests in.
const SEARCH_SLICE_MS = 20;

// Case and accents fold away on both sides: "cafe" finds "Café".
const fold = (text) => text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();

// Each event's subject and notes folded for the search, once: folded again only when its text
// is no longer the one folded. Kept by the event record itself, so a record that goes (deleted,
// or replaced when the state is taken back after a failed write) takes its entry with it; never
// stored with the state nor answered.
const foldedTexts = new WeakMap();
function foldedOf(e) {
  let f = foldedTexts.get(e);
  if (!f) foldedTexts.set(e, f = {});
  if (f.subject !== e.subject) f.subjectFolded = foldKeeping(f.subject = e.subject);
  if (f.notes !== e.notes) f.notesFolded = foldKeeping(f.notes = e.notes);
  return f;
}
// A text that folds to itself is kept once.
function foldKeeping(text) {
  const folded = fold(text);
  return folded === text ? text : folded;
}
const textHas = (e, text) => {
  const f = foldedOf(e);
  return f.subjectFolded.includes(text) || f.notesFolded.includes(text);
};

// The first `count` of `events` newest first, exactly as sorting them by date and reversing
// would give them (of two alike in date, the later one in `events` first), without sorting all
// of them: a query found in every event needs a page, not a hundred thousand in order. Kept as
// a heap whose root is the oldest kept; going from the end meets the newest first when the
// events are stored in date order, so that most of the others are turned away at the root.
function newestOf(events, count) {
  if (count >= events.length) return [...events].sort(byDate).reverse();
  if (count < 1) return [];
  const older = (i, j) => {
    const order = byDate(events[i], events[j]);
    return order < 0 || (order === 0 && i < j);
  };
  const heap = [];
  const up = (at) => {
    for (let k = at; k > 0;) {
      const parent = (k - 1) >> 1;
      if (!older(heap[k], heap[parent])) break;
      [heap[k], heap[parent]] = [heap[parent], heap[k]];
      k = parent;
    }
  };
  const down = () => {
    for (let k = 0; ;) {
      const l = 2 * k + 1;
      const r = l + 1;
      let least = k;
      if (l < heap.length && older(heap[l], heap[least])) least = l;
      if (r < heap.length && older(heap[r], heap[least])) least = r;
      if (least === k) return;
      [heap[k], heap[least]] = [heap[least], heap[k]];
      k = least;
    }
  };
  for (let i = events.length - 1; i >= 0; i -= 1) {
    if (heap.length < count) {
      heap.push(i);
      up(heap.length - 1);
    } else if (older(heap[0], i)) {
      heap[0] = i;
      down();
    }
  }
  return heap.sort((i, j) => (older(i, j) ? 1 : -1)).map((i) => events[i]);
}

export default function register(route, h) {
  const {
    attachmentsOf, changed, checkTags, editor, eventChanged, eventsOut, eventsOf, eventsWithId, freshId, groupAccount, inGroup, mayModify, member,
    removeEvents, s, seenList,
  } = h;
  // One event of the group that the caller may see (of two with one id, the one stored first).
  const seenEvent = (ctx, groupId, id) => eventsWithId(id, groupId).find(visibleTo(ctx.me.id));

  // The list's filters of accounts, members and tags, as one test of an event (none given: all pass).
  function listFilter(query) {
    const accountIds = query.getAll('accountIds');
    const userIds = query.getAll('userIds');
    const tagIds = query.getAll('tagIds');
    return (e) => (!accountIds.length || accountIds.includes(e.transactionAccountId))
      && (!userIds.length || userIds.includes(e.userId))
      && (!tagIds.length || e.tags.some((t) => tagIds.includes(t)));
  }
  const filtersGiven = (query) => ['accountIds', 'userIds', 'tagIds'].some((key) => query.has(key));

  // The event list as the caller sees it, in its order (by day, then as made): the group's index
  // answers a page, a count or a position at once; with filters, one walk through it in order.
  class EventList {
    constructor(ctx, groupId) {
      this.seen = seenList(ctx.me.id, groupId);
      this.keep = filtersGiven(ctx.query) ? listFilter(ctx.query) : undefined;
    }

    page(from, to) {
      if (!this.keep) return this.seen.slice(from, to);
      const out = [];
      let at = 0;
      this.seen.walk((e) => {
        if (!this.keep(e)) return false;
        if (at >= from) out.push(e);
        at += 1;
        return at >= to;
      });
      return out;
    }

    get length() {
      if (!this.keep) return this.seen.length;
      let count = 0;
      this.seen.walk((e) => { if (this.keep(e)) count += 1; return false; });
      return count;
    }

    // The position of the first event on `day` or later, else of the last one (0 for none).
    firstOnOrAfter(day) {
      let index = -1;
      let count = 0;
      if (!this.keep) {
        count = this.seen.length;
        const at = this.seen.firstOnOrAfter(day);
        if (at < count) index = at;
      } else {
        this.seen.walk((e) => {
          if (!this.keep(e)) return false;
          if (e.forDate >= day) { index = count; return true; }
          count += 1;
          return false;
        });
      }
      return index < 0 ? Math.max(0, count - 1) : index;
    }

    // The position of the first event of this id, or -1.
    positionOf(groupId, id) {
      if (!this.keep) {
        const at = eventsWithId(id, groupId).map((e) => this.seen.positionOf(e)).filter((i) => i >= 0);
        return at.length ? Math.min(...at) : -1;
      }
      let index = -1;
      let count = 0;
      this.seen.walk((e) => {
        if (!this.keep(e)) return false;
        if (e.id === id) { index = count; return true; }
        count += 1;
        return false;
      });
      return index;
    }
  }

  route('GET', '/groups/:groupId/transactions/paged', (ctx, p) => {
    member(ctx, p.groupId);
    const pageIndex = intParam(ctx.query, 'pageIndex');
    const pageSize = intParam(ctx.query, 'pageSize', { min: 1, max: MAX_PAGE_SIZE });
    const items = new EventList(ctx, p.groupId).page(pageIndex * pageSize, (pageIndex + 1) * pageSize);
    return { items: eventsOut(items), page: pageIndex, size: pageSize };
  });
  route('GET', '/groups/:groupId/transactions/count', (ctx, p) => {
    member(ctx, p.groupId);
    return new EventList(ctx, p.groupId).length;
  });
  route('GET', '/groups/:groupId/transactions/page-index-by-date', (ctx, p) => {
    member(ctx, p.groupId);
    const date = ctx.query.get('date');
    if (!date || !isDay(date)) throw badRequest('invalid_date', 'The query value "date" must be a day written yyyy-MM-dd.');
    const pageSize = intParam(ctx.query, 'pageSize', { min: 1, max: MAX_PAGE_SIZE });
    return Math.floor(new EventList(ctx, p.groupId).firstOnOrAfter(date) / pageSize);
  });
  // Newest first, a page at a time. The events are looked at a slice at a time with other
  // requests let in between, text last, and only the hits are put in order.
  route('GET', '/groups/:groupId/transactions/search', async (ctx, p) => {
    member(ctx, p.groupId);
    const text = fold((ctx.query.get('query') ?? '').trim());
    const limit = intParam(ctx.query, 'limit', { min: 1, max: 200, fallback: 30 });
    const pageIndex = intParam(ctx.query, 'pageIndex', { fallback: 0 });
    if (!text) return [];
    const seen = visibleTo(ctx.me.id);
    const listed = listFilter(ctx.query);
    const hits = await chooseSoon(eventsOf(p.groupId), (e) => seen(e) && listed(e) && textHas(e, text), { ms: SEARCH_SLICE_MS });
    // What changed while the search let others in: the caller may have left the group, and an
    // event found may have been hidden since.
    member(ctx, p.groupId);
    const still = hits.filter((e) => e.groupId === p.groupId && seen(e));
    return eventsOut(newestOf(still, (pageIndex + 1) * limit).slice(pageIndex * limit));
  });
  route('GET', '/groups/:groupId/transactions/:eventId/page-index', (ctx, p) => {
    member(ctx, p.groupId);
    const pageSize = intParam(ctx.query, 'pageSize', { min: 1, max: MAX_PAGE_SIZE });
    const index = new EventList(ctx, p.groupId).positionOf(p.groupId, p.eventId);
    if (index < 0) throw notFound('No such event in this list.');
    return Math.floor(index / pageSize);
  });
  // What the editor learns from: the caller's visible events that are not transfer legs, newest
  // first (of one day and time, the one stored last first), until `visit` returns true.
  function history(ctx, groupId, visit) {
    seenList(ctx.me.id, groupId).walk((e) => !isTransferLeg(e) && visit(e), { backwards: true });
  }
  route('GET', '/groups/:groupId/subjectSuggestions', (ctx, p) => {
    member(ctx, p.groupId);
    // Usual subjects of the last 90 days: the walk ends at the first older event.
    const since = new Date(Date.now() - 90 * 86_400_000).toISOString().slice(0, 10);
    const bySubject = new Map();
    history(ctx, p.groupId, (e) => {
      if (e.forDate < since) return true;
      const entry = bySubject.get(e.subject);
      if (entry) entry.rating += 1;
      else bySubject.set(e.subject, { latest: e, rating: 1, order: bySubject.size });
      return false;
    });
    return [...bySubject.values()].filter((x) => x.rating >= 2)
      .sort((a, b) => b.rating - a.rating || a.order - b.order)
      .slice(0, 200)
      .map(({ latest, rating }) => ({
        subject: latest.subject, amount: latest.amount, transactionAccountId: latest.transactionAccountId, tagIds: latest.tags, rating,
      }));
  });
  route('GET', '/groups/:groupId/tagFlavours', (ctx, p) => {
    member(ctx, p.groupId);
    const subject = (ctx.query.get('subject') ?? '').trim().toLowerCase();
    if (!subject) throw badRequest('invalid_subject', 'The query value "subject" is required.');
    const byTags = new Map();
    history(ctx, p.groupId, (e) => {
      if (e.subject.trim().toLowerCase() !== subject) return false;
      const tagIds = [...e.tags].sort();
      const key = tagIds.join('\u0000');
      const entry = byTags.get(key);
      if (entry) entry.usageCount += 1;
      else byTags.set(key, { tagIds, usageCount: 1, lastUsedOn: e.forDate, order: byTags.size });
      return false;
    });
    return [...byTags.values()].sort((a, b) => b.usageCount - a.usageCount || a.order - b.order)
      .map(({ tagIds, usageCount, lastUsedOn }) => ({ tagIds, usageCount, lastUsedOn }));
  });

  // The paths without a group name the event by id alone, and find it only in the caller's own
  // groups: an event of another group is answered as one that does not exist, so that nobody
  // outside a group (a member who left it, say) can tell which of its events exist. Another
  // member's hidden event is not there for the caller either.
  function eventOr404(ctx, id) {
    const seen = visibleTo(ctx.me.id);
    const e = eventsWithId(id).find((x) => seen(x) && h.isMember(ctx, x.groupId));
    if (!e) throw notFound('No such event.');
    return e;
  }
  route('GET', '/transactions/:id', (ctx, p) => {
    const e = eventOr404(ctx, p.id);
    return transactionFullDTO(e, attachmentsOf(e), (id) => inGroup(s.tags, e.groupId, id));
  });

  // Reads the optional measures, discount and location of an event request: absent means
  // unchanged, a record of nulls means removed.
  function extras(c, amount) {
    const out = {};
    const m = c.object('measures');
    if (m !== undefined) {
      const q = m.quantity; const w = m.weightGrams; const v = m.volumeMl;
      const okQ = q === undefined || q === null || (Number.isSafeInteger(q) && q >= 1 && q <= 1_000_000);
      const okN = (x) => x === undefined || x === null || (typeof x === 'number' && x > 0 && x <= 10_000_000);
      if (!okQ || !okN(w) || !okN(v)) c.fail('measures', '"measures" holds a value out of range.');
      else out.measures = (q ?? w ?? v) == null ? null : { quantity: q ?? null, weightGrams: w ?? null, volumeMl: v ?? null };
    }
    const d = c.object('discount');
    if (d !== undefined) {
      const pct = d.percent; const amt = d.amount;
      const okP = pct === undefined || pct === null || (typeof pct === 'number' && pct > 0 && pct < 100);
      const okA = amt === undefined || amt === null || (isMoney(amt) && amt > 0);
      if (!okP || !okA) c.fail('discount', '"discount" holds a value out of range.');
      else if (pct != null) out.discountPercent = Math.round(pct * 1e4) / 1e4;
      else if (amt != null) {
        const full = Math.abs(amount ?? 0) + amt;
        const p = full > 0 ? Math.round((amt / full) * 100 * 1e4) / 1e4 : 0;
        out.discountPercent = p > 0 && p < 100 ? p : null;
      } else out.discountPercent = null;
    }
    const l = c.object('location');
    if (l !== undefined) {
      const ok = typeof l.latitude === 'number' && typeof l.longitude === 'number' && Math.abs(l.latitude) <= 90 && Math.abs(l.longitude) <= 180;
      if (!ok) c.fail('location', '"location" must hold a latitude and a longitude.');
      else out.location = { latitude: l.latitude, longitude: l.longitude };
    }
    return out;
  }
  function applyExtras(e, x) {
    for (const key of ['measures', 'discountPercent', 'location']) {
      if (!(key in x)) continue;
      if (x[key] === null) delete e[key]; else e[key] = x[key];
    }
  }
  function eventRequest(ctx) {
    const c = new Check(ctx.body);
    const r = {
      id: c.text('id', { max: 64 }),
      groupId: c.text('groupId', { max: 64 }),
      transactionAccountId: c.text('transactionAccountId', { max: 64 }),
      forDate: c.day('forDate'),
      subject: c.text('subject', { max: MAX_SUBJECT_CHARACTERS }),
      amount: c.money('amount'),
      notes: c.text('notes', { max: MAX_NOTES_CHARACTERS }),
      isHidden: c.bool('isHidden'),
      tags: c.textList('tags', { max: MAX_TAGS_PER_GROUP }),
      transferFromAccountId: c.text('transferFromAccountId', { optional: true, max: 64 }),
      transferToAccountId: c.text('transferToAccountId', { optional: true, max: 64 }),
    };
    r.extras = extras(c, r.amount);
    c.done();
    editor(ctx, r.groupId);
    groupAccount(r.groupId, r.transactionAccountId, 'transactionAccountId');
    if (r.transferFromAccountId) groupAccount(r.groupId, r.transferFromAccountId, 'transferFromAccountId');
    if (r.transferToAccountId) groupAccount(r.groupId, r.transferToAccountId, 'transferToAccountId');
    r.tags = checkTags(r.groupId, r.tags);
    return r;
  }
  route('POST', '/transactions', (ctx) => {
    const r = eventRequest(ctx);
    const e = {
      id: freshId(r.id), userId: ctx.me.id, groupId: r.groupId, transactionAccountId: r.transactionAccountId, forDate: r.forDate,
      createdOn: now(), subject: r.subject, amount: r.amount, notes: r.notes, tags: r.tags, isHidden: r.isHidden,
    };
    if (r.transferFromAccountId) e.transferFromAccountId = r.transferFromAccountId;
    if (r.transferToAccountId) e.transferToAccountId = r.transferToAccountId;
    applyExtras(e, r.extras);
    const alerts = h.watchLimits(ctx, e.groupId);
    h.addEvents([e]);
    eventChanged(ctx, e, A.eventCreated);
    alerts([e]);
    return e.id;
  });
  route('PUT', '/transactions', (ctx) => {
    const id = ctx.body && typeof ctx.body === 'object' ? ctx.body.id : undefined;
    const r = eventRequest(ctx);
    const e = seenEvent(ctx, r.groupId, id) ?? eventOr404(ctx, id);
    if (e.groupId !== r.groupId) throw badRequest('invalid_groupId', 'An event cannot move to another group.');
    mayModify(ctx, e.groupId, e.userId);
    const alerts = h.watchLimits(ctx, e.groupId, [e]);
    const wasHidden = e.isHidden;
    h.editEvents([e], () => {
      Object.assign(e, {
        transactionAccountId: r.transactionAccountId, forDate: r.forDate, subject: r.subject, amount: r.amount,
        notes: r.notes, tags: r.tags, isHidden: r.isHidden,
      });
      if (!e.transferId) {
        if (r.transferFromAccountId) e.transferFromAccountId = r.transferFromAccountId; else delete e.transferFromAccountId;
        if (r.transferToAccountId) e.transferToAccountId = r.transferToAccountId; else delete e.transferToAccountId;
      }
      applyExtras(e, r.extras);
    });
    eventChanged(ctx, e, A.eventUpdated, { wasHidden });
    alerts([e]);
    return undefined;
  });
  // Moves events to another account at once: all or nothing.
  route('POST', '/groups/:groupId/transactions/bulkActions', (ctx, p) => {
    const c = new Check(ctx.body);
    const action = c.number('action');
    // As many as a JSON body holds (some 26,800 ids): a move is one change told in one notice,
    // whatever its size, and the app moves the whole of a selection at once.
    const ids = c.textList('transactionIds');
    const targetAccountId = c.text('targetAccountId', { max: 64 });
    c.done();
    editor(ctx, p.groupId);
    if (action !== 2) throw badRequest('invalid_action', '"action" must be 2 (move to account).');
    if (!ids.length) throw badRequest('invalid_transactionIds', '"transactionIds" must name at least one event.');
    const target = groupAccount(p.groupId, targetAccountId, 'targetAccountId');
    if (target.archived) throw badRequest('invalid_targetAccountId', '"targetAccountId" names an archived account.');
    const events = ids.map((id) => seenEvent(ctx, p.groupId, id));
    if (events.some((e) => !e)) throw badRequest('invalid_transactionIds', '"transactionIds" names events that are not in this group.');
    if (events.some((e) => e.transferId || e.transferFromAccountId || e.transferToAccountId)) {
      throw badRequest('invalid_transactionIds', 'Transfer legs cannot be moved to another account.');
    }
    for (const e of events) mayModify(ctx, e.groupId, e.userId);
    h.editEvents(events, () => { for (const e of events) e.transactionAccountId = target.id; }, { stayPut: true });
    h.eventsChanged(ctx, p.groupId, A.eventsMoved, events, (count) => ({ count, accountName: target.name }));
    return undefined;
  });
  route('DELETE', '/transactions/:id', (ctx, p) => {
    const e = eventOr404(ctx, p.id);
    mayModify(ctx, e.groupId, e.userId);
    // Both legs of a transfer go together.
    const gone = e.transferId ? h.legsOf(e.groupId, e.transferId) : [e];
    removeEvents(gone);
    for (const x of gone) eventChanged(ctx, x, A.eventDeleted);
    return undefined;
  });


  function transferRequest(ctx, idKey) {
    const c = new Check(ctx.body);
    const r = {
      id: c.text(idKey, { max: 64 }),
      groupId: c.text('groupId', { max: 64 }),
      sourceAccountId: c.text('sourceAccountId', { max: 64 }),
      destinationAccountId: c.text('destinationAccountId', { max: 64 }),
      amount: c.money('amount', { positive: true }),
      destinationAmount: c.money('destinationAmount', { optional: true, positive: true }),
      forDate: c.day('forDate'),
      notes: c.text('notes', { max: MAX_NOTES_CHARACTERS }),
      isHidden: c.bool('isHidden'),
      tags: c.textList('tags', { max: MAX_TAGS_PER_GROUP }),
    };
    c.done();
    editor(ctx, r.groupId);
    groupAccount(r.groupId, r.sourceAccountId, 'sourceAccountId');
    groupAccount(r.groupId, r.destinationAccountId, 'destinationAccountId');
    if (r.sourceAccountId === r.destinationAccountId) throw badRequest('invalid_destinationAccountId', 'A transfer needs two different accounts.');
    r.tags = checkTags(r.groupId, r.tags);
    return r;
  }
  function legs(r) {
    const common = {
      groupId: r.groupId, forDate: r.forDate, subject: 'Transfer', notes: r.notes, isHidden: r.isHidden,
      transferFromAccountId: r.sourceAccountId, transferToAccountId: r.destinationAccountId,
    };
    return [
      { ...common, transactionAccountId: r.sourceAccountId, amount: -r.amount, tags: [...r.tags] },
      { ...common, transactionAccountId: r.destinationAccountId, amount: r.destinationAmount ?? r.amount, tags: [...r.tags] },
    ];
  }
  route('POST', '/transactions/transfer', (ctx) => {
    const r = transferRequest(ctx, 'id');
    const debitId = freshId(r.id);
    const creditId = randomUUID();
    const transferId = randomUUID();
    const [debit, credit] = legs(r);
    const created = now();
    const pair = [
      { id: debitId, userId: ctx.me.id, createdOn: created, transferId, ...debit },
      { id: creditId, userId: ctx.me.id, createdOn: created, transferId, ...credit },
    ];
    h.addEvents(pair);
    for (const e of pair) eventChanged(ctx, e, A.eventCreated);
    return { debitId, creditId };
  });
  route('PUT', '/transactions/transfer', (ctx) => {
    const r = transferRequest(ctx, 'debitId');
    const leg = seenEvent(ctx, r.groupId, r.id) ?? eventOr404(ctx, r.id);
    if (!leg.transferId || leg.groupId !== r.groupId) throw badRequest('invalid_debitId', '"debitId" names no transfer of this group.');
    mayModify(ctx, leg.groupId, leg.userId);
    const pair = h.legsOf(leg.groupId, leg.transferId).sort((a, b) => a.amount - b.amount);
    const [debit, credit] = legs(r);
    const wasHidden = leg.isHidden;
    h.editEvents(pair, () => {
      Object.assign(pair[0], debit);
      if (pair[1]) Object.assign(pair[1], credit);
    });
    for (const e of pair) eventChanged(ctx, e, A.eventUpdated, { wasHidden });
    return undefined;
  });


  function groupEvent(ctx, groupId, eventId) {
    member(ctx, groupId);
    const e = seenEvent(ctx, groupId, eventId);
    if (!e) throw notFound('No such event.');
    return e;
  }
  route('POST', '/groups/:groupId/transactions/:eventId/attachments', async (ctx, p) => {
    const mayUpload = () => {
      const e = groupEvent(ctx, p.groupId, p.eventId);
      mayModify(ctx, e.groupId, e.userId);
      return e;
    };
    mayUpload();
    const body = await ctx.readBody(MAX_UPLOAD_BYTES);
    // Found again: the state may have changed (or been put back) while the photo came in.
    mayUpload();
    const parts = parseMultipart(ctx.req.headers['content-type'], body);
    const file = parts.find((x) => x.name === 'file' && x.filename !== undefined);
    if (!file || !file.data.length) throw badRequest('invalid_file', 'The upload needs one non-empty file part named "file".');
    const contentType = String(file.contentType || '').toLowerCase();
    if (!PHOTO_TYPES.includes(contentType)) throw badRequest('invalid_file', NOT_A_PHOTO);
    // Every member's app that shows a photo decodes it by its content, whatever type it was sent
    // as: a JPEG whose headers do not hold together, or of more scans than any photo needs (each a
    // pass over the whole picture), is refused as receipt photos are, and so is a file that is not
    // what it is sent as.
    const kind = photoType(file.data);
    if (kind === 'image/jpeg') {
      const layout = await jpegLayoutSoon(file.data);
      if (!layout) throw badRequest('invalid_file', UNREADABLE_JPEG);
      if (layout.scans > MAX_SCANS) throw badRequest('invalid_file', TOO_MANY_SCANS);
    }
    if (kind !== contentType) {
      if (kind) throw badRequest('invalid_file', `This file is a ${TYPE_NAMES[kind]} photo, not the ${contentType} it was sent as.`);
      throw badRequest('invalid_file', contentType === 'image/jpeg' ? UNREADABLE_JPEG : NOT_A_PHOTO);
    }
    // A guard of the service, not a rule of the app: a group's photos, and one member's in
    // all groups (groups are free to make), stay within what the stand-in keeps.
    const cap = h.store.photoBytesCap;
    const mb = Math.round(cap / 1024 / 1024);
    // The event found again, with room for the photo.
    const mayKeep = () => {
      const e = mayUpload();
      if (h.store.photoBytes((x) => x.groupId === e.groupId) + file.data.length > cap) {
        throw new HttpError(413, 'too_large', `This group's photos have reached the ${mb} MB this service keeps per group.`);
      }
      if (h.store.photoBytes((x) => x.uploadedByUserId === ctx.me.id) + file.data.length > cap) {
        throw new HttpError(413, 'too_large', `Your photos have reached the ${mb} MB this service keeps per member.`);
      }
      return e;
    };
    let e = mayKeep();
    const a = { id: randomUUID(), eventId: e.id, groupId: e.groupId, contentType, uploadedByUserId: ctx.me.id };
    // The file is written (and flushed) while other requests go on; the photo joins its event
    // only if the event is still there and there is still room once the file is on disk. Nothing
    // of the state changes before that last wait: a write that fails meanwhile takes memory back
    // to the database, and a change made before it would be taken back unseen.
    let kept;
    try {
      kept = await ctx.away(h.store.keepPhoto(a, file.data));
    } catch (err) {
      throw h.notSaved(err);
    }
    kept.name(() => {
      e = mayKeep();
      h.photoAdded(a);
    });
    eventChanged(ctx, e, A.eventUpdated, { notify: false });
    return attachmentDTO(a);
  }, { rawBody: true });
  function attachment(ctx, p) {
    const e = groupEvent(ctx, p.groupId, p.eventId);
    const a = attachmentsOf(e).find((x) => x.id === p.attachmentId);
    if (!a) throw notFound('No such attachment.');
    return { e, a };
  }
  route('GET', '/groups/:groupId/transactions/:eventId/attachments/:attachmentId', (ctx, p) => {
    const { a } = attachment(ctx, p);
    const data = h.store.photo(a);
    ctx.res.writeHead(200, {
      'Content-Type': a.contentType, 'Content-Length': data.length, 'Cache-Control': 'private, max-age=3600', 'X-Content-Type-Options': 'nosniff',
    });
    ctx.res.end(data);
    return ctx.answered;
  });
  route('DELETE', '/groups/:groupId/transactions/:eventId/attachments/:attachmentId', (ctx, p) => {
    const { e, a } = attachment(ctx, p);
    mayModify(ctx, e.groupId, e.userId);
    h.photoRemoved(a);
    eventChanged(ctx, e, A.eventUpdated, { notify: false });
    return undefined;
  });
}

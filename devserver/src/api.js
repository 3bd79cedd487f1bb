// The REST API: every request needs a valid access token; group paths check membership
// and the member's role (admin, contributor, observer) on every call.
import { randomUUID } from 'node:crypto';
import {
  BodyReader, HttpError, ValidationError, badRequest, forbidden, hasBody, listError, notFound, sendJSON, sendEmpty, sendError, readBody, readJSON,
  bearerToken,
} from './http.js';
import { MAX_FILES_PER_MEMBER, TooManyFiles } from './fileMaker.js';
import { idKey } from './indexes.js';
import { stderrLog } from './log.js';
import { eachSoon } from './slices.js';
import { eventDTO } from './records.js';
import { changesInPlace } from './inPlace.js';
import {
  A, MAX_NOTIFICATIONS_PER_MEMBER, ROLES, newestFirst, now, visibleTo,
} from './rules.js';
import userRoutes from './routes/users.js';
import groupRoutes from './routes/groups.js';
import inventoryRoutes from './routes/inventory.js';
import eventRoutes from './routes/events.js';
import notificationRoutes from './routes/notifications.js';
import reportRoutes from './routes/reports.js';
import exportRoutes from './routes/exports.js';
import receiptRoutes from './routes/receipts.js';
import receiptScanRoutes from './routes/receiptScans.js';
import receiptBatchRoutes from './routes/receiptBatches.js';
import limitRoutes from './routes/limits.js';
import supportRoutes from './routes/support.js';
import chartReportRoutes from './routes/chartReports.js';
import dashboardRoutes from './routes/dashboard.js';
import calendarRoutes from './routes/calendar.js';
import infoRoutes from './routes/info.js';
import { Turns } from './turns.js';
import { Intake } from './intake.js';

// How long a pass over a group's events goes on before it lets other requests in.
const SLICE_MS = 10;

// The refusal of a report or an export beyond a member's share.
export const TOO_MANY_FILES = `You have ${MAX_FILES_PER_MEMBER} reports or exports being made already. Try again when one is done.`;

// `bodies`: what every request body holds (intake.js), those of the identity provider's requests
// with the API's.
export function createApi({
  store, hub, photoReader, fileMaker, authenticate, log = () => {}, options = {}, checkIndexes = false,
  bodies = new Intake({ bytesCap: options.bodyBytesCap }),
}) {
  const s = store.state;
  const turns = new Turns();
  // Memory's look-ups, as the store has them now (rebuilt whenever the lists are put back).
  const ix = () => store.indexes;
  const routes = [];
  const route = (method, pattern, handler, { rawBody = false } = {}) => {
    const names = [];
    const re = new RegExp(`^${pattern.replace(/:(\w+)/g, (_, n) => { names.push(n); return '([^/]+)'; })}$`);
    routes.push({ method, pattern, re, names, handler, rawBody });
  };

  // ---- lookups and rules ----
  // Records are found by id only within one group: a data file from before ids were checked in
  // every case may hold two records with one id, and a route must never reach the other group's.
  const user = (id) => store.userById(id);
  const inGroup = (list, groupId, id) => list.find((x) => x.id === id && x.groupId === groupId);
  const accountsOf = (g) => s.accounts.filter((a) => a.groupId === g);
  const tagsOf = (g) => s.tags.filter((t) => t.groupId === g);
  // The group's events in the order they are stored (a list not to be changed).
  const eventsOf = (g) => ix().eventsOf(g);
  // Every route that shows, counts or sums events takes them from here.
  const eventsSeenBy = (userId, g) => eventsOf(g).filter(visibleTo(userId));
  // Calls `visit` with each of the group's events that the member sees, in stored order, a slice
  // at a time with other requests let in between.
  function eachSeenSoon(userId, g, visit) {
    const seen = visibleTo(userId);
    return eachSoon(eventsOf(g), (e) => { if (seen(e)) visit(e); }, { ms: SLICE_MS });
  }
  // The same in the event list's order, as a list of positions and walks (indexes.js SeenList).
  const seenList = (userId, g) => ix().seenBy(userId, g);
  const eventsOnAccount = (a) => eventsOf(a.groupId).filter((e) => e.transactionAccountId === a.id);
  // An event's photos (a list not to be changed), and a copy of them.
  const photosOf = (e) => ix().photosOf(e.groupId, e.id);
  const attachmentsOf = (e) => [...photosOf(e)];
  const eventsOut = (events) => events.map((e) => eventDTO(e, photosOf(e)));
  const currencyOf = (account) => s.currencies.find((c) => c.id === account?.currencyId);
  // The currency code of each account of the group (the first account of an id), from one pass.
  function accountCodes(groupId) {
    const codes = new Map();
    for (const a of accountsOf(groupId)) if (!codes.has(a.id)) codes.set(a.id, currencyOf(a)?.code);
    return codes;
  }
  // Removes these events (the records themselves, not whatever shares their ids) and their photos.
  function removeEvents(events) {
    const left = ix().eventsRemoved(events, s.events, s.attachments);
    s.events = left.events;
    s.attachments = left.attachments;
  }
  // Stores new events, at the end of the stored list.
  function addEvents(events) {
    s.events.push(...events);
    ix().eventsAdded(events);
  }
  // Changes stored events in place with `change()`: the budget totals follow, and so do the
  // events' places in the list unless `stayPut` (their day, creation time and hidden flag kept).
  function editEvents(events, change, { stayPut = false } = {}) {
    const indexes = ix();
    const changed = indexes.eventsChanging(events);
    try {
      change();
    } finally {
      changed();
      if (!stayPut) indexes.eventsEdited(events);
    }
  }
  // Event by id: the stored events of this id (in this group, when given), in stored order.
  function eventsWithId(id, groupId) {
    const all = ix().eventsWithId(id);
    return groupId === undefined ? all : all.filter((e) => e.groupId === groupId);
  }
  // The group's events of the days from `from` to `to` and maybe others, in stored order.
  const eventsOfDays = (groupId, from, to) => ix().eventsOfDays(groupId, from, to);
  // The legs of a transfer in this group, in stored order.
  const legsOf = (groupId, transferId) => ix().legsOf(transferId).filter((e) => e.groupId === groupId);
  // The events saved from a receipt scan, in stored order.
  const eventsOfScan = (scanId) => [...ix().eventsOfScan(scanId)];
  // Photos: stored with `putPhoto`, let go with the event or here.
  const photoAdded = (a) => { s.attachments.push(a); ix().photoAdded(a); };
  const photoRemoved = (a) => { s.attachments = s.attachments.filter((x) => x !== a); ix().photoRemoved(a); };

  function role(groupId, userId) {
    return store.membership(groupId, userId)?.role;
  }

  // Whether the caller is a member of this group (and it exists).
  const isMember = (ctx, groupId) => ROLES.includes(role(groupId, ctx.me.id)) && Boolean(store.group(groupId));
  // Membership of the group named in the path; a stranger gets 403 whether or not it exists.
  function member(ctx, groupId) {
    const r = role(groupId, ctx.me.id);
    if (!ROLES.includes(r) || !store.group(groupId)) throw forbidden('You are not a member of this group.');
    return r;
  }
  function editor(ctx, groupId) {
    const r = member(ctx, groupId);
    if (r === 'observer') throw forbidden("You're an observer in this group — viewing only.");
    return r;
  }
  function admin(ctx, groupId) {
    const r = member(ctx, groupId);
    if (r !== 'admin') throw forbidden('Only a group admin can do this.');
    return r;
  }
  // Admins change anything; contributors only what they created.
  function mayModify(ctx, groupId, ownerId) {
    const r = editor(ctx, groupId);
    if (r === 'admin') return;
    if (!ownerId || ownerId !== ctx.me.id) throw forbidden(ownerId ? 'Only its creator or a group admin can change this.' : 'Only a group admin can do this.');
  }
  const isLastActiveAccount = (a) => !a.archived && !accountsOf(a.groupId).some((o) => o.id !== a.id && !o.archived);
  // The balances of a group's accounts as this member sees them (other members' hidden events
  // are not in them), from the kept totals (seenTotals.js): a function of an account.
  const balancesOf = (groupId, userId) => ix().seen.balances(groupId, userId);
  // One account's balance as this member sees it.
  const balance = (account, userId) => balancesOf(account.groupId, userId)(account);
  // How many of the group's events this member sees, transfer legs left out.
  const eventCountOf = (groupId, userId) => ix().seen.count(groupId, userId);

  function groupAccount(groupId, id, key) {
    const a = inGroup(s.accounts, groupId, id);
    if (!a) throw badRequest(`invalid_${key}`, `"${key}" names no account of this group.`);
    return a;
  }
  // The tags of an event or a budget, each once: a tag named twice is kept once (the app's hide
  // switch sends an event's tags back as they are), one of another group is refused.
  function checkTags(groupId, ids, key = 'tags') {
    const known = new Set(tagsOf(groupId).map((t) => t.id));
    const bad = ids.filter((id) => !known.has(id));
    if (bad.length) throw badRequest(`invalid_${key}`, `"${key}" names tags that are not in this group.`);
    return [...new Set(ids)];
  }
  // Ids are checked in the form they are stored in, so that no case variant can share an existing id.
  // Events are looked up by id; the other lists hold a few records a group.
  const ID_LISTS = ['tags', 'accounts', 'groups', 'limits'];
  function storedId(id, key) {
    if (typeof id !== 'string' || !/^[0-9A-Za-z-]{1,64}$/.test(id)) throw badRequest(`invalid_${key}`, `"${key}" must be an identifier.`);
    return id.toLowerCase();
  }
  const taken = () => new HttpError(409, 'conflict', 'A record with this id already exists.');
  function freshId(id, key = 'id') {
    const stored = storedId(id, key);
    const same = (x) => String(x.id).toLowerCase() === stored;
    if (ix().eventIdTaken(stored) || ID_LISTS.some((list) => s[list].some(same))) throw taken();
    return stored;
  }

  // The ids of the records one request makes, all checked before any is made, in one pass over
  // the stored records: none stored yet (409) and no two alike (400).
  function freshIds(ids, key) {
    const existing = new Set();
    for (const list of ID_LISTS) for (const x of s[list]) existing.add(String(x.id).toLowerCase());
    const stored = ids.map((id) => {
      const one = storedId(id, key);
      if (existing.has(one) || ix().eventIdTaken(idKey(one))) throw taken();
      return one;
    });
    if (new Set(stored).size !== stored.length) throw badRequest(`invalid_${key}`, 'Every new record needs its own id.');
    return stored;
  }

  // ---- change notices and notifications ----
  // What the hub is to send about a change goes out once the change is saved: a change that
  // could not be saved is never told.
  const tell = (ctx, send) => { if (ctx.told) ctx.told.push(send); else send(); };
  // `audience` narrows both the change notice and the notifications to these members.
  function changed(ctx, groupId, action, subjectEntityId, payload, { notify = true, recipients, audience } = {}) {
    const actorUserId = ctx.me.id;
    tell(ctx, () => hub.publishChange(groupId, { action, subjectEntityId, actorUserId }, ctx.connectionId, audience));
    if (!notify) return;
    const to = (recipients ?? store.memberIds(groupId).filter((id) => id !== actorUserId)).filter((id) => !audience || audience.includes(id));
    for (const userId of to) notifyUser(ctx, userId, groupId, action, subjectEntityId, payload);
  }
  function notifyUser(ctx, userId, groupId, action, subjectEntityId, payload) {
    const n = {
      id: randomUUID(), userId, groupId, actorUserId: ctx.me.id, action, subjectEntityId,
      payload: JSON.stringify({ actorName: ctx.me.name, ...payload }), isDismissed: false, seen: false, createdOn: now(),
    };
    s.notifications.push(n);
    ix().notificationAdded(n);
    (ctx.notified ??= new Set()).add(userId);
    tell(ctx, () => hub.publishToUser(userId, 'notification', { action, subjectEntityId, groupId, actorUserId: ctx.me.id }));
  }
  // A member's notifications, in stored order (a list not to be changed).
  const notificationsOf = (userId) => ix().notificationsOf(userId);
  // Removes these notifications.
  function removeNotifications(list) {
    if (list.length) s.notifications = ix().notificationsRemoved(list, s.notifications);
  }
  // Drops the oldest notifications of these members beyond what each keeps.
  function keepNewestNotifications(userIds) {
    const dropped = [];
    for (const userId of userIds) {
      const theirs = notificationsOf(userId);
      if (theirs.length <= MAX_NOTIFICATIONS_PER_MEMBER) continue;
      dropped.push(...newestFirst(theirs).slice(MAX_NOTIFICATIONS_PER_MEMBER));
    }
    removeNotifications(dropped);
  }
  const eventPayload = (e) => ({
    subject: e.subject, amount: e.amount, currency: currencyOf(inGroup(s.accounts, e.groupId, e.transactionAccountId))?.code ?? '', forDate: e.forDate,
  });
  // The change of one event, told only to those who may see it. An edit that hides an event
  // reaches the others as its deletion, so that their lists drop it; nothing is notified.
  function eventChanged(ctx, e, action, { wasHidden = e.isHidden, notify = true } = {}) {
    if (!e.isHidden) {
      changed(ctx, e.groupId, action, e.id, eventPayload(e), { notify });
      return;
    }
    const notice = { action, subjectEntityId: e.id, actorUserId: ctx.me.id };
    tell(ctx, () => hub.publishChange(e.groupId, notice, ctx.connectionId, [e.userId]));
    if (!wasHidden) {
      const others = store.memberIds(e.groupId).filter((id) => id !== e.userId);
      tell(ctx, () => hub.publishChange(e.groupId, { ...notice, action: A.eventDeleted }, undefined, others));
    }
  }
  // A change of several events at once: the others hear of as many as they can see; of
  // hidden ones only, just the actor hears.
  function eventsChanged(ctx, groupId, action, events, payload) {
    const shared = events.filter((e) => !e.isHidden).length;
    if (shared) {
      changed(ctx, groupId, action, groupId, payload(shared));
      return;
    }
    const notice = { action, subjectEntityId: groupId, actorUserId: ctx.me.id };
    tell(ctx, () => hub.publishChange(groupId, notice, ctx.connectionId, [ctx.me.id]));
  }

  // A PDF report or an export made for the caller by `make(files)` in the caller's turn at the
  // file workers, as one of the few a member may have waiting or being made at once; a further
  // one is refused with a try-again message. While a file waits for a worker or is made there,
  // the member's other requests go on (ctx.away).
  async function fileFor(ctx, make) {
    try {
      return await fileMaker.forMember(ctx.me.id, (files) => make({
        report: (...args) => ctx.away(files.report(...args)),
        archive: (...args) => ctx.away(files.archive(...args)),
      }));
    } catch (err) {
      if (err instanceof TooManyFiles) throw listError(429, 'too_many_reports', TOO_MANY_FILES);
      throw err;
    }
  }

  // The answer to a change that could not be stored (nothing of it is kept).
  function notSaved(err) {
    log(`the state could not be saved: ${err?.message || err}`);
    return new HttpError(503, 'not_saved', 'The service could not store this change, so nothing was changed. Try again later.');
  }

  const h = {
    s, store, hub, accountCodes, accountsOf, addEvents, admin, attachmentsOf, balance, balancesOf, changed, eachSeenSoon, checkTags, currencyOf,
    editor, editEvents, eventChanged, eventCountOf, eventsChanged, eventsOut, eventPayload, eventsOf, eventsOfDays, eventsOfScan, eventsOnAccount, eventsSeenBy, eventsWithId, fileFor,
    fileMaker, freshId, freshIds, groupAccount, inGroup, isLastActiveAccount, isMember, legsOf, mayModify, member, notificationsOf, notifyUser, notSaved,
    photoAdded, photoReader, photoRemoved, photosOf, removeEvents, removeNotifications, role, seenList, tagsOf, tell, user, options,
  };
  const areas = [
    userRoutes, groupRoutes, inventoryRoutes, limitRoutes, eventRoutes, notificationRoutes, reportRoutes, chartReportRoutes, exportRoutes,
    receiptRoutes, supportRoutes, dashboardRoutes, receiptBatchRoutes, receiptScanRoutes, calendarRoutes, infoRoutes,
  ];
  for (const register of areas) register(route, h);

  // ---- dispatch ----
  // A change is answered, and told on the hub, once it is on disk. One that cannot be written
  // is taken back (memory returns to what the file holds) and the caller is told that nothing
  // changed.
  async function saved() {
    try {
      await store.commit();
    } catch (err) {
      throw notSaved(err);
    }
  }

  // With the test start-up switch on: every index compared with one built afresh after each
  // request; a difference is a fault of the code that kept them, and ends the service.
  function compareIndexes(req) {
    const differences = store.indexes.differences();
    if (!differences.length) return;
    const message = `the indexes differ from fresh ones after ${req.method} ${req.url}:\n  ${differences.slice(0, 20).join('\n  ')}`;
    log(message);
    stderrLog.line(message);
    setImmediate(() => { throw new Error(message); });
  }

  const answered = Symbol('answered');
  async function handle(req, res) {
    let turn;
    let intake;
    try {
      const url = new URL(req.url, 'http://127.0.0.1');
      let path = url.pathname;
      if (path.length > 1 && path.endsWith('/')) path = path.slice(0, -1);
      const userId = await authenticate(bearerToken(req));
      const first = user(userId);
      if (!first) throw new HttpError(401, 'unauthorized', 'A valid access token is required.');
      const candidates = routes.map((r) => ({ r, m: r.re.exec(path) })).filter((x) => x.m);
      const hit = candidates.find((x) => x.r.method === req.method);
      if (!hit) {
        if (candidates.length) throw new HttpError(405, 'method_not_allowed', 'This path does not take that method.');
        throw notFound('No such endpoint.');
      }
      const params = {};
      hit.r.names.forEach((n, i) => {
        try { params[n] = decodeURIComponent(hit.m[i + 1]); } catch { throw badRequest('invalid_path', 'The path is not well encoded.'); }
      });
      // The member's place in line is counted from here; a JSON body is read before the place is
      // taken, so that a body that comes slowly holds none of the member's turns (turns.js).
      const arrival = turns.arrive(userId);
      // A body is one of the member's few open at once (intake.js), refused before it is read when
      // their share is open: a JSON body while it is read, a raw one until it is answered.
      const takesBody = ['POST', 'PUT', 'DELETE'].includes(req.method);
      intake = takesBody && hasBody(req) ? bodies.body(userId) : undefined;
      const bodyOptions = { pauseMs: options.bodyPauseMs, timeMs: options.bodyTimeMs, room: intake };
      let body;
      if (intake && !hit.r.rawBody) {
        try {
          body = await readJSON(req, bodyOptions);
        } finally {
          intake.close();
        }
      }
      // The member's turn: their requests beyond a few at work wait here.
      turn = await arrival.take();
      // A change waits while a write is being found, and so after every wait below (store.js).
      const changes = req.method !== 'GET';
      const quiet = async () => { if (changes) await store.quiet(); };
      await quiet();
      const away = async (work) => {
        const out = await turn.away(work);
        await quiet();
        return out;
      };
      const ctx = {
        req, res, query: url.searchParams, answered, told: [], body,
        // Looked up at each use: a failed write may have put back a copy of the record since.
        get me() { return user(userId) ?? first; },
        connectionId: typeof req.headers['x-signalr-connection-id'] === 'string' ? req.headers['x-signalr-connection-id'] : undefined,
        // Waits for work done off the main thread with the member's place given up meanwhile.
        away,
        // A raw body, read with the member's place given up meanwhile: whole (up to `limit`), or
        // as it comes (each wait of the reader through `away`).
        readBody: (limit) => away(readBody(req, limit, bodyOptions)),
        bodyReader: (limit) => new BodyReader(req, limit, bodyOptions),
      };
      // What a change alters in place is marked for the next write (inPlace.js).
      const changedInPlace = !changes ? undefined : changesInPlace(`${req.method} ${hit.r.pattern}`, ctx, params, store);
      let result;
      try {
        result = await hit.r.handler(ctx, params);
      } finally {
        if (changedInPlace) store.markChanged(changedInPlace());
      }
      if (ctx.notified) keepNewestNotifications(ctx.notified);
      turn.leave(); // the disk writes what follows
      if (changes) await saved();
      for (const send of ctx.told) send();
      if (result === answered) return;
      if (result === undefined) sendEmpty(res, 204);
      else sendJSON(res, 200, result);
    } catch (err) {
      if (!(err instanceof HttpError) && !(err instanceof ValidationError)) log(`request failed: ${err?.stack || err}`);
      if (!res.headersSent) sendError(res, err);
      else res.destroy();
    } finally {
      turn?.leave();
      intake?.close();
      if (checkIndexes) compareIndexes(req);
    }
  }
  // Every route as "METHOD /path/:param", for the tests that go through all of them.
  handle.routes = routes.map((r) => `${r.method} ${r.pattern}`);
  // The members' turns, and what their bodies hold, for the tests that watch them.
  handle.turns = turns;
  handle.bodies = bodies;
  return handle;
}

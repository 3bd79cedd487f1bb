// What memory's lists are looked up by, kept beside them so that a request does only the work it
// touches: each group's events in the order they are stored and in the order the event list
// shows them, events by id, by transfer and by receipt scan, the photos of each event, each
// member's notifications, each budget's spending (budgetTotals.js) and each group's balances and
// count of events as each member sees them (seenTotals.js). Built from the lists in
// one go (at start and whenever the lists are put back), then kept in step by every add, edit and
// removal of an event, photo or notification.
//
// The event list's order is by day, then by creation time, then by the order the events are
// stored in (a later one last). Every event gets a number when it is indexed, rising in that
// stored order, so that the stored order of any two is known without finding them in the list.
// A request that goes over a list while it lets others in goes over a copy (slices.js eachSoon):
// the lists here change in place.

import { BudgetTotals } from './budgetTotals.js';
import { SeenTotals } from './seenTotals.js';
import { PAUSE, walkSoon } from './slices.js';

// Day, then creation time, as the event list sorts them (an event without either sorts first).
const text = (x) => (typeof x === 'string' ? x : '');
const byDate = (a, b) => text(a.forDate).localeCompare(text(b.forDate)) || text(a.createdOn).localeCompare(text(b.createdOn));

// Ids are unique whatever their case: a look-up by id goes by the lower-case form.
export const idKey = (id) => String(id).toLowerCase();
const photoKey = (groupId, eventId) => `${groupId}/${eventId}`;

// The events of one group.
class GroupEvents {
  constructor() {
    this.stored = []; // in the order they are stored
    this.shown = []; // those hidden from no one, in the list's order
    this.hiddenBy = new Map(); // owner -> their hidden events, in the list's order
  }

  sortedFor(e) {
    if (!e.isHidden) return this.shown;
    let own = this.hiddenBy.get(e.userId);
    if (!own) this.hiddenBy.set(e.userId, own = []);
    return own;
  }

  // The lists in the list's order made afresh from the stored ones.
  sort() {
    this.shown = inListOrder(this.stored.filter((e) => !e.isHidden));
    this.hiddenBy = new Map();
    for (const e of this.stored) if (e.isHidden) this.sortedFor(e).push(e);
    for (const [owner, own] of this.hiddenBy) this.hiddenBy.set(owner, inListOrder(own));
  }
}

// `list` (in stored order) in the list's order: its distinct days and times sorted as text, and
// the events by their places among those, a stored order kept among equals. A hundred thousand
// events hold a few hundred days.
function inListOrder(list) {
  const ranks = (key) => {
    const distinct = [...new Set(list.map((e) => text(e[key])))].sort((a, b) => a.localeCompare(b));
    const rank = new Map();
    let r = 0;
    distinct.forEach((t, i) => {
      if (i && distinct[i - 1].localeCompare(t) !== 0) r += 1;
      rank.set(t, r);
    });
    return rank;
  };
  const days = ranks('forDate');
  const times = ranks('createdOn');
  const keyed = list.map((e, i) => ({
    e, day: days.get(text(e.forDate)), time: times.get(text(e.createdOn)), i,
  }));
  keyed.sort((a, b) => a.day - b.day || a.time - b.time || a.i - b.i);
  return keyed.map((k) => k.e);
}

// The first of the positions 0 up to `count` at which `isBefore(position)` is false, for an
// `isBefore` true up to some position and false from there on (a binary search).
function firstNotBefore(count, isBefore) {
  let lo = 0;
  let hi = count;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (isBefore(mid)) lo = mid + 1; else hi = mid;
  }
  return lo;
}

// How many events a change adds to or takes from a sorted list one at a time; more are merged.
const FEW = 16;
// How many records a change takes from a stored list by finding each; more, by one pass.
const MANY = 1000;
// How long a slice of taking removed events out of the maps goes on before it lets others in.
const TIDY_MS = 5;

// Two lists in one order merged into one (of equal ones, `a`'s first).
function mergeSorted(a, b, order) {
  const out = new Array(a.length + b.length);
  let i = 0;
  let j = 0;
  let k = 0;
  while (i < a.length && j < b.length) out[k++] = order(b[j], a[i]) < 0 ? b[j++] : a[i++];
  while (i < a.length) out[k++] = a[i++];
  while (j < b.length) out[k++] = b[j++];
  return out;
}

// Takes the records at `positions` (ascending) out of `list`, in place.
function takeOut(list, positions) {
  for (let k = positions.length - 1; k >= 0; k -= 1) list.splice(positions[k], 1);
}

// Takes `given` out of `list` (in place) in one walk when they are all in it in its order, none
// twice, and more than a few (fewer are found by their numbers): `given`, or undefined (nothing
// taken) otherwise.
function takenInOrder(list, given) {
  if (given.length <= FEW) return undefined;
  let k = 0;
  for (let i = 0; i < list.length && k < given.length; i += 1) if (list[i] === given[k]) k += 1;
  if (k < given.length) return undefined;
  k = 0;
  keepOnly(list, (x) => {
    if (k < given.length && x === given[k]) {
      k += 1;
      return false;
    }
    return true;
  });
  return given;
}

// Keeps in `list`, in place, only the records `keep` keeps.
function keepOnly(list, keep) {
  let kept = 0;
  for (const x of list) if (keep(x)) list[kept++] = x;
  list.length = kept;
}

// Adds `record` to the list kept under `key` in `map`.
function addTo(map, key, record) {
  const list = map.get(key);
  if (list) list.push(record); else map.set(key, [record]);
}
// `records` by what `keyOf` gives for each: key -> its records, in the order given.
function groupedBy(records, keyOf) {
  const out = new Map();
  for (const r of records) addTo(out, keyOf(r), r);
  return out;
}
// Takes `record` out of the list under `key` (the list is replaced; an emptied one goes).
function takeFrom(map, key, record) {
  const list = map.get(key);
  if (!list) return;
  if (list.length === 1) {
    if (list[0] === record) map.delete(key);
    return;
  }
  const rest = list.filter((x) => x !== record);
  if (rest.length) map.set(key, rest); else map.delete(key);
}

// For each indexed list: whether two of its records sit alike in the indexes (the fields they go
// by), and the lists of the indexes `ix` that hold a record.
const INDEXED_LISTS = {
  events: {
    alike: (a, b) => a.id === b.id && a.groupId === b.groupId && a.forDate === b.forDate && a.createdOn === b.createdOn
      && a.isHidden === b.isHidden && a.userId === b.userId && a.transferId === b.transferId && a.receiptScanId === b.receiptScanId,
    holding: (ix, e) => {
      const group = ix.groups.get(e.groupId);
      return [group.stored, group.shown, ...group.hiddenBy.values(), ix.byId.get(idKey(e.id)),
        e.transferId && ix.byTransfer.get(e.transferId), e.receiptScanId && ix.byScan.get(e.receiptScanId)];
    },
  },
  attachments: { alike: (a, b) => a.groupId === b.groupId && a.eventId === b.eventId, holding: (ix, a) => [ix.photos.get(photoKey(a.groupId, a.eventId))] },
  notifications: { alike: (a, b) => a.userId === b.userId, holding: (ix, n) => [ix.notes.get(n.userId)] },
};

export class Indexes {
  constructor(state) {
    this.state = state;
    this.rebuild();
  }

  // Builds every index afresh from the state's lists.
  rebuild() {
    const s = this.state;
    this.numbers = new WeakMap(); // record -> its number, rising in stored order
    this.next = 0;
    this.groups = new Map(); // group id -> GroupEvents
    this.byId = new Map(); // idKey(event id) -> events, in stored order
    this.byTransfer = new Map(); // transfer id -> its legs, in stored order
    this.byScan = new Map(); // receipt scan id -> its events, in stored order
    this.photos = new Map(); // group id/event id -> its photos, in stored order
    this.notes = new Map(); // member id -> their notifications, in stored order
    this.leaving = new Set(); // events removed whose entries the maps by id, transfer and scan (and kinds) still hold (tidy)
    this.tidying = false;
    for (const e of s.events) this.enter(e);
    for (const group of this.groups.values()) group.sort();
    for (const a of s.attachments) addTo(this.photos, photoKey(a.groupId, a.eventId), a);
    for (const n of s.notifications) this.enterNotification(n);
    this.budgets = new BudgetTotals(s, (groupId, from, to) => this.eventsOfDays(groupId, from, to));
    this.seen = new SeenTotals(s.events);
  }

  // The list's order of two events of one group (ties of day and time go by stored order).
  listOrder = (a, b) => byDate(a, b) || this.numbers.get(a) - this.numbers.get(b);

  number(record) { return this.numbers.get(record); }

  enter(e) {
    this.numbers.set(e, this.next);
    this.next += 1;
    let group = this.groups.get(e.groupId);
    if (!group) this.groups.set(e.groupId, group = new GroupEvents());
    group.stored.push(e);
    addTo(this.byId, idKey(e.id), e);
    if (e.transferId) addTo(this.byTransfer, e.transferId, e);
    if (e.receiptScanId) addTo(this.byScan, e.receiptScanId, e);
  }

  enterNotification(n) {
    this.numbers.set(n, this.next);
    this.next += 1;
    addTo(this.notes, n.userId, n);
  }

  // ---- events ----

  // The events just added at the end of the stored list.
  eventsAdded(events) {
    const targets = new Map(); // sorted list -> the events going into it
    for (const e of events) {
      this.enter(e);
      addTo(targets, this.groups.get(e.groupId).sortedFor(e), e);
    }
    for (const [sorted, added] of targets) this.insert(sorted, added);
    this.budgets.added(events);
    this.seen.added(events);
  }

  // Puts `added` into `sorted` (in place), each where the list's order has it.
  insert(sorted, added) {
    if (added.length <= FEW) {
      for (const e of added) sorted.splice(this.firstAfter(sorted, e), 0, e);
      return;
    }
    const merged = mergeSorted(sorted, [...added].sort(this.listOrder), this.listOrder);
    sorted.length = 0;
    for (const e of merged) sorted.push(e);
  }

  // Takes `leaving` out of `sorted` (in place); `known`: as for withoutRecords.
  extract(sorted, leaving, known) {
    if (leaving.length <= FEW) {
      for (const e of leaving) {
        let at = this.firstAfter(sorted, e);
        if (sorted[at] !== e) at = sorted.indexOf(e);
        if (at >= 0) sorted.splice(at, 1);
      }
      return;
    }
    const gone = known ?? new Set(leaving);
    keepOnly(sorted, (e) => !gone.has(e));
  }

  // Where `e` goes in a list in the list's order: after every event before it (where it is, when
  // it is there).
  firstAfter(sorted, e) {
    return firstNotBefore(sorted.length, (i) => this.listOrder(sorted[i], e) < 0);
  }

  // Called before stored events' fields change in place; the function returned, right after.
  eventsChanging(events) {
    const budgets = this.budgets.changing(events);
    const seen = this.seen.changing(events);
    return () => { budgets(); seen(); };
  }

  // The events whose day, creation time or hidden flag was just changed: put in their new place.
  // Where one was is not known from its fields any more, so it is looked for. All of them are
  // taken out before any is put back: a list that still held another of them where it was would
  // be out of order, and a place found by halving it could be wrong.
  eventsEdited(events) {
    const edited = [...new Set(events)].filter((e) => this.groups.has(e.groupId));
    for (const e of edited) {
      const group = this.groups.get(e.groupId);
      for (const [owner, sorted] of [[undefined, group.shown], ...group.hiddenBy]) {
        const at = sorted.indexOf(e);
        if (at < 0) continue;
        sorted.splice(at, 1);
        if (!sorted.length && owner !== undefined) group.hiddenBy.delete(owner);
      }
    }
    const targets = new Map(); // sorted list -> the events going back into it
    for (const e of edited) addTo(targets, this.groups.get(e.groupId).sortedFor(e), e);
    for (const [sorted, back] of targets) this.insert(sorted, back);
  }

  // Whether `e` is one of the stored events.
  holds(e) {
    return Boolean(this.byId.get(idKey(e.id))?.includes(e)) && !this.leaving.has(e);
  }

  // Takes `events` (the records themselves) out of the stored list `list` (in place) and out of
  // the indexes, and their photos (those of their ids in their groups): the lists of events and
  // of photos afterwards. Many events leave the maps by id, transfer and scan (and let go of their
  // kinds) afterwards, a slice at a time (tidy), every look-up passing over them meanwhile: taking
  // tens of thousands out of those maps at once would hold every other request. Events given in
  // stored order (as a filter of a stored list gives them) are found in one walk of each list,
  // without looking any up.
  eventsRemoved(events, list, attachments) {
    const gone = new Set();
    for (const [groupId, given] of groupedBy(events, (e) => e.groupId)) {
      const group = this.groups.get(groupId);
      if (!group) continue;
      const theirs = takenInOrder(group.stored, given) ?? this.takenOneByOne(group.stored, given);
      if (!theirs.length) continue;
      for (const e of theirs) gone.add(e);
      const bySorted = new Map();
      for (const e of theirs) addTo(bySorted, group.sortedFor(e), e);
      for (const [sorted, leaving] of bySorted) this.extract(sorted, leaving, gone);
      for (const [owner, own] of group.hiddenBy) if (!own.length) group.hiddenBy.delete(owner);
      if (!group.stored.length) this.groups.delete(groupId);
    }
    this.budgets.removed([...gone]);
    this.seen.removed(gone);
    const photosGone = new Set();
    for (const key of this.photoKeysOf(gone)) {
      for (const a of this.photos.get(key) ?? []) photosGone.add(a);
      this.photos.delete(key);
    }
    if (gone.size > MANY) {
      for (const e of gone) this.leaving.add(e);
      this.tidySoon();
    } else {
      for (const e of gone) this.unmap(e);
    }
    const keptPhotos = photosGone.size ? attachments.filter((a) => !photosGone.has(a)) : attachments;
    if (gone.size !== events.length || !takenInOrder(list, events)) this.withoutRecords(list, [...gone], gone);
    return { events: list, attachments: keptPhotos };
  }

  // The stored ones among `given` (of one group) taken out of the group's stored list `stored`.
  takenOneByOne(stored, given) {
    const theirs = [...new Set(given)].filter((e) => this.holds(e));
    this.withoutRecords(stored, theirs, new Set(theirs));
    return theirs;
  }

  // The keys of the photos of the events `gone` (a set): from each event, or when they are many,
  // from the photos (fewer).
  photoKeysOf(gone) {
    if (gone.size <= this.photos.size) return [...gone].map((e) => photoKey(e.groupId, e.id));
    const keys = [];
    for (const [key, [a]] of this.photos) {
      const owners = this.byId.get(idKey(a.eventId)) ?? [];
      if (owners.some((e) => gone.has(e) && e.groupId === a.groupId && e.id === a.eventId)) keys.push(key);
    }
    return keys;
  }

  // Takes the removed event `e` (the key of its id: `key`) out of the maps by id, transfer and scan,
  // and lets go of its kind (budgetTotals.js).
  unmap(e, key = idKey(e.id)) {
    takeFrom(this.byId, key, e);
    if (e.transferId) takeFrom(this.byTransfer, e.transferId, e);
    if (e.receiptScanId) takeFrom(this.byScan, e.receiptScanId, e);
    this.budgets.forget(e);
    this.leaving.delete(e);
  }

  // The events leaving the maps taken out of them, a slice at a time with other requests let in.
  tidySoon() {
    if (this.tidying) return;
    this.tidying = true;
    walkSoon(this.tidySteps(), { ms: TIDY_MS }).then(() => { this.tidying = false; });
  }

  // tidySoon's walk: from the next turn of the loop on, the events one by one.
  * tidySteps() {
    yield PAUSE;
    for (const e of this.leaving) {
      this.unmap(e);
      if (this.leaving.size) yield;
    }
  }

  // The same at once (before the maps are gone through whole, or compared).
  tidy() {
    for (const e of this.leaving) this.unmap(e);
  }

  // Takes `records` out of `list` (in stored order, in place), found by their numbers. `known`:
  // a set (or map) holding them, and maybe records `list` does not hold, when there is one already.
  withoutRecords(list, records, known) {
    if (!records.length) return;
    const inOnePass = () => {
      const gone = known ?? new Set(records);
      keepOnly(list, (x) => !gone.has(x));
    };
    if (records.length > MANY) { inOnePass(); return; } // one pass costs less than finding each
    const positions = new Set();
    for (const r of records) {
      const at = this.positionIn(list, r);
      if (list[at] !== r) { inOnePass(); return; } // not in stored order after all
      positions.add(at);
    }
    takeOut(list, [...positions].sort((a, b) => a - b));
  }

  // Where the stored record `record` is in `list` (in stored order), found by its number.
  positionIn(list, record) {
    const wanted = this.numbers.get(record);
    return firstNotBefore(list.length, (i) => this.numbers.get(list[i]) < wanted);
  }

  // The group's events in stored order (a list not to be changed).
  eventsOf(groupId) {
    return this.groups.get(groupId)?.stored ?? [];
  }

  // The group's events of the days from `from` to `to` (days written yyyy-MM-dd; without either,
  // no bound), in stored order: gathered from the list's order when they are a small part of the
  // group, else the whole group (a list not to be changed, holding events of other days too).
  eventsOfDays(groupId, from, to) {
    const group = this.groups.get(groupId);
    if (!group) return [];
    if (typeof from !== 'string' || typeof to !== 'string') return group.stored;
    const parts = [group.shown, ...group.hiddenBy.values()].map((list) => list.slice(
      firstNotBefore(list.length, (i) => list[i].forDate < from),
      firstNotBefore(list.length, (i) => list[i].forDate <= to),
    ));
    const count = parts.reduce((n, part) => n + part.length, 0);
    if (count * 4 > group.stored.length) return group.stored;
    return parts.flat().sort((a, b) => this.numbers.get(a) - this.numbers.get(b));
  }

  // The events of this id, in stored order.
  eventsWithId(id) {
    return (this.byId.get(idKey(id)) ?? []).filter((e) => e.id === id && !this.leaving.has(e));
  }

  // Whether an event has this id in any case.
  eventIdTaken(key) {
    return (this.byId.get(key) ?? []).some((e) => !this.leaving.has(e));
  }

  // The stored events of `list` (a list of one of the maps, not to be changed).
  staying(list = []) {
    return this.leaving.size ? list.filter((e) => !this.leaving.has(e)) : list;
  }

  legsOf(transferId) { return this.staying(this.byTransfer.get(transferId)); }

  eventsOfScan(scanId) { return this.staying(this.byScan.get(scanId)); }

  // The events of the group that `viewer` may see, in the list's order.
  seenBy(viewer, groupId) {
    const group = this.groups.get(groupId);
    return new SeenList(this, group?.shown ?? [], group?.hiddenBy.get(viewer) ?? []);
  }

  // ---- photos ----

  photosOf(groupId, eventId) { return this.photos.get(photoKey(groupId, eventId)) ?? []; }

  photoAdded(a) { addTo(this.photos, photoKey(a.groupId, a.eventId), a); }

  photoRemoved(a) { takeFrom(this.photos, photoKey(a.groupId, a.eventId), a); }

  // ---- notifications ----

  notificationsOf(userId) { return this.notes.get(userId) ?? []; }

  notificationAdded(n) { this.enterNotification(n); }

  // Takes `dropped` out of the stored list of notifications (in place): that list.
  notificationsRemoved(dropped, list) {
    const byUser = new Map();
    for (const n of dropped) addTo(byUser, n.userId, n);
    for (const [userId, theirs] of byUser) {
      const leaving = new Set(theirs);
      const rest = this.notificationsOf(userId).filter((n) => !leaving.has(n));
      if (rest.length) this.notes.set(userId, rest); else this.notes.delete(userId);
    }
    this.withoutRecords(list, dropped);
    return list;
  }

  // ---- a failed write taken back (store.js) ----

  // The lists were put back as the database holds them: `left` (list name -> the records no longer
  // in it) and `back` (list name -> the records in it again, each at its place in stored order). A
  // record put back keeps the number it had, or takes that of the record it stands in for
  // (`standIns`: record -> the one it replaces), so that nothing else is numbered again.
  // `refilled`: list name -> the records that took their rows' fields in place, each with a copy
  // of it as it was (`before`). The budgets' totals take away what the events that left and those
  // refilled spent as they were, and add what those back and refilled spend now. False when a
  // record put back has no number: the caller builds the indexes afresh.
  putBack(left, back, standIns, refilled = new Map()) {
    this.tidy();
    const changedInPlace = refilled.get('events') ?? [];
    const leftStored = (left.get('events') ?? []).filter((e) => this.holds(e));
    this.budgets.removed(leftStored);
    this.seen.removed(leftStored);
    this.budgets.refilled(changedInPlace);
    this.seen.removed(changedInPlace.map((x) => x.before));
    for (const [record, was] of standIns) {
      if (this.numbers.has(was)) this.numbers.set(record, this.numbers.get(was));
    }
    const swapped = this.swapped(left, back, standIns);
    // Those that left for one in their place are in none of the maps any more.
    for (const e of left.get('events') ?? []) if (swapped.has(e)) this.budgets.forget(e);
    const events = (back.get('events') ?? []).filter((e) => !swapped.has(e));
    const notifications = (back.get('notifications') ?? []).filter((n) => !swapped.has(n));
    if (![...events, ...notifications].every((r) => this.numbers.has(r))) return false;
    const byNumber = (a, b) => this.numbers.get(a) - this.numbers.get(b);

    const leaving = (left.get('events') ?? []).filter((e) => !swapped.has(e) && this.holds(e));
    for (const [groupId, theirs] of groupedBy(leaving, (e) => e.groupId)) {
      const group = this.groups.get(groupId);
      this.withoutRecords(group.stored, theirs);
      for (const [sorted, out] of groupedBy(theirs, (e) => group.sortedFor(e))) this.extract(sorted, out);
      for (const [owner, own] of group.hiddenBy) if (!own.length) group.hiddenBy.delete(owner);
      if (!group.stored.length) this.groups.delete(groupId);
    }
    for (const e of leaving) this.unmap(e);
    for (const [groupId, theirs] of groupedBy(events, (e) => e.groupId)) {
      let group = this.groups.get(groupId);
      if (!group) this.groups.set(groupId, group = new GroupEvents());
      if (theirs.length > MANY && theirs.length * 8 > group.stored.length) {
        // Many back (a large removal taken back): the group's lists are made afresh, in fewer
        // comparisons than putting each in.
        const stored = this.state.events.filter((e) => e.groupId === groupId);
        group.stored.length = 0;
        for (const e of stored) group.stored.push(e);
        group.sort();
        continue;
      }
      const merged = mergeSorted(group.stored, theirs.sort(byNumber), byNumber);
      group.stored.length = 0;
      for (const e of merged) group.stored.push(e);
      for (const [sorted, added] of groupedBy(theirs, (e) => group.sortedFor(e))) this.insert(sorted, added);
    }
    const reorder = (map, key, e) => { addTo(map, key, e); map.get(key).sort(byNumber); };
    for (const e of events) {
      reorder(this.byId, idKey(e.id), e);
      if (e.transferId) reorder(this.byTransfer, e.transferId, e);
      if (e.receiptScanId) reorder(this.byScan, e.receiptScanId, e);
    }

    // An event's photos are few: the lists of the events whose photos came back are made again.
    for (const a of left.get('attachments') ?? []) if (!swapped.has(a)) takeFrom(this.photos, photoKey(a.groupId, a.eventId), a);
    const photosBack = new Set((back.get('attachments') ?? []).filter((a) => !swapped.has(a)).map((a) => photoKey(a.groupId, a.eventId)));
    for (const key of photosBack) this.photos.delete(key);
    if (photosBack.size) {
      for (const a of this.state.attachments) {
        const key = photoKey(a.groupId, a.eventId);
        if (photosBack.has(key)) addTo(this.photos, key, a);
      }
    }

    for (const [userId, theirs] of groupedBy((left.get('notifications') ?? []).filter((n) => !swapped.has(n)), (n) => n.userId)) {
      const out = new Set(theirs);
      const rest = this.notificationsOf(userId).filter((n) => !out.has(n));
      if (rest.length) this.notes.set(userId, rest); else this.notes.delete(userId);
    }
    for (const [userId, theirs] of groupedBy(notifications, (n) => n.userId)) {
      this.notes.set(userId, mergeSorted(this.notificationsOf(userId), theirs.sort(byNumber), byNumber));
    }
    const backNow = [...(back.get('events') ?? []), ...changedInPlace.map((x) => x.record)];
    this.budgets.added(backNow);
    this.seen.added(backNow);
    return true;
  }

  // Whether records `a` and `b` of the list `name` sit alike in the indexes: the same fields the
  // indexes go by (any two records of a list not indexed).
  sitsAlike(name, a, b) {
    return INDEXED_LISTS[name]?.alike(a, b) ?? true;
  }

  // The records put back in the place of ones that left with the same fields the indexes go by
  // (a change in place taken back): each takes the other's place in every list that held it, in
  // one walk of each, rather than being taken out and sorted in again. The records of both
  // sides swapped (a set).
  swapped(left, back, standIns) {
    const out = new Set();
    for (const [name, { alike, holding }] of Object.entries(INDEXED_LISTS)) {
      const leaving = new Set(left.get(name) ?? []);
      const swaps = new Map(); // the record that left -> the one in its place
      for (const record of back.get(name) ?? []) {
        const was = standIns.get(record);
        if (was && leaving.has(was) && alike(record, was) && (name !== 'events' || this.holds(was))) swaps.set(was, record);
      }
      const lists = new Set();
      for (const [was, record] of swaps) {
        out.add(was).add(record);
        for (const list of holding(this, was)) if (list) lists.add(list);
      }
      for (const list of lists) {
        for (let i = 0; i < list.length; i += 1) {
          const record = swaps.get(list[i]);
          if (record) list[i] = record;
        }
      }
    }
    return out;
  }

  // ---- the test start-up check ----

  // What differs between these indexes and ones built afresh from the state, in words; empty when
  // they agree. Records are compared by identity and lists by order.
  differences() {
    this.tidy();
    const fresh = new Indexes(this.state);
    const out = [];
    const sameList = (what, a = [], b = []) => {
      if (a.length !== b.length || a.some((x, i) => x !== b[i])) out.push(`${what}: ${a.length} kept, ${b.length} fresh, or in another order`);
    };
    const sameMap = (what, a, b, compare) => {
      for (const key of new Set([...a.keys(), ...b.keys()])) {
        if (!a.has(key) || !b.has(key)) out.push(`${what} ${key}: ${a.has(key) ? 'kept only' : 'fresh only'}`);
        else compare(`${what} ${key}`, a.get(key), b.get(key));
      }
    };
    sameMap('group', this.groups, fresh.groups, (what, a, b) => {
      sameList(`${what} stored`, a.stored, b.stored);
      sameList(`${what} shown`, a.shown, b.shown);
      sameMap(`${what} hidden by`, a.hiddenBy, b.hiddenBy, sameList);
    });
    sameMap('event id', this.byId, fresh.byId, sameList);
    sameMap('transfer', this.byTransfer, fresh.byTransfer, sameList);
    sameMap('receipt scan', this.byScan, fresh.byScan, sameList);
    sameMap('photos of', this.photos, fresh.photos, sameList);
    sameMap('notifications of', this.notes, fresh.notes, sameList);
    out.push(...this.budgets.differences(fresh.budgets));
    out.push(...this.seen.differences(fresh.seen));
    // Stored order: each list's numbers rise.
    for (const [what, list] of [['events', this.state.events], ['notifications', this.state.notifications]]) {
      for (let i = 0; i < list.length; i += 1) {
        const n = this.numbers.get(list[i]);
        if (n === undefined || (i && !(this.numbers.get(list[i - 1]) < n))) {
          out.push(`${what}: record ${i} is not numbered in stored order`);
          break;
        }
      }
    }
    return out;
  }
}

// The events one member may see in one group, in the list's order: the group's events hidden
// from no one merged with the member's own hidden ones, each list already in that order. A
// position, a page or a day's first position comes from a few binary searches; a walk goes
// through both lists at once.
export class SeenList {
  constructor(indexes, shown, own) {
    this.order = indexes.listOrder;
    this.number = (e) => indexes.number(e);
    this.shown = shown;
    this.own = own;
  }

  get length() { return this.shown.length + this.own.length; }

  // How many of `list` come before `e` in the list's order.
  before(list, e) {
    return firstNotBefore(list.length, (i) => this.order(list[i], e) < 0);
  }

  // How many of the member's own hidden events are among the first `k`.
  ownAmongFirst(k) {
    // The first own event at position k or later.
    return firstNotBefore(this.own.length, (j) => j + this.before(this.shown, this.own[j]) < k);
  }

  // The events at positions from `from` up to `to` (not included).
  slice(from, to) {
    const out = [];
    const end = Math.min(to, this.length);
    if (from >= end) return out;
    let j = this.ownAmongFirst(from);
    let i = from - j;
    while (out.length < end - from) {
      if (j < this.own.length && (i >= this.shown.length || this.order(this.own[j], this.shown[i]) < 0)) out.push(this.own[j++]);
      else out.push(this.shown[i++]);
    }
    return out;
  }

  // The position of `e`, or -1 when it is not among these events.
  positionOf(e) {
    const [list, other] = e.isHidden ? [this.own, this.shown] : [this.shown, this.own];
    const at = this.before(list, e);
    if (list[at] !== e) return -1;
    return at + this.before(other, e);
  }

  // The position of the first event on `day` or later (the length when there is none).
  firstOnOrAfter(day) {
    const first = (list) => firstNotBefore(list.length, (i) => list[i].forDate < day);
    return first(this.shown) + first(this.own);
  }

  // The events of the days from `from` to `to`, in stored order.
  ofDays(from, to) {
    const within = (list) => list.slice(
      firstNotBefore(list.length, (i) => list[i].forDate < from),
      firstNotBefore(list.length, (i) => list[i].forDate <= to),
    );
    const numbered = [...within(this.shown), ...within(this.own)].map((e) => ({ e, n: this.number(e) }));
    return numbered.sort((a, b) => a.n - b.n).map((x) => x.e);
  }

  // The `count` newest of the events `keep` keeps, newest first (by day, then creation time),
  // equal ones in stored order: found from the end of the list, going over those, the others of
  // the last day and time among them, and those not kept on the way.
  newest(count, keep) {
    const found = [];
    this.walk((e) => {
      if (!keep(e)) return false;
      if (found.length >= count && byDate(e, found[count - 1]) < 0) return true;
      found.push(e);
      return false;
    }, { backwards: true });
    return found.sort((a, b) => byDate(b, a) || this.number(a) - this.number(b)).slice(0, count);
  }

  // Calls `visit` with each event in the list's order (newest first when `backwards`) until it
  // returns true.
  walk(visit, { backwards = false } = {}) {
    const { shown, own, order } = this;
    if (!backwards) {
      let i = 0;
      let j = 0;
      while (i < shown.length || j < own.length) {
        const e = j < own.length && (i >= shown.length || order(own[j], shown[i]) < 0) ? own[j++] : shown[i++];
        if (visit(e)) return;
      }
      return;
    }
    let i = shown.length - 1;
    let j = own.length - 1;
    while (i >= 0 || j >= 0) {
      const e = j >= 0 && (i < 0 || order(own[j], shown[i]) > 0) ? own[j--] : shown[i--];
      if (visit(e)) return;
    }
  }
}

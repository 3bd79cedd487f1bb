// The service's state: in memory, where every request reads and changes it, and (with --data) in
// an SQLite database beside the data file that keeps it across restarts (database.js). Photo bytes
// are kept apart from the state: as files in a folder beside the data file, or in memory without
// one; the state holds what describes them (id, event, group, type, size, uploader).
//
// How a change reaches the database. Routes change the state in place (a record's fields, a list
// replaced or added to), and a change is answered once it is stored (`commit()`). Each write finds
// what changed by comparing memory with what was last written (storedState.js), which keeps for
// every row the JSON text it holds:
// - every list is walked once from each end by record identity, so a record added, removed or
//   put elsewhere (also by a list replaced whole) is found at the cost of comparing pointers;
// - every record of the short lists, every entry of the maps (preferences, userState, rates) and
//   every single value is compared with its row's text at each write;
// - in the long lists (events, photos, notifications, scans: inPlace.js) only the records marked
//   by the requests since the last write are compared. Each change request marks, once its
//   handler is done, the records its route may have changed in place, from a table kept beside
//   the routes (inPlace.js), not at each place a route changes one. When unsure, more is marked:
//   a route without an entry (a new one) marks every record, which costs time, not data. An
//   entry that left out a record its route changes would leave that change unstored; the tests'
//   check of every write (below) finds it;
// - in the sign-in records (KEYED_MAPS) only the entries the identity provider's storage marked
//   by key (adapter.js), however many records there are.
// Whatever differs is written as rows (an insert, an update of its JSON text, a new position, a
// delete), in one transaction, by a worker thread that owns the writing connection
// (databaseWriter.js), so that no member waits while the disk syncs. Reading a list costs what it
// did: records stay plain objects. A change of thousands of records is found a slice at a time,
// with change requests held meanwhile (`quiet()`).
//
// A write that fails leaves the database as it was: the stored view takes the write back
// (storedState.js rollback) and memory is brought back to it where it differs (`restore()`).
//
// With `checkWrites` (the tests only), each write is followed by a check that the database, read
// back, holds what memory held when the write began, and each failed write by a check that it
// holds what memory holds once taken back; a change to memory made while a write is being found
// a slice at a time is a fault too (findChanges). A difference throws where nothing catches it.
import {
  readFileSync, existsSync, mkdirSync, readdirSync, unlinkSync, writeFileSync, renameSync,
} from 'node:fs';
import {
  mkdir, open, rename, unlink,
} from 'node:fs/promises';
import path from 'node:path';
import { shiftDays, daysUntil, localYesterday } from './seedDays.js';
import { Indexes } from './indexes.js';
import {
  buildDatabase, databaseFileOf, dropLeftoverTemporaries, fingerprintOf, openDatabase, readParts, removeTakenOver, setAside, syncPath,
  takenOverOf, tempFileOf, writerOf,
} from './database.js';
import { DatabaseWriter } from './databaseWriter.js';
import {
  StoredState, differenceOf, isEmpty, nothingMarked, textsOf, textsOfParts,
} from './storedState.js';
import { ALL, KEYED_MAPS, LONG_LISTS } from './inPlace.js';
import { walkSoon } from './slices.js';
import { baseCurrencyOf } from './reporting.js';

// How long finding what a write holds goes on before it lets other requests in.
const SLICE_MS = 10;

// What the service keeps of photos, in bytes: for each group, and for each member across all groups.
export const DEFAULT_PHOTO_BYTES_CAP = 256 * 1024 * 1024;
const LISTS = ['users', 'groups', 'memberships', 'accounts', 'tags', 'events', 'attachments', 'invitations', 'notifications', 'currencies', 'hints', 'limits'];
const PHOTO_ID = /^[0-9A-Za-z-]{1,64}$/;

// Writes a photo file whole or not at all: a temporary file beside it, flushed, renamed over it.
function writeAtomically(file, data) {
  const tmp = tempFileOf(file);
  try {
    writeFileSync(tmp, data, { mode: 0o600 });
    syncPath(tmp);
    renameSync(tmp, file);
  } catch (err) {
    try { unlinkSync(tmp); } catch { /* there was none */ }
    throw err;
  }
}

// The same without holding up the event loop while the disk works.
async function writeAtomicallySoon(file, data) {
  const tmp = tempFileOf(file);
  let handle;
  try {
    handle = await open(tmp, 'w', 0o600);
    await handle.writeFile(data);
    await handle.sync();
    await handle.close();
    handle = undefined;
    await rename(tmp, file);
  } catch (err) {
    await handle?.close().catch(() => {});
    await unlink(tmp).catch(() => {});
    throw err;
  }
}

// What the database `db` (of the file `file`) holds: the stored view and the state (storedState.js).
const readState = (db, file) => StoredState.fromParts(readParts(db, file), LONG_LISTS, KEYED_MAPS);

// The state kept for the data file `dataFile`, as its database holds it (for the tests, with the
// service stopped or killed).
export function readStored(dataFile) {
  const file = databaseFileOf(dataFile);
  const db = openDatabase(file);
  try {
    return readState(db, file).state;
  } finally {
    db.close();
  }
}

const freshUserState = () => ({
  acceptedPrivacyPolicy: false, acceptedTermsOfUse: false, currencyCompleted: false, tagsCompleted: false, hintActions: {},
  receiptScanTermsAccepted: false,
});

export class Store {
  constructor(state, dataFile, { photoBytesCap = DEFAULT_PHOTO_BYTES_CAP, checkWrites = false } = {}) {
    this.state = state;
    this.dataFile = dataFile;
    this.photoBytesCap = photoBytesCap;
    this.photoFolder = dataFile ? `${dataFile}.photos` : undefined;
    this.photosInMemory = new Map(); // attachment id -> bytes, without a data file
    this.photosBeingKept = new Set(); // files of photos being written, not yet named by the state
    this.checkWrites = checkWrites;
    this.databaseFile = undefined; // with a data file: the database (database.js)
    this.database = undefined; // the connection that reads it (and writes at start)
    this.writer = undefined; // the worker that writes it while the service runs
    this.stored = undefined; // what it holds (storedState.js)
    this.marked = nothingMarked(); // records of the long lists changed in place since the last write
    this.restoredListeners = [];
    this.writing = undefined; // the group of changes being written: { done, ok, fail }
    this.waiting = undefined; // changes made since that write began, for the next one
    this.finding = undefined; // while a write's changes are found a slice at a time: { promise, resolve }
    for (const key of LISTS) {
      if (!Array.isArray(state[key])) state[key] = [];
    }
    for (const key of ['preferences', 'userState', 'identity']) {
      if (!state[key] || typeof state[key] !== 'object') state[key] = {};
    }
    if (!state.rates) state.rates = { fetchedOn: '', rates: [] };
    if (typeof state.demoPassword !== 'string' || !state.demoPassword) {
      throw new Error('the data has no demoPassword for the demo users');
    }
    // Budgets no one can see or delete any more (kept by versions from before they went with
    // their group, or with the member whose individual budgets they are) go.
    const members = new Set(state.memberships.map((m) => `${m.groupId}/${m.userId}`));
    const groups = new Set(state.groups.map((g) => g.id));
    state.limits = state.limits.filter((l) => groups.has(l.groupId) && (l.scope !== 'individual' || members.has(`${l.groupId}/${l.createdByUserId}`)));
    // A budget's amount is in the currency it was typed in. Budgets kept before that was recorded
    // were typed in their creator's base currency, and are given it now, once: looked up later, it
    // would follow the creator's next change of currency, or fall to EUR with the creator's account,
    // and every member would read another budget with the same numbers.
    for (const l of state.limits) {
      if (!l.currency) l.currency = baseCurrencyOf(state, l.createdByUserId);
    }
    // Photos of the seed (and of data files from before photos were files) move out of the state.
    state.attachments = state.attachments.filter((a) => PHOTO_ID.test(String(a.id)));
    // Photos from before their uploader was recorded count for their event's owner.
    const owners = new Map(state.events.map((e) => [`${e.groupId}/${e.id}`, e.userId]));
    for (const a of state.attachments) {
      if (a.uploadedByUserId === undefined) a.uploadedByUserId = owners.get(`${a.groupId}/${a.eventId}`) ?? null;
      if (typeof a.data !== 'string') continue;
      this.putPhotoNow(a, Buffer.from(a.data, 'base64'));
      delete a.data;
    }
    this.reindex();
  }

  // Builds the look-ups of memory's lists (indexes.js) afresh: whenever the lists are replaced.
  reindex() {
    this.indexes = new Indexes(this.state);
  }

  // Starts from the data kept for `dataFile` when there is some, else from the seed;
  // `seedEndsYesterday` moves the seed's days so that its last event falls on yesterday (kept data
  // stays as it is). The data is kept in the database `databaseFileOf(dataFile)`; a JSON data file
  // of earlier versions at `dataFile` is read into a new database, which records its size and
  // hash, and removed only once that database is complete and synced. A JSON data file found
  // beside a database is removed only when it is the one that database was made from (a crash
  // came between the two); any other is moved aside unread and the log says so: it may hold
  // changes an earlier version made after this one last ran. Without a data file, the state lives
  // in memory only.
  static load({
    seedFile, dataFile, seedEndsYesterday = false, log = () => {}, ...options
  }) {
    const fromSeed = () => {
      const state = JSON.parse(readFileSync(seedFile, 'utf8'));
      return seedEndsYesterday ? shiftDays(state, daysUntil(state, localYesterday())) : state;
    };
    if (!dataFile) return new Store(fromSeed(), undefined, options);
    const file = databaseFileOf(dataFile);
    mkdirSync(path.dirname(file), { recursive: true });
    dropLeftoverTemporaries(dataFile);
    dropLeftoverTemporaries(file);
    let store;
    if (existsSync(file)) {
      const db = openDatabase(file);
      try {
        const { stored, state } = readState(db, file);
        store = new Store(state, dataFile, options);
        store.database = db;
        store.stored = stored;
        // What starting changed (data kept by an earlier version, say), at once: in the long
        // lists it changes only photos.
        const { changes } = stored.changesFrom(store.state, { ...nothingMarked(), records: new Set(store.state.attachments) });
        if (!isEmpty(changes)) writerOf(db)(changes);
      } catch (err) {
        db.close();
        throw err;
      }
      if (existsSync(dataFile)) store.leftBeside(dataFile, takenOverOf(db), log);
    } else {
      const bytes = existsSync(dataFile) ? readFileSync(dataFile) : undefined;
      store = new Store(bytes ? JSON.parse(bytes.toString('utf8')) : fromSeed(), dataFile, options);
      store.stored = new StoredState(LONG_LISTS, KEYED_MAPS);
      buildDatabase(file, store.stored.changesFrom(store.state).changes, { takenOver: bytes && fingerprintOf(bytes) });
      if (bytes) removeTakenOver(dataFile);
      store.database = openDatabase(file);
    }
    store.databaseFile = file;
    store.writer = new DatabaseWriter(file);
    store.dropUnnamedPhotos();
    return store;
  }

  // The JSON data file found beside the database at start: removed when it is the file the
  // database was made from (`takenOver`: its fingerprint), else moved aside.
  leftBeside(dataFile, takenOver, log) {
    const found = fingerprintOf(readFileSync(dataFile));
    if (takenOver && found.size === takenOver.size && found.sha256 === takenOver.sha256) {
      removeTakenOver(dataFile);
      return;
    }
    const aside = setAside(dataFile);
    log(`start-up: ${path.basename(dataFile)} was found beside ${path.basename(databaseFileOf(dataFile))}, which was not made from it; `
      + `it was not read and is kept as ${path.basename(aside)}`);
  }

  get demoPassword() { return this.state.demoPassword; }

  // The records of the long lists that a request may have changed in place (inPlace.js): each is
  // compared with what was written at the next write; ALL has every one of them compared.
  markChanged(records) {
    if (!this.writer) return;
    if (records === ALL) this.marked.all = true;
    else for (const r of records) this.marked.records.add(r);
  }

  // The entry `key` of the keyed map `part` (KEYED_MAPS) was set, changed or removed: it is looked
  // at by the next write (nothing else of the map is).
  markKey(part, key) {
    if (!this.writer) return;
    const keys = this.marked.keys.get(part);
    if (keys) keys.add(key); else this.marked.keys.set(part, new Set([key]));
  }

  // Resolves once the state as it is now is stored. Changes made while a write runs wait for
  // it and are written together by the next one, so a burst costs a few writes rather than one
  // each. When a write fails, memory returns to what the database holds and this rejects for
  // every change in that write and every change made since it began: none of them is kept.
  commit() {
    if (!this.dataFile) return Promise.resolve();
    if (!this.writer) return Promise.reject(new Error('the database is closed'));
    if (!this.waiting) {
      let ok;
      let fail;
      const done = new Promise((resolve, reject) => { ok = resolve; fail = reject; });
      done.catch(() => {}); // each caller hears of a failure through its own await
      this.waiting = { done, ok, fail };
      if (!this.writing) setImmediate(() => this.writeWaiting());
    }
    return this.waiting.done;
  }

  writeWaiting() {
    const group = this.waiting;
    if (!group || this.writing) return;
    this.waiting = undefined;
    this.writing = group;
    const marked = this.marked;
    this.marked = nothingMarked();
    this.findChanges(marked).then(({ found, expected }) => {
      const written = isEmpty(found.changes) ? Promise.resolve() : this.writeChanges(found.changes);
      written.then(() => {
        this.stored.settle();
        if (expected) this.checkWritten(expected);
        this.writing = undefined;
        this.letGoOfPhotos(found.removed.get('attachments'));
        group.ok();
        if (this.waiting) this.writeWaiting();
      }, (err) => this.failed(group, err));
    }, (err) => this.failed(group, err));
  }

  // What changed since the last write (storedState.js), found at once when that is quick, else a
  // slice at a time with other requests let in between (thousands of events changed take long to
  // compare). Meanwhile no change request goes on (`quiet()`): the write holds nothing of a change
  // made after it began. `expected`: what memory holds as it is found, for the tests' check.
  // With `checkWrites`, memory as it was when the find first let others in is compared with memory
  // once it is done: a change made meanwhile (a route that changed memory after a wait of its own
  // that did not wait for the find, say) is a fault, found here rather than as a change its write
  // holds only in part.
  async findChanges(marked) {
    let before;
    const pausing = () => {
      this.holdChanges();
      if (this.checkWrites) before ??= textsOf(this.state);
      this.findPaused();
    };
    try {
      const found = await walkSoon(this.stored.changesSoon(this.state, marked), { ms: SLICE_MS, urgent: true, pausing });
      const expected = this.checkWrites ? textsOf(this.state) : undefined;
      const difference = before && differenceOf(before, expected);
      if (difference) this.reportDifference(new Error(`memory changed while a write was being found: ${difference}`));
      return { found, expected };
    } finally {
      this.letChangesGo();
    }
  }

  // Called at each pause of a write's find, as it lets others in with changes held: the tests
  // learn here that a find goes on in slices, however quickly it ends.
  findPaused() {}

  // Resolves once no write is being found a slice at a time: a request waits for it before it
  // changes the state (api.js).
  quiet() {
    return this.finding?.promise ?? Promise.resolve();
  }

  holdChanges() {
    if (this.finding) return;
    let resolve;
    const promise = new Promise((r) => { resolve = r; });
    this.finding = { promise, resolve };
  }

  letChangesGo() {
    const finding = this.finding;
    this.finding = undefined;
    finding?.resolve();
  }

  // After a write that failed: memory is taken back to what the database holds, and then every
  // change of that write and every change made since it began is answered as not stored. No
  // other write begins meanwhile.
  failed(group, err) {
    const after = this.waiting;
    this.waiting = undefined;
    this.writing = group;
    this.restore({ untouched: err?.landed === false }).then(() => {
      this.writing = undefined;
      group.fail(err);
      after?.fail(err);
      if (this.waiting) this.writeWaiting();
    }, (unread) => {
      this.writing = undefined;
      group.fail(err);
      after?.fail(err);
      // Memory could not be taken back to what is stored: the process stops rather than go on
      // with changes it answered as not stored (a start reads what is).
      setImmediate(() => { throw unread; });
    });
  }

  // The one place the database is written while the service runs: one transaction of `changes`,
  // resolved once it is on disk (tests hold or fail writes here).
  writeChanges(changes) {
    return this.writer ? this.writer.write(changes) : Promise.reject(new Error('the database is closed'));
  }

  // Takes the state back to what the database holds, after a write that failed: the one place
  // where memory's lists are replaced whole. When the database is known to hold nothing of that
  // write (`untouched`: its transaction was rolled back), the stored view takes the write back and
  // memory follows it where it differs, at the cost of what changed: the records to compare are
  // looked at a slice at a time with other requests let in (reads see memory as it is, with
  // changes no one was told of; changes wait), and memory is put back in one step. Else the
  // database is read again. The identity provider's records are taken back too, in the same object.
  async restore({ untouched = false } = {}) {
    if (!this.database) return;
    this.holdChanges();
    try {
      if (untouched) await this.takeBack();
      else this.reload();
      if (this.checkWrites) this.checkWritten(textsOf(this.state));
    } finally {
      this.letChangesGo();
    }
  }

  async takeBack() {
    const touched = this.stored.rollback();
    // The keys of each keyed map that may come back other than they are (restoreInto).
    const keyed = KEYED_MAPS.map((name) => [name, new Set([...(touched.get(name) ?? []), ...(this.marked.keys.get(name) ?? [])])]);
    const steps = this.stored.restoreSoon(this.state, this.marked, touched, (name, record, fresh) => this.indexes.sitsAlike(name, record, fresh));
    const {
      left, back, standIns, reordered, refilled,
    } = await walkSoon(steps, { ms: SLICE_MS, urgent: true });
    this.marked = nothingMarked();
    this.letGoOfPhotos(left.get('attachments'));
    // The indexes follow what left and came back, unless an indexed list's order changed.
    const indexed = ['events', 'attachments', 'notifications'];
    if (indexed.some((name) => reordered.has(name)) || !this.indexes.putBack(left, back, standIns, refilled)) this.reindex();
    for (const [name, keys] of keyed) this.tellRestored(name, keys);
  }

  // `listener(part, keys)` is told of every entry of a keyed map (KEYED_MAPS) a failed write put
  // back in place, which whoever keeps an index of the map (adapter.js) did not see changed:
  // `keys` those that may have, or undefined for every one.
  whenRestored(listener) {
    this.restoredListeners.push(listener);
  }

  tellRestored(name, keys) {
    for (const listener of this.restoredListeners) listener(name, keys);
  }

  reload() {
    const { stored, state } = readState(this.database, this.databaseFile);
    this.stored = stored;
    this.marked = nothingMarked();
    const identity = this.state.identity;
    for (const key of Object.keys(this.state)) delete this.state[key];
    for (const [key, value] of Object.entries(state)) this.state[key] = value;
    // Whoever holds the sign-in records (adapter.js) keeps holding them.
    if (identity && state.identity) {
      for (const key of Object.keys(identity)) delete identity[key];
      Object.assign(identity, state.identity);
      this.state.identity = identity;
    }
    this.dropUnnamedPhotos();
    this.reindex();
    for (const name of KEYED_MAPS) this.tellRestored(name, undefined);
  }

  // The state as the database holds it (for the tests).
  readBack() {
    return readState(this.database, this.databaseFile).state;
  }

  // Throws, where nothing catches it, when the database does not hold `expected` (textsOf).
  checkWritten(expected) {
    const difference = differenceOf(expected, textsOfParts(readParts(this.database, this.databaseFile)));
    if (difference) this.reportDifference(new Error(`the database differs from memory: ${difference}`));
  }

  // A failed check of a write stops the tests: thrown where nothing catches it.
  reportDifference(err) {
    setImmediate(() => { throw err; });
  }

  // Closes the database once the last write is done: nothing is left beside it.
  async close() {
    await this.writer?.close();
    this.writer = undefined;
    this.database?.close();
    this.database = undefined;
  }

  // ---- photo bytes ----

  // The bytes of the photos that pass `test`.
  photoBytes(test) {
    return this.state.attachments.filter(test).reduce((t, a) => t + (a.size ?? 0), 0);
  }

  // Keeps the bytes of the attachment `a` (whose id names them) and notes their size in it: the
  // file is written and flushed without holding up the event loop. Resolves with the photo kept,
  // whose `name(add)` puts it in the state at once: `add()` adds `a` (or throws, and the bytes
  // go). Until it is named, the file is not let go as unnamed.
  async keepPhoto(a, bytes) {
    if (!this.photoFolder) return this.keptInMemory(a, bytes);
    a.size = bytes.length;
    const file = path.join(this.photoFolder, a.id);
    const names = [a.id, path.basename(tempFileOf(file))];
    for (const n of names) this.photosBeingKept.add(n);
    try {
      await mkdir(this.photoFolder, { recursive: true, mode: 0o700 });
      await writeAtomicallySoon(file, bytes);
    } catch (err) {
      for (const n of names) this.photosBeingKept.delete(n);
      throw err;
    }
    return { name: (add) => this.named(a, add, names) };
  }

  keptInMemory(a, bytes) {
    a.size = bytes.length;
    this.photosInMemory.set(a.id, bytes);
    return { name: (add) => this.named(a, add, []) };
  }

  // The same, named by `name()` once kept (at once without a data file).
  async putPhoto(a, bytes, name) {
    const kept = this.photoFolder ? await this.keepPhoto(a, bytes) : this.keptInMemory(a, bytes);
    kept.name(name);
  }

  named(a, add, names) {
    try {
      add();
    } catch (err) {
      if (this.photoFolder) unlink(path.join(this.photoFolder, a.id)).catch(() => {});
      else this.photosInMemory.delete(a.id);
      throw err;
    } finally {
      for (const n of names) this.photosBeingKept.delete(n);
    }
  }

  // The same at once, at start.
  putPhotoNow(a, bytes) {
    a.size = bytes.length;
    if (!this.photoFolder) {
      this.photosInMemory.set(a.id, bytes);
      return;
    }
    mkdirSync(this.photoFolder, { recursive: true, mode: 0o700 });
    writeAtomically(path.join(this.photoFolder, a.id), bytes);
  }

  photo(a) {
    if (!this.photoFolder) return this.photosInMemory.get(a.id) ?? Buffer.alloc(0);
    try { return readFileSync(path.join(this.photoFolder, a.id)); } catch { return Buffer.alloc(0); }
  }

  // Where a worker thread finds the bytes of the photo of `a`: its file, or (without a data file) a
  // copy of the bytes.
  photoSource(a) {
    if (this.photoFolder) return { file: path.join(this.photoFolder, a.id) };
    return { bytes: this.photosInMemory.get(a.id) ?? Buffer.alloc(0) };
  }

  // Photos whose attachment is gone (deleted, or its change never stored) are let go: every file of
  // the folder that no attachment names (at start, and after a write that failed), but for the
  // photos being written, which their attachment names only once they are on disk.
  dropUnnamedPhotos() {
    const named = new Set([...this.state.attachments.map((a) => a.id), ...this.photosBeingKept]);
    if (!this.photoFolder) {
      for (const id of this.photosInMemory.keys()) if (!named.has(id)) this.photosInMemory.delete(id);
      return;
    }
    let names;
    try { names = readdirSync(this.photoFolder); } catch { return; } // none yet, or unusable: nothing to let go
    for (const name of names) {
      if (!named.has(name)) {
        try { unlinkSync(path.join(this.photoFolder, name)); } catch { /* gone already */ }
      }
    }
  }

  // The files of the photos a write removed (`gone`: what described them), unless an attachment
  // still names them.
  letGoOfPhotos(gone) {
    if (!gone?.length || !this.photoFolder) return;
    const named = new Set(this.state.attachments.map((a) => a.id));
    for (const a of gone) {
      const id = String(a?.id);
      if (named.has(id) || !PHOTO_ID.test(id)) continue;
      try { unlinkSync(path.join(this.photoFolder, id)); } catch { /* gone already */ }
    }
  }

  userById(id) { return this.state.users.find((u) => u.id === id); }

  userByEmail(email) {
    const wanted = String(email).trim().toLowerCase();
    return this.state.users.find((u) => u.email.toLowerCase() === wanted);
  }

  userForIdentityProvider(hint) { return this.state.users.find((u) => u.identityProvider === hint); }

  group(id) { return this.state.groups.find((g) => g.id === id); }

  membership(groupId, userId) {
    return this.state.memberships.find((m) => m.groupId === groupId && m.userId === userId);
  }

  memberIds(groupId) {
    return this.state.memberships.filter((m) => m.groupId === groupId).map((m) => m.userId);
  }

  // The user's terms, set-up and hints as stored, or those of a user who has done nothing yet: a
  // state to read, which a read never stores.
  userState(userId) {
    return this.state.userState[userId] ?? freshUserState();
  }

  // The same to be changed: stored, made first when there is none.
  ownUserState(userId) {
    this.state.userState[userId] ??= freshUserState();
    return this.state.userState[userId];
  }
}

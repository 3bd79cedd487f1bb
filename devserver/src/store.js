// In-memory state of the service, started from the seed file or from a data file that keeps
// it across restarts (written atomically; changes made while one write runs are written together
// by the next). Photo bytes are kept apart from
// the state: as files in a folder beside the data file, or in memory without one; the state
// holds what describes them (id, event, group, type, size, uploader).
import {
  readFileSync, writeFileSync, renameSync, existsSync, mkdirSync, openSync, fsyncSync, closeSync, readdirSync, unlinkSync, lstatSync,
} from 'node:fs';
import {
  mkdir, open, rename, unlink,
} from 'node:fs/promises';
import path from 'node:path';
import { shiftDays, daysUntil, localYesterday } from './seedDays.js';
import { Indexes } from './indexes.js';

// What the service keeps of photos, in bytes: for each group, and for each member across all groups.
export const DEFAULT_PHOTO_BYTES_CAP = 256 * 1024 * 1024;
const LISTS = ['users', 'groups', 'memberships', 'accounts', 'tags', 'events', 'attachments', 'invitations', 'notifications', 'currencies', 'hints', 'limits'];
const PHOTO_ID = /^[0-9A-Za-z-]{1,64}$/;

// Where a data file is written before it is renamed over the old one.
export const tempFileOf = (file) => `${file}.${process.pid}.tmp`;

// Removes the temporary files that writes of `file` left behind when their process was killed
// mid-write (each process names its own, so every crash may leave one more). Only regular files
// of that name go.
function dropLeftoverTemporaries(file) {
  const dir = path.dirname(file);
  const prefix = `${path.basename(file)}.`;
  let names;
  try { names = readdirSync(dir); } catch { return; }
  for (const name of names) {
    if (!name.startsWith(prefix) || !/^\d+\.tmp$/.test(name.slice(prefix.length))) continue;
    const leftover = path.join(dir, name);
    try {
      if (lstatSync(leftover).isFile()) unlinkSync(leftover);
    } catch { /* gone already */ }
  }
}

// Writes a file whole or not at all: a temporary file beside it, flushed, renamed over it.
function writeAtomically(file, data) {
  const tmp = tempFileOf(file);
  try {
    writeFileSync(tmp, data, { mode: 0o600 });
    const fd = openSync(tmp, 'r');
    try { fsyncSync(fd); } finally { closeSync(fd); }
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

export class Store {
  constructor(state, dataFile, { photoBytesCap = DEFAULT_PHOTO_BYTES_CAP } = {}) {
    this.state = state;
    this.dataFile = dataFile;
    this.photoBytesCap = photoBytesCap;
    this.photoFolder = dataFile ? `${dataFile}.photos` : undefined;
    this.photosInMemory = new Map(); // attachment id -> bytes, without a data file
    this.photosBeingKept = new Set(); // files of photos being written, not yet named by the state
    this.writing = undefined; // the group of changes being written: { done, ok, fail }
    this.waiting = undefined; // changes made since that write began, for the next one
    for (const key of LISTS) {
      if (!Array.isArray(state[key])) state[key] = [];
    }
    for (const key of ['preferences', 'userState']) {
      if (!state[key] || typeof state[key] !== 'object') state[key] = {};
    }
    if (!state.rates) state.rates = { fetchedOn: '', rates: [] };
    if (typeof state.demoPassword !== 'string' || !state.demoPassword) {
      throw new Error('the data has no demoPassword for the demo users');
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

  // Starts from the data file when there is one, else from the seed; `seedEndsYesterday` moves
  // the seed's days so that its last event falls on yesterday (a saved state stays as it is).
  static load({ seedFile, dataFile, seedEndsYesterday = false, ...options }) {
    const fromData = Boolean(dataFile && existsSync(dataFile));
    let state = JSON.parse(readFileSync(fromData ? dataFile : seedFile, 'utf8'));
    if (!fromData && seedEndsYesterday) state = shiftDays(state, daysUntil(state, localYesterday()));
    const store = new Store(state, dataFile, options);
    if (dataFile) store.save();
    return store;
  }

  get demoPassword() { return this.state.demoPassword; }

  // Writes the whole state to a temporary file beside the data file, then renames it over;
  // then drops what earlier runs left: the temporary files of writes cut short and the photo
  // files that the state no longer names. Throws when the state cannot be written. Only while
  // nothing else writes: at start.
  save() {
    if (!this.dataFile) return;
    mkdirSync(path.dirname(this.dataFile), { recursive: true });
    const text = JSON.stringify(this.state);
    writeAtomically(this.dataFile, text);
    this.savedText = text;
    dropLeftoverTemporaries(this.dataFile);
    this.dropUnnamedPhotos();
  }

  // Resolves once the state as it is now is on disk. Changes made while a write runs wait for
  // it and are written together by the next one, so a burst costs a few writes rather than one
  // each. When a write fails, memory returns to the last state on disk and this rejects for
  // every change in that write and every change made since it began: none of them is kept.
  commit() {
    if (!this.dataFile) return Promise.resolve();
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
    let text;
    let named;
    try {
      text = JSON.stringify(this.state);
      named = this.state.attachments.map((a) => a.id);
    } catch (err) {
      this.failed(group, err);
      return;
    }
    this.writeText(text).then(() => {
      this.savedText = text;
      this.writing = undefined;
      this.dropUnnamedPhotos(named);
      group.ok();
      if (this.waiting) this.writeWaiting();
    }, (err) => this.failed(group, err));
  }

  failed(group, err) {
    const after = this.waiting;
    this.writing = undefined;
    this.waiting = undefined;
    this.restore();
    group.fail(err);
    after?.fail(err);
  }

  // The one place the state file is written while the service runs (tests hold or fail it here).
  async writeText(text) {
    await mkdir(path.dirname(this.dataFile), { recursive: true });
    await writeAtomicallySoon(this.dataFile, text);
  }

  // Takes the state back to what was last written (the identity provider's records, which it
  // keeps itself, stay as they are), after a request whose change could not be saved.
  restore() {
    if (this.savedText === undefined) return;
    const saved = JSON.parse(this.savedText);
    for (const key of Object.keys(this.state)) if (key !== 'identity') delete this.state[key];
    for (const [key, value] of Object.entries(saved)) if (key !== 'identity') this.state[key] = value;
    this.dropUnnamedPhotos();
    this.reindex();
  }

  // ---- photo bytes ----

  // The bytes of the photos that pass `test`.
  photoBytes(test) {
    return this.state.attachments.filter(test).reduce((t, a) => t + (a.size ?? 0), 0);
  }

  // Keeps the bytes of the attachment `a` (whose id names them) and notes their size in it; then
  // calls `name()`, which puts `a` in the state (or throws: the bytes are let go). The file is
  // written and flushed without holding up the event loop, and is not let go as unnamed meanwhile.
  async putPhoto(a, bytes, name) {
    a.size = bytes.length;
    if (!this.photoFolder) {
      this.photosInMemory.set(a.id, bytes);
      this.named(a, name);
      return;
    }
    const file = path.join(this.photoFolder, a.id);
    const names = [a.id, path.basename(tempFileOf(file))];
    for (const n of names) this.photosBeingKept.add(n);
    try {
      await mkdir(this.photoFolder, { recursive: true, mode: 0o700 });
      await writeAtomicallySoon(file, bytes);
    } finally {
      for (const n of names) this.photosBeingKept.delete(n);
    }
    this.named(a, name);
  }

  named(a, name) {
    try {
      name();
    } catch (err) {
      if (this.photoFolder) unlink(path.join(this.photoFolder, a.id)).catch(() => {});
      else this.photosInMemory.delete(a.id);
      throw err;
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

  // Photos whose attachment is gone (deleted, or its change never saved) are let go; those named
  // in `alsoNamed` (the state just written) stay too.
  dropUnnamedPhotos(alsoNamed = []) {
    const named = new Set([...this.state.attachments.map((a) => a.id), ...alsoNamed, ...this.photosBeingKept]);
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

  userState(userId) {
    if (!this.state.userState[userId]) {
      this.state.userState[userId] = {
        acceptedPrivacyPolicy: false, acceptedTermsOfUse: false, currencyCompleted: false, tagsCompleted: false, hintActions: {},
        receiptScanTermsAccepted: false,
      };
    }
    return this.state.userState[userId];
  }
}

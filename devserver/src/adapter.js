// Storage of the identity provider's records (sessions, grants, codes, tokens) inside the
// service's state, so that with --data a signed-in app stays signed in across restarts.
//
// The records are one map of the state, kept by key (inPlace.js KEYED_MAPS): each change here
// marks its key, and a write looks at the marked keys only, however many records there are. A
// change is made in memory at once and stored with the write that its request waits for before
// it is answered (oidc.js), so that a request's records (a refresh's spent token and the tokens
// that replace it) go to the database together, or not at all.

import { createHash } from 'node:crypto';

const epoch = () => Math.floor(Date.now() / 1000);
// Token values are the records' ids: they are kept only as hashes, so the data file
// holds no usable access token, refresh token or code.
const hash = (id) => createHash('sha256').update(String(id)).digest('base64url');
const SECRET_IDS = new Set(['AccessToken', 'RefreshToken', 'AuthorizationCode', 'ClientCredentials']);
export const IDENTITY = 'identity';

// Pending sign-ins kept at most: a sign-in page opened and never finished leaves one behind for an
// hour. Beyond this many the oldest goes; its sign-in, if still open, ends as expired.
export const MAX_INTERACTIONS = 5000;
// How often records that have expired are removed.
export const SWEEP_MS = 60_000;

const isExpired = (r, now) => Boolean(r.expiresAt && r.expiresAt <= now);
const modelOf = (key) => key.slice(0, key.indexOf(':'));

export class IdentityRecords {
  constructor(store, { log = () => {}, maxInteractions = MAX_INTERACTIONS, sweepMs = SWEEP_MS } = {}) {
    this.store = store;
    this.log = log;
    this.maxInteractions = maxInteractions;
    this.records = store.state.identity; // the same object whatever a failed write takes back
    this.changes = 0; // changes a request waits to see stored (all but pending sign-ins)
    // Kept beside the records, and not taken back with them when a write fails: a key here may
    // name no record any more, and a record put back may be missing here (it expires all the same).
    this.interactions = new Set(); // keys of the pending sign-ins, oldest first
    this.sessions = new Map(); // session uid -> key
    const now = epoch();
    const pending = [];
    for (const [key, r] of Object.entries(this.records)) {
      // Expired already, also while the service was stopped.
      if (isExpired(r, now)) this.remove(key);
      else if (modelOf(key) === 'Interaction') pending.push([key, r.expiresAt ?? 0]);
      else if (modelOf(key) === 'Session' && r.payload?.uid) this.sessions.set(r.payload.uid, key);
    }
    for (const [key] of pending.sort((a, b) => a[1] - b[1])) this.interactions.add(key);
    this.timer = setInterval(() => this.sweep(), sweepMs);
    this.timer.unref();
  }

  // The record under `key` set, changed or removed (undefined): marked for the next write.
  put(key, record) {
    const was = this.records[key];
    if (record) this.records[key] = record;
    else if (was) delete this.records[key];
    else return;
    this.store.markKey(IDENTITY, key);
    const model = modelOf(key);
    if (model !== 'Interaction') this.changes += 1;
    if (model === 'Session') {
      if (was?.payload?.uid && this.sessions.get(was.payload.uid) === key) this.sessions.delete(was.payload.uid);
      if (record?.payload?.uid) this.sessions.set(record.payload.uid, key);
    }
    if (model === 'Interaction') {
      this.interactions.delete(key);
      if (record) this.interactions.add(key);
      while (this.interactions.size > this.maxInteractions) {
        const oldest = this.interactions.values().next().value;
        this.interactions.delete(oldest);
        this.remove(oldest);
      }
    }
  }

  remove(key) { this.put(key, undefined); }

  // The record under `key`, unless it has expired (the sweep removes it).
  get(key) {
    const r = this.records[key];
    return r && !isExpired(r, epoch()) ? r : undefined;
  }

  // Removes what has expired, and stores that. A spent refresh token stays until it expires: a
  // second use of it ends its grant, which needs it found. Not while the store holds changes back
  // (store.js quiet()): the next sweep does it.
  sweep() {
    if (this.store.finding) return;
    const now = epoch();
    let removed = 0;
    for (const key in this.records) {
      if (isExpired(this.records[key], now)) {
        this.remove(key);
        removed += 1;
      }
    }
    if (removed) this.store.commit().catch((err) => this.log(`expired sign-in records could not be removed: ${err?.message || err}`));
  }

  close() { clearInterval(this.timer); }

  // The provider's adapter class over these records.
  adapter() {
    const records = this;
    return class Adapter {
      constructor(model) { this.model = model; }

      key(id) { return `${this.model}:${SECRET_IDS.has(this.model) ? hash(id) : id}`; }

      // Each change waits while the store holds changes back (a write being found, a failed one
      // taken back), as every change request does.
      async upsert(id, payload, expiresIn) {
        await records.store.quiet();
        const stored = { ...payload };
        if (SECRET_IDS.has(this.model)) delete stored.jti;
        records.put(this.key(id), { payload: stored, expiresAt: expiresIn ? epoch() + expiresIn : undefined });
      }

      async find(id) {
        const r = records.get(this.key(id));
        if (!r) return undefined;
        return SECRET_IDS.has(this.model) ? { ...r.payload, jti: id } : { ...r.payload };
      }

      // A session is found by its uid through the index kept of them; one the index does not
      // know (a write that failed took it back, or put it back) by a pass over the records.
      async findByUid(uid) {
        if (this.model === 'Session') {
          const key = records.sessions.get(uid);
          const r = key && records.get(key);
          if (r?.payload.uid === uid) return { ...r.payload };
        }
        return this.scan((p) => p.uid === uid);
      }

      async findByUserCode(userCode) {
        return this.scan((p) => p.userCode === userCode);
      }

      scan(test) {
        const now = epoch();
        for (const key in records.records) {
          const r = records.records[key];
          if (key.startsWith(`${this.model}:`) && !isExpired(r, now) && test(r.payload)) return { ...r.payload };
        }
        return undefined;
      }

      async consume(id) {
        await records.store.quiet();
        const key = this.key(id);
        const r = records.get(key);
        if (r) records.put(key, { ...r, payload: { ...r.payload, consumed: epoch() } });
      }

      async destroy(id) {
        await records.store.quiet();
        records.remove(this.key(id));
      }

      async revokeByGrantId(grantId) {
        await records.store.quiet();
        for (const key of Object.keys(records.records)) {
          if (key.startsWith(`${this.model}:`) && records.records[key].payload.grantId === grantId) records.remove(key);
        }
      }
    };
  }
}

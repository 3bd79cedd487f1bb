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

// Pending sign-ins kept at most: the provider makes one only once credentials passed (oidc.js),
// and it lives until the callback, milliseconds; this is a backstop. Beyond this many the oldest
// goes; its sign-in, if still open, ends as expired.
export const MAX_INTERACTIONS = 5000;
// Sign-ins made by a demo provider's hint kept at most: the hint signs its user in without a
// password, so anyone may make them. Beyond this many the oldest ends: its session goes and its
// grant is revoked with every token of it, and that app has to sign in again.
export const MAX_HINTED = 1000;
// Spent refresh tokens a grant keeps at most, its newest: a second use of one of them ends the
// grant (the provider's replay guard). Each refresh spends one, so without a bound a sign-in
// refreshing without pause would keep one more for every refresh, each for 30 days. One older than
// these is no longer found: used again, it is refused as unknown and the grant goes on.
export const MAX_SPENT_REFRESH_TOKENS = 5;
// What marks a session signed in by a hint (its authentication methods, `amr`).
export const HINTED = 'hint';
// How often records that have expired are removed.
export const SWEEP_MS = 60_000;

const isExpired = (r, now) => Boolean(r.expiresAt && r.expiresAt <= now);
const modelOf = (key) => key.slice(0, key.indexOf(':'));
const isHinted = (r) => Array.isArray(r?.payload?.amr) && r.payload.amr.includes(HINTED);
// The grants a session's sign-ins made, one a client.
const grantsOf = (r) => Object.values(r?.payload?.authorizations ?? {}).map((a) => a?.grantId).filter(Boolean);

export class IdentityRecords {
  constructor(store, {
    log = () => {}, maxInteractions = MAX_INTERACTIONS, maxHinted = MAX_HINTED, maxSpent = MAX_SPENT_REFRESH_TOKENS, sweepMs = SWEEP_MS,
  } = {}) {
    this.store = store;
    this.log = log;
    this.maxInteractions = maxInteractions;
    this.maxHinted = maxHinted;
    this.maxSpent = maxSpent;
    // Told of each grant a bound ended, as the provider's own revocations are (app.js).
    this.onGrantEnded = () => {};
    this.records = store.state.identity; // the same object whatever a failed write takes back
    this.changes = 0; // changes a request waits to see stored (all but pending sign-ins)
    // The indexes, kept with the records by every change here and, after a failed write put
    // records back past them (store.js), mended for the keys it put back.
    this.interactions = new Set(); // keys of the pending sign-ins, oldest first
    this.hinted = new Set(); // keys of the sessions signed in by a hint, oldest first
    this.sessions = new Map(); // session uid -> key
    this.byGrant = new Map(); // grant id -> keys of the records issued under it
    this.spent = new Map(); // grant id -> keys of its spent refresh tokens, oldest spent first
    this.indexed = new Map(); // key -> { uid, grantId } it is indexed under
    const now = epoch();
    const ordered = [];
    for (const [key, r] of Object.entries(this.records)) {
      // Expired already, also while the service was stopped.
      if (isExpired(r, now)) this.remove(key);
      else ordered.push([key, r.payload?.loginTs ?? r.expiresAt ?? 0]);
    }
    for (const [key] of ordered.sort((a, b) => a[1] - b[1])) this.index(key);
    store.whenRestored?.((part, keys) => { if (part === IDENTITY) this.reindex(keys); });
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
    if (model === 'Interaction') this.interactions.delete(key); // saved again: the newest now
    this.index(key);
    this.bound();
  }

  remove(key) { this.put(key, undefined); }

  // The indexes made to say what the record under `key` is now (none, when it is gone).
  index(key) {
    const r = this.records[key];
    const was = this.indexed.get(key);
    if (was?.uid !== undefined && this.sessions.get(was.uid) === key) this.sessions.delete(was.uid);
    if (was?.grantId !== undefined) {
      const keys = this.byGrant.get(was.grantId);
      keys?.delete(key);
      if (keys?.size === 0) this.byGrant.delete(was.grantId);
      const spent = this.spent.get(was.grantId);
      spent?.delete(key);
      if (spent?.size === 0) this.spent.delete(was.grantId);
    }
    this.indexed.delete(key);
    const model = modelOf(key);
    if (!r) {
      this.interactions.delete(key);
      this.hinted.delete(key);
      return;
    }
    const uid = model === 'Session' ? r.payload?.uid : undefined;
    const grantId = r.payload?.grantId;
    if (uid !== undefined) this.sessions.set(uid, key);
    if (grantId !== undefined) {
      if (!this.byGrant.has(grantId)) this.byGrant.set(grantId, new Set());
      this.byGrant.get(grantId).add(key);
      if (model === 'RefreshToken' && r.payload.consumed) {
        if (!this.spent.has(grantId)) this.spent.set(grantId, new Set());
        this.spent.get(grantId).add(key);
      }
    }
    if (uid !== undefined || grantId !== undefined) this.indexed.set(key, { uid, grantId });
    if (model === 'Interaction') this.interactions.add(key);
    if (model === 'Session' && isHinted(r)) this.hinted.add(key); // kept in its place when saved again
    else this.hinted.delete(key);
  }

  // After a failed write put records back without a put(): the indexes mended for `keys` (those
  // the write or a later change touched), or rebuilt whole (undefined: every record may differ).
  reindex(keys) {
    if (keys) {
      for (const key of keys) this.index(key);
      return;
    }
    for (const index of [this.interactions, this.hinted, this.sessions, this.byGrant, this.spent, this.indexed]) index.clear();
    for (const key of Object.keys(this.records)) this.index(key);
  }

  // The oldest pending sign-ins and hinted sign-ins beyond their bounds ended.
  bound() {
    while (this.interactions.size > this.maxInteractions) this.remove(this.interactions.values().next().value);
    while (this.hinted.size > this.maxHinted) {
      const oldest = this.hinted.values().next().value;
      const grants = grantsOf(this.records[oldest]);
      this.hinted.delete(oldest);
      this.remove(oldest);
      for (const grantId of grants) this.endGrant(grantId);
    }
  }

  // The grant's spent refresh tokens beyond its bound gone, those spent first. By the time they
  // were spent: the order of the index may be off after a failed write put some back.
  boundSpent(grantId) {
    const spent = this.spent.get(grantId);
    while (spent?.size > this.maxSpent) {
      let oldest;
      for (const key of spent) {
        if (oldest === undefined || this.records[key].payload.consumed < this.records[oldest].payload.consumed) oldest = key;
      }
      this.remove(oldest);
    }
  }

  // A grant revoked here, with every record issued under it.
  endGrant(grantId) {
    for (const key of [...(this.byGrant.get(grantId) ?? [])]) this.remove(key);
    this.remove(`Grant:${grantId}`);
    this.onGrantEnded(grantId);
  }

  // The record under `key`, unless it has expired (the sweep removes it).
  get(key) {
    const r = this.records[key];
    return r && !isExpired(r, epoch()) ? r : undefined;
  }

  // Removes what has expired, and stores that. A spent refresh token stays until it expires (or
  // newer ones of its grant push it out): a second use of it ends its grant, which needs it found.
  // Not while the store holds changes back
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

      // A session is found by its uid through the index kept of them.
      async findByUid(uid) {
        if (this.model === 'Session') {
          const key = records.sessions.get(uid);
          const r = key && records.get(key);
          return r?.payload.uid === uid ? { ...r.payload } : undefined;
        }
        return this.scan((p) => p.uid === uid);
      }

      async findByUserCode(userCode) {
        return this.scan((p) => p.userCode === userCode);
      }

      // Only for the models nothing of the app's sign-ins uses (the device flow's, off).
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
        if (!r) return;
        records.put(key, { ...r, payload: { ...r.payload, consumed: epoch() } });
        if (this.model === 'RefreshToken') records.boundSpent(r.payload.grantId);
      }

      async destroy(id) {
        await records.store.quiet();
        records.remove(this.key(id));
      }

      // The grant's records of this model, found through the index: however many records others hold.
      async revokeByGrantId(grantId) {
        await records.store.quiet();
        for (const key of [...(records.byGrant.get(grantId) ?? [])]) {
          if (modelOf(key) === this.model) records.remove(key);
        }
      }
    };
  }
}

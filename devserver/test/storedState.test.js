// The rows of the database follow memory: every kind of change a route makes to the state reaches
// the database as the few rows it changed, and the state read back is the state written.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  buildDatabase, openDatabase, readParts, writerOf,
} from '../src/database.js';
import { StoredState, isEmpty } from '../src/storedState.js';
import { ALL, LONG_LISTS } from '../src/inPlace.js';
import { seed } from './helpers.js';

const json = (x) => JSON.parse(JSON.stringify(x));
const marks = (records = []) => ({ all: records === ALL, records: new Set(records === ALL ? [] : records) });

// A state in a fresh database; `write(marked)` stores what changed and returns the changes.
function stored(t, state, keyedMaps = []) {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-rows-'));
  const file = path.join(dir, 'state.db');
  const view = new StoredState(LONG_LISTS, keyedMaps);
  buildDatabase(file, view.changesFrom(state).changes);
  const db = openDatabase(file);
  t.after(() => { db.close(); rmSync(dir, { recursive: true, force: true }); });
  const apply = writerOf(db);
  return {
    view,
    write(marked = marks()) {
      const { changes, removed } = view.changesFrom(state, marked);
      apply(changes);
      return { changes, removed };
    },
    readBack: () => StoredState.fromParts(readParts(db, file), LONG_LISTS, keyedMaps).state,
  };
}

const count = (c) => ({
  inserted: c.inserted.length, updated: c.updated.length, removed: c.removed.length, moved: c.moved.length,
});

function smallState() {
  const s = json(seed);
  for (const a of s.attachments) delete a.data;
  // Records without an id, and two records of one id, as old data files hold them.
  s.memberships.push({ userId: s.users[0].id, groupId: s.groups[1].id, role: 'observer' });
  s.events.push({ ...s.events[0], amount: 1 });
  s.identity = { 'Grant:1': { payload: { accountId: 'a', openid: { scope: 'openid' } }, expiresAt: 5 } };
  return s;
}

test('a state read back from its database is the state written, list order, repeated ids and all', (t) => {
  const state = smallState();
  const db = stored(t, state);
  assert.deepEqual(db.readBack(), json(state));
});

// Each case changes the state as routes do; the database must follow with the rows it names.
const CASES = [
  ['a record added at the end', (s) => s.events.push({ ...s.events[3], id: 'new' }), { inserted: 1 }],
  ['a record added at the start', (s) => s.tags.unshift({ ...s.tags[0], id: 'first' }), { inserted: 1 }],
  ['a record taken out of the middle', (s) => s.events.splice(10, 1), { removed: 1 }],
  ['a list replaced by a copy without one record', (s) => { s.events = s.events.filter((e, i) => i !== 20); }, { removed: 1 }],
  ['a list replaced by an equal copy', (s) => { s.events = [...s.events]; }, {}],
  ['a record replaced by another object in its place', (s) => { s.tags[2] = { ...s.tags[2], name: 'Other' }; }, { inserted: 1, removed: 1 }],
  ['two records swapped', (s) => { [s.tags[1], s.tags[2]] = [s.tags[2], s.tags[1]]; }, { moved: 1 }],
  ['a list turned round', (s) => s.currencies.reverse(), { moved: 11 }],
  ['a field of a short list\'s record changed in place', (s) => { s.groups[0].name = 'Renamed'; }, { updated: 1 }],
  ['a field taken off a record', (s) => { delete s.accounts[0].description; }, { updated: 1 }],
  ['an entry of a map changed deep inside', (s) => { Object.values(s.userState)[0].hintActions.x = { seen: 'now' }; }, { updated: 1 }],
  ['an entry of a map added and one removed', (s) => { delete s.preferences[Object.keys(s.preferences)[0]]; s.preferences.someone = { a: 1 }; },
    { inserted: 1, removed: 1 }],
  ['a value changed', (s) => { s.demoPassword = 'other'; }, { updated: 1 }],
  ['a part added', (s) => { s.receiptScans = [{ id: 'scan', committed: true }]; }, { inserted: 1 }],
  ['a part removed', (s) => { delete s.hints; }, { removed: 0 }],
  ['a list that becomes a map', (s) => { s.limits = { one: 1 }; }, { inserted: 1 }],
  ['values JSON leaves out or changes', (s) => { s.groups[1].gone = undefined; s.groups[1].nan = NaN; }, { updated: 1 }],
  ['the same record twice in a list, then changed in place', (s) => { s.events.push(s.events[5]); s.events[5].subject = 'Twice'; },
    { inserted: 1, updated: 1 }],
];

for (const [what, change, expected] of CASES) {
  test(`the database follows memory: ${what}`, (t) => {
    const state = smallState();
    const db = stored(t, state);
    change(state);
    const { changes } = db.write(marks(ALL));
    assert.deepEqual(db.readBack(), json(state));
    assert.deepEqual(count(changes), { inserted: 0, updated: 0, removed: 0, moved: 0, ...expected });
    assert.ok(isEmpty(db.write(marks(ALL)).changes), 'written once: nothing is left to write');
  });
}

test('records put in at one place many times over keep their order (positions run out, the list is numbered again)', (t) => {
  const state = smallState();
  const db = stored(t, state);
  let numberedAgain = 0;
  for (let i = 0; i < 70; i += 1) {
    state.tags.splice(1, 0, { ...state.tags[0], id: `squeezed ${i}` });
    const { changes } = db.write();
    assert.deepEqual(db.readBack().tags.map((x) => x.id), state.tags.map((x) => x.id));
    assert.ok(changes.inserted.length === 1, 'each write inserts the one record');
    if (changes.moved.length) numberedAgain += 1;
  }
  assert.equal(numberedAgain, 1, 'the positions ran out once in 70');
});

test('a change of one event writes that event alone, however many events there are', (t) => {
  const state = smallState();
  const many = Array.from({ length: 20_000 }, (_, i) => ({ ...state.events[i % state.events.length], id: `event ${i}` }));
  state.events.push(...many);
  const db = stored(t, state);
  const e = { ...state.events[0], id: 'created' };
  state.events.push(e);
  assert.deepEqual(count(db.write().changes), {
    inserted: 1, updated: 0, removed: 0, moved: 0,
  });
  e.subject = 'Edited';
  assert.deepEqual(count(db.write(marks([e])).changes), {
    inserted: 0, updated: 1, removed: 0, moved: 0,
  });
  state.events = state.events.filter((x) => x !== e);
  const { changes, removed } = db.write();
  assert.deepEqual(count(changes), {
    inserted: 0, updated: 0, removed: 1, moved: 0,
  });
  assert.equal(removed.get('events')[0].subject, 'Edited', 'what was removed is told');
  assert.deepEqual(db.readBack(), json(state));
});

test('a record of a long list changed in place reaches the database when marked, or when every record is', (t) => {
  const state = smallState();
  const db = stored(t, state);
  state.events[7].subject = 'Changed in place';
  assert.ok(isEmpty(db.write().changes), 'unmarked, it is not looked at');
  assert.equal(count(db.write(marks([state.events[7]])).changes).updated, 1);
  state.events[8].subject = 'Changed as well';
  assert.equal(count(db.write(marks(ALL)).changes).updated, 1);
  assert.deepEqual(db.readBack(), json(state));
});

// A write that fails leaves the database as it was: the view takes the write back, and memory
// follows the view, keeping every record that is still written as its row.
for (const [what, change] of CASES) {
  test(`a failed write is taken back, view and memory: ${what}`, (t) => {
    const state = smallState();
    const db = stored(t, state);
    const before = json(state);
    const kept = [...state.events];
    change(state);
    const { changes } = db.view.changesFrom(state, marks(ALL));
    assert.ok(!isEmpty(changes) || what.includes('equal copy') || what.includes('part removed'), 'the change is found');
    const touched = db.view.rollback();
    db.view.restoreInto(state, marks(), touched);
    assert.deepEqual(json(state), before, 'memory is what the database holds');
    assert.deepEqual(db.readBack(), before);
    assert.ok(state.events.every((e, i) => e === kept[i] || JSON.stringify(e) !== JSON.stringify(kept[i])), 'unchanged records are the same objects');
    assert.ok(isEmpty(db.write(marks(ALL)).changes), 'and the view holds what the database does: nothing to write');
  });
}

test('a failed write of a long list is taken back at the cost of what it touched, and records that came back are told', (t) => {
  const state = smallState();
  const many = Array.from({ length: 20_000 }, (_, i) => ({ ...state.events[i % state.events.length], id: `event ${i}` }));
  state.events.push(...many);
  const db = stored(t, state);
  const edited = state.events[100];
  const removedOne = state.events[200];
  const added = { ...state.events[3], id: 'added' };
  edited.subject = 'Edited';
  state.events = state.events.filter((e) => e !== removedOne);
  state.events.push(added);
  db.view.changesFrom(state, marks([edited]));
  // A change made since the write began, not yet written.
  const since = state.events[300];
  since.amount = 12345;
  const touched = db.view.rollback();
  const out = db.view.restoreInto(state, marks([since]), touched);
  assert.deepEqual(json(state), db.readBack());
  assert.equal(state.events[200], removedOne, 'a removed record comes back as itself');
  assert.notEqual(state.events[100], edited, 'a record changed in place is parsed anew');
  assert.equal(out.standIns.get(state.events[100]), edited);
  assert.deepEqual(out.left.get('events').map((e) => e.id).sort(), ['added', edited.id, since.id].sort());
  assert.deepEqual(out.back.get('events').map((e) => e.id).sort(), [edited.id, removedOne.id, since.id].sort());
  assert.ok(isEmpty(db.write().changes));
});

test('entries of a keyed map are looked at only when marked, and taken back by key', (t) => {
  const state = smallState();
  for (let i = 0; i < 5_000; i += 1) state.identity[`Session:${i}`] = { payload: { uid: `u${i}` }, expiresAt: 10 };
  const db = stored(t, state, ['identity']);
  state.identity['Session:7'].payload.consumed = 1;
  state.identity['AccessToken:new'] = { payload: { a: 1 } };
  delete state.identity['Session:9'];
  assert.ok(isEmpty(db.write().changes), 'unmarked, nothing is looked at');
  const keys = new Map([['identity', new Set(['Session:7', 'AccessToken:new', 'Session:9'])]]);
  assert.deepEqual(count(db.write({ ...marks(), keys }).changes), {
    inserted: 1, updated: 1, removed: 1, moved: 0,
  });
  assert.deepEqual(db.readBack(), json(state));

  const before = json(state);
  state.identity['Session:8'].payload.consumed = 2;
  state.identity['RefreshToken:x'] = { payload: { b: 2 } };
  delete state.identity['Session:10'];
  const keysAgain = new Map([['identity', new Set(['Session:8', 'RefreshToken:x', 'Session:10'])]]);
  db.view.changesFrom(state, { ...marks(), keys: keysAgain });
  state.identity['Session:11'].payload.consumed = 3; // changed since, marked for the next write
  const held = state.identity;
  db.view.restoreInto(state, { ...marks(), keys: new Map([['identity', new Set(['Session:11'])]]) }, db.view.rollback());
  assert.equal(state.identity, held, 'the map is refilled in place');
  assert.deepEqual(json(state), before);
});

test('thousands of records taken out across a long list are removed in one walk, and taken back whole', (t) => {
  const state = smallState();
  const many = Array.from({ length: 30_000 }, (_, i) => ({ ...state.events[i % state.events.length], id: `event ${i}` }));
  state.events.push(...many);
  const db = stored(t, state);
  const before = json(state);
  const kept = state.events.filter((e, i) => i % 3);
  state.events = kept;
  const { changes } = db.view.changesFrom(state, marks());
  assert.deepEqual(count(changes), {
    inserted: 0, updated: 0, removed: Math.ceil(before.events.length / 3), moved: 0,
  });
  db.view.restoreInto(state, marks(), db.view.rollback());
  assert.deepEqual(json(state), before, 'taken back');
  state.events = state.events.filter((e, i) => i % 3);
  db.write();
  assert.deepEqual(db.readBack(), json(state), 'and written');
  assert.ok(isEmpty(db.write().changes));
});

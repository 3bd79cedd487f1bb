import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  mkdtempSync, rmSync, statSync, readdirSync, readFileSync, writeFileSync, mkdirSync, existsSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  start, spawnServer, stopChild, signIn, api, tokenRequest, deployment, ANNA, seed, newId,
} from './helpers.js';
import { databaseFileOf, tempFileOf } from '../src/database.js';
import { readStored } from '../src/store.js';

const home = seed.groups.find((g) => g.name === 'Household');
const account = seed.accounts.find((a) => a.groupId === home.id);

test('state survives a restart with --data', async (t) => {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-devserver-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'state.json');
  const body = {
    id: newId(), groupId: home.id, transactionAccountId: account.id, forDate: '2026-12-11', subject: 'Kept across restarts',
    amount: -9.99, notes: 'persisted', isHidden: false, tags: [],
  };

  let tokens;
  const db = path.join(dir, 'state.db');
  const first = await spawnServer(['--port', '0', '--data', file]);
  try {
    tokens = (await signIn(first.origin, ANNA)).body;
    assert.equal((await api(first.origin, tokens.access_token)('POST', '/transactions', body)).status, 200);
    // While it runs: the database, its write-ahead log and its shared memory, each the owner's alone.
    assert.deepEqual(readdirSync(dir).sort(), ['state.db', 'state.db-shm', 'state.db-wal', 'state.json.photos']);
    for (const name of ['state.db', 'state.db-wal', 'state.db-shm']) assert.equal(statSync(path.join(dir, name)).mode & 0o777, 0o600, `${name} is private`);
  } finally {
    await stopChild(first.child);
  }
  assert.equal(statSync(db).mode & 0o777, 0o600, 'the database is private');
  // Closed on shutdown: the database and the folder of the seed's photos beside it, nothing else.
  assert.deepEqual(readdirSync(dir).sort(), ['state.db', 'state.json.photos']);
  assert.deepEqual(readdirSync(path.join(dir, 'state.json.photos')).sort(), seed.attachments.map((a) => a.id).sort());
  const saved = readFileSync(db, 'latin1');
  assert.ok(saved.includes(body.id), 'the change is in the database file itself');
  assert.ok(!saved.includes(tokens.refresh_token) && !saved.includes(tokens.access_token), 'no token is saved in the clear');

  const second = await spawnServer(['--port', '0', '--data', file]);
  try {
    // The app stays signed in: its refresh token still works after the restart.
    const refreshed = await tokenRequest(second.origin, { grant_type: 'refresh_token', client_id: deployment.clientID, refresh_token: tokens.refresh_token });
    assert.equal(refreshed.status, 200);
    const call = api(second.origin, refreshed.body.access_token);
    const again = await call('GET', `/transactions/${body.id}`);
    assert.equal(again.status, 200);
    assert.equal(again.body.subject, 'Kept across restarts');
    const annaId = seed.users.find((u) => u.email === ANNA).id;
    const seen = seed.events.filter((e) => e.groupId === home.id && (!e.isHidden || e.userId === annaId));
    assert.equal((await call('GET', `/groups/${home.id}/transactions/count`)).body, seen.length + 1);
  } finally {
    await stopChild(second.child);
  }
});

test('the command line refuses unknown arguments', async () => {
  await assert.rejects(spawnServer(['--port', 'abc']), /exited with 2/);
  await assert.rejects(spawnServer(['--bogus']), /exited with 2/);
});

// A data file of the JSON kind earlier versions kept, with records the seed has not: memberships
// without an id, two records of one id, scans, list order that decides ties.
function oldDataFile(file) {
  const state = JSON.parse(JSON.stringify(seed));
  const extra = {
    id: newId(), groupId: home.id, transactionAccountId: account.id, forDate: '2026-12-11', subject: 'From the old file',
    amount: -3, notes: '', isHidden: false, tags: [], userId: seed.users.find((u) => u.email === ANNA).id, createdOn: '2026-12-11T10:00:00Z',
  };
  state.events.unshift(extra, { ...extra, amount: -4 });
  state.memberships.push({ userId: state.memberships[0].userId, groupId: state.groups[1].id, role: 'observer' });
  state.receiptScans = [{ id: newId(), userId: extra.userId, groupId: home.id, committed: true, readOn: '2026-12-01T00:00:00Z' }];
  const ownerOf = (a) => state.events.find((e) => e.id === a.eventId && e.groupId === a.groupId).userId;
  state.attachments = state.attachments.map(({ data, ...a }) => ({ ...a, size: Buffer.from(data, 'base64').length, uploadedByUserId: ownerOf(a) }));
  state.identity = { 'Session:abc': { payload: { accountId: extra.userId, nested: { a: [1, 2] } }, expiresAt: 4102444800 } };
  writeFileSync(file, JSON.stringify(state));
  mkdirSync(`${file}.photos`);
  for (const a of seed.attachments) writeFileSync(path.join(`${file}.photos`, a.id), Buffer.from(a.data, 'base64'));
  return { state, extra };
}

test('an old JSON data file starts the service with everything in it, and goes once the database holds it', async (t) => {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-old-data-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'state.json');
  const { state, extra } = oldDataFile(file);
  const service = await start({ dataFile: file });
  try {
    // As it was, its budgets given the currency they were typed in (their creator's then).
    const limits = state.limits.map((l) => ({ ...l, currency: l.currency ?? (state.preferences[l.createdByUserId]?.baseCurrency || 'EUR') }));
    assert.deepEqual(service.store.readBack(), { ...state, limits }, 'the database holds the file, as it was');
    assert.equal(existsSync(file), false, 'the JSON file is gone');
    const call = api(service.origin, (await signIn(service.origin, ANNA)).body.access_token);
    assert.deepEqual(service.store.state.events.filter((e) => e.id === extra.id).map((e) => e.amount), [-3, -4], 'both records of the one id, in their order');
    assert.equal((await call('GET', `/transactions/${extra.id}`)).body.subject, 'From the old file');
    const photo = seed.attachments[0];
    assert.equal((await call('GET', `/groups/${photo.groupId}/transactions/${photo.eventId}/attachments/${photo.id}`)).status, 200);
  } finally {
    await service.close();
  }
  assert.deepEqual(readStored(file).memberships, state.memberships, 'kept across a restart');
});

test('the JSON data file stays untouched while its database cannot be made', async (t) => {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-old-data-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'state.json');
  oldDataFile(file);
  const text = readFileSync(file, 'utf8');
  // A folder where the database is made: it cannot be.
  mkdirSync(tempFileOf(databaseFileOf(file)));
  await assert.rejects(start({ dataFile: file }));
  assert.equal(readFileSync(file, 'utf8'), text, 'the JSON file is as it was');
  assert.equal(existsSync(databaseFileOf(file)), false, 'and no database is left half made');
});

// A JSON data file found beside the database at start: [what, how it came there, whether it is the
// file the database was made from].
const BESIDE = [
  ['the file the database was made from, which a crash kept from being removed', (text) => text, true],
  ['a file an earlier version wrote after the database was made', (text) => text.replace('From the old file', 'Changed by an earlier version'), false],
];

for (const [what, make, imported] of BESIDE) {
  test(`a JSON data file beside the database is removed only when it was imported: ${what}`, async (t) => {
    const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-beside-'));
    t.after(() => rmSync(dir, { recursive: true, force: true }));
    const file = path.join(dir, 'state.json');
    oldDataFile(file);
    const text = readFileSync(file, 'utf8');
    await (await start({ dataFile: file })).close();
    assert.equal(existsSync(file), false, 'imported, it went');
    writeFileSync(file, make(text));
    const logged = [];
    const service = await start({ dataFile: file, log: (line) => logged.push(line) });
    await service.close();
    const aside = readdirSync(dir).filter((name) => name.startsWith('state.json.not-read-'));
    assert.equal(existsSync(file), false, 'it is not read again');
    if (imported) {
      assert.deepEqual(aside, [], 'the file imported goes');
      assert.deepEqual(logged.filter((line) => /not made from it/.test(line)), []);
    } else {
      assert.equal(aside.length, 1, 'another file is set aside');
      assert.equal(readFileSync(path.join(dir, aside[0]), 'utf8'), make(text), 'whole');
      assert.ok(logged.some((line) => line.includes(aside[0]) && /not read/.test(line)), 'and the log says where');
    }
  });
}

test('a JSON data file beside a database that recorded no import (made from the seed, or by an earlier version) is set aside, never removed', async (t) => {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-beside-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'state.json');
  await (await start({ dataFile: file })).close(); // from the seed
  writeFileSync(file, JSON.stringify(seed));
  const service = await start({ dataFile: file });
  await service.close();
  const aside = readdirSync(dir).filter((name) => name.startsWith('state.json.not-read-'));
  assert.equal(aside.length, 1);
  assert.deepEqual(JSON.parse(readFileSync(path.join(dir, aside[0]), 'utf8')), seed);
});

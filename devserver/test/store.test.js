// The kept state: photos as files beside the database, a cap on each group's photo bytes and
// on each member's, and a request whose save fails leaves the service as it was, and running.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  mkdtempSync, rmSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync, existsSync, symlinkSync, lstatSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  start, signIn, api, ANNA, BEN, seed, newId, demoUser,
} from './helpers.js';
import { assertObjectError } from './records.js';
import { photoOfSize } from './jpegs.js';
import { databaseFileOf } from '../src/database.js';
import { readStored } from '../src/store.js';

const home = seed.groups.find((g) => g.name === 'Household');
const account = seed.accounts.find((a) => a.groupId === home.id);

const eventBody = (overrides = {}) => ({
  id: newId(), groupId: home.id, transactionAccountId: account.id, forDate: '2026-12-11', subject: 'Kept', amount: -2, notes: '',
  isHidden: false, tags: [], ...overrides,
});

function upload(call, eventId, bytes, groupId = home.id) {
  const boundary = `pennafor2-${newId()}`;
  const body = Buffer.concat([
    Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="photo.jpg"\r\nContent-Type: image/jpeg\r\n\r\n`),
    bytes, Buffer.from(`\r\n--${boundary}--\r\n`),
  ]);
  return call('POST', `/groups/${groupId}/transactions/${eventId}/attachments`, body, { 'content-type': `multipart/form-data; boundary=${boundary}` });
}

// A service keeping its state in a fresh folder; `run` gets it, Anna's client and the folder.
async function withService(options, run) {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-store-'));
  const dataFile = path.join(dir, 'state.json');
  const logged = [];
  let service = await start({ dataFile, log: (line) => logged.push(String(line)), ...options });
  try {
    const anna = api(service.origin, (await signIn(service.origin, ANNA)).body.access_token);
    await run({
      service, anna, dir, dataFile, logged,
      restart: async () => {
        await service.close();
        service = await start({ dataFile, ...options });
        return api(service.origin, (await signIn(service.origin, ANNA)).body.access_token);
      },
    });
  } finally {
    await service.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

// The bytes of the database of `dataFile` and of its write-ahead log.
const databaseBytes = (dataFile) => ['', '-wal'].reduce((t, side) => t + (existsSync(databaseFileOf(dataFile) + side) ? statSync(databaseFileOf(dataFile) + side).size : 0), 0);

test('photos are files beside the database, which holds only what describes them', async () => {
  await withService({}, async ({ service, anna, dataFile, restart }) => {
    const photos = `${dataFile}.photos`;
    // The seed's photos moved out of the state into files.
    assert.equal(readdirSync(photos).length, seed.attachments.length);
    const state = service.store.readBack();
    assert.ok(state.attachments.every((a) => a.data === undefined && a.size > 0));

    const e = eventBody();
    assert.equal((await anna('POST', '/transactions', e)).status, 200);
    const bytes = photoOfSize(300_000, 7);
    const up = await upload(anna, e.id, bytes);
    assert.equal(up.status, 200);
    assert.equal(statSync(path.join(photos, up.body.id)).size, bytes.length);
    assert.ok(databaseBytes(dataFile) < 2 * statSync(path.join(photos, up.body.id)).size + 2_000_000, 'the bytes are not in the database');
    assert.deepEqual((await anna('GET', up.body.url)).bytes, bytes);
    assert.ok(!readdirSync(photos).some((name) => name.endsWith('.tmp')), 'no temporary file is left behind');

    const again = await restart();
    assert.deepEqual((await again('GET', up.body.url)).bytes, bytes, 'a restart keeps the photo');
    assert.equal((await again('DELETE', up.body.url)).status, 204);
    assert.ok(!readdirSync(photos).includes(up.body.id), 'a deleted photo leaves no file');
  });
});

test("a group's photos are capped; the cap leaves other groups and the event alone", async () => {
  await withService({ photoBytesCap: 100_000 }, async ({ anna }) => {
    const e = eventBody();
    assert.equal((await anna('POST', '/transactions', e)).status, 200);
    const seeded = seed.attachments.filter((a) => a.groupId === home.id).reduce((t, a) => t + Buffer.from(a.data, 'base64').length, 0);
    assert.equal((await upload(anna, e.id, photoOfSize(90_000 - seeded, 1))).status, 200);
    const over = await upload(anna, e.id, photoOfSize(20_000, 2));
    assert.equal(over.status, 413);
    assertObjectError(over.body);
    assert.match(over.body.message, /photos/);
    assert.equal((await anna('GET', `/transactions/${e.id}`)).body.attachments.length, 1);
    assert.equal((await upload(anna, e.id, photoOfSize(9_000, 3))).status, 200, 'what still fits is kept');
  });
});

test("one member's photos are capped across all groups; each photo records who uploaded it", async () => {
  await withService({ photoBytesCap: 100_000 }, async ({ service, anna }) => {
    const personal = seed.groups.find((g) => g.name === 'Anna personal');
    const savings = seed.accounts.find((a) => a.groupId === personal.id);
    const ben = api(service.origin, (await signIn(service.origin, BEN)).body.access_token);
    const inHome = eventBody();
    const inPersonal = eventBody({ groupId: personal.id, transactionAccountId: savings.id });
    const bens = eventBody();
    assert.equal((await anna('POST', '/transactions', inHome)).status, 200);
    assert.equal((await anna('POST', '/transactions', inPersonal)).status, 200);
    assert.equal((await ben('POST', '/transactions', bens)).status, 200);

    const first = await upload(anna, inHome.id, photoOfSize(60_000, 1));
    assert.equal(first.status, 200);
    assert.equal((await upload(anna, inPersonal.id, photoOfSize(30_000, 2), personal.id)).status, 200);
    // Each group holds well under the cap, but Anna's photos in all would pass it.
    const over = await upload(anna, inPersonal.id, photoOfSize(20_000, 3), personal.id);
    assert.equal(over.status, 413);
    assertObjectError(over.body);
    assert.match(over.body.message, /Your photos/);
    assert.equal((await anna('GET', `/transactions/${inPersonal.id}`)).body.attachments.length, 1);
    assert.equal((await upload(ben, bens.id, photoOfSize(20_000, 4))).status, 200, "Ben's photos count apart from hers");

    const uploaders = new Map(service.store.state.attachments.map((a) => [a.id, a.uploadedByUserId]));
    assert.equal(uploaders.get(first.body.id), demoUser(ANNA).id);
    for (const a of seed.attachments) {
      const owner = seed.events.find((e) => e.id === a.eventId && e.groupId === a.groupId).userId;
      assert.equal(uploaders.get(a.id), owner, 'a photo kept from before is counted for its event\'s owner');
    }
    assert.equal((await anna('DELETE', first.body.url)).status, 204);
    assert.equal((await upload(anna, inPersonal.id, photoOfSize(20_000, 3), personal.id)).status, 200, 'freed room is hers again');
  });
});

// Every write of the database fails inside SQLite (each statement that changes a row raises an
// error), until `allow()`.
async function failEveryWrite(store) {
  const raise = (on) => `CREATE TEMP TRIGGER refuse_${on} BEFORE ${on} ON main.records BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;`;
  await store.writer.exec(['INSERT', 'UPDATE', 'DELETE'].map(raise).join('\n'));
  return () => store.writer.exec('DROP TRIGGER refuse_INSERT; DROP TRIGGER refuse_UPDATE; DROP TRIGGER refuse_DELETE;');
}

test('a request whose save fails changes nothing and the service stays up', async () => {
  await withService({}, async ({ service, anna, logged }) => {
    const e = eventBody();
    assert.equal((await anna('POST', '/transactions', e)).status, 200);
    const before = JSON.stringify({ ...service.store.state, identity: undefined });
    const stored = service.store.readBack();
    const photos = readdirSync(`${service.store.dataFile}.photos`).sort();

    const allow = await failEveryWrite(service.store);
    const refused = [
      ['POST', '/transactions', eventBody()],
      ['PUT', '/transactions', { ...e, subject: 'Changed' }],
      ['DELETE', `/transactions/${e.id}`],
      ['POST', `/groups/${home.id}/tags`, { id: newId(), groupId: home.id, name: 'Unsaved', kind: 'category' }],
    ];
    for (const [method, where, body] of refused) {
      const r = await anna(method, where, body);
      assert.equal(r.status, 503, `${method} ${where}`);
      assertObjectError(r.body);
      assert.equal(r.body.error, 'not_saved');
    }
    const failedUpload = await upload(anna, e.id, photoOfSize(5_000, 9));
    assert.equal(failedUpload.status, 503);
    assert.equal(JSON.stringify({ ...service.store.state, identity: undefined }), before, 'memory is as it was');
    assert.deepEqual({ ...service.store.readBack(), identity: undefined }, { ...stored, identity: undefined }, 'the database is as it was');
    assert.deepEqual(readdirSync(`${service.store.dataFile}.photos`).sort(), photos, 'the photo of the failed upload is gone');
    assert.equal((await anna('GET', `/transactions/${e.id}`)).body.subject, 'Kept');

    // The identity provider's records cannot be stored either: a sign-in is answered with the
    // service's error, nothing of it is kept, and nothing stops.
    await assert.rejects(signIn(service.origin, ANNA), /did not finish: 500/);
    assert.ok(logged.some((line) => /could not be saved/.test(line)), 'the failure is logged');
    assert.ok(logged.some((line) => /sign-in records could not be stored/.test(line)), 'the sign-in\'s failure is logged');
    assert.deepEqual(JSON.parse(JSON.stringify(service.store.state.identity)), service.store.readBack().identity, 'memory holds the sign-in records stored');

    await allow();
    const other = await signIn(service.origin, ANNA);
    assert.equal(other.status, 200);
    const later = eventBody();
    assert.equal((await api(service.origin, other.body.access_token)('POST', '/transactions', later)).status, 200);
    const now = service.store.readBack();
    assert.ok(now.events.some((x) => x.id === later.id), 'saving works again');
    // The sign-in's records were stored before it was answered.
    assert.deepEqual(now.identity, JSON.parse(JSON.stringify(service.store.state.identity)));
  });
});

test('a full database answers 503 not_saved and keeps what is stored; once there is room, changes are stored again', async () => {
  await withService({}, async ({ service, anna, logged }) => {
    const e = eventBody();
    assert.equal((await anna('POST', '/transactions', e)).status, 200);
    const stored = service.store.readBack();
    // The database may grow by no page: as on a full disk, SQLite answers "database or disk is full".
    await service.store.writer.exec('PRAGMA max_page_count = 1');
    const long = 'A long note that needs pages of its own. '.repeat(120).slice(0, 5000);
    const r = await anna('POST', '/transactions', eventBody({ notes: long }));
    assert.equal(r.status, 503);
    assert.equal(r.body.error, 'not_saved');
    assert.ok(logged.some((line) => /could not be saved: database or disk is full/.test(line)), logged.join('\n'));
    assert.deepEqual(service.store.readBack(), stored, 'what is stored stays');
    assert.deepEqual(service.store.state.events, stored.events, 'and memory is what is stored');

    await service.store.writer.exec('PRAGMA max_page_count = 4294967294');
    const kept = eventBody({ notes: long });
    assert.equal((await anna('POST', '/transactions', kept)).status, 200);
    assert.equal(service.store.readBack().events.find((x) => x.id === kept.id).notes, long);
  });
});

test('a start after a crash removes the temporary files of cut-short writes beside the data, and nothing else', async () => {
  await withService({}, async ({ dir, dataFile, anna, restart }) => {
    const e = eventBody();
    assert.equal((await anna('POST', '/transactions', e)).status, 200);
    const db = databaseFileOf(dataFile);
    // What writes killed mid-way leave: half a JSON state under each process's temporary name
    // (of versions that wrote one), half a database being made, with its journal files.
    const leftovers = [`${dataFile}.4242.tmp`, `${dataFile}.77.tmp`, `${db}.4242.tmp`, `${db}.4242.tmp-wal`, `${db}.4242.tmp-shm`, `${db}.77.tmp-journal`];
    for (const file of leftovers) writeFileSync(file, readFileSync(db).subarray(0, 64 * 1024));
    // Look-alikes that are not such leftovers.
    const kept = [`${dataFile}.tmp`, `${dataFile}.12a.tmp`, `${dataFile}.5.tmp.bak`, `${dataFile}.-5.tmp`, path.join(dir, 'other.json.4242.tmp'),
      `${db}.tmp`, `${db}.5.tmp-walrus`, `${db}-journal.5.tmp`];
    for (const file of kept) writeFileSync(file, 'mine');
    const folder = `${dataFile}.31337.tmp`;
    mkdirSync(folder);
    writeFileSync(path.join(folder, 'inside'), 'mine');
    const link = `${db}.555.tmp`;
    symlinkSync(path.join(dir, 'other.json.4242.tmp'), link);

    const again = await restart();
    for (const file of leftovers) assert.equal(existsSync(file), false, file);
    for (const file of kept) assert.equal(readFileSync(file, 'utf8'), 'mine', file);
    assert.ok(statSync(folder).isDirectory(), 'a folder of that name stays');
    assert.equal(readFileSync(path.join(folder, 'inside'), 'utf8'), 'mine');
    assert.ok(lstatSync(link).isSymbolicLink(), 'a link of that name stays');
    assert.equal((await again('GET', `/transactions/${e.id}`)).body.subject, 'Kept', 'the state is the one saved');
  });
});

test('a photo folder that cannot be made answers 503 and stores nothing; other changes still save', async () => {
  await withService({}, async ({ service, anna, dataFile, logged }) => {
    const e = eventBody();
    assert.equal((await anna('POST', '/transactions', e)).status, 200);
    // A file where the photo folder belongs.
    const photos = `${dataFile}.photos`;
    rmSync(photos, { recursive: true });
    writeFileSync(photos, 'not a folder');
    const before = JSON.stringify({ ...service.store.state, identity: undefined });

    const r = await upload(anna, e.id, photoOfSize(5_000, 1));
    assert.equal(r.status, 503);
    assertObjectError(r.body);
    assert.equal(r.body.error, 'not_saved');
    assert.equal(JSON.stringify({ ...service.store.state, identity: undefined }), before, 'nothing is stored');
    assert.equal((await anna('GET', `/transactions/${e.id}`)).body.attachments, undefined);
    assert.ok(logged.some((line) => /could not be saved/.test(line)), 'the failure is logged');

    const renamed = await anna('PUT', '/transactions', { ...e, subject: 'Renamed' });
    assert.equal(renamed.status, 204, 'a change without a photo is saved');
    assert.equal(service.store.readBack().events.find((x) => x.id === e.id).subject, 'Renamed');

    rmSync(photos);
    const again = await upload(anna, e.id, photoOfSize(5_000, 1));
    assert.equal(again.status, 200, 'the folder is made again');
    assert.equal(statSync(path.join(photos, again.body.id)).size, 5_000);
  });
});

test('photo files are let go without reading the folder at each write: a deleted photo once its delete is stored, strays at start', async () => {
  await withService({}, async ({ service, anna, dataFile, restart }) => {
    const photos = `${dataFile}.photos`;
    const e = eventBody();
    assert.equal((await anna('POST', '/transactions', e)).status, 200);
    const up = await upload(anna, e.id, photoOfSize(6_000, 4));
    assert.equal(up.status, 200);
    // A file no attachment names, put there while the service runs: writes do not look for it.
    const stray = path.join(photos, newId());
    writeFileSync(stray, 'stray');
    assert.equal((await anna('PUT', '/transactions', { ...e, subject: 'Again' })).status, 204);
    assert.ok(existsSync(stray), 'a write does not read the folder');

    let held;
    const write = service.store.writeChanges.bind(service.store);
    service.store.writeChanges = async (changes) => { await held; return write(changes); };
    let release;
    held = new Promise((resolve) => { release = resolve; });
    const deleting = anna('DELETE', up.body.url);
    await new Promise((resolve) => setTimeout(resolve, 50));
    assert.ok(existsSync(path.join(photos, up.body.id)), 'the file stays while its delete is not stored');
    release();
    assert.equal((await deleting).status, 204);
    assert.equal(existsSync(path.join(photos, up.body.id)), false, 'and goes once it is');

    await restart();
    assert.equal(existsSync(stray), false, 'a start lets go of files no attachment names');
    assert.equal(readdirSync(photos).length, seed.attachments.length);
  });
});

// [what, the change, made by Anna's client (or Ben's), refused while writes fail]
const TAKEN_BACK = [
  ['an event created', (c) => c.anna('POST', '/transactions', eventBody())],
  ['an event edited', (c) => c.anna('PUT', '/transactions', { ...c.kept, subject: 'Unkept', forDate: '2020-01-01', isHidden: true })],
  // Kept in place (the fields the lists go by stay), its amount, account and tags change: what a
  // budget counted of it comes back too.
  ['an event\u2019s amount, account and tags edited', (c) => c.anna('PUT', '/transactions', {
    ...c.kept, amount: -41.37, transactionAccountId: c.accounts[1].id, tags: c.budgetTags,
  })],
  ['an event deleted', (c) => c.anna('DELETE', `/transactions/${c.kept.id}`)],
  ['a transfer made', (c) => c.anna('POST', '/transactions/transfer', {
    id: newId(), groupId: home.id, sourceAccountId: account.id, destinationAccountId: c.accounts[1].id, amount: 5, forDate: '2026-12-11', notes: '', isHidden: false, tags: [],
  })],
  ['events moved to another account', (c) => c.anna('POST', `/groups/${home.id}/transactions/bulkActions`, {
    action: 2, transactionIds: c.plain.slice(0, 20).map((e) => e.id), targetAccountId: c.accounts[1].id,
  })],
  ['a tag deleted with its only-tag events', (c) => c.anna('DELETE', `/groups/${home.id}/tags/${c.tag.id}`, { id: c.tag.id, groupId: home.id, orphanStrategy: 'delete' })],
  ['an account deleted with its events', (c) => c.anna('DELETE', `/groups/${home.id}/transactionAccounts/${c.accounts[1].id}`, {
    id: c.accounts[1].id, groupId: home.id, eventStrategy: 'delete',
  })],
  ['a photo deleted', (c) => c.anna('DELETE', `/groups/${c.photo.groupId}/transactions/${c.photo.eventId}/attachments/${c.photo.id}`)],
  ['every notification dismissed', (c) => c.anna('POST', '/notifications/dismissAll')],
  ['a member\u2019s account deleted with its events', (c) => c.ben('DELETE', '/users/me')],
  ['a group made', (c) => c.anna('POST', '/groups', { id: newId(), name: 'Unkept group' })],
];

test('a failed write of every kind of change is taken back from what the service knows it stored, without reading the database', async () => {
  await withService({}, async ({ service, anna }) => {
    const ben = api(service.origin, (await signIn(service.origin, BEN)).body.access_token);
    const kept = eventBody();
    assert.equal((await anna('POST', '/transactions', kept)).status, 200);
    const annaId = demoUser(ANNA).id;
    const c = {
      anna, ben, kept,
      accounts: seed.accounts.filter((a) => a.groupId === home.id && !a.archived),
      tag: seed.tags.find((t) => t.groupId === home.id && seed.events.some((e) => e.tags.length === 1 && e.tags[0] === t.id)),
      plain: seed.events.filter((e) => e.groupId === home.id && !e.transferId && (!e.isHidden || e.userId === annaId)),
      photo: seed.attachments.find((a) => seed.events.some((e) => e.id === a.eventId && e.userId === annaId)),
      budgetTags: seed.limits.find((l) => l.groupId === home.id && l.scope !== 'individual' && l.tagIds?.length).tagIds.slice(0, 1),
    };
    let reads = 0;
    const reload = service.store.reload.bind(service.store);
    service.store.reload = () => { reads += 1; reload(); };
    const texts = () => JSON.stringify({ ...service.store.state, identity: undefined });
    const before = texts();
    const allow = await failEveryWrite(service.store);
    for (const [what, change] of TAKEN_BACK) {
      const r = await change(c);
      assert.equal(r.status, 503, what);
      assert.equal(texts(), before, `${what}: memory is as it was`);
      assert.deepEqual(JSON.parse(JSON.stringify({ ...service.store.readBack(), identity: undefined })), JSON.parse(before), `${what}: and so is the database`);
    }
    assert.equal(reads, 0, 'the database was not read again');
    await allow();
    for (const [what, change] of TAKEN_BACK) assert.ok((await change(c)).status < 300, `${what}, once writes work`);
  });
});

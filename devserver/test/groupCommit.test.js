// Changes are written in groups: those made while a write runs wait for it and are written
// together by the next one; each is answered, and told on the hub, only once it is on disk; a
// failed write takes back every change in it and every change made since it began.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { HubConnectionBuilder, HttpTransportType, LogLevel } from '@microsoft/signalr';
import {
  start, spawnServer, stopChild, signIn, api, until, multipart, ANNA, BEN, CLARA, seed, newId,
} from './helpers.js';
import { PAUSE } from '../src/slices.js';
import { photoOfSize } from './jpegs.js';
import Database from 'better-sqlite3';
import { readStored } from '../src/store.js';
import { databaseFileOf } from '../src/database.js';
import { ROWS_A_PIECE } from '../src/databaseWriter.js';

const home = seed.groups.find((g) => g.name === 'Household');
const account = seed.accounts.find((a) => a.groupId === home.id);
const eventBody = (subject) => ({
  id: newId(), groupId: home.id, transactionAccountId: account.id, forDate: '2026-12-11', subject, amount: -2, notes: '',
  isHidden: false, tags: [],
});

// A request whose answer is noted when it comes.
function track(promise) {
  const t = { settled: false };
  t.done = promise.finally(() => { t.settled = true; });
  return t;
}

// Whether a batch of changes written to the database holds the text `id`.
const holds = (changes, id) => JSON.stringify(changes).includes(id);

// A service keeping its state in a fresh folder, with Anna's client and Ben's hub connection
// (recording the ids it hears of). The database's writes go through `hold`: given the changes
// and the real write, it decides when (and whether) the write happens.
async function withService(run) {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-commit-'));
  const dataFile = path.join(dir, 'state.json');
  const service = await start({ dataFile });
  const anna = api(service.origin, (await signIn(service.origin, ANNA)).body.access_token);
  const benToken = (await signIn(service.origin, BEN)).body.access_token;
  const hub = new HubConnectionBuilder()
    .withUrl(`${service.origin}/hubs/notifications`, { accessTokenFactory: () => benToken, transport: HttpTransportType.WebSockets })
    .configureLogging(LogLevel.None).build();
  const heard = [];
  hub.on('change', (a) => heard.push(a.subjectEntityId));
  await hub.start();
  const writes = [];
  const control = { hold: (changes, real) => real(changes) };
  try {
    const write = service.store.writeChanges.bind(service.store);
    service.store.writeChanges = (changes) => { writes.push(changes); return control.hold(changes, write); };
    await run({
      service, anna, dataFile, writes, heard, control,
    });
  } finally {
    await hub.stop();
    await service.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

test('changes made while a write runs are written together by the next; each is answered and told once on disk', async () => {
  await withService(async ({
    service, anna, dataFile, writes, heard, control,
  }) => {
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    control.hold = async (changes, real) => { if (writes.length === 1) await held; return real(changes); };
    const ids = (list) => list.map((e) => e.id);
    const inMemory = (e) => service.store.state.events.some((x) => x.id === e.id);

    const first = eventBody('First');
    const firstCall = track(anna('POST', '/transactions', first));
    await until(() => writes.length === 1, 'the first write');
    const later = ['Second', 'Third', 'Fourth'].map(eventBody);
    const laterCalls = later.map((e) => track(anna('POST', '/transactions', e)));
    await until(() => later.every(inMemory), 'the later changes to be made');

    // A read is answered at once; the changes wait for their write, and the hub says nothing yet.
    assert.equal((await anna('GET', `/groups/${home.id}/transactions/count`)).status, 200);
    await new Promise((resolve) => setTimeout(resolve, 50));
    assert.ok(![firstCall, ...laterCalls].some((c) => c.settled), 'no change is answered before its write');
    assert.equal(writes.length, 1, 'no second write starts while the first runs');
    assert.deepEqual(heard.filter((id) => ids([first, ...later]).includes(id)), []);

    release();
    assert.equal((await firstCall.done).status, 200);
    for (const call of laterCalls) assert.equal((await call.done).status, 200);
    assert.equal(writes.length, 2, 'the three later changes share one write');
    for (const e of later) {
      assert.ok(!holds(writes[0], e.id), 'a change made during the first write is not in it');
      assert.ok(holds(writes[1], e.id));
    }
    const onDisk = ids(service.store.readBack().events);
    for (const e of [first, ...later]) assert.ok(onDisk.includes(e.id));
    await until(() => [first, ...later].every((e) => heard.includes(e.id)), 'the hub to tell Ben of all four');
  });
});

test('a failed write answers 503 to its changes and to those made while it ran; memory returns to the database', async () => {
  await withService(async ({
    service, anna, writes, heard, control,
  }) => {
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    control.hold = async (changes, real) => {
      if (writes.length > 1) return real(changes);
      await held;
      throw new Error('the disk is full');
    };
    const first = eventBody('Lost');
    const firstCall = track(anna('POST', '/transactions', first));
    await until(() => writes.length === 1, 'the first write');
    const during = eventBody('Also lost');
    const duringCall = track(anna('POST', '/transactions', during));
    await until(() => service.store.state.events.some((e) => e.id === during.id), 'the change made during the write');

    release();
    for (const call of [firstCall, duringCall]) {
      const r = await call.done;
      assert.equal(r.status, 503);
      assert.equal(r.body.error, 'not_saved');
    }
    const stored = service.store.readBack();
    assert.deepEqual(service.store.state.events, stored.events, 'memory is what the database holds');
    assert.ok(!stored.events.some((e) => [first.id, during.id].includes(e.id)));
    assert.equal((await anna('GET', `/transactions/${during.id}`)).status, 404);

    const after = eventBody('Kept');
    assert.equal((await anna('POST', '/transactions', after)).status, 200, 'writing works again');
    assert.ok(service.store.readBack().events.some((e) => e.id === after.id));
    await until(() => heard.includes(after.id), 'the hub to tell of the kept change');
    assert.ok(!heard.includes(first.id) && !heard.includes(during.id), 'nothing was told of the lost changes');
  });
});

test('a write that waits for the database holds up no other request: a worker thread writes it', async () => {
  await withService(async ({ service, anna, dataFile }) => {
    // Another connection holds the database's write lock: the service's write waits for it.
    const blocker = new Database(databaseFileOf(dataFile));
    blocker.exec('BEGIN EXCLUSIVE');
    let creating;
    try {
      creating = track(anna('POST', '/transactions', eventBody('Waits for the lock')));
      await until(() => service.store.writing, 'the write to start');
      const read = await anna('GET', `/groups/${home.id}/tags`);
      assert.equal(read.status, 200, 'a read is answered meanwhile');
      assert.equal(creating.settled, false, 'the change waits for its write');
    } finally {
      blocker.exec('ROLLBACK');
      blocker.close();
    }
    assert.equal((await creating.done).status, 200);
  });
});

function upload(call, eventId, bytes) {
  const { body, headers } = multipart({}, [['file', bytes]]);
  return call('POST', `/groups/${home.id}/transactions/${eventId}/attachments`, body, headers);
}

test('every change answered before the service is killed (kill -9) is in its database, round after round', async (t) => {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-kill-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'state.json');
  const acknowledged = { events: [], tags: [], photos: [] };
  for (let round = 0; round < 3; round += 1) {
    const service = await spawnServer(['--port', '0', '--data', file]);
    let answered = 0;
    try {
      const anna = api(service.origin, (await signIn(service.origin, ANNA)).body.access_token);
      const ben = api(service.origin, (await signIn(service.origin, BEN)).body.access_token);
      // Events of Anna's for her photos, stored before the burst.
      const holders = Array.from({ length: 10 }, (_, i) => eventBody(`Photo holder ${round}.${i}`));
      for (const body of holders) assert.equal((await anna('POST', '/transactions', body)).status, 200);
      acknowledged.events.push(...holders.map((e) => e.id));
      const writers = [
        ...Array.from({ length: 60 }, (_, i) => async () => {
          const body = eventBody(`Burst ${round}.${i}`);
          if ((await anna('POST', '/transactions', body)).status === 200) acknowledged.events.push(body.id);
        }),
        ...Array.from({ length: 40 }, (_, i) => async () => {
          const tag = { id: newId(), groupId: home.id, name: `Burst tag ${round}.${i}`, kind: 'category' };
          if ((await ben('POST', `/groups/${home.id}/tags`, tag)).status === 200) acknowledged.tags.push(tag.id);
        }),
        ...holders.map((holder, i) => async () => {
          const bytes = photoOfSize(20_000 + i, round * 10 + i);
          const r = await upload(anna, holder.id, bytes);
          if (r.status === 200) acknowledged.photos.push({ id: r.body.id, size: bytes.length });
        }),
      ];
      await Promise.all(writers.map(async (write) => {
        try {
          await write();
          answered += 1;
          if (answered === 50) service.child.kill('SIGKILL');
        } catch { /* cut off by the kill */ }
      }));
    } finally {
      await stopChild(service.child);
    }
    assert.ok(answered >= 50, `round ${round}: the burst was answered up to the kill`);
    const stored = readStored(file);
    const have = (list) => new Set(list.map((x) => x.id));
    const events = have(stored.events);
    const tags = have(stored.tags);
    const photos = have(stored.attachments);
    assert.deepEqual(acknowledged.events.filter((id) => !events.has(id)), [], `round ${round}: every answered event is stored`);
    assert.deepEqual(acknowledged.tags.filter((id) => !tags.has(id)), [], `round ${round}: every answered tag is stored`);
    assert.deepEqual(acknowledged.photos.filter((p) => !photos.has(p.id)), [], `round ${round}: every answered photo is stored`);
    for (const p of acknowledged.photos) assert.equal(statSync(path.join(`${file}.photos`, p.id)).size, p.size, 'and its file is whole');
  }
});

test('a large change is found a slice at a time: others\' reads are answered meanwhile, their changes wait and go to the next write', async () => {
  await withService(async ({
    service, anna, writes,
  }) => {
    // Thousands of Household events whose only tag is one that is then deleted, its events moved.
    const s = service.store.state;
    const tag = { id: newId(), groupId: home.id, name: 'Many', kind: 'category' };
    assert.equal((await anna('POST', `/groups/${home.id}/tags`, tag)).status, 200);
    const other = seed.tags.find((t) => t.groupId === home.id);
    const own = s.events.find((e) => e.groupId === home.id && e.userId === seed.users.find((u) => u.email === ANNA).id && !e.transferId);
    s.events.push(...Array.from({ length: 30_000 }, () => ({ ...own, id: newId(), tags: [tag.id] })));
    service.store.reindex();
    await service.store.commit();
    const ben = api(service.origin, (await signIn(service.origin, BEN)).body.access_token);
    const bens = eventBody('Ben\u2019s, made meanwhile');
    // Told at each pause of the large write's find (the first write from here): Ben reads and
    // changes from the first, and his change is made at none of them.
    let pauses = 0;
    let early = false;
    let answers;
    service.store.findPaused = () => {
      if (writes.length > 0) return;
      pauses += 1;
      if (s.events.some((e) => e.id === bens.id)) early = true;
      answers ??= Promise.all([ben('GET', `/groups/${home.id}/tags`), ben('POST', '/transactions', bens)]);
    };
    writes.length = 0;
    const deleting = anna('DELETE', `/groups/${home.id}/tags/${tag.id}`, {
      id: tag.id, groupId: home.id, orphanStrategy: 'move', moveToTagId: other.id,
    });
    assert.equal((await deleting).status, 204);
    assert.ok(pauses > 0, 'the change was found a slice at a time');
    const [read, made] = await answers;
    assert.equal(read.status, 200);
    assert.equal(made.status, 200);
    assert.equal(early, false, 'no change was made while the write was being found');
    assert.ok(!holds(writes[0], bens.id), 'the change made meanwhile is not in the large write');
    assert.ok(writes.some((w) => holds(w, bens.id)), 'but in one after it');
    assert.equal(service.store.readBack().events.filter((e) => e.tags.includes(other.id) && e.subject === own.subject).length >= 30_000, true);
  });
});

// A route changes memory only after its last wait: a change made while a write is being found
// (a route that changed memory after a wait of its own that did not wait for the find) would be
// partly in that write. The tests' store reports one; reads change nothing, also for a member
// with no state stored yet.
test('a change to memory while a write is being found is reported by the tests\' store; reads meanwhile change nothing', async () => {
  await withService(async ({ service, anna }) => {
    const { store } = service;
    const reported = [];
    store.reportDifference = (err) => reported.push(err.message);
    const claraId = seed.users.find((u) => u.email === CLARA).id;
    delete store.state.userState[claraId]; // nothing set up yet
    await store.commit();
    const clara = api(service.origin, (await signIn(service.origin, CLARA)).body.access_token);
    // Every write's find lets others in until the test lets it go on.
    let held = true;
    const changesSoon = store.stored.changesSoon.bind(store.stored);
    store.stored.changesSoon = function* heldThenFound(...args) {
      while (held) yield PAUSE;
      return yield* changesSoon(...args);
    };
    const tag = (name) => ({ id: newId(), groupId: home.id, name, kind: 'category' });

    const first = anna('POST', `/groups/${home.id}/tags`, tag('Found while read'));
    await until(() => store.finding, 'the write to be found');
    for (const path of ['/users/me/terms-accepted', '/users/me/hints', '/users/me/initial-setup', '/receipt-scans/availability', `/groups/${home.id}/limits`]) {
      assert.equal((await clara('GET', path)).status, 200, path);
    }
    held = false;
    assert.equal((await first).status, 200);
    assert.deepEqual(reported, [], 'the reads changed nothing');
    assert.equal(store.state.userState[claraId], undefined, 'no state was stored for Clara by reading it');

    held = true;
    const second = anna('POST', `/groups/${home.id}/tags`, tag('Found while changed'));
    await until(() => store.finding, 'the next write to be found');
    store.group(home.id).name = 'Renamed while a write was found';
    held = false;
    assert.equal((await second).status, 200);
    assert.ok(reported.some((m) => m.startsWith('memory changed while a write was being found')), reported.join('\n'));
  });
});

test('a batch of many rows reaches the writer in pieces and is written as one transaction, or not at all when a piece is lost', async () => {
  await withService(async ({ service, dataFile }) => {
    const s = service.store.state;
    const own = s.events.find((e) => e.groupId === home.id);
    const count = 2.5 * ROWS_A_PIECE;
    const batch = () => Array.from({ length: count }, () => ({ ...own, id: newId(), subject: 'In pieces' }));
    s.events.push(...batch());
    service.store.reindex();
    const { writer } = service.store;
    let messages = 0;
    const post = writer.worker ? writer.worker.postMessage.bind(writer.worker) : undefined;
    assert.ok(post, 'the writer is running');
    writer.worker.postMessage = (message) => { messages += 1; post(message); };
    await service.store.commit();
    assert.equal(messages, 3, 'three messages: two pieces and the last');
    const stored = () => readStored(dataFile).events.filter((e) => e.subject === 'In pieces').length;
    assert.equal(stored(), count);

    // A piece lost on the way (as when the worker is replaced between pieces): nothing is written.
    const lost = batch().map((e) => ({ ...e, subject: 'Lost in pieces' }));
    s.events.push(...lost);
    service.store.reindex();
    let dropped = false;
    writer.worker.postMessage = (message) => {
      if (message.op === 'piece' && !dropped) { dropped = true; return; }
      post(message);
    };
    await assert.rejects(service.store.commit(), /did not reach/);
    assert.equal(readStored(dataFile).events.filter((e) => e.subject === 'Lost in pieces').length, 0, 'nothing of it is stored');
    assert.ok(!s.events.some((e) => e.subject === 'Lost in pieces'), 'and memory is taken back');
    writer.worker.postMessage = post;
  });
});

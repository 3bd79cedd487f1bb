// Changes are written in groups: those made while a write runs wait for it and are written
// together by the next one; each is answered, and told on the hub, only once it is on disk; a
// failed write takes back every change in it and every change made since it began.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { HubConnectionBuilder, HttpTransportType, LogLevel } from '@microsoft/signalr';
import {
  start, spawnServer, stopChild, signIn, api, until, ANNA, BEN, seed, newId,
} from './helpers.js';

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

// A service keeping its state in a fresh folder, with Anna's client and Ben's hub connection
// (recording the ids it hears of). The state file's writes go through `hold`: given the text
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
  const control = { hold: (text, real) => real(text) };
  try {
    const write = service.store.writeText.bind(service.store);
    service.store.writeText = (text) => { writes.push(text); return control.hold(text, write); };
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
    control.hold = async (text, real) => { if (writes.length === 1) await held; return real(text); };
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
      assert.ok(!writes[0].includes(e.id), 'a change made during the first write is not in it');
      assert.ok(writes[1].includes(e.id));
    }
    const onDisk = ids(JSON.parse(readFileSync(dataFile, 'utf8')).events);
    for (const e of [first, ...later]) assert.ok(onDisk.includes(e.id));
    await until(() => [first, ...later].every((e) => heard.includes(e.id)), 'the hub to tell Ben of all four');
  });
});

test('a failed write answers 503 to its changes and to those made while it ran; memory returns to the file', async () => {
  await withService(async ({
    service, anna, dataFile, writes, heard, control,
  }) => {
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    control.hold = async (text, real) => {
      if (writes.length > 1) return real(text);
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
    const file = JSON.parse(readFileSync(dataFile, 'utf8'));
    assert.deepEqual(service.store.state.events, file.events, 'memory is what the file holds');
    assert.ok(!file.events.some((e) => [first.id, during.id].includes(e.id)));
    assert.equal((await anna('GET', `/transactions/${during.id}`)).status, 404);

    const after = eventBody('Kept');
    assert.equal((await anna('POST', '/transactions', after)).status, 200, 'writing works again');
    assert.ok(readFileSync(dataFile, 'utf8').includes(after.id));
    await until(() => heard.includes(after.id), 'the hub to tell of the kept change');
    assert.ok(!heard.includes(first.id) && !heard.includes(during.id), 'nothing was told of the lost changes');
  });
});

test('every change answered before the service is killed (kill -9) is in its file', async (t) => {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-kill-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'state.json');
  const first = await spawnServer(['--port', '0', '--data', file]);
  const acknowledged = [];
  try {
    const anna = api(first.origin, (await signIn(first.origin, ANNA)).body.access_token);
    const bodies = Array.from({ length: 120 }, (_, i) => eventBody(`Burst ${i}`));
    await Promise.all(bodies.map(async (body) => {
      try {
        const r = await anna('POST', '/transactions', body);
        if (r.status === 200) acknowledged.push(body.id);
        if (acknowledged.length === 40) first.child.kill('SIGKILL');
      } catch { /* cut off by the kill */ }
    }));
  } finally {
    await stopChild(first.child);
  }
  assert.ok(acknowledged.length >= 40);
  const saved = new Set(JSON.parse(readFileSync(file, 'utf8')).events.map((e) => e.id));
  assert.deepEqual(acknowledged.filter((id) => !saved.has(id)), [], 'every answered change is in the file');
});

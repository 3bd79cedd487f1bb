// No member holds another: a member's requests beyond a few at work wait their turn, first come
// first served, while other members' requests go ahead; work waiting off the main thread (a
// report in the file workers, a receipt being read) gives its place up meanwhile.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { randomUUID } from 'node:crypto';
import {
  start, signIn, api, multipart, until, ANNA, BEN, ROOT, seed, demoUser, WAIT_LIMIT_MS,
} from './helpers.js';
import { REQUESTS_AT_ONCE, Turns } from '../src/turns.js';

const nextTurn = () => new Promise((resolve) => { setImmediate(resolve); });

describe('turns', () => {
  // [rule, what happens, what must hold]
  const RULES = [
    ['a member has at most a few requests at work; the rest begin in the order they came as places free', async (turns) => {
      const started = [];
      const all = Array.from({ length: 6 }, (_, i) => turns.take('ann').then((turn) => { started.push(i); return turn; }));
      await until(() => started.length === 2, 'the first two');
      for (let k = 0; k < 3; k += 1) await nextTurn();
      assert.deepEqual(started, [0, 1], 'the others wait');
      assert.deepEqual(turns.of('ann'), { running: 2, waiting: 4 });
      (await all[1]).leave();
      await until(() => started.length === 3, 'the third');
      (await all[0]).leave();
      (await all[2]).leave();
      await until(() => started.length === 5, 'the fourth and fifth');
      assert.deepEqual(started, [0, 1, 2, 3, 4]);
      for (const i of [3, 4]) (await all[i]).leave();
      (await all[5]).leave();
      await until(() => turns.of('ann').running === 0, 'all done');
    }],
    ["another member's request begins while one member's wait", async (turns) => {
      const anns = await Promise.all([turns.take('ann'), turns.take('ann')]);
      let waiting = true;
      const third = turns.take('ann').then((turn) => { waiting = false; return turn; });
      const bens = await turns.take('bob');
      assert.ok(waiting, "Ann's third still waits");
      bens.leave();
      anns[0].leave();
      (await third).leave();
      anns[1].leave();
    }],
    ['a request away gives its place up and takes it back ahead of those that came after it', async (turns) => {
      const first = await turns.take('ann');
      const second = await turns.take('ann');
      let done;
      const work = new Promise((resolve) => { done = resolve; });
      const back = first.away(work).then(() => 'first back');
      const later = turns.take('ann'); // takes the place given up
      const third = await later;
      const fourth = turns.take('ann').then(() => 'fourth');
      done();
      await nextTurn();
      second.leave(); // one place free: the first, which came before the fourth, takes it
      assert.equal(await Promise.race([back, fourth]), 'first back');
      third.leave();
      first.leave();
      (await turns.take('ann')).leave();
    }],
  ];
  for (const [rule, check] of RULES) test(rule, () => check(new Turns({ atOnce: 2 })));
});

describe('members beside each other', () => {
  const home = seed.groups.find((g) => g.name === 'Household');
  const annaId = demoUser(ANNA).id;
  let server;
  let anna;
  let ben;
  before(async () => {
    server = await start();
    [anna, ben] = await Promise.all([ANNA, BEN].map(async (e) => api(server.origin, (await signIn(server.origin, e)).body.access_token)));
    // Household made large, so that each flow chart over ten years is work.
    const s = server.store.state;
    const own = s.events.filter((e) => e.groupId === home.id);
    s.events.push(...Array.from({ length: 20_000 }, (_, i) => ({ ...own[i % own.length], id: randomUUID(), tags: [...own[i % own.length].tags] })));
    server.store.reindex();
  });
  after(async () => { await server.close(); });

  test("one member's burst keeps another member's small request waiting for no more than a few pieces of it", async () => {
    const last = seed.events.map((e) => e.forDate).sort().at(-1);
    const flow = `/groups/${home.id}/reporting/flow?from=${Number(last.slice(0, 4)) - 10}${last.slice(4)}&to=${last}`;
    let answered = 0;
    const burst = Array.from({ length: 20 }, () => anna('GET', flow).then((r) => { answered += 1; return r; }));
    await until(() => server.turns.of(annaId).waiting > 0, "Anna's requests waiting their turn");
    const sent = performance.now();
    const r = await ben('GET', '/users/me');
    const waited = performance.now() - sent;
    assert.equal(r.status, 200);
    assert.ok(answered < burst.length, `Ben's answer came before the burst was over (${answered} of ${burst.length} answered)`);
    assert.ok(waited < WAIT_LIMIT_MS / 6, `Ben waited ${waited.toFixed(0)} ms`);
    for (const x of await Promise.all(burst)) assert.equal(x.status, 200);
  });

  test("a member's reports and receipt readings being made leave their place to the member's quick requests", async () => {
    const photo = readFileSync(path.join(ROOT, 'data', 'receipts', 'groceries.jpg'));
    assert.equal((await anna('POST', '/receipt-scans/terms-accept', { version: 1 })).status, 204);
    // The file workers and the reader hold what they are given until released.
    const held = [];
    server.fileMaker.report = () => new Promise((resolve) => { held.push(() => resolve(Buffer.from('%PDF-'))); });
    const reader = server.photoReader;
    const read = Object.getPrototypeOf(reader).read.bind(reader);
    reader.read = (photos, options) => {
      if (!options.place) return read(photos, options); // the demo receipts, read once
      return new Promise((resolve) => {
        held.push(() => { options.place.release(); resolve({ prints: [], match: -1 }); });
      });
    };
    try {
      const range = `from=${seed.events[0].forDate}&to=${seed.events[0].forDate}`;
      const reports = Array.from({ length: 3 }, () => anna('GET', `/groups/${home.id}/reporting/events/pdf?${range}`));
      const scans = Array.from({ length: 2 }, () => {
        const m = multipart({ scanId: randomUUID(), groupId: home.id }, [['segments', photo]]);
        return anna('POST', '/receipt-scans', m.body, m.headers);
      });
      // More than her places: they can all be away only if being away leaves the place.
      assert.ok(reports.length + scans.length > REQUESTS_AT_ONCE);
      await until(() => held.length === reports.length + scans.length, 'every report and reading being made');
      const quick = await Promise.all(Array.from({ length: REQUESTS_AT_ONCE + 1 }, () => anna('GET', '/users/me')));
      assert.deepEqual(quick.map((r) => r.status), quick.map(() => 200));
      assert.equal(held.length, reports.length + scans.length, 'still being made');
      for (const release of held) release();
      assert.deepEqual((await Promise.all(reports)).map((r) => r.status), [200, 200, 200]);
      assert.deepEqual((await Promise.all(scans)).map((r) => r.status), [422, 422]);
    } finally {
      delete server.fileMaker.report;
      delete reader.read;
    }
  });
});

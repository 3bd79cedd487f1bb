// No member holds another: a member's requests beyond a few at work wait their turn, first come
// first served, while other members' requests go ahead; work waiting off the main thread (a
// report in the file workers, a receipt being read) gives its place up meanwhile.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { randomUUID } from 'node:crypto';
import {
  start, signIn, api, authorizeURL, multipart, until, ANNA, BEN, ROOT, REALM_PATH, seed, demoUser, WAIT_LIMIT_MS,
} from './helpers.js';
import { REQUESTS_AT_ONCE, Turns } from '../src/turns.js';
import { BODIES_AT_ONCE } from '../src/intake.js';
import { MAX_UPLOAD_BYTES } from '../src/http.js';
import { photoOfSize } from './jpegs.js';
import { MAX_READINGS_PER_MEMBER } from '../src/photoReader.js';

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

describe('bodies that come slowly', () => {
  const home = seed.groups.find((g) => g.name === 'Household');
  const account = seed.accounts.find((a) => a.groupId === home.id);
  const event = seed.events.find((e) => e.groupId === home.id && e.userId === demoUser(ANNA).id);
  // A pause no test waits out but the one about pauses (where it is short).
  const LONG_PAUSE_MS = 10 * WAIT_LIMIT_MS;
  const SHORT_PAUSE_MS = 3000;

  // A service whose bodies may pause `pauseMs`, with Anna's token, for `run`.
  async function withService(pauseMs, run, options = {}) {
    const server = await start({ bodyPauseMs: pauseMs, ...options });
    try {
      const token = (await signIn(server.origin, ANNA)).body.access_token;
      assert.equal((await api(server.origin, token)('POST', '/receipt-scans/terms-accept', { version: 1 })).status, 204);
      await run(server, token);
    } finally {
      await server.close();
    }
  }

  // A request whose body goes out in pieces when told; `answer` resolves with its status.
  function sending(server, token, [method, where, type, body]) {
    const req = http.request(`${server.origin}${where}`, {
      method, headers: { authorization: `Bearer ${token}`, 'content-type': type, 'content-length': body.length },
    });
    const r = { settled: false };
    r.answer = new Promise((resolve, reject) => {
      req.on('response', (res) => { res.resume(); res.on('end', () => resolve(res.statusCode)); });
      req.on('error', (err) => (err.code === 'ECONNRESET' || err.code === 'EPIPE' ? resolve('closed') : reject(err)));
    }).finally(() => { r.settled = true; });
    req.flushHeaders();
    r.send = (bytes) => req.write(bytes);
    r.end = (bytes) => req.end(bytes);
    return r;
  }

  // [what, how many of them at once may wait for their bodies, a request of Anna's: method, path,
  // content type, body]
  const REQUESTS = [
    ['an event created', REQUESTS_AT_ONCE + 1, () => ['POST', '/transactions', 'application/json', Buffer.from(JSON.stringify({
      id: randomUUID(), groupId: home.id, transactionAccountId: account.id, forDate: '2026-12-11', subject: 'Slow', amount: -2, notes: '', isHidden: false, tags: [],
    }))]],
    ['a photo uploaded', REQUESTS_AT_ONCE + 1, () => {
      const m = multipart({}, [['file', Buffer.alloc(100_000, 1)]]);
      return ['POST', `/groups/${home.id}/transactions/${event.id}/attachments`, m.headers['content-type'], Buffer.from(m.body)];
    }],
    // A further scan is refused once its fields are in (too many readings).
    ['a receipt scanned', MAX_READINGS_PER_MEMBER, () => {
      const m = multipart({ scanId: randomUUID(), groupId: home.id }, [['segments', Buffer.alloc(100_000, 1)]]);
      return ['POST', '/receipt-scans', m.headers['content-type'], Buffer.from(m.body)];
    }],
  ];

  test("bodies that stop coming hold none of their member's turns: her next requests are answered meanwhile", async () => {
    await withService(LONG_PAUSE_MS, async (server, token) => {
      // Of each kind, as many as may wait at once (a member's bodies open at once are few too).
      for (const [what, count, make] of REQUESTS) {
        const stalled = [];
        for (let i = 0; i < count; i += 1) {
          const request = make();
          const r = sending(server, token, request);
          r.send(request[3].subarray(0, request[3].length >> 1));
          stalled.push({ r, body: request[3] });
        }
        const quick = await Promise.all(Array.from({ length: REQUESTS_AT_ONCE + 1 }, () => api(server.origin, token)('GET', '/users/me')));
        assert.deepEqual(quick.map((x) => x.status), quick.map(() => 200), what);
        assert.ok(stalled.every(({ r }) => !r.settled), `${what}: answered while every stalled body still waits to come`);
        for (const { r, body } of stalled) r.end(body.subarray(body.length >> 1));
        const statuses = await Promise.all(stalled.map(({ r }) => r.answer));
        assert.ok(statuses.every((x) => typeof x === 'number' && x !== 408), `${what}: ${statuses.join(', ')}`);
      }
    });
  });

  test('a body that pauses too long is answered 408 and its connection closed; one that keeps coming, however slowly, is read to its end', async () => {
    await withService(SHORT_PAUSE_MS, async (server, token) => {
      for (const [what, , make] of REQUESTS) {
        const request = make();
        const body = request[3];
        const stalled = sending(server, token, request);
        stalled.send(body.subarray(0, body.length >> 1));
        assert.ok([408, 'closed'].includes(await stalled.answer), `${what}: a stalled body is given up on`);

        const slow = sending(server, token, make());
        // Longer in all than a pause may be, never pausing a sixth of it.
        const pieces = 8;
        const size = Math.ceil(body.length / pieces);
        for (let i = 0; i < pieces - 1; i += 1) {
          slow.send(body.subarray(i * size, (i + 1) * size));
          await new Promise((resolve) => { setTimeout(resolve, SHORT_PAUSE_MS / 6); });
        }
        slow.end(body.subarray((pieces - 1) * size));
        const status = await slow.answer;
        assert.ok(typeof status === 'number' && status !== 408, `${what}: a slow body is read (${status})`);
      }
    });
  });

  // Requests nobody signed: [what, the request's head (its body declared far longer than what
  // comes), its answer once what came stops]
  const UNSIGNED = [
    ['an API request nobody signed', `POST /groups/${home.id}/tags HTTP/1.1`, '401'],
    ["the identity provider's sign-out, its form stalled", `POST ${REALM_PATH}/protocol/openid-connect/logout HTTP/1.1`, '408'],
    ["the provider's token route, its form stalled", `POST ${REALM_PATH}/protocol/openid-connect/token HTTP/1.1`, '408'],
  ];

  test('a body its sender cuts off is given up on as a stalled one, and the log gains no line for it', async () => {
    const logged = [];
    await withService(LONG_PAUSE_MS, async (server, token) => {
      const annaId = demoUser(ANNA).id;
      // [what, the request's head, the body declared, whether it is answered before its body is read]
      const cases = [
        ...UNSIGNED.map(([what, head, status]) => [what.replace(/, its form stalled$/u, ''), `${head}\r\nContent-Type: application/x-www-form-urlencoded`, Buffer.alloc(100_000, 'a'), status === '401']),
        ["the realm's sign-in form", `POST ${REALM_PATH}/sign-in${new URL(authorizeURL(server.origin, { challenge: 'x'.repeat(43), state: 's' })).search} HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded`, Buffer.alloc(10_000, 'a'), false],
        ...REQUESTS.map(([what, , make]) => {
          const [method, where, type, body] = make();
          return [what, `${method} ${where} HTTP/1.1\r\nAuthorization: Bearer ${token}\r\nContent-Type: ${type}`, body, false];
        }),
      ];
      for (const how of ['closed', 'reset']) {
        for (const [what, head, body, answeredFirst] of cases) {
          const socket = net.connect(server.port, '127.0.0.1');
          let got = '';
          socket.on('data', (d) => { got += d; });
          socket.on('error', () => {});
          const closed = new Promise((resolve) => { socket.on('close', resolve); });
          socket.write(`${head}\r\nHost: x\r\nContent-Length: ${body.length}\r\n\r\n`);
          socket.write(body.subarray(0, body.length >> 1));
          if (answeredFirst) await until(() => got.startsWith('HTTP/1.1 '), `${what}: answered`);
          else await until(() => server.bodies.held > 0, `${what}: its body being read`);
          if (how === 'reset') socket.resetAndDestroy(); else socket.destroy();
          await closed;
          // Its reading given up, with what it held, and its request done with.
          await until(() => server.bodies.held === 0 && server.bodies.of(annaId) === 0, `${what} (${how}): its body let go`);
          assert.ok((await api(server.origin, token)('GET', '/users/me')).status === 200, `${what} (${how}): the service answers on`);
          assert.deepEqual(logged, [], `${what} (${how}): nothing logged`);
        }
      }
    }, { log: (line) => logged.push(String(line)) });
  });

  test('a body left unread once its request is answered goes by as it comes, and its connection closes once it stops', async () => {
    const pauseMs = 400;
    const server = await start({ bodyPauseMs: pauseMs });
    try {
      for (const [what, head, status] of UNSIGNED) {
        const socket = net.connect(server.port, '127.0.0.1');
        let got = '';
        socket.on('data', (d) => { got += d; });
        const closed = new Promise((resolve) => { socket.on('close', resolve); });
        socket.write(`${head}\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 100000\r\n\r\na=b`);
        await until(() => got.startsWith(`HTTP/1.1 ${status}`), `${what}: answered ${status}`);
        if (status === '401') {
          // Bytes that keep coming keep it open, for longer in all than a pause.
          for (let i = 0; i < 6; i += 1) {
            socket.write('c'.repeat(100));
            await new Promise((resolve) => { setTimeout(resolve, pauseMs / 4); });
          }
          assert.ok(!socket.destroyed && socket.readyState === 'open', `${what}: open while its body comes`);
        }
        await closed;
      }
    } finally {
      await server.close();
    }
  });
});

describe('bodies one member may have open, and what all bodies hold', () => {
  const home = seed.groups.find((g) => g.name === 'Household');
  const annasEvent = seed.events.find((e) => e.groupId === home.id && e.userId === demoUser(ANNA).id);
  const bensEvent = seed.events.find((e) => e.groupId === home.id && e.userId === demoUser(BEN).id);
  const upload = (eventId, bytes) => {
    const m = multipart({}, [['file', bytes]]);
    return { path: `/groups/${home.id}/transactions/${eventId}/attachments`, type: m.headers['content-type'], body: Buffer.from(m.body) };
  };
  // A request of `token` (of nobody without one) whose body is declared whole but sent only up to
  // `sent` bytes (the rest when `finish()` is called); `answer` resolves with its status and its
  // body's text.
  function partly(server, token, { method = 'POST', path: where, type, body }, sent) {
    const req = http.request(`${server.origin}${where}`, {
      method, headers: { ...(token ? { authorization: `Bearer ${token}` } : {}), 'content-type': type, 'content-length': body.length },
    });
    const r = {};
    r.answer = new Promise((resolve, reject) => {
      req.on('response', (res) => {
        let text = '';
        res.on('data', (d) => { text += d; });
        res.on('end', () => resolve({ status: res.statusCode, text }));
      });
      req.on('error', reject);
    });
    req.flushHeaders();
    if (sent) req.write(body.subarray(0, sent));
    r.finish = () => req.end(body.subarray(sent));
    return r;
  }
  const refusedAs = (answer, status, code) => {
    assert.equal(answer.status, status, answer.text);
    assert.equal(JSON.parse(answer.text)[0].errorCode, code);
  };

  test("past her few open bodies, a member's next request with a body is answered 429 before any of it is read; another member's upload goes through", async () => {
    const server = await start();
    try {
      const annaId = demoUser(ANNA).id;
      const [anna, ben] = await Promise.all([ANNA, BEN].map(async (email) => (await signIn(server.origin, email)).body.access_token));
      // Photos declared as 10 MB each, of which 100 kB come, then nothing.
      const big = upload(annasEvent.id, photoOfSize(MAX_UPLOAD_BYTES - 1000, 1));
      const stalled = Array.from({ length: BODIES_AT_ONCE }, () => partly(server, anna, big, 100_000));
      await until(() => server.bodies.of(annaId) === BODIES_AT_ONCE, 'her bodies to be open');
      await until(() => server.bodies.held >= BODIES_AT_ONCE * 100_000, 'what came of them to be held');
      assert.ok(server.bodies.held < BODIES_AT_ONCE * 256 * 1024, `${server.bodies.held} bytes held: what came, not what was declared`);
      // Her next ones are refused, with nothing of their bodies sent.
      const create = {
        path: '/transactions',
        type: 'application/json',
        body: Buffer.from(JSON.stringify({
          id: randomUUID(), groupId: home.id, transactionAccountId: seed.accounts.find((a) => a.groupId === home.id).id, forDate: '2026-12-11',
          subject: 'One too many', amount: -1, notes: '', isHidden: false, tags: [],
        })),
      };
      for (const request of [create, big]) refusedAs(await partly(server, anna, request, 0).answer, 429, 'too_many_bodies');
      assert.equal((await api(server.origin, anna)('GET', '/users/me')).status, 200, 'a request without a body is answered');
      // Ben's upload goes through meanwhile.
      const bens = upload(bensEvent.id, photoOfSize(200_000, 2));
      assert.equal((await api(server.origin, ben)('POST', bens.path, bens.body, { 'content-type': bens.type })).status, 200);
      // Once her bodies have come, all they held is let go.
      for (const r of stalled) r.finish();
      for (const { status } of await Promise.all(stalled.map((r) => r.answer))) assert.ok(status === 200 || status === 413, `a stalled body read to its end: ${status}`);
      await until(() => server.bodies.of(annaId) === 0 && server.bodies.held === 0, 'every body let go');
    } finally {
      await server.close();
    }
  });

  test('all bodies together hold at most their bound: a body that would pass it is refused with a try-again, and goes through once there is room', async () => {
    const server = await start({ bodyBytesCap: 6 * 1024 * 1024 });
    try {
      const [anna, ben] = await Promise.all([ANNA, BEN].map(async (email) => (await signIn(server.origin, email)).body.access_token));
      const annas = upload(annasEvent.id, photoOfSize(3_500_000, 3));
      const coming = partly(server, anna, annas, 3_000_000);
      await until(() => server.bodies.held >= 3_000_000, 'her body to be held');
      const bens = upload(bensEvent.id, photoOfSize(3_000_000, 4));
      const refused = await partly(server, ben, bens, bens.body.length).answer;
      refusedAs(refused, 503, 'receiving_too_much');
      coming.finish();
      assert.equal((await coming.answer).status, 200);
      await until(() => server.bodies.held === 0, 'her body let go');
      assert.equal((await partly(server, ben, bens, bens.body.length).answer).status, 200, 'once there is room');
    } finally {
      await server.close();
    }
  });

  test("bodies nobody signed (the identity provider's forms and its own routes) hold at most their share of the bound; the rest stays the members'", async () => {
    const form = (where, size) => ({
      path: `${REALM_PATH}/protocol/openid-connect/${where}`, type: 'application/x-www-form-urlencoded', body: Buffer.from(`a=${'x'.repeat(size - 2)}`),
    });
    // A body's buffer doubles as it grows, the old one held until the new one has its bytes: the
    // token request's share is room for both (56 KiB and less), not for it and a sign-out form.
    const server = await start({ bodyBytesCap: 512 * 1024, unsignedBodyBytesCap: 112 * 1024 });
    try {
      // A token request sent but for its last byte holds what came.
      const token = form('token', 56 * 1024 - 1);
      const coming = partly(server, undefined, token, token.body.length - 1);
      await until(() => server.bodies.unsignedHeld >= token.body.length - 1, 'the request to be held');
      // A sign-out form that would take the unsigned bodies past their share is refused.
      const signOut = form('logout', 64 * 1024 - 1);
      refusedAs(await partly(server, undefined, signOut, signOut.body.length).answer, 503, 'receiving_too_much');
      // A member's body finds room beside them.
      const anna = (await signIn(server.origin, ANNA)).body.access_token;
      const annas = upload(annasEvent.id, photoOfSize(200_000, 5));
      assert.equal((await partly(server, anna, annas, annas.body.length).answer).status, 200);
      coming.finish();
      assert.equal((await coming.answer).status, 400, 'the request read to its end and answered');
      await until(() => server.bodies.held === 0 && server.bodies.unsignedHeld === 0, 'every body let go');
      assert.equal((await partly(server, undefined, token, token.body.length).answer).status, 400, 'once there is room');
    } finally {
      await server.close();
    }
  });
});

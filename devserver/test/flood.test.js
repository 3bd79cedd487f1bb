// Nobody unsigned can lock the members out: a body's memory is what has come of it, a body that
// comes too slowly in all is cut at its time bound, open connections are bounded with those
// waiting on their senders let go first, and while a flood of trickling bodies nobody signed
// runs, a member's save and a sign-in are answered at once.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { randomUUID } from 'node:crypto';
import {
  start, signIn, api, until, ANNA, ROOT, REALM_PATH, seed, demoUser, WAIT_LIMIT_MS,
} from './helpers.js';
import { MAX_JSON_BYTES, MAX_UPLOAD_BYTES } from '../src/http.js';

const home = seed.groups.find((g) => g.name === 'Household');
const account = seed.accounts.find((a) => a.groupId === home.id);
const annasEvent = seed.events.find((e) => e.groupId === home.id && e.userId === demoUser(ANNA).id);
const newEvent = () => ({
  id: randomUUID(), groupId: home.id, transactionAccountId: account.id, forDate: '2026-12-11', subject: 'Flood', amount: -1, notes: '', isHidden: false, tags: [],
});

// The requests that carry a body, by who sends them: [what, signed, method, path, type, declared].
const form = 'application/x-www-form-urlencoded';
const BODIES = [
  ['a token request', false, 'POST', `${REALM_PATH}/protocol/openid-connect/token`, form, 56 * 1024 - 1],
  ['a sign-out form', false, 'POST', `${REALM_PATH}/protocol/openid-connect/logout`, form, 64 * 1024 - 1],
  ["a member's event", true, 'POST', '/transactions', 'application/json', MAX_JSON_BYTES],
  ["a member's photo", true, 'POST', `/groups/${home.id}/transactions/${annasEvent.id}/attachments`, 'multipart/form-data; boundary=b', MAX_UPLOAD_BYTES],
];

// A raw connection sending a request head that declares `declared` bytes: `send(bytes)` sends
// that much more of its body, `answer` is the status line's code once it comes, `closed` when the
// connection closed.
async function rawBody(server, { method, where, type, declared, token }) {
  const socket = net.connect(server.port, '127.0.0.1');
  await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('error', reject); });
  const c = { socket, text: '', closedAt: undefined };
  c.closed = new Promise((resolve) => { socket.on('close', () => { c.closedAt = performance.now(); resolve(); }); });
  socket.on('data', (d) => { c.text += d; });
  socket.on('error', () => {});
  socket.write(`${method} ${where} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: ${type}\r\nContent-Length: ${declared}\r\n`
    + `${token ? `Authorization: Bearer ${token}\r\n` : ''}\r\n`);
  c.send = (n) => { if (!socket.destroyed) socket.write(Buffer.alloc(n, 0x61)); };
  c.status = () => Number(/^HTTP\/1\.1 (\d+)/.exec(c.text)?.[1]) || undefined;
  return c;
}

describe("a body's memory", () => {
  test('is what has come of it, not what it declares, for bodies nobody signed and for members', async () => {
    const server = await start();
    const raws = [];
    try {
      const token = (await signIn(server.origin, ANNA)).body.access_token;
      const SENT = 100;
      for (const [, signed, method, where, type, declared] of BODIES) {
        const c = await rawBody(server, { method, where, type, declared, token: signed ? token : undefined });
        c.send(SENT);
        raws.push(c);
      }
      await until(() => server.bodies.held >= BODIES.length * SENT, 'what came to be held');
      assert.ok(server.bodies.held <= 2 * BODIES.length * SENT, `${server.bodies.held} bytes held for ${BODIES.length} bodies of ${SENT} bytes come`);
      assert.ok(server.bodies.unsignedHeld <= 2 * 2 * SENT, `${server.bodies.unsignedHeld} bytes held for the two bodies nobody signed`);
    } finally {
      for (const c of raws) c.socket.destroy();
      await until(() => server.bodies.held === 0, 'every body let go');
      await server.close();
    }
  });
});

test('a body past its bound is answered 413 with the sentence clients know and the bound it broke', async () => {
  const server = await start();
  try {
    const anna = api(server.origin, (await signIn(server.origin, ANNA)).body.access_token);
    // [what, the answer, the bound named]
    const cases = [
      ["a member's JSON body", await anna('POST', '/transactions', `{"notes":"${'x'.repeat(MAX_JSON_BYTES)}"}`), '1 MiB (1,048,576 bytes)'],
      ["a body of the identity provider's own routes", await api(server.origin, 'none')('POST', `${REALM_PATH}/protocol/openid-connect/token`, `a=${'x'.repeat(56 * 1024)}`, { 'content-type': form }), '56 KiB (57,344 bytes)'],
    ];
    for (const [what, answer, bound] of cases) {
      assert.equal(answer.status, 413, what);
      assert.equal(answer.body.error, 'too_large', what);
      assert.ok(answer.body.message.startsWith('The request body is too large.'), answer.body.message);
      assert.ok(answer.body.message.includes(bound), `${what}: ${answer.body.message}`);
    }
  } finally {
    await server.close();
  }
});

describe('a body that comes too slowly in all', () => {
  const TIME_MS = 600;
  // Far apart enough to be a trickle, close enough never to be a pause (the pause bound is 60 s).
  const EVERY_MS = 20;
  for (const [what, signed, method, where, type, declared] of BODIES) {
    test(`${what} that keeps coming a byte at a time is cut at the time bound: 408 and the connection closed`, async () => {
      const server = await start({ bodyTimeMs: TIME_MS });
      let c;
      let trickle;
      try {
        const token = signed ? (await signIn(server.origin, ANNA)).body.access_token : undefined;
        const began = performance.now();
        c = await rawBody(server, { method, where, type, declared, token });
        trickle = setInterval(() => c.send(1), EVERY_MS);
        await Promise.race([c.closed, new Promise((resolve, reject) => { setTimeout(() => reject(new Error('not closed')), WAIT_LIMIT_MS); })]);
        assert.equal(c.status(), 408, c.text);
        assert.match(c.text, /"body_too_slow"/);
        assert.ok(c.closedAt - began >= TIME_MS, `cut after ${(c.closedAt - began).toFixed(0)} ms`);
        await until(() => server.bodies.held === 0, 'what it held let go');
      } finally {
        clearInterval(trickle);
        c?.socket.destroy();
        await server.close();
      }
    });
  }

  test('what is left of a body after its answer, trickling, is cut at the same bound', async () => {
    const server = await start({ bodyTimeMs: TIME_MS });
    let c;
    let trickle;
    try {
      // No token: answered 401 before its body is read.
      c = await rawBody(server, { method: 'POST', where: '/transactions', type: 'application/json', declared: MAX_JSON_BYTES });
      trickle = setInterval(() => c.send(1), EVERY_MS);
      await until(() => c.status() !== undefined, 'the answer');
      const answered = performance.now();
      assert.equal(c.status(), 401);
      await Promise.race([c.closed, new Promise((resolve, reject) => { setTimeout(() => reject(new Error('not closed')), WAIT_LIMIT_MS); })]);
      assert.ok(c.closedAt - answered >= TIME_MS - 50, `closed ${(c.closedAt - answered).toFixed(0)} ms after the answer`);
    } finally {
      clearInterval(trickle);
      c?.socket.destroy();
      await server.close();
    }
  });
});

describe('open connections', () => {
  test('at the bound, a new connection is taken and the longest waiting on its sender let go first; kept-alive idle ones only after them', async () => {
    const BOUND = 20;
    const server = await start({ connectionsBound: BOUND, keepAliveTimeoutMs: 600_000 });
    const all = [];
    // A connection the service has taken (or let go at once).
    const opened = async (make) => {
      const before = server.connections.letGo + server.connections.size;
      const c = await make();
      all.push(c);
      await until(() => server.connections.letGo + server.connections.size > before, 'the service to take the connection');
      return c;
    };
    const get = () => opened(async () => {
      const c = await rawBody(server, { method: 'GET', where: '/legal/terms-of-use', type: 'text/plain', declared: 0 });
      await until(() => c.status() === 200 && c.text.includes('</p>'), 'its answer');
      return c;
    });
    const silentOne = () => opened(async () => {
      const socket = net.connect(server.port, '127.0.0.1');
      const c = { socket, closedAt: undefined };
      c.closed = new Promise((resolve) => { socket.on('close', () => { c.closedAt = performance.now(); resolve(); }); });
      socket.on('error', () => {});
      await new Promise((resolve) => { socket.once('connect', resolve); });
      return c;
    });
    try {
      // Five kept-alive connections that were answered and now wait for their next request (and
      // the member's own, newer); five bodies nobody signed, begun and waiting for more; then
      // connections that sent nothing, up to the bound.
      const kept = [];
      for (let i = 0; i < 5; i += 1) kept.push(await get());
      const anna = api(server.origin, (await signIn(server.origin, ANNA)).body.access_token);
      const waiting = [];
      for (let i = 0; i < 5; i += 1) {
        waiting.push(await opened(async () => {
          const c = await rawBody(server, { method: 'POST', where: BODIES[0][3], type: form, declared: 1000 });
          const held = server.bodies.unsignedHeld;
          c.send(1);
          await until(() => server.bodies.unsignedHeld > held, 'its body to be read');
          return c;
        }));
      }
      while (server.connections.size < BOUND) waiting.push(await silentOne());
      assert.equal(server.connections.letGo, 0);
      // Each new connection lets go the one that has waited longest on its sender.
      const closed = (c, what) => Promise.race([c.closed, new Promise((resolve, reject) => {
        setTimeout(() => reject(new Error(`${what} not let go; open: ${JSON.stringify([...server.connections.open.values()].map((x) => x.wait(performance.now())))}`)), WAIT_LIMIT_MS).unref();
      })]);
      for (const [i, c] of waiting.entries()) {
        await get();
        await closed(c, `connection ${i}`);
        assert.ok(waiting.slice(i + 1).every((later) => later.closedAt === undefined), `connection ${i} let go before those after it`);
        assert.ok(server.connections.size <= BOUND, `${server.connections.size} open`);
      }
      for (const c of kept) assert.equal(c.closedAt, undefined, 'a kept-alive connection stays while others wait on their senders');
      // Then the kept-alive connection idle longest.
      await get();
      await closed(kept[0], 'the kept-alive connection idle longest');
      assert.ok(kept.slice(1).every((c) => c.closedAt === undefined));
      assert.equal((await anna('GET', '/users/me')).status, 200);
    } finally {
      for (const c of all) c.socket.destroy();
      await server.close();
    }
  });
});

// The leftover of a body on a kept-alive connection is watched until it has come; the watch
// leaves nothing behind on the connection.
test('requests answered before their bodies, one after another on one kept-alive connection, leave no listener behind', async () => {
  const server = await start({ keepAliveTimeoutMs: 60_000 });
  const warnings = [];
  const onWarning = (w) => warnings.push(w);
  process.on('warning', onWarning);
  const socket = net.connect(server.port, '127.0.0.1');
  try {
    await new Promise((resolve) => { socket.once('connect', resolve); });
    let text = '';
    socket.on('data', (d) => { text += d; });
    // An answer's body ends without a line break: the next status line follows it on the same line.
    const answers = () => (text.match(/HTTP\/1\.1 \d{3} /g) ?? []).length;
    // A request without a body first: what the connection carries with no leftover watched.
    socket.write('GET /legal/terms-of-use HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n');
    await until(() => answers() === 1 && text.includes('</p>'), 'the first answer');
    const [serverSide] = server.connections.open.keys();
    const listeners = serverSide.listenerCount('close');
    const BODY = '{"a":1}';
    for (let i = 1; i <= 20; i += 1) {
      socket.write(`POST /transactions HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: ${BODY.length}\r\n\r\n`);
      await until(() => answers() === i + 1, `answer ${i}`);
      assert.match(text.slice(text.lastIndexOf('HTTP/1.1')), /^HTTP\/1\.1 401 /);
      socket.write(BODY);
      await until(() => serverSide.listenerCount('close') === listeners, `the watch of leftover ${i} to end`);
    }
    assert.equal(server.connections.size, 1);
    assert.deepEqual(warnings.filter((w) => w.name === 'MaxListenersExceededWarning'), []);
  } finally {
    process.off('warning', onWarning);
    socket.destroy();
    await server.close();
  }
});

// The flood, in a process of its own (flooder.js).
function flood(port, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [path.join(ROOT, 'test', 'flooder.js'), '--port', String(port), ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    const f = { child, counts: undefined };
    child.stdout.on('data', (d) => {
      out += d;
      const lines = out.split('\n');
      out = lines.pop();
      for (const line of lines) {
        if (line === 'flooding') resolve(f);
        else f.counts = JSON.parse(line);
      }
    });
    child.on('exit', (code) => reject(new Error(`the flood ended with ${code}`)));
  });
}

// Runs `work` with every fetch it makes timed from its request to its answer's head: the times.
async function eachAnswerTimed(work) {
  const plain = globalThis.fetch;
  const took = [];
  globalThis.fetch = async (...args) => {
    const began = performance.now();
    try {
      return await plain(...args);
    } finally {
      took.push(performance.now() - began);
    }
  };
  try {
    await work();
  } finally {
    globalThis.fetch = plain;
  }
  return took;
}

// The median of a list of times.
const median = (list) => [...list].sort((x, y) => x - y)[Math.floor(list.length / 2)];

test("while a flood of trickling bodies nobody signed runs, a member's saves and sign-ins are answered, every one 200, no connection of theirs let go, within 0.2 s at the median", async () => {
  const BOUND = 64;
  // Memory only: what is measured is the flood's hold on the service, not the disk of a busy machine.
  // The member's connection is kept alive through the flood, as the app's is while in use.
  const server = await start({
    connectionsBound: BOUND, bodyTimeMs: 1000, bodyBytesCap: 16 * 1024 * 1024, dataFile: null, checkWrites: false, keepAliveTimeoutMs: 60_000,
  });
  let f;
  // The member's connections (those of every request but the flood's) and those of them let go to
  // make room: the connections the bound takes away in one go, told apart from the flood's.
  const flooding = (req) => req.headers['content-length'] === String(56 * 1024 - 1);
  const members = new Set();
  server.server.on('request', (req) => { if (!flooding(req)) members.add(req.socket); });
  const membersLetGo = [];
  const makeRoom = server.connections.makeRoom.bind(server.connections);
  server.connections.makeRoom = (now) => {
    const open = [...server.connections.open.keys()];
    const made = makeRoom(now);
    membersLetGo.push(...open.filter((socket) => members.has(socket) && !server.connections.open.has(socket)));
    return made;
  };
  try {
    const anna = api(server.origin, (await signIn(server.origin, ANNA)).body.access_token);
    // Twice as many trickling token requests as the bound lets in, each opened again as soon as
    // it is let go or cut.
    f = await flood(server.port, ['--count', String(2 * BOUND), '--every', '100']);
    await until(() => server.connections.letGo > 8 * BOUND && f.counts !== undefined, 'the flood to fill the bound and be let go');
    const letGoBefore = server.connections.letGo;
    const saves = [];
    const signIns = [];
    const answered = { saves: 0, signIns: 0 };
    const ROUNDS = 5;
    for (let round = 0; round < ROUNDS; round += 1) {
      saves.push(...await eachAnswerTimed(async () => {
        const saved = await anna('POST', '/transactions', newEvent());
        assert.equal(saved.status, 200, saved.text);
        answered.saves += 1;
      }));
      signIns.push(...await eachAnswerTimed(async () => {
        assert.equal((await signIn(server.origin, ANNA)).status, 200);
        answered.signIns += 1;
      }));
    }
    assert.deepEqual(answered, { saves: ROUNDS, signIns: ROUNDS }, 'every save and sign-in answered 200');
    assert.equal(membersLetGo.length, 0, `none of the member's ${members.size} connections let go`);
    assert.ok(server.connections.letGo > letGoBefore, `the flood let go meanwhile: ${letGoBefore} -> ${server.connections.letGo}`);
    assert.ok(server.connections.size <= BOUND, `${server.connections.size} open`);
    assert.ok(f.counts.opened > 4 * BOUND, `the flood went on: ${JSON.stringify(f.counts)}`);
    const figures = `saves ${saves.map(Math.round)} ms, a sign-in's requests ${signIns.map(Math.round)} ms`;
    assert.ok(median(saves) < 200 && median(signIns) < 200, figures);
  } finally {
    f?.child.kill('SIGTERM');
    await server.close();
  }
});

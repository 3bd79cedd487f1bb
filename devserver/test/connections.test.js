// Kept-alive connections: an idle one is closed once its time runs out, and a request that came
// in on it before the service got round to closing it is answered, not reset.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { start, WAIT_LIMIT_MS } from './helpers.js';

// Short, so that the tests need not wait for the usual five seconds.
const KEEP_ALIVE_MS = 50;
// Longer than the idle time after which node's server closes (the time above and a second more).
const STALL_MS = KEEP_ALIVE_MS + 2000;
const REQUEST = 'GET /legal/terms-of-use HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n';

let server;
before(async () => { server = await start({ keepAliveTimeoutMs: KEEP_ALIVE_MS }); });
after(async () => { await server.close(); });

// A raw connection to the service: `answers()` counts the answers that have come, `closed` and
// `failure` say how it ended, `until(test)` waits for `test()` to hold.
async function connection() {
  const socket = net.connect(server.port, '127.0.0.1');
  const c = { socket, text: '', closed: false, failure: undefined };
  const waiters = new Set();
  const wake = () => { for (const w of waiters) w(); };
  socket.on('data', (d) => { c.text += d; wake(); });
  socket.on('error', (err) => { c.failure = err; wake(); });
  socket.on('close', () => { c.closed = true; wake(); });
  c.answers = () => (c.text.match(/^HTTP\/1\.1 200 /gm) ?? []).length;
  c.until = (check, what) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => { waiters.delete(look); reject(new Error(`${what}: not within ${WAIT_LIMIT_MS} ms`)); }, WAIT_LIMIT_MS);
    function look() {
      if (!check()) return;
      clearTimeout(timer);
      waiters.delete(look);
      resolve();
    }
    waiters.add(look);
    look();
  });
  await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('error', reject); });
  return c;
}

test('a request sent on an idle connection whose time ran out while the service was busy is answered', async () => {
  const c = await connection();
  try {
    c.socket.write(REQUEST);
    await c.until(() => c.answers() === 1 || c.closed, 'the first answer');
    assert.equal(c.answers(), 1);
    // The main thread is held past the idle time, and the next request goes out before the
    // service has looked at its timers.
    const until = performance.now() + STALL_MS;
    while (performance.now() < until) { /* busy */ }
    c.socket.write(REQUEST);
    await c.until(() => c.answers() === 2 || c.closed, 'the second answer');
    assert.equal(c.failure, undefined);
    assert.equal(c.answers(), 2);
  } finally {
    c.socket.destroy();
  }
});

test('an idle connection is still closed once its time has run out', async () => {
  const c = await connection();
  try {
    c.socket.write(REQUEST);
    await c.until(() => c.closed, 'the close');
    assert.equal(c.answers(), 1);
    assert.equal(c.failure, undefined);
  } finally {
    c.socket.destroy();
  }
});

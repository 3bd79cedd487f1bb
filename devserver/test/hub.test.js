import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { HubConnectionBuilder, HttpTransportType, LogLevel, HubConnectionState } from '@microsoft/signalr';
import WebSocket from 'ws';
import {
  start, signIn, api, tokenRequest, deployment, ANNA, BEN, CLARA, seed, demoUser, newId, WAIT_LIMIT_MS,
} from './helpers.js';
import { MAX_CONNECTIONS_PER_MEMBER, MAX_PENDING_PER_MEMBER, MAX_UNSENT_BYTES } from '../src/hub.js';

const home = seed.groups.find((g) => g.name === 'Household');
const account = seed.accounts.find((a) => a.groupId === home.id);

let server;
let annaToken;
let benToken;
let claraToken;
before(async () => {
  server = await start({ pingMs: 200 });
  annaToken = (await signIn(server.origin, ANNA)).body.access_token;
  benToken = (await signIn(server.origin, BEN)).body.access_token;
  claraToken = (await signIn(server.origin, CLARA)).body.access_token;
});
after(async () => { await server.close(); });

// Resolves with the next value passed to the returned callback, or fails after a while.
function nextCall(label, ms = WAIT_LIMIT_MS) {
  let resolve;
  const promise = new Promise((res, rej) => {
    resolve = res;
    setTimeout(() => rej(new Error(`no ${label} within ${ms} ms`)), ms).unref();
  });
  return { promise, callback: (...args) => resolve(args) };
}

function connect(token, { retries = [0, 100, 300] } = {}) {
  return new HubConnectionBuilder()
    .withUrl(`${server.origin}/hubs/notifications`, { accessTokenFactory: () => token, transport: HttpTransportType.WebSockets })
    .withAutomaticReconnect(retries)
    .configureLogging(LogLevel.None)
    .build();
}

const negotiate = (token) => fetch(`${server.origin}/hubs/notifications/negotiate?negotiateVersion=1`, {
  method: 'POST', headers: { authorization: `Bearer ${token}` },
});

// Opens the socket of a negotiation and completes the handshake: resolves with the socket, or
// with the error of a refused upgrade. `onRecord` gets every record after the handshake's.
function openSocket(token, connectionToken, onRecord = () => {}) {
  const ws = new WebSocket(`ws://127.0.0.1:${server.port}/hubs/notifications?id=${encodeURIComponent(connectionToken)}&access_token=${encodeURIComponent(token)}`);
  return new Promise((resolve) => {
    let ready = false;
    ws.on('error', (err) => resolve({ error: err.message }));
    ws.on('open', () => ws.send('{"protocol":"json","version":1}\x1e'));
    ws.on('message', (data) => {
      for (const record of data.toString().split('\x1e').filter(Boolean)) {
        if (ready) onRecord(JSON.parse(record));
        else { ready = true; resolve({ ws }); }
      }
    });
  });
}
async function connectRaw(token, onRecord) {
  const n = await negotiate(token);
  assert.equal(n.status, 200);
  const { connectionId, connectionToken } = await n.json();
  const { ws, error } = await openSocket(token, connectionToken, onRecord);
  assert.ok(ws, error);
  ws.connectionId = connectionId;
  return ws;
}
const isOpenOnHub = (ws) => [...server.hub.connections].some((c) => c.connectionId === ws.connectionId);
// Resolves once `done()` holds, checked at each call of the returned `check`, or fails after a while.
function until(label, done) {
  let check;
  const reached = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`not ${label} within ${WAIT_LIMIT_MS} ms`)), WAIT_LIMIT_MS);
    check = () => { if (done()) { clearTimeout(timer); resolve(); } };
  });
  check();
  return { reached, check };
}
// Asks again while the answer is a 429, until the hub has seen a socket go.
async function negotiateOnceFree(token) {
  const deadline = Date.now() + WAIT_LIMIT_MS;
  for (;;) {
    const r = await negotiate(token);
    if (r.status !== 429 || Date.now() > deadline) return r;
    await new Promise((resolve) => { setTimeout(resolve, 20); });
  }
}

const event = () => ({
  id: newId(), groupId: home.id, transactionAccountId: account.id, forDate: '2026-12-11', subject: 'Hub test', amount: -3, notes: '', isHidden: false, tags: [],
});

test('the official client receives a change after another member creates an event', async (t) => {
  const connection = connect(annaToken);
  t.after(() => connection.stop());
  const change = nextCall('change');
  const notice = nextCall('notification');
  connection.on('change', change.callback);
  connection.on('notification', notice.callback);
  await connection.start();
  assert.equal(connection.state, HubConnectionState.Connected);

  const body = event();
  assert.equal((await api(server.origin, benToken)('POST', '/transactions', body)).status, 200);
  const [argument] = await change.promise;
  assert.deepEqual(argument, { action: 100, subjectEntityId: body.id, groupId: home.id, actorUserId: seed.users[1].id });
  const [note] = await notice.promise;
  assert.equal(note.action, 100);
  assert.equal(note.subjectEntityId, body.id);
});

test('the connection named by X-Signalr-Connection-Id is skipped', async (t) => {
  const mine = connect(benToken);
  const watcher = connect(annaToken);
  t.after(() => Promise.all([mine.stop(), watcher.stop()]));
  const seenByMine = [];
  mine.on('change', (a) => seenByMine.push(a));
  const change = nextCall('change');
  watcher.on('change', change.callback);
  await Promise.all([mine.start(), watcher.start()]);

  const body = event();
  const call = api(server.origin, benToken, { connectionId: mine.connectionId });
  assert.equal((await call('POST', '/transactions', body)).status, 200);
  const [argument] = await change.promise;
  assert.equal(argument.subjectEntityId, body.id);
  // A later change from elsewhere reaches "mine", so nothing earlier was merely delayed.
  const marker = nextCall('marker change');
  mine.on('change', (a) => { if (a.action === 102) marker.callback(a); });
  await api(server.origin, annaToken)('DELETE', `/transactions/${body.id}`);
  await marker.promise;
  assert.ok(!seenByMine.some((a) => a.action === 100 && a.subjectEntityId === body.id));

  // Another member cannot silence this connection by naming it.
  const silenced = nextCall('change despite a foreign connection id');
  mine.on('change', (a) => { if (a.action === 100) silenced.callback(a); });
  const other = event();
  await api(server.origin, annaToken, { connectionId: mine.connectionId })('POST', '/transactions', other);
  assert.equal((await silenced.promise)[0].subjectEntityId, other.id);
});

test('the client reconnects after the server drops it, and receives changes again', async (t) => {
  const connection = connect(annaToken);
  t.after(() => connection.stop());
  const reconnected = nextCall('reconnect');
  connection.onreconnected(reconnected.callback);
  await connection.start();
  const before = connection.connectionId;

  server.hub.drop(seed.users[0].id);
  await reconnected.promise;
  assert.equal(connection.state, HubConnectionState.Connected);
  assert.notEqual(connection.connectionId, before);

  const change = nextCall('change after reconnect');
  connection.on('change', change.callback);
  const body = event();
  await api(server.origin, benToken)('POST', '/transactions', body);
  const [argument] = await change.promise;
  assert.equal(argument.subjectEntityId, body.id);
});

test('negotiate and the socket need a valid token and a negotiated id', async () => {
  const bad = await fetch(`${server.origin}/hubs/notifications/negotiate?negotiateVersion=1`, { method: 'POST' });
  assert.equal(bad.status, 401);
  const res = await fetch(`${server.origin}/hubs/notifications/negotiate?negotiateVersion=1`, {
    method: 'POST', headers: { authorization: `Bearer ${annaToken}` },
  });
  const n = await res.json();
  assert.equal(n.negotiateVersion, 1);
  assert.ok(typeof n.connectionId === 'string' && typeof n.connectionToken === 'string');

  const opens = (url) => new Promise((resolve) => {
    const ws = new WebSocket(url);
    ws.on('open', () => { ws.close(); resolve(true); });
    ws.on('error', () => resolve(false));
  });
  const base = `ws://127.0.0.1:${server.port}/hubs/notifications`;
  assert.equal(await opens(`${base}?id=${encodeURIComponent(n.connectionToken)}&access_token=${encodeURIComponent(benToken)}`), false, "another user's id");
  assert.equal(await opens(`${base}?id=unknown&access_token=${encodeURIComponent(annaToken)}`), false);
  assert.equal(await opens(`${base}?id=${encodeURIComponent(n.connectionToken)}`), false, 'no token');
});

test('binary frames carry the handshake; the hub answers {} and pings', async () => {
  const n = await (await fetch(`${server.origin}/hubs/notifications/negotiate?negotiateVersion=1`, {
    method: 'POST', headers: { authorization: `Bearer ${annaToken}` },
  })).json();
  const ws = new WebSocket(`ws://127.0.0.1:${server.port}/hubs/notifications?id=${encodeURIComponent(n.connectionToken)}&access_token=${encodeURIComponent(annaToken)}`);
  const records = [];
  const gotPing = new Promise((resolve, reject) => {
    setTimeout(() => reject(new Error('no ping')), WAIT_LIMIT_MS).unref();
    ws.on('message', (data) => {
      for (const r of data.toString().split('\x1e').filter(Boolean)) {
        records.push(JSON.parse(r));
        if (records.at(-1).type === 6) resolve();
      }
    });
  });
  await new Promise((resolve) => ws.on('open', resolve));
  ws.send(Buffer.from('{"protocol":"json","version":1}\x1e'), { binary: true });
  await gotPing;
  ws.close();
  assert.deepEqual(records[0], {});
  assert.deepEqual(records.find((r) => r.type === 6), { type: 6 });
});

test("the user's other connections learn of dismissed and seen notifications as changes", async (t) => {
  const connection = connect(annaToken);
  t.after(() => connection.stop());
  const changes = [];
  const notifications = [];
  connection.on('change', (a) => changes.push(a));
  connection.on('notification', (a) => notifications.push(a));
  await connection.start();
  const call = api(server.origin, annaToken);
  const [newest] = (await call('GET', '/notifications/paged?pageIndex=0&pageSize=30')).body;
  const dismissed = nextCall('dismiss change');
  const seen = nextCall('seen change');
  connection.on('change', (a) => { if (a.action === 600) dismissed.callback(a); if (a.action === 602) seen.callback(a); });
  await call('POST', `/notifications/${newest.id}/dismiss`, {});
  await call('PATCH', `/notifications/${newest.id}/markSeen`);
  assert.equal((await dismissed.promise)[0].subjectEntityId, newest.id);
  assert.equal((await seen.promise)[0].subjectEntityId, newest.id);
  assert.ok(!notifications.some((a) => a.action >= 600), 'bookkeeping codes never arrive as new notifications');
  assert.ok(changes.length >= 2);
});

test("revoking a sign-in's tokens closes the hub connections opened with them, and only those", async () => {
  const realm = (route, fields) => fetch(`${server.issuer}/protocol/openid-connect/${route}`, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ client_id: deployment.clientID, ...fields }).toString(),
  });
  const revocations = [
    ['logout', (t) => realm('logout', { refresh_token: t.refresh_token })],
    ['revoking the refresh token', (t) => realm('revoke', { token: t.refresh_token, token_type_hint: 'refresh_token' })],
    ['revoking the access token', (t) => realm('revoke', { token: t.access_token, token_type_hint: 'access_token' })],
    ['replaying a rotated refresh token', async (t) => {
      const next = await tokenRequest(server.origin, { grant_type: 'refresh_token', client_id: deployment.clientID, refresh_token: t.refresh_token });
      assert.equal(next.status, 200);
      const replay = await tokenRequest(server.origin, { grant_type: 'refresh_token', client_id: deployment.clientID, refresh_token: t.refresh_token });
      assert.equal(replay.status, 400);
    }],
  ];
  // Anna's other sign-in (another device) keeps its connection throughout.
  const other = connect(annaToken, { retries: [] });
  const otherChanges = [];
  other.on('change', (a) => otherChanges.push(a));
  await other.start();
  try {
    for (const [name, revoke] of revocations) {
      const tokens = (await signIn(server.origin, ANNA)).body;
      const connection = connect(tokens.access_token, { retries: [] });
      const changes = [];
      connection.on('change', (a) => changes.push(a));
      const closed = nextCall(`close after ${name}`);
      connection.onclose(closed.callback);
      await connection.start();
      await revoke(tokens);
      await closed.promise;
      assert.equal(connection.state, HubConnectionState.Disconnected, name);

      const body = event();
      const seenByOther = nextCall(`change for the other sign-in after ${name}`);
      other.on('change', (a) => { if (a.subjectEntityId === body.id) seenByOther.callback(a); });
      assert.equal((await api(server.origin, benToken)('POST', '/transactions', body)).status, 200);
      await seenByOther.promise;
      assert.equal(other.state, HubConnectionState.Connected, name);
      assert.ok(!changes.some((a) => a.subjectEntityId === body.id), `${name}: no change after revocation`);
    }
  } finally {
    await other.stop();
  }
  assert.ok(otherChanges.length >= revocations.length);
});

test("a member's open sockets and negotiations are capped: beyond them 429, and a closed socket frees its place", async () => {
  const claraId = demoUser(CLARA).id;
  const early = await (await negotiate(claraToken)).json();
  const sockets = [];
  try {
    for (let i = 0; i < MAX_CONNECTIONS_PER_MEMBER; i += 1) sockets.push(await connectRaw(claraToken));
    const over = await negotiate(claraToken);
    assert.equal(over.status, 429);
    assert.equal((await over.json()).error, 'too_many_connections');
    const late = await openSocket(claraToken, early.connectionToken);
    assert.match(late.error ?? 'opened', /429/, 'a negotiation made before the sockets filled up opens none beyond them');

    sockets.shift().close();
    const freed = await negotiateOnceFree(claraToken);
    assert.equal(freed.status, 200);
    const { ws, error } = await openSocket(claraToken, (await freed.json()).connectionToken);
    assert.ok(ws, error);
    sockets.push(ws);
  } finally {
    for (const ws of sockets) ws.close();
  }

  const gone = until('all sockets gone', () => server.hub.openCount(claraId) === 0);
  const poll = setInterval(gone.check, 20);
  await gone.reached.finally(() => clearInterval(poll));
  const pending = [];
  for (let i = 0; i < MAX_PENDING_PER_MEMBER; i += 1) {
    const r = await negotiate(claraToken);
    assert.equal(r.status, 200, `negotiation ${i + 1}`);
    pending.push((await r.json()).connectionToken);
  }
  assert.equal((await negotiate(claraToken)).status, 429);
  const { ws, error } = await openSocket(claraToken, pending[0]);
  assert.ok(ws, error);
  assert.equal((await negotiate(claraToken)).status, 200, 'an opened socket frees its negotiation');
  ws.close();
});

test('a socket that never reads is closed once its unsent data passes the bound; the others keep receiving', async () => {
  let received = 0;
  let progress = () => {};
  const reader = await connectRaw(benToken, (r) => { if (r.target === 'change') { received += 1; progress(); } });
  const stalled = await connectRaw(annaToken);
  stalled.pause();
  try {
    const notice = { action: 101, subjectEntityId: newId(), actorUserId: seed.users[2].id };
    // Bursts of a thousand changes, each once the reader has them all, until the hub lets the
    // stalled socket go (the system's own buffers take several megabytes first) or far past it.
    let sent = 0;
    while (isOpenOnHub(stalled) && sent * 280 < 64 * MAX_UNSENT_BYTES) {
      for (let i = 0; i < 1000; i += 1) server.hub.publishChange(home.id, notice);
      sent += 1000;
      const caughtUp = until(`${sent} changes read`, () => received === sent);
      progress = caughtUp.check;
      await caughtUp.reached;
    }
    assert.ok(!isOpenOnHub(stalled), `the stalled socket is still open after ${sent} changes`);
    assert.equal(reader.readyState, WebSocket.OPEN);
    const last = until('a change after the stalled socket went', () => received === sent + 1);
    progress = last.check;
    server.hub.publishChange(home.id, notice);
    await last.reached;
  } finally {
    reader.close();
    stalled.terminate();
  }
});

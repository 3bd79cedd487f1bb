import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { HubConnectionBuilder, HttpTransportType, LogLevel, HubConnectionState } from '@microsoft/signalr';
import WebSocket from 'ws';
import {
  start, signIn, api, tokenRequest, deployment, ANNA, BEN, seed, newId, WAIT_LIMIT_MS,
} from './helpers.js';

const home = seed.groups.find((g) => g.name === 'Household');
const account = seed.accounts.find((a) => a.groupId === home.id);

let server;
let annaToken;
let benToken;
before(async () => {
  server = await start({ pingMs: 200 });
  annaToken = (await signIn(server.origin, ANNA)).body.access_token;
  benToken = (await signIn(server.origin, BEN)).body.access_token;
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

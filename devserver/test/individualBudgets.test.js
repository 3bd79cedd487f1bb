// An individual budget tracks only its creator's spending, hidden events included, so it is
// its creator's alone: other members neither list it, nor find it on the dashboard, nor hear
// of it, and what its creator hides never shows through it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { HubConnectionBuilder, HttpTransportType, LogLevel } from '@microsoft/signalr';
import {
  start, signIn, api, ANNA, BEN, CLARA, seed, demoUser, newId, WAIT_LIMIT_MS,
} from './helpers.js';
import { A } from '../src/rules.js';

const home = seed.groups.find((g) => g.name === 'Household');
const fuel = seed.limits.find((l) => l.name === 'My fuel and transit');
const goods = seed.limits.find((l) => l.name === 'Household goods');
const benId = demoUser(BEN).id;
const OTHERS = [ANNA, CLARA];
const SHARED = seed.limits.filter((l) => l.groupId === home.id && l.scope === 'group').map((l) => l.name).sort();

let server;
const as = {};
const heard = {}; // e-mail -> every hub message since connecting, as [target, argument]
const connections = [];

before(async () => {
  server = await start();
  for (const email of [ANNA, BEN, CLARA]) {
    const token = (await signIn(server.origin, email)).body.access_token;
    as[email] = api(server.origin, token);
    if (email === BEN) continue;
    const connection = new HubConnectionBuilder()
      .withUrl(`${server.origin}/hubs/notifications`, { accessTokenFactory: () => token, transport: HttpTransportType.WebSockets })
      .configureLogging(LogLevel.None).build();
    heard[email] = [];
    connection.on('change', (a) => heard[email].push(['change', a]));
    connection.on('notification', (a) => heard[email].push(['notification', a]));
    await connection.start();
    connections.push(connection);
  }
});
after(async () => {
  await Promise.all(connections.map((c) => c.stop()));
  await server.close();
});

const today = new Date().toISOString().slice(0, 10);
const [year, month] = today.split('-').map(Number);
const limitsPath = `/groups/${home.id}/limits`;

// Everything a member receives about budgets and money: the budget list, the dashboard and
// the notifications with their count.
async function views(email) {
  const call = as[email];
  const get = async (path) => {
    const r = await call('GET', path);
    assert.equal(r.status, 200, path);
    return r.body;
  };
  return {
    limits: await get(limitsPath),
    dashboard: await get(`/users/${demoUser(email).id}/dashboard?groupId=${home.id}&year=${year}&month=${month}&tzOffsetMinutes=0`),
    notifications: await get('/notifications/paged?pageIndex=0&pageSize=500'),
    count: await get('/notifications/count'),
  };
}

// Ben saves a visible event far from every budget's window; once Anna and Clara hear of it,
// whatever the hub was to tell them before it has arrived. Returns what they heard before it.
async function heardBeforeMarker() {
  const marker = newId();
  const r = await as[BEN]('POST', '/transactions', {
    id: marker, groupId: home.id, transactionAccountId: fuel.transactionAccountIds[0], forDate: '2031-01-02', subject: 'Marker',
    amount: -1, notes: '', isHidden: false, tags: [],
  });
  assert.equal(r.status, 200);
  const deadline = Date.now() + WAIT_LIMIT_MS;
  const arrived = (email) => heard[email].some(([, a]) => a.subjectEntityId === marker);
  while (!OTHERS.every(arrived)) {
    assert.ok(Date.now() < deadline, 'the marker reached Anna and Clara');
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  const before = {};
  for (const email of OTHERS) {
    const all = heard[email].splice(0);
    before[email] = all.slice(0, all.findIndex(([, a]) => a.subjectEntityId === marker));
  }
  return before;
}

const bensFuel = async () => (await as[BEN]('GET', limitsPath)).body.find((l) => l.id === fuel.id);
const bensBudgetNotices = async (id) => (await as[BEN]('GET', '/notifications/paged?pageIndex=0&pageSize=500')).body
  .filter((n) => n.subjectEntityId === id);

test("Ben's hidden spending never changes what Anna or Clara receive from budgets, the dashboard, notifications or the hub", async () => {
  await heardBeforeMarker();
  const before = Object.fromEntries(await Promise.all(OTHERS.map(async (email) => [email, await views(email)])));
  for (const email of OTHERS) {
    assert.deepEqual(before[email].limits.map((l) => l.name).sort(), SHARED, `${email} lists the shared budgets only`);
    assert.deepEqual(before[email].dashboard.budgets.map((b) => b.name).sort(), SHARED, `${email}'s dashboard`);
  }
  const fuelBefore = await bensFuel();
  assert.equal(fuelBefore.isTriggered, false);
  const goodsBefore = (await as[BEN]('GET', limitsPath)).body.find((l) => l.id === goods.id);

  // Hidden, on an account and tag of his individual budget and on a tag of a shared one: past
  // the warning level, then past the limit.
  const hidden = {
    id: newId(), groupId: home.id, transactionAccountId: fuel.transactionAccountIds[0], forDate: today, subject: 'Night taxi',
    amount: -Math.round(0.95 * fuel.amountLimit - fuelBefore.currentSpending), notes: '', isHidden: true, tags: [fuel.tagIds[0], goods.tagIds[0]],
  };
  assert.equal((await as[BEN]('POST', '/transactions', hidden)).status, 200);
  assert.equal((await as[BEN]('PUT', '/transactions', { ...hidden, amount: -2 * fuel.amountLimit })).status, 204);

  const after = Object.fromEntries(await Promise.all(OTHERS.map(async (email) => [email, await views(email)])));
  assert.deepEqual(after, before, 'Anna and Clara receive exactly what they did');
  assert.deepEqual(await heardBeforeMarker(), { [ANNA]: [], [CLARA]: [] }, 'the hub told them nothing');

  // Ben's own budget counts it and tells him; the shared one does not count it.
  const fuelAfter = await bensFuel();
  assert.ok(Math.abs(fuelAfter.currentSpending - fuelBefore.currentSpending - 2 * fuel.amountLimit) < 0.005);
  assert.equal(fuelAfter.isTriggered, true);
  assert.deepEqual((await bensBudgetNotices(fuel.id)).map((n) => n.action).sort(), [A.limitWarning, A.limitReached]);
  const bensDashboard = (await as[BEN]('GET', `/users/${benId}/dashboard?groupId=${home.id}&year=${year}&month=${month}&tzOffsetMinutes=0`)).body;
  assert.equal(bensDashboard.budgets.find((b) => b.id === fuel.id).currentSpending, fuelAfter.currentSpending);
  assert.deepEqual((await as[BEN]('GET', limitsPath)).body.find((l) => l.id === goods.id), goodsBefore);
});

test("another member's change of an individual budget is 404; its creator's changes are told to no one else", async () => {
  for (const email of OTHERS) {
    const put = await as[email]('PUT', limitsPath, { ...fuel, name: 'Taken over' });
    assert.equal(put.status, 404, `${email} PUT`);
    assert.equal((await as[email]('DELETE', `${limitsPath}/${fuel.id}`)).status, 404, `${email} DELETE`);
  }
  assert.equal((await bensFuel()).name, fuel.name);

  const own = {
    id: newId(), groupId: home.id, name: 'Bike parts', amountLimit: 50, triggerPercentage: 80, startDate: '2026-12-01', endDate: '2026-12-01',
    scope: 'individual', type: 'monthly', transactionAccountIds: [], tagIds: [],
  };
  const before = Object.fromEntries(await Promise.all(OTHERS.map(async (email) => [email, await views(email)])));
  assert.equal((await as[BEN]('POST', limitsPath, own)).status, 200);
  assert.equal((await as[BEN]('PUT', limitsPath, { ...own, name: 'Bike and parts' })).status, 204);
  assert.equal((await as[BEN]('PUT', limitsPath, { ...fuel, amountLimit: 400 })).status, 204);
  assert.equal((await as[BEN]('DELETE', `${limitsPath}/${own.id}`)).status, 204);
  const after = Object.fromEntries(await Promise.all(OTHERS.map(async (email) => [email, await views(email)])));
  assert.deepEqual(after, before);
  assert.deepEqual(await heardBeforeMarker(), { [ANNA]: [], [CLARA]: [] });
});

test('a shared budget made individual leaves the others: their lists drop it, the hub tells them it is gone', async () => {
  const shared = {
    id: newId(), groupId: home.id, name: 'Tools', amountLimit: 80, triggerPercentage: 80, startDate: '2026-12-01', endDate: '2026-12-01',
    scope: 'group', type: 'monthly', transactionAccountIds: [], tagIds: [],
  };
  assert.equal((await as[BEN]('POST', limitsPath, shared)).status, 200);
  await heardBeforeMarker();
  const unseen = (await as[ANNA]('GET', '/notifications/count')).body.count;
  assert.equal((await as[BEN]('PUT', limitsPath, { ...shared, scope: 'individual' })).status, 204);
  assert.equal((await as[ANNA]('GET', '/notifications/count')).body.count, unseen - 1, 'the notice of its making is no longer counted');
  const told = await heardBeforeMarker();
  for (const email of OTHERS) {
    assert.deepEqual(told[email].map(([target, a]) => [target, a.action, a.subjectEntityId]), [['change', A.limitDeleted, shared.id]], email);
    assert.ok(!(await as[email]('GET', limitsPath)).body.some((l) => l.id === shared.id), email);
    const notices = (await as[email]('GET', '/notifications/paged?pageIndex=0&pageSize=500')).body;
    assert.ok(!notices.some((n) => n.subjectEntityId === shared.id), `${email}: its earlier notices went with it`);
  }
});

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import {
  start, signIn, api, ANNA, BEN, CLARA, seed, demoUser, newId,
} from './helpers.js';
import { assertNotification, list } from './records.js';
import { MAX_NOTIFICATIONS_PER_MEMBER } from '../src/rules.js';

// A fresh service, so the seeded notifications are exactly what the pages show.
let server;
let anna; let ben; let clara;

const seeded = (email) => seed.notifications.filter((n) => n.userId === demoUser(email).id);
const newestFirst = (ns) => [...ns].reverse().sort((a, b) => b.createdOn.localeCompare(a.createdOn));

before(async () => {
  server = await start();
  const tokens = await Promise.all([ANNA, BEN, CLARA].map((e) => signIn(server.origin, e)));
  [anna, ben, clara] = tokens.map((t) => api(server.origin, t.body.access_token));
});
after(async () => { await server.close(); });

test("Anna's seeded notifications fill two pages, newest first, with every kind of notice", async () => {
  const listed = newestFirst(seeded(ANNA).filter((n) => !n.isDismissed));
  assert.ok(listed.length >= 45);
  assert.equal(seeded(ANNA).filter((n) => n.isDismissed).length, 1);
  const first = (await anna('GET', '/notifications/paged?pageIndex=0&pageSize=30')).body;
  const second = (await anna('GET', '/notifications/paged?pageIndex=1&pageSize=30')).body;
  list(assertNotification)(first, 'first page');
  list(assertNotification)(second, 'second page');
  assert.deepEqual(first.map((n) => n.id), listed.slice(0, 30).map((n) => n.id));
  assert.deepEqual(second.map((n) => n.id), listed.slice(30).map((n) => n.id));
  const codes = new Set([...first, ...second].map((n) => n.action));
  for (const code of [100, 101, 102, 103, 104, 200, 201, 202, 300, 301, 302, 400, 401, 402, 403, 404, 405, 406, 407, 408,
    500, 501, 502, 503, 504, 505]) assert.ok(codes.has(code), `code ${code}`);
  assert.ok([...codes].some((c) => c >= 600 && c < 700), 'a bookkeeping code');
  const payloads = [...first, ...second].map((n) => JSON.parse(n.payload));
  assert.ok(payloads.some((p) => p.forDate && typeof p.amount === 'number' && p.amount < 0 && 'dailyTotal' in p));
  assert.ok(payloads.some((p) => typeof p.amount === 'number' && !('dailyTotal' in p)));
});

test('the count is the unseen, undismissed ones, and marking seen up to the newest zeroes it', async () => {
  const unseen = seeded(ANNA).filter((n) => !n.seen && !n.isDismissed).length;
  assert.ok(unseen > 0 && unseen < seeded(ANNA).length, 'some are seen already');
  assert.deepEqual((await anna('GET', '/notifications/count')).body, { count: unseen });
  const [newest] = (await anna('GET', '/notifications/paged?pageIndex=0&pageSize=30')).body;
  assert.equal((await anna('PATCH', `/notifications/${newest.id}/markSeen`)).status, 204);
  assert.deepEqual((await anna('GET', '/notifications/count')).body, { count: 0 });
});

test("another user's notification id answers 404, and Ben and Clara have a few of their own", async () => {
  const annas = seeded(ANNA)[0].id;
  assert.equal((await ben('POST', `/notifications/${annas}/dismiss`, {})).status, 404);
  assert.equal((await clara('PATCH', `/notifications/${annas}/markSeen`)).status, 404);
  for (const [call, email] of [[ben, BEN], [clara, CLARA]]) {
    const page = (await call('GET', '/notifications/paged?pageIndex=0&pageSize=30')).body;
    assert.ok(page.length >= 2, email);
    assert.deepEqual(page.map((n) => n.id), newestFirst(seeded(email).filter((n) => !n.isDismissed)).map((n) => n.id));
  }
});

test(`a member keeps the newest ${MAX_NOTIFICATIONS_PER_MEMBER} notifications, and every unread one counted can be paged to`, async () => {
  const s = server.store.state;
  const benId = demoUser(BEN).id;
  const home = seed.groups.find((g) => g.name === 'Household');
  const account = seed.accounts.find((a) => a.groupId === home.id);
  // Ben holds as many unread notifications as he keeps, each older than the next.
  const held = Array.from({ length: MAX_NOTIFICATIONS_PER_MEMBER }, (_, i) => ({
    id: randomUUID(), userId: benId, groupId: home.id, actorUserId: demoUser(ANNA).id, action: 100, subjectEntityId: randomUUID(),
    payload: '{}', isDismissed: false, seen: false, createdOn: new Date(Date.UTC(2020, 0, 1, 0, 0, i)).toISOString().replace(/\.\d{3}Z$/, 'Z'),
  }));
  s.notifications = [...s.notifications.filter((n) => n.userId !== benId), ...held];
  server.store.reindex(); // the list was replaced behind the routes' back

  const made = [];
  for (let i = 0; i < 3; i += 1) {
    const body = {
      id: newId(), groupId: home.id, transactionAccountId: account.id, forDate: '2026-12-11', subject: `Kept ${i}`, amount: -1, notes: '', isHidden: false, tags: [],
    };
    assert.equal((await anna('POST', '/transactions', body)).status, 200);
    made.unshift(body.id);
  }
  const listed = [];
  for (let page = 0; ; page += 1) {
    const r = await ben('GET', `/notifications/paged?pageIndex=${page}&pageSize=500`);
    listed.push(...r.body);
    if (r.body.length < 500) break;
  }
  assert.deepEqual((await ben('GET', '/notifications/count')).body, { count: MAX_NOTIFICATIONS_PER_MEMBER });
  assert.equal(listed.length, MAX_NOTIFICATIONS_PER_MEMBER);
  assert.deepEqual(listed.slice(0, 3).map((n) => n.subjectEntityId), made);
  assert.deepEqual(listed.slice(3).map((n) => n.id), held.slice(3).reverse().map((n) => n.id), 'the three oldest are gone');
  assert.equal(s.notifications.filter((n) => n.userId === benId).length, MAX_NOTIFICATIONS_PER_MEMBER);
});

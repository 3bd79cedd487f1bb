import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { start, signIn, api, ANNA, BEN, seed } from './helpers.js';
import { assertEventPage, assertObjectError } from './records.js';

const home = seed.groups.find((g) => g.name === 'Household');
const [accountA, accountB] = seed.accounts.filter((a) => a.groupId === home.id);
const annaId = seed.users.find((u) => u.email === ANNA).id;
const benId = seed.users.find((u) => u.email === BEN).id;
// The Household events Anna sees (Ben's hidden ones are his), oldest first.
const homeEvents = seed.events.filter((e) => e.groupId === home.id && (!e.isHidden || e.userId === annaId))
  .sort((a, b) => a.forDate.localeCompare(b.forDate) || a.createdOn.localeCompare(b.createdOn));

let server;
let anna; let ben;

before(async () => {
  server = await start();
  const tokens = await Promise.all([ANNA, BEN].map((e) => signIn(server.origin, e)));
  [anna, ben] = tokens.map((t) => api(server.origin, t.body.access_token));
});
after(async () => { await server.close(); });

describe('receipt scan availability', () => {
  test('is enabled, with the terms each user accepted', async () => {
    for (const [call, accepted] of [[() => anna, true], [() => ben, false]]) {
      const r = await call()('GET', '/receipt-scans/availability');
      assert.equal(r.status, 200);
      assert.deepEqual(r.body, { state: 'enabled', termsAccepted: accepted, termsVersion: 1 });
    }
  });

  test('needs a token', async () => {
    const r = await api(server.origin, undefined)('GET', '/receipt-scans/availability');
    assert.equal(r.status, 401);
    assertObjectError(r.body);
  });
});

describe("the events feed's requests", () => {
  const base = `/groups/${home.id}/transactions`;
  const matching = (accounts, users) => homeEvents.filter((e) => (!accounts.length || accounts.includes(e.transactionAccountId))
    && (!users.length || users.includes(e.userId)));

  test('counts and pages with repeated account and member ids', async () => {
    const accounts = [accountA.id, accountB.id];
    const users = [annaId, benId];
    const tail = `${accounts.map((id) => `&accountIds=${id}`).join('')}${users.map((id) => `&userIds=${id}`).join('')}`;
    const expected = matching(accounts, users);
    const count = await anna('GET', `${base}/count?${tail.slice(1)}`);
    assert.equal(count.status, 200);
    assert.equal(count.body, expected.length);
    const all = await anna('GET', `${base}/count`);
    assert.equal(all.body, homeEvents.length);

    const last = Math.max(0, Math.ceil(expected.length / 50) - 1);
    const page = await anna('GET', `${base}/paged?pageIndex=${last}&pageSize=50${tail}`);
    assert.equal(page.status, 200);
    assertEventPage(page.body);
    assert.deepEqual(page.body.items.map((e) => e.id), expected.slice(last * 50).map((e) => e.id));
    const onlyA = await anna('GET', `${base}/paged?pageIndex=0&pageSize=50&accountIds=${accountA.id}`);
    assert.ok(onlyA.body.items.every((e) => e.transactionAccountId === accountA.id));
    assert.equal(onlyA.body.items.length, 50);
  });

  test('a date after the newest event gives the newest page', async () => {
    const newest = homeEvents.at(-1).forDate;
    const after = new Date(Date.parse(`${newest}T00:00:00Z`) + 3 * 86400000).toISOString().slice(0, 10);
    const r = await anna('GET', `${base}/page-index-by-date?date=${after}&pageSize=50`);
    assert.equal(r.status, 200);
    assert.equal(r.body, Math.ceil(homeEvents.length / 50) - 1);
    const day = await anna('GET', `${base}/page-index-by-date?date=${homeEvents[120].forDate}&pageSize=50`);
    assert.ok(day.body <= 2);
    const bad = await anna('GET', `${base}/page-index-by-date?date=31.12.2025&pageSize=50`);
    assert.equal(bad.status, 400);
  });

  test("an event's page, and 404 for an unknown one", async () => {
    const target = homeEvents[175];
    const r = await anna('GET', `${base}/${target.id}/page-index?pageSize=50&accountIds=${target.transactionAccountId}`);
    assert.equal(r.status, 200);
    const inAccount = homeEvents.filter((e) => e.transactionAccountId === target.transactionAccountId);
    assert.equal(r.body, Math.floor(inAccount.findIndex((e) => e.id === target.id) / 50));
    const missing = await anna('GET', `${base}/00000000-0000-4000-8000-000000000000/page-index?pageSize=50`);
    assert.equal(missing.status, 404);
    assertObjectError(missing.body);
  });
});

// The month dashboard's spending figures.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { start, signIn, api, seed, demoUser, ANNA, CLARA } from './helpers.js';

let server;
before(async () => { server = await start(); });
after(async () => { await server.close(); });

const home = seed.groups.find((g) => g.name === 'Household');
const personal = seed.groups.find((g) => g.name === 'Anna personal');

function dayIn(offsetMinutes) {
  return new Date(Date.now() + offsetMinutes * 60_000).toISOString().slice(0, 10);
}

test('today, this week and this month grow by a new spending in the base currency; income does not count', async () => {
  const anna = api(server.origin, (await signIn(server.origin, ANNA)).body.access_token);
  const me = demoUser(ANNA);
  const prefs = await anna('GET', `/users/${me.id}/preferences`);
  const base = prefs.body.baseCurrency;
  const currencies = (await anna('GET', '/currencies')).body;
  const accounts = (await anna('GET', `/groups/${home.id}/transactionAccounts`)).body;
  const account = accounts.find((a) => !a.archived && currencies.find((c) => c.id === a.currencyId)?.code === base);
  assert.ok(account, 'an account in the base currency');
  const today = dayIn(0);
  const [year, month] = today.split('-').map(Number);
  const path = `/users/${me.id}/dashboard?groupId=${home.id}&year=${year}&month=${month}&tzOffsetMinutes=0`;

  const before = await anna('GET', path);
  assert.equal(before.status, 200);
  assert.equal(before.body.baseCurrency, base);
  for (const key of ['spendingToday', 'spendingThisWeek', 'spendingThisMonth']) assert.ok(before.body[key] >= 0, key);

  const add = (amount) => anna('POST', '/transactions', {
    id: crypto.randomUUID(), groupId: home.id, transactionAccountId: account.id, forDate: today, subject: 'Coffee', amount,
    notes: '', isHidden: false, tags: [],
  });
  assert.equal((await add(-12.5)).status, 200);
  assert.equal((await add(30)).status, 200);
  const after = await anna('GET', path);
  for (const key of ['spendingToday', 'spendingThisWeek', 'spendingThisMonth']) {
    assert.equal(Math.round((after.body[key] - before.body[key]) * 100) / 100, 12.5, key);
  }
});

test('the day follows the zone offset and bad queries, other users and other groups are refused', async () => {
  const clara = api(server.origin, (await signIn(server.origin, CLARA)).body.access_token);
  const me = demoUser(CLARA);
  const ok = await clara('GET', `/users/${me.id}/dashboard?groupId=${home.id}&year=2026&month=1&tzOffsetMinutes=-210`);
  assert.equal(ok.status, 200);
  assert.equal(ok.body.period, '2026-01');

  const bad = await clara('GET', `/users/${me.id}/dashboard?groupId=${home.id}&year=2026&month=13&tzOffsetMinutes=x`);
  assert.equal(bad.status, 400);
  assert.deepEqual(bad.body.map((f) => f.errorCode), ['invalid_month', 'invalid_tzOffsetMinutes']);
  const other = await clara('GET', `/users/${demoUser(ANNA).id}/dashboard?groupId=${home.id}&year=2026&month=1&tzOffsetMinutes=0`);
  assert.equal(other.status, 403);
  const foreign = await clara('GET', `/users/${me.id}/dashboard?groupId=${personal.id}&year=2026&month=1&tzOffsetMinutes=0`);
  assert.equal(foreign.status, 403);
});

test('subject suggestions rate each recent subject by its count and carry the latest amount, account and tags', async () => {
  const anna = api(server.origin, (await signIn(server.origin, ANNA)).body.access_token);
  const accounts = (await anna('GET', `/groups/${home.id}/transactionAccounts`)).body.filter((a) => !a.archived);
  const tags = (await anna('GET', `/groups/${home.id}/tags`)).body;
  const subject = `Bakery ${crypto.randomUUID().slice(0, 8)}`;
  const add = (amount, account, tagIds, forDate) => anna('POST', '/transactions', {
    id: crypto.randomUUID(), groupId: home.id, transactionAccountId: account.id, forDate, subject, amount, notes: '',
    isHidden: false, tags: tagIds,
  });
  assert.equal((await add(-4, accounts[0], [], dayIn(-3 * 24 * 60))).status, 200);
  assert.equal((await add(-5.5, accounts[accounts.length - 1], [tags[0].id], dayIn(0))).status, 200);
  assert.equal((await add(-9, accounts[0], [], dayIn(-100 * 24 * 60))).status, 200);

  const r = await anna('GET', `/groups/${home.id}/subjectSuggestions`);
  assert.equal(r.status, 200);
  const mine = r.body.find((x) => x.subject === subject);
  assert.deepEqual(mine, {
    subject, amount: -5.5, transactionAccountId: accounts[accounts.length - 1].id, tagIds: [tags[0].id], rating: 2,
  });
  const ratings = r.body.map((x) => x.rating);
  assert.deepEqual(ratings, [...ratings].sort((a, b) => b - a));

  const clara = api(server.origin, (await signIn(server.origin, CLARA)).body.access_token);
  assert.equal((await clara('GET', `/groups/${personal.id}/subjectSuggestions`)).status, 403);
});

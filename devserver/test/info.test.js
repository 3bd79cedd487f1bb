import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { start, signIn, api, ANNA, BEN, seed } from './helpers.js';
import { assertListError } from './records.js';

const home = seed.groups.find((g) => g.name === 'Household');
const personal = seed.groups.find((g) => g.name === 'Anna personal');
const anna = seed.users.find((u) => u.email === ANNA);
const account = seed.accounts.find((a) => a.groupId === home.id && a.name === 'Cash');
const tag = seed.tags.find((t) => t.groupId === home.id && t.name === 'Coffee');
const MONTH = { from: '2026-11-01', to: '2026-11-30' };
const tail = (measure = 'outgo') => `?from=${MONTH.from}&to=${MONTH.to}&measure=${measure}`;

let server;
let asAnna;

before(async () => {
  server = await start();
  const t = await signIn(server.origin, ANNA);
  asAnna = api(server.origin, t.body.access_token);
});
after(async () => { await server.close(); });

const base = (e) => {
  const rate = (code) => seed.rates.rates.find((r) => r.currencyCode === code).rateToUsd;
  const own = seed.currencies.find((c) => c.id === seed.accounts.find((a) => a.id === e.transactionAccountId).currencyId).code;
  return (e.amount / rate(own)) * rate(seed.preferences[anna.id].baseCurrency);
};

describe('item info reports', () => {
  test('the error table: 401, 400 per missing or bad value, 403 outside the group, 404 for unknown items', async () => {
    const path = `/groups/${home.id}/reporting/accounts/${account.id}/info`;
    const r401 = await api(server.origin, undefined)('GET', `${path}${tail()}`);
    assert.equal(r401.status, 401);
    const bad = [
      [path, `?to=${MONTH.to}&measure=outgo`, 'invalid_from'],
      [path, `?from=${MONTH.from}&measure=outgo`, 'invalid_to'],
      [path, `?from=${MONTH.from}&to=${MONTH.to}`, 'invalid_measure'],
      [path, `?from=${MONTH.from}&to=${MONTH.to}&measure=profit`, 'invalid_measure'],
      [path, `?from=2026-11-31&to=${MONTH.to}&measure=outgo`, 'invalid_from'],
      [`/groups/${home.id}/reporting/events/info`, tail(), 'invalid_subject'],
    ];
    for (const [where, query, code] of bad) {
      const r = await asAnna('GET', `${where}${query}`);
      assert.equal(r.status, 400, `${where}${query}`);
      assertListError(r.body);
      assert.equal(r.body[0].errorCode, code, `${where}${query}`);
    }
    const notFound = [
      `/groups/${home.id}/reporting/accounts/nope/info${tail()}`,
      `/groups/${home.id}/reporting/tags/nope/info${tail()}`,
      `/groups/${personal.id}/reporting/accounts/${account.id}/info${tail()}`,
    ];
    for (const where of notFound) {
      const r = await asAnna('GET', where);
      assert.equal(r.status, 404, where);
    }
    // Ben is not a member of Anna's personal group.
    const ben = await signIn(server.origin, BEN);
    const asBen = api(server.origin, ben.body.access_token);
    for (const where of [`accounts/${account.id}/info${tail()}`, `tags/${tag.id}/info${tail()}`, `events/info?subject=x&${tail().slice(1)}`]) {
      const r = await asBen('GET', `/groups/${personal.id}/reporting/${where}`);
      assert.equal(r.status, 403, where);
    }
  });

  test("an account's window and lifetime recomputed from the seed", async () => {
    const r = await asAnna('GET', `/groups/${home.id}/reporting/accounts/${account.id}/info${tail()}`);
    assert.equal(r.status, 200);
    const mine = seed.events.filter((e) => e.groupId === home.id && e.transactionAccountId === account.id && !e.transferId);
    const month = mine.filter((e) => e.forDate >= MONTH.from && e.forDate <= MONTH.to && e.amount < 0);
    assert.equal(r.body.kind, 'account');
    assert.equal(r.body.title, 'Cash');
    assert.equal(r.body.periodEventCount, month.length);
    assert.ok(Math.abs(r.body.periodTotalBase - month.reduce((t, e) => t - base(e), 0)) < 0.01);
    assert.equal(r.body.lifetimeEventCount, mine.length);
    assert.equal(r.body.dailySpend.length, 30);
    assert.equal(r.body.dailySpend[0].date, MONTH.from);
    const balance = seed.events.filter((e) => e.groupId === home.id && e.transactionAccountId === account.id).reduce((t, e) => t + e.amount, 0);
    assert.ok(Math.abs(r.body.lifetimeBalance - balance) < 0.01);
    assert.equal(typeof r.body.lifetimeBalanceCurrencyCode, 'string');
    assert.equal(r.body.baseCurrencyCode, seed.preferences[anna.id].baseCurrency);
  });

  test('a tag and a subject with characters that need encoding', async () => {
    const t = await asAnna('GET', `/groups/${home.id}/reporting/tags/${tag.id}/info${tail('income')}`);
    assert.equal(t.status, 200);
    assert.equal(t.body.title, 'Coffee');
    assert.equal(t.body.measure, 'income');
    const subject = seed.events.find((e) => e.groupId === home.id && e.forDate >= MONTH.from && e.forDate <= MONTH.to && e.amount < 0).subject;
    const s = await asAnna('GET', `/groups/${home.id}/reporting/events/info?subject=${encodeURIComponent(subject)}&from=${MONTH.from}&to=${MONTH.to}&measure=balance`);
    assert.equal(s.status, 200);
    assert.equal(s.body.kind, 'event');
    const count = seed.events.filter((e) => e.groupId === home.id && !e.transferId && e.subject === subject && e.forDate >= MONTH.from && e.forDate <= MONTH.to).length;
    assert.equal(s.body.periodEventCount, count);
    const odd = await asAnna('GET', `/groups/${home.id}/reporting/events/info?subject=${encodeURIComponent('a&b=c+d?e#f g')}&from=${MONTH.from}&to=${MONTH.to}&measure=outgo`);
    assert.equal(odd.status, 200);
    assert.equal(odd.body.title, 'a&b=c+d?e#f g');
    assert.equal(odd.body.periodEventCount, 0);
  });
});

import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { start, signIn, api, ANNA, BEN, seed } from './helpers.js';
import { assertListError, assertObjectError } from './records.js';

const home = seed.groups.find((g) => g.name === 'Household');
const personal = seed.groups.find((g) => g.name === 'Anna personal');
const anna = seed.users.find((u) => u.email === ANNA);
const MONTH = { from: '2026-11-01', to: '2026-11-30' };
const tail = ({ from, to } = MONTH) => `?from=${from}&to=${to}`;

let server;
let asAnna; let asBen;

before(async () => {
  server = await start();
  const tokens = await Promise.all([ANNA, BEN].map((e) => signIn(server.origin, e)));
  [asAnna, asBen] = tokens.map((t) => api(server.origin, t.body.access_token));
});
after(async () => { await server.close(); });

// The month's events of the group recomputed from the seed, in the caller's base currency.
function seedMonth() {
  const baseCode = seed.preferences[anna.id].baseCurrency;
  const rate = (code) => seed.rates.rates.find((r) => r.currencyCode === code).rateToUsd;
  const codeOf = (e) => seed.currencies.find((c) => c.id === seed.accounts.find((a) => a.id === e.transactionAccountId).currencyId).code;
  return seed.events.filter((e) => e.groupId === home.id && !e.transferId && e.forDate >= MONTH.from && e.forDate <= MONTH.to)
    .map((e) => ({ e, base: (e.amount / rate(codeOf(e))) * rate(baseCode) }));
}

describe('reporting', () => {
  test('the error table: 401 without a token, 400 for each bad value, 403 for a stranger', async () => {
    const r401 = await api(server.origin, undefined)('GET', `/groups/${home.id}/reporting/overview${tail()}`);
    assert.equal(r401.status, 401);
    assertObjectError(r401.body);
    const bad = [
      ['overview', '?to=2026-11-30', 'invalid_from'],
      ['overview', '?from=2026-11-31&to=2026-12-01', 'invalid_from'],
      ['flow', '?from=2026-11-30&to=2026-11-01', 'invalid_to'],
      ['flow', '?from=2010-01-01&to=2026-11-01', 'invalid_to'],
      ['patterns', `${tail()}&accountId=nope`, 'invalid_accountId'],
      ['partners', `${tail()}&userIds=nobody`, 'invalid_userIds'],
      ['overview', `${tail()}&measure=profit`, 'invalid_measure'],
      ['tags', tail(), 'invalid_tagId'],
      ['events/grouped', `${tail()}&pageIndex=0`, 'invalid_pageSize'],
      ['events/grouped', `${tail()}&pageIndex=-1&pageSize=5`, 'invalid_pageIndex'],
      ['events/grouped/items', tail(), 'invalid_subject'],
    ];
    for (const [report, query, code] of bad) {
      const r = await asAnna('GET', `/groups/${home.id}/reporting/${report}${query}`);
      assert.equal(r.status, 400, `${report}${query}`);
      assertListError(r.body);
      assert.equal(r.body[0].errorCode, code, `${report}${query}`);
    }
    for (const report of ['overview', 'flow', 'patterns', 'partners', 'income', 'currencies', 'tags', 'events/grouped', 'events/grouped/items']) {
      const r = await asBen('GET', `/groups/${personal.id}/reporting/${report}${tail()}`);
      assert.equal(r.status, 403, report);
    }
  });

  test('a seed month of Household: event count, spending and tag shares', async () => {
    const month = seedMonth();
    assert.ok(month.length > 10, 'the seed month has events');
    const r = await asAnna('GET', `/groups/${home.id}/reporting/overview${tail()}`);
    assert.equal(r.status, 200);
    assert.equal(r.body.eventCount, month.length);
    const outgo = month.reduce((t, x) => t + (x.base < 0 ? -x.base : 0), 0);
    assert.ok(Math.abs(r.body.outgo - outgo) < 1e-4, `${r.body.outgo} vs ${outgo}`);
    assert.equal(r.body.measure, 'outgo');
    assert.ok(Math.abs(r.body.total - outgo) < 1e-4);
    const shares = new Map();
    for (const { e, base } of month) {
      if (base >= 0) continue;
      for (const t of e.tags) shares.set(t, (shares.get(t) ?? 0) - base / e.tags.length);
    }
    assert.equal(r.body.tagBreakdown.length, shares.size);
    for (const item of r.body.tagBreakdown) {
      assert.ok(Math.abs(item.amount - shares.get(item.tagId)) < 1e-4, item.tagName);
      assert.ok(Math.abs(item.percentage - (shares.get(item.tagId) / outgo) * 100) < 1e-3);
    }
    const amounts = r.body.tagBreakdown.map((x) => x.amount);
    assert.deepEqual(amounts, [...amounts].sort((a, b) => b - a));
  });

  test('flow, patterns and partners describe the same month', async () => {
    const flow = (await asAnna('GET', `/groups/${home.id}/reporting/flow${tail()}`)).body;
    assert.equal(flow.monthOverMonth.length, 6);
    assert.deepEqual(flow.monthOverMonth.map((m) => m.label), ['Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov']);
    assert.equal(new Set(flow.weeklyBars.map((w) => w.label)).size, flow.weeklyBars.length);
    assert.equal(flow.cumulativeBalance.length, 30);
    const patterns = (await asAnna('GET', `/groups/${home.id}/reporting/patterns${tail()}&measure=balance`)).body;
    assert.equal(patterns.heatmap.length, 30);
    assert.equal(patterns.totalDays, 30);
    assert.equal(patterns.measure, 'balance');
    assert.ok(patterns.heatmap.every((d) => d.intensity >= 0 && d.intensity <= 4));
    const partners = (await asAnna('GET', `/groups/${home.id}/reporting/partners${tail()}`)).body;
    const members = seed.memberships.filter((m) => m.groupId === home.id).length;
    assert.equal(partners.partners.length, members);
  });

  test('grouped events page through the subjects, largest first, with their items', async () => {
    const all = (await asAnna('GET', `/groups/${home.id}/reporting/events/grouped${tail()}&pageIndex=0&pageSize=500`)).body;
    assert.ok(all.totalCount > 4);
    const first = (await asAnna('GET', `/groups/${home.id}/reporting/events/grouped${tail()}&pageIndex=0&pageSize=3`)).body;
    const second = (await asAnna('GET', `/groups/${home.id}/reporting/events/grouped${tail()}&pageIndex=1&pageSize=3`)).body;
    assert.equal(first.totalCount, all.totalCount);
    assert.deepEqual([...first.items, ...second.items].map((g) => g.subject), all.items.slice(0, 6).map((g) => g.subject));
    const sizes = all.items.map((g) => Math.abs(g.totalAmountBase));
    assert.deepEqual(sizes, [...sizes].sort((a, b) => b - a));
    for (const g of all.items) assert.equal(g.singleEventId !== null, g.eventCount === 1, g.subject);
    const subject = all.items[0].subject;
    const items = (await asAnna('GET', `/groups/${home.id}/reporting/events/grouped/items${tail()}&subject=${encodeURIComponent(subject)}`)).body;
    assert.equal(items.length, all.items[0].eventCount);
    assert.ok(items.every((i) => i.subject === subject));
  });

  test('a tag report lists at most twenty top events', async () => {
    const overview = (await asAnna('GET', `/groups/${home.id}/reporting/overview${tail()}`)).body;
    const tag = overview.tagBreakdown[0];
    const r = await asAnna('GET', `/groups/${home.id}/reporting/tags${tail()}&tagId=${tag.tagId}`);
    assert.equal(r.status, 200);
    assert.equal(r.body.tagName, tag.tagName);
    assert.ok(Math.abs(r.body.total - tag.amount) < 1e-4);
    assert.ok(r.body.topEvents.length <= 20 && r.body.topEvents.length > 0);
    assert.equal(r.body.dailySpend.length, 30);
  });

  test('income answers 404 for a range without income', async () => {
    const month = seedMonth();
    assert.ok(month.some((x) => x.base > 0), 'the seed month has income');
    assert.equal((await asAnna('GET', `/groups/${home.id}/reporting/income${tail()}`)).status, 200);
    const quiet = await asAnna('GET', `/groups/${home.id}/reporting/income${tail({ from: '2001-01-01', to: '2001-01-31' })}`);
    assert.equal(quiet.status, 404);
    assertObjectError(quiet.body);
  });
});

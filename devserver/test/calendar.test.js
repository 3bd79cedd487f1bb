import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { start, signIn, api, ANNA, BEN, CLARA, seed, newId } from './helpers.js';
import { assertListError, assertObjectError } from './records.js';

const home = seed.groups.find((g) => g.name === 'Household');
const personal = seed.groups.find((g) => g.name === 'Anna personal');
const trip = seed.groups.find((g) => g.name === 'Lake trip 2027');
const anna = seed.users.find((u) => u.email === ANNA);
const accountOf = (groupId, name) => seed.accounts.find((a) => a.groupId === groupId && (!name || a.name === name));
const dayAgo = (n) => new Date(Date.now() - n * 86_400_000).toISOString().slice(0, 10);

let server;
let asAnna; let asBen; let asClara;

before(async () => {
  server = await start();
  const tokens = await Promise.all([ANNA, BEN, CLARA].map((e) => signIn(server.origin, e)));
  [asAnna, asBen, asClara] = tokens.map((t) => api(server.origin, t.body.access_token));
});
after(async () => { await server.close(); });

async function logEvent(as, groupId, accountId, forDate, subject, amount) {
  const r = await as('POST', '/transactions', {
    id: newId(), groupId, transactionAccountId: accountId, forDate, subject, amount, notes: '', isHidden: false, tags: [],
  });
  assert.equal(r.status, 200, JSON.stringify(r.body));
}

describe('calendar', () => {
  test('a seeded month: totals are the visible non-transfer events, USD days converted', async () => {
    const month = '2026-11';
    const rate = (code) => seed.rates.rates.find((r) => r.currencyCode === code).rateToUsd;
    const codeOf = (e) => seed.currencies.find((c) => c.id === seed.accounts.find((a) => a.id === e.transactionAccountId).currencyId).code;
    const base = seed.preferences[anna.id].baseCurrency;
    const events = seed.events.filter((e) => e.groupId === home.id && e.forDate.startsWith(month) && !e.transferId
      && !e.transferFromAccountId && !e.transferToAccountId && (!e.isHidden || e.userId === anna.id));
    const amounts = events.map((e) => (codeOf(e) === base ? e.amount : (e.amount / rate(codeOf(e))) * rate(base)));
    const income = amounts.filter((a) => a >= 0).reduce((t, a) => t + a, 0);
    const outgo = -amounts.filter((a) => a < 0).reduce((t, a) => t + a, 0);

    const r = await asAnna('GET', `/groups/${home.id}/calendar?view=month&year=2026&month=11`);
    assert.equal(r.status, 200);
    assert.equal(r.body.view, 'month');
    assert.equal(r.body.month, 11);
    assert.equal(r.body.count, events.length);
    assert.ok(Math.abs(r.body.income - income) < 1e-4);
    assert.ok(Math.abs(r.body.outgo - outgo) < 1e-4);
    assert.ok(Math.abs(r.body.balance - (income - outgo)) < 1e-4);
    assert.equal(r.body.baseCurrencyCode, 'EUR');
    assert.equal(r.body.converted, true);
    const usdDays = new Set(events.filter((e) => codeOf(e) === 'USD').map((e) => e.forDate));
    assert.ok(usdDays.size > 0);
    for (const cell of r.body.cells) assert.equal(cell.converted, usdDays.has(cell.key), cell.key);
    assert.equal(r.body.cells.reduce((t, c) => t + c.count, 0), events.length);

    const y = await asClara('GET', `/groups/${home.id}/calendar?view=year&year=2026`);
    assert.equal(y.status, 200);
    assert.ok(y.body.cells.every((c) => /^2026-\d\d$/.test(c.key)));
    assert.equal(y.body.month, undefined);
  });

  test('the error table', async () => {
    const r401 = await api(server.origin, undefined)('GET', `/groups/${home.id}/calendar?view=year&year=2026`);
    assert.equal(r401.status, 401);
    assertObjectError(r401.body);
    const bad = [
      ['?view=week&year=2026', 'invalid_view'],
      ['?view=month&year=2026', 'invalid_month'],
      ['?view=month&year=2026&month=13', 'invalid_month'],
      ['?view=month&year=2026&month=0', 'invalid_month'],
      ['?view=year&year=0', 'invalid_year'],
      ['?view=year&year=10000', 'invalid_year'],
    ];
    for (const [query, code] of bad) {
      const r = await asAnna('GET', `/groups/${home.id}/calendar${query}`);
      assert.equal(r.status, 400, query);
      assertListError(r.body);
      assert.equal(r.body[0].errorCode, code, query);
    }
    const r403 = await asBen('GET', `/groups/${personal.id}/calendar?view=year&year=2026`);
    assert.equal(r403.status, 403);
  });
});

describe('predictions', () => {
  test('a group with few events is not eligible yet', async () => {
    const kitty = accountOf(trip.id);
    for (let i = 0; i < 12; i += 1) await logEvent(asBen, trip.id, kitty.id, dayAgo(i + 1), `Snack ${i}`, -2);
    const r = await asBen('GET', `/groups/${trip.id}/transactions/predictions/today`);
    assert.equal(r.status, 200);
    assert.deepEqual(r.body.eligibility, { eligible: false, reason: 'needs_events', totalEvents: 12 });
    assert.deepEqual(r.body.predictions, []);
  });

  test('a subject logged on most of the last fortnight is predicted daily', async () => {
    const cash = accountOf(home.id, 'Cash');
    for (let i = 1; i <= 10; i += 1) await logEvent(asAnna, home.id, cash.id, dayAgo(i), 'Bakery run', -3 - (i % 3));
    const r = await asClara('GET', `/groups/${home.id}/transactions/predictions/today`);
    assert.equal(r.status, 200);
    assert.equal(r.body.eligibility.eligible, true);
    const bakery = r.body.predictions.find((p) => p.subject === 'Bakery run');
    assert.ok(bakery, JSON.stringify(r.body.predictions.map((p) => p.subject)));
    assert.equal(bakery.patternType, 'daily');
    assert.equal(bakery.expectedAmount, -4);
    assert.equal(bakery.accountId, cash.id);
    assert.equal(bakery.currencyCode, 'EUR');
    assert.ok(bakery.confidence > 0 && bakery.confidence <= 1);
    const confidences = r.body.predictions.map((p) => p.confidence);
    assert.deepEqual(confidences, [...confidences].sort((a, b) => b - a));
    const sample = await asAnna('GET', `/transactions/${bakery.sampleEventId}`);
    assert.equal(sample.status, 200);
    // Logged today: no longer predicted.
    await logEvent(asAnna, home.id, cash.id, dayAgo(0), 'Bakery run', -4);
    const after = await asAnna('GET', `/groups/${home.id}/transactions/predictions/today`);
    assert.ok(!after.body.predictions.some((p) => p.subject === 'Bakery run'));
  });

  test('401 and 403', async () => {
    const r401 = await api(server.origin, undefined)('GET', `/groups/${home.id}/transactions/predictions/today`);
    assert.equal(r401.status, 401);
    const r403 = await asBen('GET', `/groups/${personal.id}/transactions/predictions/today`);
    assert.equal(r403.status, 403);
  });
});

describe('subject history', () => {
  test('a subject with reserved characters arrives whole; amounts in the base currency as magnitudes', async () => {
    const subject = 'Tea & cake=+?#';
    const cash = accountOf(home.id, 'Cash');
    await logEvent(asAnna, home.id, cash.id, dayAgo(2), subject, -7.5);
    await logEvent(asAnna, home.id, cash.id, dayAgo(1), subject, 20);
    const r = await asAnna('GET', `/groups/${home.id}/reporting/events/grouped/items?from=${dayAgo(30)}&to=${dayAgo(0)}`
      + `&subject=${encodeURIComponent(subject)}&measure=balance`);
    assert.equal(r.status, 200);
    assert.deepEqual(r.body.map((i) => [i.subject, i.amount, i.amountBase]).sort((a, b) => a[1] - b[1]),
      [[subject, -7.5, 7.5], [subject, 20, 20]]);
  });

  test('the whole history since 2000 is answered; the grouped list keeps its ten-year bound', async () => {
    const subject = 'Since the start';
    const cash = accountOf(home.id, 'Cash');
    await logEvent(asAnna, home.id, cash.id, '2003-04-05', subject, -12);
    await logEvent(asAnna, home.id, cash.id, dayAgo(1), subject, -3.5);
    // [from, to, status of the history, status of the grouped list]
    const ranges = [
      ['2000-01-01', dayAgo(0), 200, 400],
      ['1000-01-01', '9999-12-31', 200, 400],
      [dayAgo(0), dayAgo(0), 200, 200],
    ];
    for (const [from, to, history, list] of ranges) {
      const r = await asAnna('GET', `/groups/${home.id}/reporting/events/grouped/items?from=${from}&to=${to}`
        + `&subject=${encodeURIComponent(subject)}&measure=balance`);
      assert.equal(r.status, history, `${from}..${to}: ${JSON.stringify(r.body).slice(0, 200)}`);
      const g = await asAnna('GET', `/groups/${home.id}/reporting/events/grouped?from=${from}&to=${to}&pageIndex=0&pageSize=5`);
      assert.equal(g.status, list, `${from}..${to}`);
      if (list === 400) assert.equal(g.body[0].errorCode, 'invalid_to');
    }
    const all = await asAnna('GET', `/groups/${home.id}/reporting/events/grouped/items?from=2000-01-01&to=${dayAgo(0)}`
      + `&subject=${encodeURIComponent(subject)}&measure=balance`);
    assert.deepEqual(all.body.map((i) => [i.forDate, i.amount]), [[dayAgo(1), -3.5], ['2003-04-05', -12]]);
  });

  test('400 for a missing or empty subject and bad days', async () => {
    const bad = [
      [`?from=${dayAgo(3)}&to=${dayAgo(0)}&subject=`, 'invalid_subject'],
      [`?from=${dayAgo(3)}&to=${dayAgo(0)}`, 'invalid_subject'],
      [`?to=${dayAgo(0)}&subject=x`, 'invalid_from'],
      [`?from=2026-02-30&to=${dayAgo(0)}&subject=x`, 'invalid_from'],
      [`?from=${dayAgo(0)}&to=${dayAgo(3)}&subject=x`, 'invalid_to'],
    ];
    for (const [query, code] of bad) {
      const r = await asAnna('GET', `/groups/${home.id}/reporting/events/grouped/items${query}`);
      assert.equal(r.status, 400, query);
      assert.equal(r.body[0].errorCode, code, query);
    }
  });
});

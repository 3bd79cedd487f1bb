import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { start, signIn, api, ANNA, BEN, CLARA, seed, newId } from './helpers.js';
import { assertListError, assertObjectError } from './records.js';
import { limitFigures, limitFiguresOfGroup, limitWindow, MAX_LIMITS_PER_GROUP } from '../src/limits.js';

const home = seed.groups.find((g) => g.name === 'Household');
const trip = seed.groups.find((g) => g.name === 'Lake trip 2027');
const [annaUser, benUser] = seed.users;
const homeAccounts = seed.accounts.filter((a) => a.groupId === home.id);
const homeTags = seed.tags.filter((t) => t.groupId === home.id);
const tripAccount = seed.accounts.find((a) => a.groupId === trip.id);
const personal = seed.groups.find((g) => g.name === 'Anna personal');

let server;
let anna; let ben; let clara;

const body = (overrides = {}) => ({
  id: newId(), groupId: home.id, name: 'Test budget', amountLimit: 200, triggerPercentage: 80, startDate: '2026-12-01',
  endDate: '2026-12-01', scope: 'group', type: 'monthly', transactionAccountIds: [], tagIds: [], ...overrides,
});

before(async () => {
  server = await start();
  const tokens = await Promise.all([ANNA, BEN, CLARA].map((e) => signIn(server.origin, e)));
  [anna, ben, clara] = tokens.map((t) => api(server.origin, t.body.access_token));
});
after(async () => { await server.close(); });

describe('budget routes', () => {
  test('members list the seeded budgets with figures, less the others\' individual ones; strangers get 403', async () => {
    const r = await clara('GET', `/groups/${home.id}/limits`);
    assert.equal(r.status, 200);
    assert.deepEqual(r.body.map((l) => l.name), ['Groceries', 'Eating out', 'Household goods']);
    assert.equal((await ben('GET', `/groups/${home.id}/limits`)).body.length, 4, 'Ben also lists his individual budget');
    for (const l of r.body) {
      for (const key of ['periodStart', 'periodEnd', 'currentSpending', 'currentPercentage', 'isTriggered']) assert.ok(key in l, key);
    }
    assert.equal((await anna('GET', `/groups/${trip.id}/limits`)).status, 403);
    assert.equal((await ben('GET', `/groups/${trip.id}/limits`)).body[0].type, 'fixed');
  });

  test('roles: observers cannot create; only the creator or an admin changes or deletes', async () => {
    const refused = await clara('POST', `/groups/${home.id}/limits`, body());
    assert.equal(refused.status, 403);
    assertObjectError(refused.body);

    const annas = body({ name: '  Anna only ' });
    const created = await anna('POST', `/groups/${home.id}/limits`, annas);
    assert.equal(created.status, 200);
    assert.equal(created.body, annas.id);
    const listed = (await anna('GET', `/groups/${home.id}/limits`)).body.find((l) => l.id === annas.id);
    assert.equal(listed.name, 'Anna only');
    assert.equal(listed.createdByUserId, annaUser.id);

    const edit = await ben('PUT', `/groups/${home.id}/limits`, { ...annas, name: 'Ben was here' });
    assert.equal(edit.status, 403);
    assert.equal(edit.body.message, 'Only its creator or a group admin can change this.');
    assert.equal((await ben('DELETE', `/groups/${home.id}/limits/${annas.id}`)).status, 403);

    const bens = body();
    assert.equal((await ben('POST', `/groups/${home.id}/limits`, bens)).status, 200);
    assert.equal((await ben('PUT', `/groups/${home.id}/limits`, { ...bens, amountLimit: 300 })).status, 204);
    assert.equal((await anna('DELETE', `/groups/${home.id}/limits/${bens.id}`)).status, 204);
    assert.equal((await anna('DELETE', `/groups/${home.id}/limits/${annas.id}`)).status, 204);
    assert.equal((await anna('DELETE', `/groups/${home.id}/limits/${annas.id}`)).status, 404);
  });

  test('an id in use is 409; PUT needs a budget of this group', async () => {
    const b = body();
    assert.equal((await anna('POST', `/groups/${home.id}/limits`, b)).status, 200);
    assert.equal((await anna('POST', `/groups/${home.id}/limits`, b)).status, 409);
    assert.equal((await anna('POST', `/groups/${home.id}/limits`, body({ id: homeAccounts[0].id }))).status, 409);
    const tripBudget = (await ben('GET', `/groups/${trip.id}/limits`)).body[0];
    assert.equal((await anna('PUT', `/groups/${home.id}/limits`, body({ id: tripBudget.id }))).status, 404);
    assert.equal((await anna('PUT', `/groups/${home.id}/limits`, body({ id: newId() }))).status, 404);
    assert.equal((await anna('DELETE', `/groups/${home.id}/limits/${b.id}`)).status, 204);
  });

  test('bodies are checked field by field', async () => {
    const bad = [
      { name: '   ' }, { name: 'x'.repeat(101) }, { amountLimit: 0 }, { amountLimit: -5 }, { amountLimit: 'ten' },
      { amountLimit: 5e-324 }, { amountLimit: 0.0099 },
      { triggerPercentage: 101 }, { triggerPercentage: -1 }, { startDate: '2026-02-30' }, { endDate: '12/01/2026' },
      { scope: 'everyone' }, { type: 'weekly' }, { type: 'fixed', startDate: '2026-12-10', endDate: '2026-12-01' },
      { transactionAccountIds: [tripAccount.id] }, { tagIds: ['nope'] }, { tagIds: 'all' },
    ];
    for (const overrides of bad) {
      const r = await anna('POST', `/groups/${home.id}/limits`, body(overrides));
      assert.equal(r.status, 400, JSON.stringify(overrides));
      assertListError(r.body);
    }
    const ok = body({ name: ` ${'x'.repeat(100)} `, type: 'fixed', startDate: '2026-12-01', endDate: '2026-12-01', amountLimit: 0.01 });
    assert.equal((await anna('POST', `/groups/${home.id}/limits`, ok)).status, 200);
    const smallest = (await anna('GET', `/groups/${home.id}/limits`)).body.find((l) => l.id === ok.id);
    assert.ok(Number.isFinite(smallest.currentPercentage), 'the smallest limit still has a percentage');
    assert.equal((await anna('DELETE', `/groups/${home.id}/limits/${ok.id}`)).status, 204);
  });

  test('a name is checked once, trimmed, at 100 characters', async () => {
    const tooLong = '"name" must be at most 100 characters.';
    // [what, the name, the one refusal]
    const rows = [
      ['blanks', '   ', '"name" must not be empty.'],
      ['101 letters', 'x'.repeat(101), tooLong],
      ['101 letters between blanks', ` ${'x'.repeat(101)} `, tooLong],
      ['1,001 letters', 'x'.repeat(1001), tooLong],
      ['a number', 42, '"name" must be text.'],
    ];
    for (const [what, name, refusal] of rows) {
      const r = await anna('POST', `/groups/${home.id}/limits`, body({ name }));
      assert.equal(r.status, 400, what);
      assert.deepEqual(r.body, [{ errorCode: 'invalid_name', errorMessage: refusal }], what);
    }
  });

  test('changes post the live change and notify the other members', async () => {
    const b = body({ name: 'Noticed' });
    const before = (await ben('GET', '/notifications/paged?pageIndex=0&pageSize=100')).body.length;
    await anna('POST', `/groups/${home.id}/limits`, b);
    await anna('PUT', `/groups/${home.id}/limits`, { ...b, name: 'Noticed again' });
    await anna('DELETE', `/groups/${home.id}/limits/${b.id}`);
    const page = (await ben('GET', '/notifications/paged?pageIndex=0&pageSize=100')).body;
    assert.equal(page.length, before + 3);
    const actions = page.filter((n) => n.subjectEntityId === b.id).map((n) => n.action).sort();
    assert.deepEqual(actions, [502, 503, 504]);
    const own = (await anna('GET', '/notifications/paged?pageIndex=0&pageSize=100')).body;
    assert.ok(!own.some((n) => n.subjectEntityId === b.id));
  });

  test('an event that lifts a budget over its warning level notifies every member', async () => {
    // A fresh tag, so that nothing has been spent on it yet.
    const tag = { id: newId(), groupId: home.id, name: 'Presents', kind: 'category' };
    assert.equal((await anna('POST', `/groups/${home.id}/tags`, tag)).status, 200);
    const b = body({ name: 'Gift watch', amountLimit: 100, triggerPercentage: 50, tagIds: [tag.id], startDate: '2026-12-01' });
    assert.equal((await anna('POST', `/groups/${home.id}/limits`, b)).status, 200);
    const before = (await anna('GET', `/groups/${home.id}/limits`)).body.find((l) => l.id === b.id);
    const today = new Date().toISOString().slice(0, 10);
    const need = Math.max(0, 60 - before.currentSpending);
    const event = {
      id: newId(), groupId: home.id, transactionAccountId: homeAccounts[0].id, forDate: today, subject: 'Present', amount: -(need + 1),
      notes: '', isHidden: false, tags: [tag.id],
    };
    assert.equal(before.isTriggered, false);
    assert.equal((await ben('POST', '/transactions', event)).status, 200);
    for (const who of [anna, clara, ben]) {
      const n = (await who('GET', '/notifications/paged?pageIndex=0&pageSize=100')).body.find((x) => x.subjectEntityId === b.id && x.action === 500);
      assert.ok(n, 'warning notification');
      const payload = JSON.parse(n.payload);
      assert.equal(payload.limitName, 'Gift watch');
      assert.ok(Number(payload.percentage) >= 50);
      assert.equal(payload.currency, 'EUR');
      assert.equal(payload.amountLimit, 100);
    }
    assert.equal((await ben('PUT', '/transactions', { ...event, amount: -150 })).status, 204);
    const reached = (await anna('GET', '/notifications/paged?pageIndex=0&pageSize=100')).body.filter((x) => x.subjectEntityId === b.id && x.action === 501);
    assert.equal(reached.length, 1);
    assert.equal((await ben('PUT', '/transactions', { ...event, amount: -151 })).status, 204);
    assert.equal((await anna('GET', '/notifications/paged?pageIndex=0&pageSize=100')).body.filter((x) => x.subjectEntityId === b.id && x.action >= 500 && x.action <= 501).length, 2);
  });
});

describe('budget figures', () => {
  const state = {
    currencies: [{ id: 'eur', code: 'EUR' }, { id: 'usd', code: 'USD' }],
    rates: { rates: [{ currencyCode: 'EUR', rateToUsd: 0.5 }, { currencyCode: 'USD', rateToUsd: 1 }] },
    preferences: { ann: { baseCurrency: 'EUR' } },
    accounts: [{ id: 'a1', groupId: 'g', currencyId: 'eur' }, { id: 'a2', groupId: 'g', currencyId: 'usd' }],
    events: [
      { groupId: 'g', userId: 'ann', transactionAccountId: 'a1', forDate: '2026-01-30', amount: -10, tags: ['food'] },
      { groupId: 'g', userId: 'ann', transactionAccountId: 'a1', forDate: '2026-01-31', amount: -20, tags: ['food'] },
      { groupId: 'g', userId: 'bob', transactionAccountId: 'a1', forDate: '2026-02-10', amount: -40, tags: [] },
      { groupId: 'g', userId: 'ann', transactionAccountId: 'a2', forDate: '2026-02-27', amount: -8, tags: ['food'] },
      { groupId: 'g', userId: 'ann', transactionAccountId: 'a1', forDate: '2026-02-27', amount: 500, tags: ['food'] },
      { groupId: 'g', userId: 'ann', transactionAccountId: 'a1', forDate: '2026-02-27', amount: -1, tags: [], isHidden: true },
      { groupId: 'g', userId: 'bob', transactionAccountId: 'a1', forDate: '2026-02-27', amount: -2, tags: [], isHidden: true },
      { groupId: 'g', userId: 'ann', transactionAccountId: 'a1', forDate: '2026-02-27', amount: -100, tags: [], transferId: 't' },
      { groupId: 'other', userId: 'ann', transactionAccountId: 'a1', forDate: '2026-02-27', amount: -1000, tags: [] },
    ],
  };
  const limit = (fields) => ({
    groupId: 'g', createdByUserId: 'ann', currency: 'EUR', amountLimit: 100, triggerPercentage: 50, startDate: '2025-10-31', endDate: '2025-10-31',
    scope: 'group', type: 'monthly', transactionAccountIds: [], tagIds: [], ...fields,
  });

  test('a monthly window starts on the start day, moved back in short months', () => {
    const l = limit({});
    assert.deepEqual(limitWindow(l, '2026-02-15'), { start: '2026-01-31', end: '2026-02-27' });
    assert.deepEqual(limitWindow(l, '2026-02-28'), { start: '2026-02-28', end: '2026-03-30' });
    assert.deepEqual(limitWindow(l, '2026-03-31'), { start: '2026-03-31', end: '2026-04-29' });
    assert.deepEqual(limitWindow(limit({ startDate: '2026-01-01' }), '2026-12-31'), { start: '2026-12-01', end: '2026-12-31' });
    assert.deepEqual(limitWindow(limit({ type: 'fixed', startDate: '2026-06-01', endDate: '2026-06-14' }), '2026-12-31'), { start: '2026-06-01', end: '2026-06-14' });
  });

  test('spending across a month boundary, converted, without income, transfers or other hidden events', () => {
    const f = limitFigures(state, limit({}), '2026-02-15');
    // 20 (31 Jan) + 40 + 8 USD as 4 EUR; hidden events count only in their owner's individual budgets.
    assert.equal(f.periodStart, '2026-01-31');
    assert.equal(f.currentSpending, 64);
    assert.equal(f.currentPercentage, 64);
    assert.equal(f.isTriggered, true);
    const before = limitFigures(state, limit({}), '2026-01-30');
    assert.equal(before.periodStart, '2025-12-31');
    assert.equal(before.currentSpending, 10);
  });

  test('an individual budget counts only its creator, hidden events included; filters narrow it', () => {
    const own = limitFigures(state, limit({ scope: 'individual' }), '2026-02-15');
    assert.equal(own.currentSpending, 20 + 4 + 1);
    const food = limitFigures(state, limit({ tagIds: ['food', 'none'] }), '2026-02-15');
    assert.equal(food.currentSpending, 24);
    const dollars = limitFigures(state, limit({ transactionAccountIds: ['a2'] }), '2026-02-15');
    assert.equal(dollars.currentSpending, 4);
    assert.equal(dollars.isTriggered, false);
  });

  test("a budget's currency: the one it was saved in, whoever its creator is; read in any", () => {
    // [what, the budget, the currency read in, its spending and limit read so, its share]
    const cases = [
      ['saved in euros', {}, undefined, [64, 100], 64],
      ['saved in dollars', { currency: 'USD' }, undefined, [128, 100], 128],
      ['saved in dollars, read in euros', { currency: 'USD' }, 'EUR', [64, 50], 128],
      ['saved in euros, read in dollars', { currency: 'EUR' }, 'USD', [128, 200], 64],
      ['saved in dollars by a creator counting in euros', { currency: 'USD', createdByUserId: 'ann' }, undefined, [128, 100], 128],
      ['saved in euros by a creator without a base currency, every account converted', { createdByUserId: 'bob' }, undefined, [64, 100], 64],
    ];
    for (const [what, fields, code, [spending, amountLimit], share] of cases) {
      const f = limitFigures(state, limit(fields), '2026-02-15', code);
      assert.deepEqual([f.currentSpending, f.amountLimit, f.currentPercentage], [spending, amountLimit, share], what);
    }
  });
});

describe('budgets per group', () => {
  test('a group holds at most 100 budgets; one more is refused with 400 and the others still work', async () => {
    assert.equal(MAX_LIMITS_PER_GROUP, 100);
    const existing = (await anna('GET', `/groups/${personal.id}/limits`)).body.length;
    for (let i = existing; i < MAX_LIMITS_PER_GROUP; i += 1) {
      const r = await anna('POST', `/groups/${personal.id}/limits`, body({ groupId: personal.id, name: `Budget ${i}` }));
      assert.equal(r.status, 200, `budget ${i}`);
    }
    const over = await anna('POST', `/groups/${personal.id}/limits`, body({ groupId: personal.id, name: 'One too many' }));
    assert.equal(over.status, 400);
    assertListError(over.body);
    assert.equal(over.body[0].errorCode, 'too_many_limits');
    const listed = (await anna('GET', `/groups/${personal.id}/limits`)).body;
    assert.equal(listed.length, MAX_LIMITS_PER_GROUP);
    // Changing one and saving an event still work at the cap.
    assert.equal((await anna('PUT', `/groups/${personal.id}/limits`, { ...body({ groupId: personal.id, name: 'Renamed' }), id: listed[0].id })).status, 204);
    const savings = seed.accounts.find((a) => a.groupId === personal.id);
    assert.equal((await anna('POST', '/transactions', {
      id: newId(), groupId: personal.id, transactionAccountId: savings.id, forDate: '2026-12-11', subject: 'At the cap', amount: -1,
      notes: '', isHidden: false, tags: [],
    })).status, 200);
  });

  test("every budget's figures come from one pass over the events, and agree with each budget's own", () => {
    const state = {
      currencies: [{ id: 'eur', code: 'EUR' }], rates: { rates: [{ currencyCode: 'EUR', rateToUsd: 1 }] }, preferences: {},
      accounts: [{ id: 'a', groupId: 'g', currencyId: 'eur' }],
      events: Array.from({ length: 500 }, (_, i) => ({
        groupId: i % 5 ? 'g' : 'other', userId: i % 2 ? 'ann' : 'bob', transactionAccountId: 'a', forDate: `2026-0${1 + (i % 9)}-1${i % 10}`,
        amount: -(i % 37), tags: [`t${i % 7}`], isHidden: i % 11 === 0,
      })),
    };
    const limits = Array.from({ length: MAX_LIMITS_PER_GROUP }, (_, i) => ({
      id: `l${i}`, groupId: 'g', createdByUserId: 'ann', amountLimit: 50 + i, triggerPercentage: 80, startDate: `2026-0${1 + (i % 9)}-0${1 + (i % 9)}`,
      endDate: `2026-0${1 + (i % 9)}-2${i % 9}`, scope: i % 3 ? 'group' : 'individual', type: i % 2 ? 'monthly' : 'fixed',
      transactionAccountIds: [], tagIds: i % 4 ? [`t${i % 7}`] : [],
    }));
    let reads = 0;
    const counted = {
      ...state,
      events: new Proxy(state.events, { get(target, key) { if (typeof key === 'string' && /^\d+$/.test(key)) reads += 1; return target[key]; } }),
    };
    const figures = limitFiguresOfGroup(counted, limits, '2026-05-15');
    assert.ok(reads <= state.events.length, `${reads} reads of ${state.events.length} events`);
    for (const l of limits) assert.deepEqual(figures.get(l.id), limitFigures(state, l, '2026-05-15'), l.id);
  });
});

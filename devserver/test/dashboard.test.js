// The month dashboard's spending figures.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  start, signIn, api, seed, demoUser, newId, ANNA, BEN, CLARA,
} from './helpers.js';
import { dashboardByAPass } from './dashboardPass.js';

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
  assert.equal(ok.body.period, 'January 2026');

  const bad = await clara('GET', `/users/${me.id}/dashboard?groupId=${home.id}&year=2026&month=13&tzOffsetMinutes=x`);
  assert.equal(bad.status, 400);
  assert.deepEqual(bad.body.map((f) => f.errorCode), ['invalid_month', 'invalid_tzOffsetMinutes']);
  const q = (rest) => clara('GET', `/users/${me.id}/dashboard?${rest}`);
  const refused = [
    [`year=2026&month=1&tzOffsetMinutes=0`, 'invalid_groupId'],
    [`groupId=${home.id}&year=1999&month=1&tzOffsetMinutes=0`, 'invalid_year'],
    [`groupId=${home.id}&year=2101&month=1&tzOffsetMinutes=0`, 'invalid_year'],
    [`groupId=${home.id}&year=2026&month=0&tzOffsetMinutes=0`, 'invalid_month'],
    [`groupId=${home.id}&year=2026&month=1&tzOffsetMinutes=841`, 'invalid_tzOffsetMinutes'],
    [`groupId=${home.id}&year=2026&month=1&tzOffsetMinutes=-841`, 'invalid_tzOffsetMinutes'],
  ];
  for (const [rest, code] of refused) {
    const r = await q(rest);
    assert.equal(r.status, 400, rest);
    assert.deepEqual(r.body.map((f) => f.errorCode), [code], rest);
  }
  for (const edge of ['year=2000&month=12&tzOffsetMinutes=840', 'year=2100&month=1&tzOffsetMinutes=-840']) {
    assert.equal((await q(`groupId=${home.id}&${edge}`)).status, 200, edge);
  }
  const anonymous = await fetch(`${server.origin}/users/${me.id}/dashboard?groupId=${home.id}&year=2026&month=1&tzOffsetMinutes=0`);
  assert.equal(anonymous.status, 401);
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

test("a seed month's figures match the seed: counts, spending, income, tags, accounts, recent events and budgets", async () => {
  const own = await start();
  try {
    const anna = api(own.origin, (await signIn(own.origin, ANNA)).body.access_token);
    const me = demoUser(ANNA);
    const r = await anna('GET', `/users/${me.id}/dashboard?groupId=${home.id}&year=2026&month=11&tzOffsetMinutes=60`);
    assert.equal(r.status, 200);
    const d = r.body;

    const base = seed.preferences[me.id].baseCurrency;
    const rate = (code) => seed.rates.rates.find((x) => x.currencyCode === code)?.rateToUsd;
    const codeOf = (e) => seed.currencies.find((c) => c.id === seed.accounts.find((a) => a.id === e.transactionAccountId && a.groupId === e.groupId)?.currencyId)?.code;
    const toBase = (e) => (e.amount / (rate(codeOf(e)) ?? rate(base))) * rate(base);
    const visible = seed.events.filter((e) => e.groupId === home.id && !e.transferId && !e.transferFromAccountId
      && !e.transferToAccountId && (!e.isHidden || e.userId === me.id));
    const november = visible.filter((e) => e.forDate.startsWith('2026-11-'));
    const october = visible.filter((e) => e.forDate.startsWith('2026-10-'));
    const spent = (list) => list.reduce((t, e) => t + Math.max(0, -toBase(e)), 0);
    const earned = (list) => list.reduce((t, e) => t + Math.max(0, toBase(e)), 0);

    assert.ok(november.length > 0, 'the seed has events in November 2026');
    assert.equal(d.period, 'November 2026');
    assert.equal(d.groupName, 'Household');
    assert.equal(d.baseCurrency, base);
    assert.equal(d.eventCount, november.length);
    assert.equal(d.totalEventCount, visible.length);
    assert.ok(Math.abs(d.spendingThisMonth - spent(november)) < 0.02);
    assert.ok(Math.abs(d.totalSpending - spent(november)) < 0.02);
    assert.ok(Math.abs(d.spendingLastMonth - spent(october)) < 0.02);
    if (november.some((e) => e.amount > 0)) assert.ok(Math.abs(d.incomeThisMonth - earned(november)) < 0.02);
    else assert.equal(d.incomeThisMonth, undefined);
    assert.equal(d.spendingToday, 0, 'today lies outside November');
    assert.equal(d.spendingThisWeek, 0);

    const tagAmounts = d.spendingByTags.map((t) => Math.abs(t.amount));
    assert.deepEqual(tagAmounts, [...tagAmounts].sort((a, b) => b - a), 'largest first');
    assert.ok(d.spendingByTags.every((t) => t.amount <= 0));

    const groupAccounts = seed.accounts.filter((a) => a.groupId === home.id);
    assert.deepEqual(d.accounts.map((a) => a.id), groupAccounts.map((a) => a.id));
    for (const summary of d.accounts) {
      const outs = november.filter((e) => e.transactionAccountId === summary.id && e.amount < 0);
      assert.equal(summary.spending === undefined, outs.length === 0, summary.name);
    }

    const newest = [...visible].sort((a, b) => b.forDate.localeCompare(a.forDate) || b.createdOn.localeCompare(a.createdOn));
    assert.deepEqual(d.recentEvents.map((e) => e.id), newest.slice(0, 8).map((e) => e.id));

    for (const measure of ['out', 'in', 'balance']) {
      const list = d.topEvents[measure];
      const proper = list.filter((e) => !e.isOther);
      assert.ok(proper.length <= 10, measure);
      assert.ok(list.filter((e) => e.isOther).length <= 1, measure);
      const sizes = proper.map((e) => Math.abs(e.baseAmount));
      assert.deepEqual(sizes, [...sizes].sort((a, b) => b - a), measure);
    }
    assert.ok(d.topEvents.out.every((e) => e.isOther || e.baseAmount < 0));

    // Shared budgets and her own individual ones; another member's individual budget is theirs alone.
    const limits = seed.limits.filter((l) => l.groupId === home.id && (l.scope === 'group' || l.createdByUserId === me.id));
    assert.ok(seed.limits.some((l) => l.groupId === home.id && l.scope === 'individual' && l.createdByUserId !== me.id));
    assert.deepEqual(d.budgets.map((b) => b.id), limits.map((l) => l.id));
    for (const b of d.budgets) {
      assert.ok(Number.isFinite(b.currentPercentage) && /^\d{4}-\d{2}-\d{2}$/.test(b.periodEnd), b.name);
    }
  } finally {
    await own.close();
  }
});

test("the dashboard's month totals are the reports' to the last decimal: each tag's, the spending's and the income's", async () => {
  const anna = api(server.origin, (await signIn(server.origin, ANNA)).body.access_token);
  const me = demoUser(ANNA);
  const [food, travel, fun] = seed.tags.filter((t) => t.groupId === home.id);
  const base = seed.currencies.find((c) => c.code === seed.preferences[me.id].baseCurrency);
  const account = seed.accounts.find((a) => a.groupId === home.id && !a.archived && a.currencyId === base.id);
  // An event split between two tags gives each half a cent: 502.265, which must not be rounded
  // differently on the two screens.
  const add = (amount, tags) => anna('POST', '/transactions', {
    id: crypto.randomUUID(), groupId: home.id, transactionAccountId: account.id, forDate: '2031-05-14', subject: 'Split',
    amount, notes: '', isHidden: false, tags,
  });
  for (const [amount, tags] of [[-1004.53, [food.id, travel.id]], [-10.01, [food.id, fun.id]], [2000.005, [fun.id]]]) {
    assert.equal((await add(amount, tags)).status, 200);
  }
  for (const [year, month, days] of [[2031, 5, 31], [2026, 11, 30]]) {
    const period = `from=${year}-${String(month).padStart(2, '0')}-01&to=${year}-${String(month).padStart(2, '0')}-${days}`;
    const d = (await anna('GET', `/users/${me.id}/dashboard?groupId=${home.id}&year=${year}&month=${month}&tzOffsetMinutes=0`)).body;
    assert.ok(d.spendingByTags.length >= 2, `${year}-${month}`);
    for (const t of d.spendingByTags) {
      const r = await anna('GET', `/groups/${home.id}/reporting/tags?${period}&tagId=${t.tagId}`);
      assert.equal(r.status, 200);
      assert.equal(t.amount, -r.body.total, `${t.tagName} in ${year}-${month}`);
    }
    const overview = (await anna('GET', `/groups/${home.id}/reporting/overview?${period}`)).body;
    assert.equal(d.spendingThisMonth, overview.outgo, `spending in ${year}-${month}`);
    assert.equal(d.incomeThisMonth, overview.income, `income in ${year}-${month}`);
  }
  const may = (await anna('GET', `/users/${me.id}/dashboard?groupId=${home.id}&year=2031&month=5&tzOffsetMinutes=0`)).body;
  assert.equal(may.spendingByTags.find((t) => t.tagId === travel.id).amount, -502.265);
  assert.equal(may.spendingByTags.find((t) => t.tagId === fun.id).amount, -5.005);
  assert.equal(may.incomeThisMonth, 2000.005);
  assert.equal(may.accounts.find((a) => a.id === account.id).income, 2000.005, 'an account sums its own amounts as stored');
});

// The dashboard reads kept balances and counts and only the events of its month, the month
// before and the week: after every change of a table of them, for a member with hidden events of
// her own and one without, its answer is that of a pass over every stored event.
test('the dashboard is a pass over every event after each change, for each member', async () => {
  const own = await start();
  try {
    const [anna, ben] = await Promise.all([ANNA, BEN].map(async (email) => api(own.origin, (await signIn(own.origin, email)).body.access_token)));
    const g = `/groups/${home.id}`;
    const accounts = own.store.state.accounts.filter((a) => a.groupId === home.id && !a.archived);
    const tags = own.store.state.tags.filter((t) => t.groupId === home.id);
    const today = dayIn(0);
    const [year, month] = today.split('-').map(Number);
    const lastMonth = month === 1 ? `${year - 1}-12-15` : `${year}-${String(month - 1).padStart(2, '0')}-15`;
    const made = {};
    const eventBody = (name, fields = {}) => ({
      id: made[name] ?? (made[name] = newId()), groupId: home.id, transactionAccountId: accounts[0].id, forDate: today, subject: `Pass ${name}`,
      amount: -10, notes: '', isHidden: false, tags: [], ...fields,
    });
    const ok = (r) => assert.ok(r.status === 200 || r.status === 204, `${r.status} ${r.text.slice(0, 300)}`);
    const transfer = (fields = {}) => ({
      id: made.transfer ?? (made.transfer = newId()), groupId: home.id, sourceAccountId: accounts[0].id, destinationAccountId: accounts[1].id,
      amount: 25, forDate: today, notes: '', isHidden: false, tags: [], ...fields,
    });
    // [what, the change]
    const changes = [
      ['as seeded', async () => {}],
      ['an event saved today', () => anna('POST', '/transactions', eventBody('coffee', { amount: -3.2, tags: [tags[0].id, tags[1].id] }))],
      ["Ben's hidden event, in another account", () => ben('POST', '/transactions', eventBody('secret', { amount: -7.77, isHidden: true, transactionAccountId: accounts[1].id }))],
      ['income last month', () => anna('POST', '/transactions', eventBody('pay', { amount: 1500.5, forDate: lastMonth }))],
      ['an event made dearer and moved to another account', () => anna('PUT', '/transactions', eventBody('coffee', { amount: -30.45, transactionAccountId: accounts[1].id }))],
      ["Ben's event shown", () => ben('PUT', '/transactions', eventBody('secret', { amount: -7.77, transactionAccountId: accounts[1].id }))],
      ['an event hidden', () => anna('PUT', '/transactions', eventBody('coffee', { amount: -30.45, transactionAccountId: accounts[1].id, isHidden: true }))],
      ['a transfer made', () => anna('POST', '/transactions/transfer', transfer())],
      ['a transfer edited', () => anna('PUT', '/transactions/transfer', { ...transfer({ amount: 60 }), debitId: made.transfer })],
      ['events moved to another account at once', () => anna('POST', `${g}/transactions/bulkActions`, {
        action: 2, transactionIds: [made.pay, made.secret], targetAccountId: accounts[2].id,
      })],
      ['an event in the future, the newest', () => anna('POST', '/transactions', eventBody('later', { forDate: '2099-01-01', amount: -1 }))],
      ['an event deleted, and a transfer', async () => {
        ok(await anna('DELETE', `/transactions/${made.coffee}`));
        return anna('DELETE', `/transactions/${made.transfer}`);
      }],
      ['a tag deleted with its only-tag events', () => anna('DELETE', `${g}/tags/${tags[2].id}`, { id: tags[2].id, groupId: home.id, orphanStrategy: 'delete' })],
    ];
    const months = [{ year, month }, { year: 2026, month: 11 }];
    for (const [what, change] of changes) {
      ok((await change()) ?? { status: 204, text: '' });
      for (const [call, email] of [[anna, ANNA], [ben, BEN]]) {
        const me = demoUser(email);
        for (const m of months) {
          const r = await call('GET', `/users/${me.id}/dashboard?groupId=${home.id}&year=${m.year}&month=${m.month}&tzOffsetMinutes=60`);
          assert.equal(r.status, 200);
          const { budgets, ...answered } = r.body;
          assert.deepEqual(answered, dashboardByAPass(own.store.state, me.id, home.id, { ...m, offset: 60 }), `${what}: ${email}, ${m.year}-${m.month}`);
        }
      }
    }
  } finally {
    await own.close();
  }
});

// A budget's amount is in the currency it was typed in (its saver's base currency); each member
// reads its spending and its limit in their own base currency, on the budget list (which the
// Budgets screen and the search read) and on the dashboard, while its share spent, whether it is
// triggered and its warnings are the budget's own, the same for everyone.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  start, signIn, api, seed, demoUser, newId, ANNA, BEN,
} from './helpers.js';
import { A } from '../src/rules.js';
import { cents } from '../src/reporting.js';

const home = seed.groups.find((g) => g.name === 'Household');
const g = `/groups/${home.id}`;
const currencyId = (code) => seed.currencies.find((c) => c.code === code).id;
const today = new Date().toISOString().slice(0, 10);
const [year, month] = today.split('-').map(Number);

let server;
let members; // email -> { call, id }
const accounts = {}; // currency code -> an account of its own in that currency
before(async () => {
  server = await start();
  members = {};
  for (const email of [ANNA, BEN]) {
    members[email] = { call: api(server.origin, (await signIn(server.origin, email)).body.access_token), id: demoUser(email).id };
  }
  // Ben counts in dollars, Anna in euros.
  assert.equal((await members[BEN].call('POST', '/users/me/initial-setup/currency', { currencyCode: 'USD' })).status, 204);
  for (const code of ['EUR', 'USD', 'CHF']) {
    accounts[code] = newId();
    const r = await members[ANNA].call('POST', `${g}/transactionAccounts`, {
      id: accounts[code], groupId: home.id, currencyId: currencyId(code), name: `Two currencies ${code}`, description: '',
    });
    assert.equal(r.status, 200, r.text);
  }
});
after(async () => { await server.close(); });

const rate = (code) => server.store.state.rates.rates.find((r) => r.currencyCode === code).rateToUsd;
const inCurrency = (amount, from, to) => (amount / rate(from)) * rate(to);
const baseOf = (email) => server.store.state.preferences[members[email].id].baseCurrency;

// What the budget's events spend, counted in `code`: [amount, account currency] of each.
const spent = [];
const countIn = (code) => cents(spent.reduce((n, [amount, from]) => n + inCurrency(-amount, from, code), 0));

async function spend(email, amount, code) {
  const r = await members[email].call('POST', '/transactions', {
    id: newId(), groupId: home.id, transactionAccountId: accounts[code], forDate: today, subject: 'Two currencies', amount,
    notes: '', isHidden: false, tags: [],
  });
  assert.equal(r.status, 200, r.text);
  spent.push([amount, code]);
}

// The budget as `email` reads it on the budget list and on the dashboard.
async function seenBy(email, id) {
  const { call, id: userId } = members[email];
  const listed = (await call('GET', `${g}/limits`)).body.find((l) => l.id === id);
  const board = (await call('GET', `/users/${userId}/dashboard?groupId=${home.id}&year=${year}&month=${month}&tzOffsetMinutes=0`)).body;
  return { listed, onBoard: board.budgets.find((l) => l.id === id), baseCurrency: board.baseCurrency };
}

// Each member reads figures equal to a count in their own base currency, the limit `typed` in
// `typedIn` converted, and the same share spent as every other member.
async function assertEachSeesOwnCurrency(what, id, typed, typedIn) {
  const shares = new Set();
  for (const email of [ANNA, BEN]) {
    const code = baseOf(email);
    const { listed, onBoard, baseCurrency } = await seenBy(email, id);
    const at = `${what}: as ${email} (${code}) reads it`;
    assert.equal(baseCurrency, code, at);
    const limit = code === typedIn ? typed : cents(inCurrency(typed, typedIn, code));
    for (const [where, b] of [['listed', listed], ['on the dashboard', onBoard]]) {
      assert.ok(Math.abs(b.currentSpending - countIn(code)) <= 0.011, `${at}, ${where}: spending ${b.currentSpending}, counted ${countIn(code)}`);
      assert.equal(b.amountLimit, limit, `${at}, ${where}: the limit`);
    }
    assert.deepEqual([onBoard.currentSpending, onBoard.currentPercentage, onBoard.isTriggered],
      [listed.currentSpending, listed.currentPercentage, listed.isTriggered], `${at}: the dashboard and the list agree`);
    const own = countIn(typedIn);
    assert.equal(listed.currentPercentage, Math.round((own / typed) * 100 * 100) / 100, `${at}: the share of the budget's own amounts`);
    assert.equal(listed.isTriggered, listed.currentPercentage >= listed.triggerPercentage, at);
    shares.add(JSON.stringify([listed.currentPercentage, listed.isTriggered]));
  }
  assert.equal(shares.size, 1, `${what}: one share spent for everyone`);
}

test('each member reads a budget in their own base currency, whoever saved it last', async () => {
  const id = newId();
  const budget = (fields) => ({
    id, groupId: home.id, name: 'Two currencies', amountLimit: 51, triggerPercentage: 80, startDate: today, endDate: today,
    scope: 'group', type: 'fixed', transactionAccountIds: Object.values(accounts), tagIds: [], ...fields,
  });
  // Ben, a contributor, makes it; Anna, an admin, may change it too.
  assert.equal((await members[BEN].call('POST', `${g}/limits`, budget({}))).status, 200);
  await spend(ANNA, -20, 'EUR');
  await spend(BEN, -15.5, 'USD');
  await spend(BEN, -9.99, 'CHF');

  // [what, who saves, the amount typed (null: the limit as that member reads it), a change of a
  // member's base currency first]
  const table = [
    ['made by Ben in dollars', null, null],
    ['saved by Anna as she reads it, in euros', ANNA, null],
    ['saved by Anna with a new amount', ANNA, 45],
    ['saved by Ben with a new amount', BEN, 70.25],
    ['Ben counting in pounds now', null, null, [BEN, 'GBP']],
    ['saved by Ben in pounds', BEN, 50],
    ['Anna counting in francs now, and saving as she reads it', ANNA, null, [ANNA, 'CHF']],
  ];
  let typed = 51;
  let typedIn = 'USD';
  for (const [what, saver, amount, rebase] of table) {
    if (rebase) {
      const [email, code] = rebase;
      const { call, id: userId } = members[email];
      const now = (await call('GET', `/users/${userId}/preferences`)).body;
      assert.equal((await call('PUT', `/users/${userId}/preferences`, { ...now, baseCurrency: code })).status, 204);
    }
    if (saver) {
      const readLimit = (await seenBy(saver, id)).listed.amountLimit;
      typed = amount ?? readLimit;
      typedIn = baseOf(saver);
      const r = await members[saver].call('PUT', `${g}/limits`, budget({ name: `Two currencies, ${what}`, amountLimit: typed }));
      assert.equal(r.status, 204, r.text);
    }
    await assertEachSeesOwnCurrency(what, id, typed, typedIn);
  }
});

test("a budget's warning keeps its own figures and currency whoever reads it", async () => {
  const id = newId();
  // Anna saves it in her base currency over an account of its own in dollars; Ben, counting in
  // another currency, lifts it over its warning level.
  const annaBase = baseOf(ANNA);
  assert.notEqual(annaBase, baseOf(BEN));
  const account = newId();
  assert.equal((await members[ANNA].call('POST', `${g}/transactionAccounts`, {
    id: account, groupId: home.id, currencyId: currencyId('USD'), name: 'Two currencies, warned', description: '',
  })).status, 200);
  const r = await members[ANNA].call('POST', `${g}/limits`, {
    id, groupId: home.id, name: 'Two currencies, warned', amountLimit: 10, triggerPercentage: 50, startDate: today, endDate: today,
    scope: 'group', type: 'fixed', transactionAccountIds: [account], tagIds: [],
  });
  assert.equal(r.status, 200, r.text);
  const event = {
    id: newId(), groupId: home.id, transactionAccountId: account, forDate: today, subject: 'Two currencies, warned', amount: -8,
    notes: '', isHidden: false, tags: [],
  };
  assert.equal((await members[BEN].call('POST', '/transactions', event)).status, 200);
  const ownSpent = cents(inCurrency(8, 'USD', annaBase));
  const share = Math.round((ownSpent / 10) * 100 * 100) / 100;
  const notes = server.store.state.notifications.filter((n) => n.subjectEntityId === id && n.action === A.limitWarning);
  assert.deepEqual(notes.map((n) => n.userId).sort(), server.store.memberIds(home.id).sort());
  for (const n of notes) {
    const payload = JSON.parse(n.payload);
    assert.deepEqual([payload.currentSpending, payload.amountLimit, payload.currency, payload.percentage],
      [ownSpent, 10, annaBase, String(Math.floor(share))], n.userId);
  }
  // Ben reads the same share and the same amounts in his own currency.
  const { listed } = await seenBy(BEN, id);
  assert.deepEqual([listed.currentPercentage, listed.isTriggered], [share, true]);
  assert.equal(listed.amountLimit, cents(inCurrency(10, annaBase, baseOf(BEN))));
  assert.equal(listed.currentSpending, cents(inCurrency(8, 'USD', baseOf(BEN))));
});

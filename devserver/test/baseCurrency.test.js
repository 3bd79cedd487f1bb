// A member who has chosen no base currency reads every figure in EUR: the PDF reports' totals, the
// JSON reports, the dashboard, the budgets and the calendar, whatever the group's accounts hold.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  start, signIn, api, ANNA, seed, demoUser, newId,
} from './helpers.js';
import { pdfText } from './pdfText.js';

const currencyId = (code) => seed.currencies.find((c) => c.code === code).id;

test('a member without a base currency reads EUR everywhere, in a group whose first account is in USD', async (t) => {
  const server = await start();
  t.after(() => server.close());
  const anna = api(server.origin, (await signIn(server.origin, ANNA)).body.access_token);
  const me = demoUser(ANNA).id;
  const { baseCurrency, ...rest } = (await anna('GET', `/users/${me}/preferences`)).body;
  assert.equal(baseCurrency, 'EUR', 'the demo chose one');
  assert.equal((await anna('PUT', `/users/${me}/preferences`, rest)).status, 204);
  assert.equal((await anna('GET', `/users/${me}/preferences`)).body.baseCurrency, undefined, 'now none');

  const group = (await anna('POST', '/groups', { name: 'Dollars' })).body;
  const account = newId();
  assert.equal((await anna('POST', `/groups/${group.id}/transactionAccounts`, {
    id: account, groupId: group.id, currencyId: currencyId('USD'), name: 'Checking', description: '',
  })).status, 200);
  const day = '2026-03-02';
  assert.equal((await anna('POST', '/transactions', {
    id: newId(), groupId: group.id, transactionAccountId: account, forDate: day, subject: 'Groceries', amount: -20, notes: '', isHidden: false, tags: [],
  })).status, 200);
  assert.equal((await anna('POST', `/groups/${group.id}/limits`, {
    id: newId(), groupId: group.id, name: 'Food', amountLimit: 100, triggerPercentage: 80, startDate: '2026-03-01',
    endDate: '2026-03-31', scope: 'group', type: 'monthly', transactionAccountIds: [], tagIds: [],
  })).status, 200);

  const range = `from=${day}&to=${day}`;
  // [where, what it answers in]
  const cases = [
    ['the events PDF', async () => (/Totals in (\w+)/u.exec(pdfText((await anna('GET', `/groups/${group.id}/reporting/events/pdf?${range}`)).bytes)) ?? [])[1]],
    ['the overview report', async () => (await anna('GET', `/groups/${group.id}/reporting/overview?${range}`)).body.baseCurrencyCode],
    ['the dashboard', async () => (await anna('GET', `/users/${me}/dashboard?groupId=${group.id}&year=2026&month=3&tzOffsetMinutes=0`)).body.baseCurrency],
    ['the calendar', async () => (await anna('GET', `/groups/${group.id}/calendar?view=month&year=2026&month=3`)).body.baseCurrencyCode],
    ['the budget, kept in its saver\'s currency', async () => server.store.state.limits.find((l) => l.groupId === group.id).currency],
  ];
  for (const [where, answer] of cases) assert.equal(await answer(), 'EUR', where);
});

// The bounds the app keeps: money below 10^15 in magnitude, a budget limit above zero, and
// reports of up to ten years on any day the calendar has.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import {
  start, signIn, api, ANNA, seed, newId, ROOT,
} from './helpers.js';
import { assertListError } from './records.js';

const home = seed.groups.find((g) => g.name === 'Household');
const [checking, cash] = seed.accounts.filter((a) => a.groupId === home.id);
const annaId = seed.users.find((u) => u.email === ANNA).id;

let server;
let anna;

before(async () => {
  server = await start();
  anna = api(server.origin, (await signIn(server.origin, ANNA)).body.access_token);
});
after(async () => { await server.close(); });

const event = (amount, extra = {}) => ({
  id: newId(), groupId: home.id, transactionAccountId: checking.id, forDate: '2031-05-05', subject: 'Bounds', amount, notes: '',
  isHidden: false, tags: [], ...extra,
});
const transfer = (amount, destinationAmount) => ({
  id: newId(), groupId: home.id, sourceAccountId: checking.id, destinationAccountId: cash.id, amount, destinationAmount,
  forDate: '2031-05-05', notes: '', isHidden: false, tags: [],
});
const budget = (amountLimit) => ({
  id: newId(), groupId: home.id, name: 'Bounds', amountLimit, triggerPercentage: 80, startDate: '2031-05-01', endDate: '2031-05-01',
  scope: 'group', type: 'monthly', transactionAccountIds: [], tagIds: [],
});

describe('money bounds', () => {
  // [what, method, path, body, status, the failing field]
  const cases = [
    ['an amount of -1e303', 'POST', '/transactions', event(-1e303), 400, 'invalid_amount'],
    ['an amount of 1e303', 'POST', '/transactions', event(1e303), 400, 'invalid_amount'],
    ['an amount of 1e15', 'POST', '/transactions', event(1e15), 400, 'invalid_amount'],
    ['an amount of -1e15', 'POST', '/transactions', event(-1e15), 400, 'invalid_amount'],
    ['a discount of 1e303', 'POST', '/transactions', event(-5, { discount: { amount: 1e303 } }), 400, 'invalid_discount'],
    ['a transfer of 1e303', 'POST', '/transactions/transfer', transfer(1e303), 400, 'invalid_amount'],
    ['a transfer arriving as 1e15', 'POST', '/transactions/transfer', transfer(5, 1e15), 400, 'invalid_destinationAmount'],
    ['a limit of 0', 'POST', `/groups/${home.id}/limits`, budget(0), 400, 'invalid_amountLimit'],
    ['a limit of 1e15', 'POST', `/groups/${home.id}/limits`, budget(1e15), 400, 'invalid_amountLimit'],
    ['an amount of 999999999999999', 'POST', '/transactions', event(999999999999999), 200],
    ['an amount of -999999999999999', 'POST', '/transactions', event(-999999999999999), 200],
    ['a limit of 999999999999999', 'POST', `/groups/${home.id}/limits`, budget(999999999999999), 200],
  ];
  for (const [what, method, where, body, status, code] of cases) {
    test(`${what}: ${status}`, async () => {
      const r = await anna(method, where, body);
      assert.equal(r.status, status, JSON.stringify(r.body));
      if (status === 400) {
        assertListError(r.body);
        assert.deepEqual(r.body.map((f) => f.errorCode), [code]);
      }
    });
  }

  test('a receipt commit bounds its amounts too', async () => {
    const photo = readFileSync(path.join(ROOT, 'data', 'receipts', 'groceries.jpg'));
    const scanId = randomUUID();
    const boundary = `----pennafor${randomUUID()}`;
    const body = Buffer.concat([
      Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="scanId"\r\n\r\n${scanId}\r\n`),
      Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="groupId"\r\n\r\n${home.id}\r\n`),
      Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="segments"; filename="a.jpg"\r\nContent-Type: image/jpeg\r\n\r\n`),
      photo, Buffer.from(`\r\n--${boundary}--\r\n`),
    ]);
    assert.equal((await anna('POST', '/receipt-scans', new Uint8Array(body), { 'content-type': `multipart/form-data; boundary=${boundary}` })).status, 200);
    const line = (amount, receiptAmount = 1) => ({
      id: randomUUID(), subject: 'Line', amount, receiptAmount, forDate: '2031-05-05', notes: '', transactionAccountId: checking.id, tags: [], isHidden: false,
    });
    for (const [commit, code] of [
      [{ events: [line(-1e303)] }, 'invalid_events'],
      [{ events: [line(-1, 1e15)] }, 'invalid_events'],
      [{ events: [line(-1)], chargedAmount: -1e303 }, 'invalid_chargedAmount'],
    ]) {
      const r = await anna('POST', `/receipt-scans/${scanId}/commit`, { groupId: home.id, newTags: [], newAccounts: [], ...commit });
      assert.equal(r.status, 400, JSON.stringify(commit));
      assert.deepEqual(r.body.map((f) => f.errorCode), [code]);
    }
  });

  test('with the largest amounts stored, every figure is still a number', async () => {
    const figures = [
      (await anna('GET', `/groups/${home.id}/reporting/overview?from=2031-05-01&to=2031-05-31`)).body.balance,
      (await anna('GET', `/groups/${home.id}/calendar?view=month&year=2031&month=5`)).body.outgo,
      ...(await anna('GET', `/groups/${home.id}/transactionAccounts`)).body.map((a) => a.lifetimeBalance),
      ...(await anna('GET', `/groups/${home.id}/limits`)).body.map((l) => l.currentPercentage),
      (await anna('GET', `/users/${annaId}/dashboard?groupId=${home.id}&year=2026&month=12&tzOffsetMinutes=0`)).body.totalSpending,
    ];
    assert.ok(figures.every(Number.isFinite), JSON.stringify(figures));
  });
});

describe('report periods near the end of the calendar', () => {
  // [from, to, status]
  const cases = [
    ['9989-01-01', '9989-12-31', 200],
    ['9990-01-01', '9990-12-31', 200],
    ['9999-01-01', '9999-12-31', 200],
    ['9989-12-31', '9999-12-31', 200],
    ['9989-12-30', '9999-12-31', 400],
    ['2016-02-29', '2026-02-28', 200],
    ['2016-02-29', '2026-03-01', 400],
  ];
  for (const [from, to, status] of cases) {
    test(`${from} to ${to}: ${status}`, async () => {
      for (const report of ['overview', `tags/${seed.tags.find((t) => t.groupId === home.id).id}/info`]) {
        const r = await anna('GET', `/groups/${home.id}/reporting/${report}?from=${from}&to=${to}&measure=outgo`);
        assert.equal(r.status, status, `${report}: ${JSON.stringify(r.body).slice(0, 200)}`);
        if (status === 400) assert.deepEqual(r.body, [{ errorCode: 'invalid_to', errorMessage: 'A report covers at most ten years.' }]);
      }
    });
  }
});

// An event or a saved receipt of a group the caller is not in is answered exactly as an id that
// names nothing: nobody outside a group, a member who left it included, can tell which of its
// events or receipts exist.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  start, signIn, api, ANNA, BEN, seed, newId, demoUser,
} from './helpers.js';

const EMIL = 'emil@pennafor.test';
const home = seed.groups.find((g) => g.name === 'Household');
const event = seed.events.find((e) => e.groupId === home.id && !e.isHidden && !e.transferId);
const leg = seed.events.find((e) => e.groupId === home.id && !e.isHidden && e.transferId);
const scanId = seed.events.find((e) => e.groupId === home.id && e.receiptScanId).receiptScanId;
// Each caller's own group (Ben: Lake trip, whose admin he is; Emil: Flat share, his own).
const own = {
  [BEN]: { group: seed.groups.find((g) => g.name === 'Lake trip 2027') },
  [EMIL]: { group: seed.groups.find((g) => g.name === 'Flat share') },
};

let server;
const as = {};

before(async () => {
  server = await start();
  for (const email of [ANNA, BEN, EMIL]) as[email] = api(server.origin, (await signIn(server.origin, email)).body.access_token);
  // Two accounts in each caller's own group, for a transfer of their own.
  for (const who of [BEN, EMIL]) {
    const { group } = own[who];
    const first = seed.accounts.find((a) => a.groupId === group.id);
    const second = newId();
    const made = await as[who]('POST', `/groups/${group.id}/transactionAccounts`, {
      id: second, groupId: group.id, currencyId: first.currencyId, name: 'Second', description: '',
    });
    assert.equal(made.status, 200);
    own[who].accounts = [first.id, second];
  }
  // Ben is removed from Household: a member who left it.
  assert.equal((await as[ANNA]('DELETE', `/groups/${home.id}/users/${demoUser(BEN).id}`)).status, 204);
});
after(async () => { await server.close(); });

const eventBody = (who, id) => ({
  id, groupId: own[who].group.id, transactionAccountId: own[who].accounts[0], forDate: '2026-12-11', subject: 'Probe', amount: -1, notes: '',
  isHidden: false, tags: [],
});
const transferBody = (who, debitId) => ({
  debitId, groupId: own[who].group.id, sourceAccountId: own[who].accounts[0], destinationAccountId: own[who].accounts[1], amount: 1,
  forDate: '2026-12-11', notes: '', isHidden: false, tags: [],
});

// Each route that names an event (or a saved receipt) by id alone: the request for `id` by `who`,
// and the Household id it is tried with.
const ROUTES = [
  ['GET /transactions/{id}', event.id, (who, id) => ['GET', `/transactions/${id}`]],
  ['DELETE /transactions/{id}', event.id, (who, id) => ['DELETE', `/transactions/${id}`]],
  ['DELETE /transactions/{id} of a transfer leg', leg.id, (who, id) => ['DELETE', `/transactions/${id}`]],
  ['PUT /transactions', event.id, (who, id) => ['PUT', '/transactions', eventBody(who, id)]],
  ['PUT /transactions/transfer', leg.id, (who, id) => ['PUT', '/transactions/transfer', transferBody(who, id)]],
  ['GET /receipt-scans/{id}/events', scanId, (who, id) => ['GET', `/receipt-scans/${id}/events`]],
  ['DELETE /receipt-scans/{id}/events', scanId, (who, id) => ['DELETE', `/receipt-scans/${id}/events`]],
  ['PUT /receipt-scans/{id}/events', scanId, (who, id) => ['PUT', `/receipt-scans/${id}/events`, { events: [] }]],
];

for (const [who, caller] of [[BEN, 'a member who left Household'], [EMIL, 'a stranger to Household']]) {
  for (const [what, householdId, request] of ROUTES) {
    test(`${what} by ${caller}: a Household id is answered as an unknown one`, async () => {
      const answer = await as[who](...request(who, householdId));
      const none = await as[who](...request(who, newId()));
      assert.equal(answer.status, 404, answer.text);
      assert.deepEqual(answer.body, none.body);
      // Nothing of Household changed.
      assert.equal((await as[ANNA]('GET', `/transactions/${event.id}`)).body.subject, event.subject);
      assert.equal((await as[ANNA]('GET', `/transactions/${leg.id}`)).status, 200);
      assert.equal((await as[ANNA]('GET', `/receipt-scans/${scanId}/events`)).status, 200);
    });
  }
}

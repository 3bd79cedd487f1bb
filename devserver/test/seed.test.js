// The demo data holds together as the app reads it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import {
  start, signIn, api, ANNA, seed,
} from './helpers.js';

// The other leg of a transfer as the app finds it among a group's events: the event made at the
// same moment whose account and transfer accounts cross this leg's.
function counterparts(leg, events) {
  const outgoing = leg.amount < 0 && leg.transferToAccountId;
  return events.filter((e) => e.id !== leg.id && e.createdOn === leg.createdOn && (outgoing
    ? e.transactionAccountId === leg.transferToAccountId && e.transferFromAccountId === leg.transactionAccountId
    : e.transactionAccountId === leg.transferFromAccountId && e.transferToAccountId === leg.transactionAccountId));
}

test('each demo transfer leg finds its other leg as the app finds it, made at the same moment', () => {
  const legs = seed.events.filter((e) => e.transferId);
  assert.ok(legs.length >= 24, 'a transfer a month');
  for (const leg of legs) {
    const found = counterparts(leg, seed.events.filter((e) => e.groupId === leg.groupId));
    assert.deepEqual(found.map((e) => e.transferId), [leg.transferId], `${leg.forDate} ${leg.amount}`);
  }
});

test("the service's transfer route makes both legs at one moment, as the demo's are", async (t) => {
  const server = await start();
  t.after(() => server.close());
  const anna = api(server.origin, (await signIn(server.origin, ANNA)).body.access_token);
  const home = seed.groups.find((g) => g.name === 'Household');
  const [checking, cash] = seed.accounts.filter((a) => a.groupId === home.id);
  const made = await anna('POST', '/transactions/transfer', {
    id: randomUUID(), groupId: home.id, sourceAccountId: checking.id, destinationAccountId: cash.id, amount: 80, forDate: '2026-12-02',
    notes: '', isHidden: false, tags: [],
  });
  assert.equal(made.status, 200);
  const [debit, credit] = await Promise.all([made.body.debitId, made.body.creditId].map((id) => anna('GET', `/transactions/${id}`)));
  assert.ok(debit.body.createdOn);
  assert.equal(credit.body.createdOn, debit.body.createdOn);
});

// "Block" declines an invitation and stops its inviter from inviting that person again, to
// any group; everyone else may still invite them, and a plain decline stops nobody.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { start, signIn, api, ANNA, BEN, seed } from './helpers.js';
import { assertObjectError } from './records.js';

const EMIL = 'emil@pennafor.test';
const home = seed.groups.find((g) => g.name === 'Household');
const personal = seed.groups.find((g) => g.name === 'Anna personal');
const trip = seed.groups.find((g) => g.name === 'Lake trip 2027');

let server;
const as = {};

before(async () => {
  server = await start();
  for (const email of [ANNA, BEN, EMIL]) as[email] = api(server.origin, (await signIn(server.origin, email)).body.access_token);
});
after(async () => { await server.close(); });

async function invite(inviter, groupId, email) {
  return as[inviter]('POST', `/groups/${groupId}/invitations`, { email, role: 'contributor' });
}
async function answer(invitation, { accept = false, block = false }) {
  const r = await as[EMIL]('POST', `/invitations/${invitation.id}/respond`, { accept, block });
  assert.equal(r.status, 204);
}

test('a blocked inviter cannot invite that person again; others and declined inviters can', async () => {
  const first = await invite(BEN, trip.id, EMIL);
  assert.equal(first.status, 200);
  await answer(first.body, { block: true });
  const declined = await invite(ANNA, personal.id, EMIL);
  assert.equal(declined.status, 200);
  await answer(declined.body, {});
  const skiTrip = (await as[BEN]('POST', '/groups', { name: 'Ski trip' })).body;

  // [inviter, group, invitee, status]
  const cases = [
    [BEN, trip.id, EMIL, 403],
    [BEN, skiTrip.id, EMIL, 403],
    [BEN, trip.id, ' Emil@Pennafor.TEST ', 403],
    [ANNA, home.id, EMIL, 200],
    [ANNA, personal.id, EMIL, 200],
    [BEN, trip.id, 'dora@pennafor.test', 200],
  ];
  for (const [inviter, groupId, email, status] of cases) {
    const r = await invite(inviter, groupId, email);
    assert.equal(r.status, status, `${inviter} invites ${email} to ${groupId}`);
    if (status === 403) {
      assertObjectError(r.body);
      assert.equal(r.body.error, 'forbidden');
    }
  }
  const pending = (await as[EMIL]('GET', '/invitations/pending')).body;
  assert.deepEqual(pending.map((i) => i.groupId).sort(), [home.id, personal.id].sort(), 'only the allowed invitations wait');
  const blocked = (await as[BEN]('GET', `/groups/${trip.id}/invitations`)).body.find((i) => i.id === first.body.id);
  assert.equal(blocked.status, 'blocked');
});

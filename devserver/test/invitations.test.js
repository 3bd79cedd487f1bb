// "Block" declines an invitation and stops its inviter from inviting that person again, to
// any group, withdrawing the inviter's other invitations to them; everyone else may still invite
// them, and a plain decline stops nobody.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { HubConnectionBuilder, HttpTransportType, LogLevel } from '@microsoft/signalr';
import {
  start, signIn, api, ANNA, BEN, seed, WAIT_LIMIT_MS,
} from './helpers.js';
import { A } from '../src/rules.js';
import { assertObjectError } from './records.js';

const EMIL = 'emil@pennafor.test';
const DORA = 'dora@pennafor.test';
const home = seed.groups.find((g) => g.name === 'Household');
const personal = seed.groups.find((g) => g.name === 'Anna personal');
const trip = seed.groups.find((g) => g.name === 'Lake trip 2027');

let server;
const as = {};
const tokens = {};

before(async () => {
  server = await start();
  for (const email of [ANNA, BEN, EMIL, DORA]) {
    tokens[email] = (await signIn(server.origin, email)).body.access_token;
    as[email] = api(server.origin, tokens[email]);
  }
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

test("blocking withdraws the inviter's other invitations to that person, each as a withdrawal does", async (t) => {
  // Dora's app on the hub, hearing what is withdrawn.
  const hub = new HubConnectionBuilder()
    .withUrl(`${server.origin}/hubs/notifications`, { accessTokenFactory: () => tokens[DORA], transport: HttpTransportType.WebSockets })
    .configureLogging(LogLevel.None).build();
  t.after(() => hub.stop());
  const withdrawn = [];
  hub.on('change', (a) => { if (a.action === A.notificationsWithdrawn) withdrawn.push(a.subjectEntityId); });
  await hub.start();
  const heard = async (id) => {
    const deadline = Date.now() + WAIT_LIMIT_MS;
    while (!withdrawn.includes(id)) {
      assert.ok(Date.now() < deadline, `Dora's app was not told that ${id} was withdrawn`);
      await new Promise((resolve) => { setTimeout(resolve, 10); });
    }
  };

  // The seed's invitation of Dora to the household is Anna's; Ben's are another inviter's.
  const seeded = (await as[DORA]('GET', '/invitations/pending')).body.find((i) => i.groupId === home.id);
  assert.equal(seeded.invitedByUser.email, ANNA);
  const groupOf = async (email, name) => (await as[email]('POST', '/groups', { name })).body.id;
  const bens = (await invite(BEN, await groupOf(BEN, 'Sailing'), DORA)).body;
  const others = (await as[DORA]('GET', '/invitations/pending')).body.filter((i) => i.invitedByUser.id !== seeded.invitedByUser.id);
  // [how Anna's invitation ends, what ends it]
  const cases = [
    ['Anna withdraws it', (inv) => as[ANNA]('DELETE', `/groups/${inv.groupId}/invitations/${inv.id}`)],
    ['Dora blocks another of Anna\'s', () => as[DORA]('POST', `/invitations/${seeded.id}/respond`, { accept: false, block: true })],
  ];
  for (const [how, end] of cases) {
    const inv = (await invite(ANNA, await groupOf(ANNA, how), DORA)).body;
    const notices = async () => (await as[DORA]('GET', '/notifications/paged?pageIndex=0&pageSize=100')).body.filter((n) => n.subjectEntityId === inv.id);
    assert.equal((await notices()).length, 1, `${how}: Dora was told of it`);
    assert.equal((await end(inv)).status, 204, how);
    const pending = (await as[DORA]('GET', '/invitations/pending')).body;
    assert.ok(!pending.some((i) => i.id === inv.id), `${how}: no longer waits for Dora`);
    assert.ok(!(await as[ANNA]('GET', `/groups/${inv.groupId}/invitations`)).body.some((i) => i.id === inv.id), `${how}: gone from the group's list`);
    assert.deepEqual(await notices(), [], `${how}: its notification is dismissed`);
    await heard(inv.id);
  }
  const pending = (await as[DORA]('GET', '/invitations/pending')).body;
  assert.ok(others.some((i) => i.id === bens.id));
  assert.deepEqual(pending, others, "another inviter's invitations still wait");
  const blocked = (await as[ANNA]('GET', `/groups/${home.id}/invitations`)).body.find((i) => i.id === seeded.id);
  assert.equal(blocked.status, 'blocked', 'the blocked one stays, as blocked');
  assert.ok(!withdrawn.includes(seeded.id) && !others.some((i) => withdrawn.includes(i.id)));
});

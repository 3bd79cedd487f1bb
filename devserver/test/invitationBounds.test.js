// What one member can make others carry is bounded: the groups a member belongs to, the
// invitations waiting for one person, one inviter's share of those, and the invitations one
// member has sent and are still open. At a
// bound the request goes through; one beyond it is a conflict (409, never a 400: the app would
// take a 400 on an answer as "no longer valid" and drop the invitation) that stores nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { start, signIn, api, ANNA, BEN, seed, newId } from './helpers.js';
import {
  MAX_GROUPS_PER_MEMBER, MAX_PENDING_INVITATIONS_PER_INVITEE, MAX_PENDING_INVITATIONS_PER_INVITER,
  MAX_PENDING_INVITATIONS_PER_INVITER_AND_INVITEE, TOO_MANY_GROUPS, TOO_MANY_INVITATIONS_FOR_INVITEE, TOO_MANY_INVITATIONS_SENT,
  TOO_MANY_INVITATIONS_TO_INVITEE,
} from '../src/rules.js';

const DORA = 'dora@pennafor.test';
const home = seed.groups.find((g) => g.name === 'Household');
const trip = seed.groups.find((g) => g.name === 'Lake trip 2027');
const userId = (email) => seed.users.find((u) => u.email === email).id;

let server;
let s;
const as = {};

before(async () => {
  server = await start();
  s = server.store.state;
  for (const email of [ANNA, BEN, DORA]) as[email] = api(server.origin, (await signIn(server.origin, email)).body.access_token);
});
after(async () => { await server.close(); });

// What a refused request must leave as it was.
const stored = () => ({
  groups: s.groups.length, memberships: s.memberships.length, invitations: s.invitations.length, notifications: s.notifications.length,
});
function assertConflict(r, code, message) {
  assert.equal(r.status, 409, JSON.stringify(r.body));
  assert.deepEqual(r.body, [{ errorCode: code, errorMessage: message }]);
}
const filler = (extra) => ({
  id: newId(), groupId: newId(), invitedByUserId: newId(), inviteeEmail: 'someone@pennafor.test', role: 'contributor',
  status: 'pending', createdOn: '2026-01-01T00:00:00Z', ...extra,
});
const invite = (inviter, groupId, email) => as[inviter]('POST', `/groups/${groupId}/invitations`, { email, role: 'contributor' });

test(`a member belongs to at most ${MAX_GROUPS_PER_MEMBER} groups, made or joined`, async () => {
  const dora = as[DORA];
  const waiting = (await dora('GET', '/invitations/pending')).body;
  assert.equal(waiting.length, 1, 'the seed invites Dora to the household');
  // Groups of others that are gone do not count.
  s.memberships.push({ id: newId(), userId: userId(DORA), groupId: newId(), role: 'admin', addedOn: '2026-01-01T00:00:00Z' });
  for (let i = 0; i < MAX_GROUPS_PER_MEMBER - 1; ++i) {
    const g = { id: newId(), name: `Filler ${i}`, createdOn: '2026-01-01T00:00:00Z' };
    s.groups.push(g);
    s.memberships.push({ id: newId(), userId: userId(DORA), groupId: g.id, role: 'admin', addedOn: g.createdOn });
  }
  const last = await dora('POST', '/groups', { name: 'The last one' });
  assert.equal(last.status, 200, 'at the bound');
  assert.equal((await dora('GET', '/groups/my')).body.length, MAX_GROUPS_PER_MEMBER);

  const before = stored();
  assertConflict(await dora('POST', '/groups', { name: 'One too many' }), 'too_many_groups', TOO_MANY_GROUPS);
  assertConflict(await dora('POST', `/invitations/${waiting[0].id}/respond`, { accept: true, block: false }), 'too_many_groups', TOO_MANY_GROUPS);
  assert.deepEqual(stored(), before, 'nothing stored, nobody told');
  assert.deepEqual((await dora('GET', '/invitations/pending')).body, waiting, 'the invitation stays open');
  assert.equal((await dora('GET', '/groups/my')).body.length, MAX_GROUPS_PER_MEMBER);

  // Room made is room to use.
  assert.equal((await dora('POST', `/groups/${last.body.id}/leave`)).status, 204);
  assert.equal((await dora('POST', `/invitations/${waiting[0].id}/respond`, { accept: true, block: false })).status, 204);
  assert.ok((await dora('GET', '/groups/my')).body.some((g) => g.id === home.id));
});

test(`at most ${MAX_PENDING_INVITATIONS_PER_INVITEE} invitations wait for one person`, async () => {
  const address = 'flood@pennafor.test';
  s.invitations.push(
    ...Array.from({ length: MAX_PENDING_INVITATIONS_PER_INVITEE - 1 }, (_, i) => filler({ inviteeEmail: i % 2 ? address : 'Flood@Pennafor.test' })),
    // Answered ones are no burden.
    ...['declined', 'accepted', 'blocked'].map((status) => filler({ inviteeEmail: address, status })),
  );
  assert.equal((await invite(ANNA, home.id, address)).status, 200, 'at the bound');

  const before = stored();
  assertConflict(await invite(BEN, trip.id, ` ${address.toUpperCase()} `), 'too_many_invitations_for_invitee', TOO_MANY_INVITATIONS_FOR_INVITEE);
  assert.deepEqual(stored(), before);

  const sent = (await as[ANNA]('GET', `/groups/${home.id}/invitations`)).body.find((i) => i.inviteeEmail === address);
  assert.equal((await as[ANNA]('DELETE', `/groups/${home.id}/invitations/${sent.id}`)).status, 204);
  assert.equal((await invite(BEN, trip.id, address)).status, 200, 'a withdrawn one makes room');
});

test(`one inviter has at most ${MAX_PENDING_INVITATIONS_PER_INVITER_AND_INVITEE} invitations waiting for one person`, async () => {
  const address = 'popular@pennafor.test';
  const anna = userId(ANNA);
  assert.ok(MAX_PENDING_INVITATIONS_PER_INVITER_AND_INVITEE < MAX_PENDING_INVITATIONS_PER_INVITEE, 'others keep room to invite');
  // Anna's invitations from groups of her own, some under the address written otherwise; answered
  // ones are no burden (a blocked one would stop her altogether), nor are other inviters'.
  s.invitations.push(
    ...Array.from({ length: MAX_PENDING_INVITATIONS_PER_INVITER_AND_INVITEE - 1 }, (_, i) => filler({ invitedByUserId: anna, inviteeEmail: i % 2 ? address : 'Popular@Pennafor.test' })),
    ...['declined', 'accepted'].map((status) => filler({ invitedByUserId: anna, inviteeEmail: address, status })),
    ...Array.from({ length: 5 }, () => filler({ inviteeEmail: address })),
  );
  assert.equal((await invite(ANNA, home.id, address)).status, 200, 'at the bound');

  const club = (await as[ANNA]('POST', '/groups', { name: 'Book club' })).body;
  const before = stored();
  assertConflict(await invite(ANNA, club.id, ` ${address.toUpperCase()} `), 'too_many_invitations_to_invitee', TOO_MANY_INVITATIONS_TO_INVITEE);
  assert.deepEqual(stored(), before);
  assert.equal((await invite(BEN, trip.id, address)).status, 200, 'others still invite');
  assert.equal((await invite(ANNA, club.id, 'someone.else@pennafor.test')).status, 200, 'she still invites others');

  const sent = (await as[ANNA]('GET', `/groups/${home.id}/invitations`)).body.find((i) => i.inviteeEmail === address);
  assert.equal((await as[ANNA]('DELETE', `/groups/${home.id}/invitations/${sent.id}`)).status, 204);
  assert.equal((await invite(ANNA, club.id, address)).status, 200, 'a withdrawn one makes room');
});

test(`a member has at most ${MAX_PENDING_INVITATIONS_PER_INVITER} invitations open`, async () => {
  const ben = userId(BEN);
  const open = s.invitations.filter((i) => i.invitedByUserId === ben && i.status === 'pending').length;
  s.invitations.push(
    ...Array.from({ length: MAX_PENDING_INVITATIONS_PER_INVITER - 1 - open }, (_, i) => filler({ invitedByUserId: ben, inviteeEmail: `guest${i}@pennafor.test` })),
    ...['declined', 'accepted', 'blocked'].map((status) => filler({ invitedByUserId: ben, status })),
  );
  assert.equal((await invite(BEN, trip.id, 'last@pennafor.test')).status, 200, 'at the bound');

  const before = stored();
  assertConflict(await invite(BEN, trip.id, 'one.more@pennafor.test'), 'too_many_invitations_sent', TOO_MANY_INVITATIONS_SENT);
  assert.deepEqual(stored(), before);
  assert.equal((await invite(ANNA, home.id, 'one.more@pennafor.test')).status, 200, 'others still invite');
});

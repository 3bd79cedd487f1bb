// No member can lock a group's budgets: a member's individual budgets (seen, changed and deleted by
// their creator alone) go when the member leaves the group, is removed or deletes the account;
// inside the group's bound they have a room of their own and each member a smaller one, so that
// the budgets the group shares always keep room; a budget made individual by PUT needs room too.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  start, spawnServer, stopChild, signIn, api, ANNA, BEN, CLARA, seed, newId, demoUser,
} from './helpers.js';
import { assertListError } from './records.js';
import { readStored } from '../src/store.js';
import {
  limitFiguresOfGroup, today, MAX_INDIVIDUAL_LIMITS_PER_GROUP, MAX_INDIVIDUAL_LIMITS_PER_MEMBER, MAX_LIMITS_PER_GROUP,
} from '../src/limits.js';

const home = seed.groups.find((g) => g.name === 'Household');
const limitsPath = `/groups/${home.id}/limits`;
const benId = demoUser(BEN).id;
// Ben's shared budget of the seed.
const bensShared = seed.limits.find((l) => l.groupId === home.id && l.scope === 'group' && l.createdByUserId === benId);

const budget = (scope, name) => ({
  id: newId(), groupId: home.id, name, amountLimit: 500, triggerPercentage: 80, startDate: '2026-01-01', endDate: '2026-01-01',
  scope, type: 'monthly', transactionAccountIds: [], tagIds: [],
});
// The message of a refused budget, checked to be the list error of too_many_limits.
function refusal(r) {
  assert.equal(r.status, 400, r.text);
  assertListError(r.body);
  assert.equal(r.body.length, 1);
  assert.equal(r.body[0].errorCode, 'too_many_limits');
  return r.body[0].errorMessage;
}
// `call` makes budgets of `scope` until one is refused: how many it made, and the refusal.
async function fill(call, scope) {
  for (let made = 0; ; made += 1) {
    const r = await call('POST', limitsPath, budget(scope, `${scope} ${made}`));
    if (r.status !== 200) return { made, message: refusal(r) };
    assert.ok(made < MAX_LIMITS_PER_GROUP, 'refused within the bound');
  }
}
const MEMBER_FULL = `You have ${MAX_INDIVIDUAL_LIMITS_PER_MEMBER} individual budgets in this group, as many as one member can have.`;
const bensIndividual = (limits) => limits.filter((l) => l.groupId === home.id && l.scope === 'individual' && l.createdByUserId === benId);

// Each row: what becomes of Ben once his individual budgets fill his room in Household, and how
// many of them are left.
const ROWS = [
  ['Ben still a member', async ({ ben }) => ben('GET', limitsPath), MAX_INDIVIDUAL_LIMITS_PER_MEMBER],
  ['Ben removed by the admin', async ({ anna }) => anna('DELETE', `/groups/${home.id}/users/${benId}`), 0],
  ['Ben left the group', async ({ ben }) => ben('POST', `/groups/${home.id}/leave`), 0],
  ['Ben deleted his account', async ({ ben }) => ben('DELETE', '/users/me'), 0],
  ['Ben made his shared budget individual by PUT', async ({ ben }) => {
    const r = await ben('PUT', limitsPath, { ...budget('individual', bensShared.name), id: bensShared.id });
    assert.equal(refusal(r), MEMBER_FULL, 'the PUT is refused, naming his room');
    return ben('GET', limitsPath);
  }, MAX_INDIVIDUAL_LIMITS_PER_MEMBER],
];

for (const [what, change, left] of ROWS) {
  test(`${what}: the admin can still create a group budget, and what was answered is what a restart after kill -9 finds`, async (t) => {
    const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-rooms-'));
    t.after(() => rmSync(dir, { recursive: true, force: true }));
    const file = path.join(dir, 'state.json');
    let service = await spawnServer(['--port', '0', '--data', file]);
    try {
      const anna = api(service.origin, (await signIn(service.origin, ANNA)).body.access_token);
      const ben = api(service.origin, (await signIn(service.origin, BEN)).body.access_token);
      const filled = await fill(ben, 'individual');
      assert.equal(filled.message, MEMBER_FULL);
      assert.equal(bensIndividual((await ben('GET', limitsPath)).body).length, MAX_INDIVIDUAL_LIMITS_PER_MEMBER);
      const r = await change({ anna, ben });
      assert.ok(r.status < 300, `${what}: ${r.status} ${r.text}`);
      const listed = (await anna('GET', limitsPath)).body;
      // Killed the moment the change and the list are answered.
      service.child.kill('SIGKILL');
      await stopChild(service.child);
      const stored = readStored(file);
      assert.equal(bensIndividual(stored.limits).length, left, 'his individual budgets as stored');
      assert.deepEqual(stored.limits.filter((l) => l.groupId === home.id && l.scope === 'group').map((l) => l.id).sort(),
        seed.limits.filter((l) => l.groupId === home.id && l.scope === 'group').map((l) => l.id).sort(), 'the shared budgets are all kept');
      // The figures answered from the kept totals are those of a fresh count of what was stored.
      const fresh = limitFiguresOfGroup(stored, listed.map((l) => stored.limits.find((x) => x.id === l.id)), today());
      for (const l of listed) {
        const f = fresh.get(l.id);
        assert.deepEqual([l.periodStart, l.periodEnd, l.currentSpending, l.currentPercentage, l.isTriggered],
          [f.periodStart, f.periodEnd, f.currentSpending, f.currentPercentage, f.isTriggered], `${l.name} as answered`);
      }

      service = await spawnServer(['--port', '0', '--data', file]);
      const again = api(service.origin, (await signIn(service.origin, ANNA)).body.access_token);
      const shared = budget('group', 'Shared, made after');
      assert.equal((await again('POST', limitsPath, shared)).status, 200, 'the admin creates a group budget');
      assert.ok((await again('GET', limitsPath)).body.some((l) => l.id === shared.id));
    } finally {
      await stopChild(service.child);
    }
  });
}

test("the group's rooms: a member's individual budgets, all members' individual budgets, and the group's bound, each named when full", async () => {
  const service = await start();
  try {
    const [anna, ben, clara] = await Promise.all([ANNA, BEN, CLARA].map(async (email) => api(service.origin, (await signIn(service.origin, email)).body.access_token)));
    assert.equal((await anna('PUT', `/groups/${home.id}/users/${demoUser(CLARA).id}/role`, { role: 'contributor' })).status, 204);
    const seeded = seed.limits.filter((l) => l.groupId === home.id);
    const individual = (limits) => limits.filter((l) => l.scope === 'individual').length;
    // Ben and Anna fill their own rooms, Clara the rest of the group's room for individual budgets.
    for (const call of [ben, anna]) assert.equal((await fill(call, 'individual')).message, MEMBER_FULL);
    const claras = await fill(clara, 'individual');
    assert.equal(claras.made, MAX_INDIVIDUAL_LIMITS_PER_GROUP - 2 * MAX_INDIVIDUAL_LIMITS_PER_MEMBER);
    assert.equal(claras.message, `A group can have at most ${MAX_INDIVIDUAL_LIMITS_PER_GROUP} individual budgets; the rest of its ${MAX_LIMITS_PER_GROUP} are kept for shared budgets.`);
    // Every shared budget still has its room, up to the group's bound.
    const shared = await fill(clara, 'group');
    assert.equal(shared.made, MAX_LIMITS_PER_GROUP - MAX_INDIVIDUAL_LIMITS_PER_GROUP - (seeded.length - individual(seeded)));
    // Clara sees only the shared budgets and her own: the message says the others' count too.
    assert.equal(shared.message, `A group can have at most ${MAX_LIMITS_PER_GROUP} budgets, counting the individual budgets that members keep for themselves.`);
    assert.equal(service.store.state.limits.filter((l) => l.groupId === home.id).length, MAX_LIMITS_PER_GROUP);

    // A PUT that makes a shared budget individual goes into the creator's room and the group's.
    const mine = (await anna('GET', limitsPath)).body;
    const annasShared = mine.find((l) => l.scope === 'group' && l.createdByUserId === demoUser(ANNA).id);
    const asIndividual = (l) => ({ ...budget('individual', l.name), id: l.id });
    assert.equal(refusal(await anna('PUT', limitsPath, asIndividual(annasShared))), MEMBER_FULL);
    const annasOwn = mine.find((l) => l.scope === 'individual');
    assert.equal((await anna('DELETE', `${limitsPath}/${annasOwn.id}`)).status, 204);
    assert.equal((await anna('PUT', limitsPath, asIndividual(annasShared))).status, 204, 'room again: the one she deleted');
    // An admin making another member's shared budget individual: it is still theirs, in their room.
    const bens = service.store.state.limits.find((l) => l.id === bensShared.id);
    assert.equal(refusal(await anna('PUT', limitsPath, { ...asIndividual(bens), id: bens.id })),
      `Its creator has ${MAX_INDIVIDUAL_LIMITS_PER_MEMBER} individual budgets in this group, as many as one member can have.`);
    // Made shared again, an individual budget needs no more room.
    assert.equal((await anna('PUT', limitsPath, { ...budget('group', annasShared.name), id: annasShared.id })).status, 204);
    assert.equal(service.store.state.limits.filter((l) => l.groupId === home.id).length, MAX_LIMITS_PER_GROUP - 1);
  } finally {
    await service.close();
  }
});

test('budgets nobody can see or delete, kept by earlier versions (a gone member\'s individual ones, a gone group\'s), go at start', async (t) => {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-rooms-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const dataFile = path.join(dir, 'state.json');
  let service = await start({ dataFile });
  const emilId = demoUser('emil@pennafor.test').id;
  const stray = [
    { ...budget('individual', 'Of a member no longer here'), createdByUserId: emilId },
    { ...budget('group', 'Of a group no longer here'), groupId: newId(), createdByUserId: benId },
  ];
  const kept = { ...budget('individual', 'Of a member'), createdByUserId: benId };
  try {
    service.store.state.limits.push(...stray, kept); // as an earlier version left them
    await service.store.commit();
  } finally {
    await service.close();
  }
  assert.equal(readStored(dataFile).limits.length, seed.limits.length + 3);
  service = await start({ dataFile });
  try {
    const ids = (limits) => new Set(limits.map((l) => l.id));
    for (const limits of [service.store.state.limits, service.store.readBack().limits]) {
      assert.ok(!stray.some((l) => ids(limits).has(l.id)), 'the strays are gone, in memory and in the database');
      assert.ok(ids(limits).has(kept.id) && seed.limits.every((l) => ids(limits).has(l.id)), 'the others are kept');
    }
  } finally {
    await service.close();
  }
});

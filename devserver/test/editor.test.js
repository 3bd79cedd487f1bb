import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { start, signIn, api, ANNA, BEN, CLARA, seed } from './helpers.js';
import { assertListError, assertObjectError } from './records.js';

const home = seed.groups.find((g) => g.name === 'Household');
const personal = seed.groups.find((g) => g.name === 'Anna personal');

let server;
let anna; let ben; let clara;

before(async () => {
  // Suggestions look back 90 days from today: the demo data moves to end yesterday, as the
  // app's own stand-in starts it, so that the window holds the same events whatever the date.
  server = await start({ seedEndsYesterday: true });
  const tokens = await Promise.all([ANNA, BEN, CLARA].map((e) => signIn(server.origin, e)));
  [anna, ben, clara] = tokens.map((t) => api(server.origin, t.body.access_token));
});
after(async () => { await server.close(); });

describe('subject suggestions', () => {
  test('one entry per subject used twice, latest use, by rating', async () => {
    const r = await anna('GET', `/groups/${home.id}/subjectSuggestions`);
    assert.equal(r.status, 200);
    assert.ok(r.body.length > 0 && r.body.length <= 200);
    for (const item of r.body) {
      assert.deepEqual(Object.keys(item).sort(), ['amount', 'rating', 'subject', 'tagIds', 'transactionAccountId']);
      assert.ok(item.rating >= 2);
    }
    for (let i = 1; i < r.body.length; i += 1) assert.ok(r.body[i - 1].rating >= r.body[i].rating);
    assert.equal(new Set(r.body.map((x) => x.subject)).size, r.body.length);
    const top = r.body[0];
    const uses = seed.events.filter((e) => e.groupId === home.id && e.subject === top.subject && !e.transferFromAccountId && !e.transferToAccountId);
    const latest = uses.sort((a, b) => a.forDate.localeCompare(b.forDate) || a.createdOn.localeCompare(b.createdOn)).at(-1);
    assert.equal(top.amount, latest.amount);
    assert.deepEqual(top.tagIds, latest.tags);
    assert.equal(top.transactionAccountId, latest.transactionAccountId);
  });

  test('observers read, outsiders get 403, no token 401', async () => {
    assert.equal((await clara('GET', `/groups/${home.id}/subjectSuggestions`)).status, 200);
    const outsider = await ben('GET', `/groups/${personal.id}/subjectSuggestions`);
    assert.equal(outsider.status, 403);
    assertObjectError(outsider.body);
    const anonymous = await fetch(`${server.origin}/groups/${home.id}/subjectSuggestions`);
    assert.equal(anonymous.status, 401);
  });
});

describe('tag flavours', () => {
  test('a frequent subject has more than one tag combination, most used first', async () => {
    const top = (await anna('GET', `/groups/${home.id}/subjectSuggestions`)).body[0];
    const r = await anna('GET', `/groups/${home.id}/tagFlavours?subject=${encodeURIComponent(`  ${top.subject.toUpperCase()} `)}`);
    assert.equal(r.status, 200);
    assert.ok(r.body.length > 1);
    for (const f of r.body) {
      assert.deepEqual(Object.keys(f).sort(), ['lastUsedOn', 'tagIds', 'usageCount']);
      assert.deepEqual(f.tagIds, [...f.tagIds].sort());
    }
    for (let i = 1; i < r.body.length; i += 1) assert.ok(r.body[i - 1].usageCount >= r.body[i].usageCount);
  });

  test('a missing or blank subject is 400 in the validation error form; outsiders 403', async () => {
    for (const q of ['', '?subject=', '?subject=%20%20']) {
      const r = await anna('GET', `/groups/${home.id}/tagFlavours${q}`);
      assert.equal(r.status, 400, q);
      assertListError(r.body);
    }
    assert.equal((await ben('GET', `/groups/${personal.id}/tagFlavours?subject=x`)).status, 403);
  });
});

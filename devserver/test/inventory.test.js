// Accounts and tags as the Accounts & Tags screen uses them: roles, validation,
// delete pre-checks per caller, and what moves and deletes do to events.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { start, signIn, api, ANNA, BEN, CLARA, seed, newId } from './helpers.js';
import { assertListError, assertObjectError } from './records.js';
import { MAX_ACCOUNTS_PER_GROUP, MAX_TAGS_PER_GROUP } from '../src/rules.js';

const home = seed.groups.find((g) => g.name === 'Household');
const personal = seed.groups.find((g) => g.name === 'Anna personal');
const annaId = seed.users.find((u) => u.email === ANNA).id;
const homeAccounts = seed.accounts.filter((a) => a.groupId === home.id);
const checking = homeAccounts.find((a) => a.name === 'Joint checking');
const cash = homeAccounts.find((a) => a.name === 'Cash');
const travel = homeAccounts.find((a) => a.name === 'Travel card');
const oldWallet = homeAccounts.find((a) => a.name === 'Old wallet');
const savings = seed.accounts.find((a) => a.groupId === personal.id);
const annasTag = seed.tags.find((t) => t.groupId === home.id && t.createdByUserId === annaId);
const eur = seed.currencies.find((c) => c.code === 'EUR').id;

let server;
let anna; let ben; let clara;

before(async () => {
  server = await start();
  const tokens = await Promise.all([ANNA, BEN, CLARA].map((e) => signIn(server.origin, e)));
  [anna, ben, clara] = tokens.map((t) => api(server.origin, t.body.access_token));
});
after(async () => { await server.close(); });

const tagsPath = `/groups/${home.id}/tags`;
const accountsPath = `/groups/${home.id}/transactionAccounts`;
const tagBody = (overrides = {}) => ({ id: newId(), groupId: home.id, name: 'Snacks', kind: 'category', ...overrides });
const accountBody = (overrides = {}) => ({ id: newId(), groupId: home.id, currencyId: eur, name: 'Jar', description: '', ...overrides });
const errorCode = (r) => r.body?.[0]?.errorCode;

async function event(call, accountId, tags = [], { isHidden = false } = {}) {
  const body = {
    id: newId(), groupId: home.id, transactionAccountId: accountId, forDate: '2026-12-11', subject: 'Inventory test', amount: -3,
    notes: '', isHidden, tags,
  };
  assert.equal((await call('POST', '/transactions', body)).status, 200);
  return body.id;
}

describe('inventory access', () => {
  test('every inventory route answers 401 without a token', async () => {
    const stranger = api(server.origin, undefined);
    for (const [method, path, body] of [
      ['GET', tagsPath], ['POST', tagsPath, tagBody()], ['PUT', tagsPath, tagBody()],
      ['GET', `${tagsPath}/${annasTag.id}/deletePreCheck`],
      ['DELETE', `${tagsPath}/${annasTag.id}`, { id: annasTag.id, groupId: home.id, orphanStrategy: 'delete' }],
      ['GET', accountsPath], ['POST', accountsPath, accountBody()],
      ['PUT', `${accountsPath}/${cash.id}/archive`, { id: cash.id, groupId: home.id, archived: true }],
      ['GET', `${accountsPath}/${cash.id}/deletePreCheck`],
    ]) {
      const r = await stranger(method, path, body);
      assert.equal(r.status, 401, `${method} ${path}`);
      assertObjectError(r.body);
    }
  });

  test('observers may write nothing', async () => {
    for (const [method, path, body] of [
      ['POST', tagsPath, tagBody()], ['PUT', tagsPath, { ...tagBody(), id: annasTag.id }],
      ['DELETE', `${tagsPath}/${annasTag.id}`, { id: annasTag.id, groupId: home.id, orphanStrategy: 'delete' }],
      ['POST', accountsPath, accountBody()], ['PUT', accountsPath, accountBody({ id: cash.id })],
      ['PUT', `${accountsPath}/${cash.id}/archive`, { id: cash.id, groupId: home.id, archived: true }],
      ['DELETE', `${accountsPath}/${oldWallet.id}`, { id: oldWallet.id, groupId: home.id, eventStrategy: 'delete' }],
    ]) {
      assert.equal((await clara(method, path, body)).status, 403, `${method} ${path}`);
    }
  });

  test("contributors change only their own items; admins change anyone's", async () => {
    assert.equal((await ben('PUT', tagsPath, { ...tagBody(), id: annasTag.id, name: annasTag.name })).status, 403);
    assert.equal((await ben('PUT', `${accountsPath}/${checking.id}/archive`, { id: checking.id, groupId: home.id, archived: true })).status, 403);
    assert.equal((await ben('DELETE', `${tagsPath}/${annasTag.id}`, { id: annasTag.id, groupId: home.id, orphanStrategy: 'delete' })).status, 403);

    const bensTag = tagBody({ name: 'Bens' });
    assert.equal((await ben('POST', tagsPath, bensTag)).body, bensTag.id);
    assert.equal((await ben('PUT', tagsPath, { ...bensTag, name: 'Ben\u2019s' })).status, 204);
    assert.equal((await anna('PUT', tagsPath, { ...bensTag, name: 'Renamed by Anna' })).status, 204);
    assert.equal((await anna('PUT', `${accountsPath}/${cash.id}/archive`, { id: cash.id, groupId: home.id, archived: true })).status, 204);
    assert.equal((await anna('PUT', `${accountsPath}/${cash.id}/archive`, { id: cash.id, groupId: home.id, archived: false })).status, 204);
  });

  test('a create with an id already stored answers 409', async () => {
    const body = tagBody();
    assert.equal((await anna('POST', tagsPath, body)).status, 200);
    assert.equal((await anna('POST', tagsPath, body)).status, 409);
    const account = accountBody();
    assert.equal((await anna('POST', accountsPath, account)).status, 200);
    assert.equal((await anna('POST', accountsPath, account)).status, 409);
  });
});

describe('inventory validation', () => {
  test('bad bodies answer 400 with an error list', async () => {
    const moving = accountBody({ name: 'To move' });
    await anna('POST', accountsPath, moving);
    await event(anna, moving.id);
    const cases = [
      ['POST', tagsPath, tagBody({ name: '   ' }), 'invalid_name'],
      ['POST', accountsPath, accountBody({ name: '' }), 'invalid_name'],
      ['POST', accountsPath, accountBody({ currencyId: 'not-a-currency' }), 'invalid_currencyId'],
      ['POST', tagsPath, tagBody({ kind: 'colour' }), 'invalid_kind'],
      ['DELETE', `${tagsPath}/${annasTag.id}`, { id: annasTag.id, groupId: home.id, orphanStrategy: 'maybe' }, 'invalid_orphanStrategy'],
      ['DELETE', `${accountsPath}/${moving.id}`, { id: moving.id, groupId: home.id, eventStrategy: 'maybe' }, 'invalid_eventStrategy'],
      ['DELETE', `${accountsPath}/${moving.id}`, { id: moving.id, groupId: home.id, eventStrategy: 'move', moveToAccountId: oldWallet.id }, 'invalid_moveToAccountId'],
      ['DELETE', `${accountsPath}/${moving.id}`, { id: moving.id, groupId: home.id, eventStrategy: 'move', moveToAccountId: savings.id }, 'invalid_moveToAccountId'],
    ];
    for (const [method, path, body, code] of cases) {
      const r = await anna(method, path, body);
      assert.equal(r.status, 400, `${method} ${path} ${JSON.stringify(body)}`);
      assertListError(r.body);
      assert.equal(errorCode(r), code);
    }
    // Nothing was deleted by the refused requests.
    assert.ok((await anna('GET', accountsPath)).body.some((a) => a.id === moving.id));
  });

  test('a tag saved without an icon loses the one it had', async () => {
    const body = tagBody({ name: 'Fuel stops' });
    await anna('POST', tagsPath, body);
    assert.equal((await anna('PUT', tagsPath, { ...body, icon: 'fuel', isPriorityIcon: true, kind: 'shop' })).status, 204);
    let tag = (await anna('GET', tagsPath)).body.find((t) => t.id === body.id);
    assert.deepEqual([tag.icon, tag.isPriorityIcon, tag.kind], ['fuel', true, 'shop']);
    assert.equal((await anna('PUT', tagsPath, { ...body, isPriorityIcon: false, kind: 'shop' })).status, 204);
    tag = (await anna('GET', tagsPath)).body.find((t) => t.id === body.id);
    assert.equal('icon' in tag, false);
    assert.equal(tag.isPriorityIcon, false);
  });
});

describe('inventory caps', () => {
  test(`a group holds at most ${MAX_TAGS_PER_GROUP} tags and ${MAX_ACCOUNTS_PER_GROUP} accounts, archived ones too; the next is refused with a clear message`, async () => {
    const group = (await anna('POST', '/groups', { name: 'Capped' })).body;
    const s = server.store.state;
    const filler = (i) => ({ id: newId(), groupId: group.id, createdOn: '2026-01-01T00:00:00Z', createdByUserId: annaId, name: `Filler ${i}` });
    s.tags.push(...Array.from({ length: MAX_TAGS_PER_GROUP }, (_, i) => ({ ...filler(i), isPriorityIcon: false, kind: 'category' })));
    s.accounts.push(...Array.from({ length: MAX_ACCOUNTS_PER_GROUP }, (_, i) => ({
      ...filler(i), currencyId: eur, description: '', rating: 0, archived: i % 2 === 0,
    })));
    const tags = `/groups/${group.id}/tags`;
    const accounts = `/groups/${group.id}/transactionAccounts`;
    const tag = await anna('POST', tags, tagBody({ groupId: group.id }));
    assert.equal(tag.status, 400);
    assert.deepEqual(tag.body, [{ errorCode: 'too_many_tags', errorMessage: 'A group can have at most 1,000 tags. Delete one to make room.' }]);
    const account = await anna('POST', accounts, accountBody({ groupId: group.id }));
    assert.equal(account.status, 400);
    assert.deepEqual(account.body, [{
      errorCode: 'too_many_accounts', errorMessage: 'A group can have at most 200 accounts, archived ones included. Delete one to make room.',
    }]);
    // Other groups are not counted, and room made is room to use.
    assert.equal((await anna('POST', tagsPath, tagBody())).status, 200);
    const last = s.tags.find((t) => t.groupId === group.id);
    assert.equal((await anna('DELETE', `${tags}/${last.id}`, { id: last.id, groupId: group.id, orphanStrategy: 'delete' })).status, 204);
    assert.equal((await anna('POST', tags, tagBody({ groupId: group.id }))).status, 200);
  });
});

describe('inventory deletes', () => {
  test("the account pre-check asks for an admin only of other callers when it holds others' events", async () => {
    const shared = accountBody({ name: 'Shared jar' });
    await ben('POST', accountsPath, shared);
    await event(ben, shared.id);
    await event(anna, shared.id);
    await event(anna, shared.id);
    const path = `${accountsPath}/${shared.id}/deletePreCheck`;
    assert.deepEqual((await anna('GET', path)).body,
      { eventCount: 3, foreignEventCount: 1, requiresAdmin: false, hasEvents: true, isLastActiveAccount: false });
    assert.deepEqual((await ben('GET', path)).body,
      { eventCount: 3, foreignEventCount: 2, requiresAdmin: true, hasEvents: true, isLastActiveAccount: false });
    assert.equal((await ben('DELETE', `${accountsPath}/${shared.id}`, { id: shared.id, groupId: home.id, eventStrategy: 'delete' })).status, 403);
    assert.deepEqual((await anna('GET', `${accountsPath}/${oldWallet.id}/deletePreCheck`)).body,
      { eventCount: 0, foreignEventCount: 0, requiresAdmin: false, hasEvents: false, isLastActiveAccount: false });
  });

  test('moving events to an account of another currency, and deleting them', async () => {
    const moving = accountBody({ name: 'Moving out' });
    await anna('POST', accountsPath, moving);
    const moved = [await event(anna, moving.id), await event(anna, moving.id)];
    const del = await anna('DELETE', `${accountsPath}/${moving.id}`,
      { id: moving.id, groupId: home.id, eventStrategy: 'move', moveToAccountId: travel.id });
    assert.equal(del.status, 204);
    for (const id of moved) assert.equal((await anna('GET', `/transactions/${id}`)).body.transactionAccount.id, travel.id);
    assert.ok(!(await anna('GET', accountsPath)).body.some((a) => a.id === moving.id));

    const dropping = accountBody({ name: 'Dropping' });
    await anna('POST', accountsPath, dropping);
    const gone = await event(anna, dropping.id);
    assert.equal((await anna('DELETE', `${accountsPath}/${dropping.id}`, { id: dropping.id, groupId: home.id, eventStrategy: 'delete' })).status, 204);
    assert.equal((await anna('GET', `/transactions/${gone}`)).status, 404);
  });

  test('a tag delete re-tags or deletes the events that carry only that tag', async () => {
    const only = tagBody({ name: 'Only here' });
    await anna('POST', tagsPath, only);
    const lone = await event(anna, checking.id, [only.id]);
    const shared = await event(anna, checking.id, [only.id, annasTag.id]);
    assert.deepEqual((await anna('GET', `${tagsPath}/${only.id}/deletePreCheck`)).body, { orphanedEventCount: 1, hasOrphanedEvents: true });
    assert.equal((await anna('DELETE', `${tagsPath}/${only.id}`, { id: only.id, groupId: home.id, orphanStrategy: 'delete' })).status, 204);
    assert.equal((await anna('GET', `/transactions/${lone}`)).status, 404);
    assert.deepEqual((await anna('GET', `/transactions/${shared}`)).body.tags.map((t) => t.id), [annasTag.id]);
  });
});

describe("other members' hidden events in a deleted tag or account", () => {
  // The pre-check counts what the delete will act on, hidden events of others included, so the
  // warning the admin saw covers everything that goes or moves.
  const stored = (id) => server.store.state.events.find((e) => e.id === id);

  test('a tag: counted by the pre-check, then deleted or re-tagged', async () => {
    for (const strategy of ['delete', 'move']) {
      const tag = tagBody({ name: `Hidden ${newId().slice(0, 8)}` });
      assert.equal((await anna('POST', tagsPath, tag)).status, 200);
      const own = await event(anna, checking.id, [tag.id]);
      const hidden = await event(ben, checking.id, [tag.id], { isHidden: true });
      assert.equal((await anna('GET', `/transactions/${hidden}`)).status, 404, 'Anna cannot see it');
      assert.deepEqual((await anna('GET', `${tagsPath}/${tag.id}/deletePreCheck`)).body, { orphanedEventCount: 2, hasOrphanedEvents: true });
      const body = { id: tag.id, groupId: home.id, orphanStrategy: strategy, ...(strategy === 'move' ? { moveToTagId: annasTag.id } : {}) };
      assert.equal((await anna('DELETE', `${tagsPath}/${tag.id}`, body)).status, 204);
      for (const id of [own, hidden]) {
        if (strategy === 'delete') assert.equal(stored(id), undefined, strategy);
        else assert.deepEqual(stored(id).tags, [annasTag.id], strategy);
      }
    }
  });

  test('an account: counted as foreign by the pre-check, then deleted or moved', async () => {
    for (const strategy of ['delete', 'move']) {
      const jar = accountBody({ name: `Hidden ${strategy}` });
      assert.equal((await anna('POST', accountsPath, jar)).status, 200);
      const hidden = await event(ben, jar.id, [], { isHidden: true });
      assert.deepEqual((await anna('GET', `${accountsPath}/${jar.id}/deletePreCheck`)).body,
        { eventCount: 1, foreignEventCount: 1, requiresAdmin: false, hasEvents: true, isLastActiveAccount: false });
      const body = { id: jar.id, groupId: home.id, eventStrategy: strategy, ...(strategy === 'move' ? { moveToAccountId: cash.id } : {}) };
      assert.equal((await anna('DELETE', `${accountsPath}/${jar.id}`, body)).status, 204);
      if (strategy === 'delete') assert.equal(stored(hidden), undefined);
      else assert.equal(stored(hidden).transactionAccountId, cash.id);
    }
  });
});

describe('tag deletes and roles', () => {
  // [who deletes, whose events carry only the tag, strategy, status]. A contributor's own tag
  // may take its own events with it, but only an admin decides for other members' events.
  const cases = [
    ['ben', 'anna', 'delete', 403],
    ['ben', 'anna', 'move', 403],
    ['ben', 'ben', 'delete', 204],
    ['ben', 'ben', 'move', 204],
    ['anna', 'ben', 'delete', 204],
    ['anna', 'ben', 'move', 204],
  ];
  for (const [who, owner, strategy, status] of cases) {
    test(`${who} deletes Ben's tag that only ${owner}'s event carries, with "${strategy}": ${status}`, async () => {
      const callers = { anna, ben };
      const tag = tagBody({ name: `Ben's ${newId().slice(0, 8)}` });
      assert.equal((await ben('POST', tagsPath, tag)).status, 200);
      const orphan = await event(callers[owner], checking.id, [tag.id]);
      const body = { id: tag.id, groupId: home.id, orphanStrategy: strategy, ...(strategy === 'move' ? { moveToTagId: annasTag.id } : {}) };
      const r = await callers[who]('DELETE', `${tagsPath}/${tag.id}`, body);
      assert.equal(r.status, status);
      const after = await anna('GET', `/transactions/${orphan}`);
      if (status === 403) {
        assertObjectError(r.body);
        assert.match(r.body.message, /admin/);
        assert.deepEqual(after.body.tags.map((t) => t.id), [tag.id], 'the event keeps its tag');
        assert.ok((await anna('GET', tagsPath)).body.some((t) => t.id === tag.id), 'the tag stays');
        // The pre-check's record is unchanged: the client reads it as before.
        assert.deepEqual((await ben('GET', `${tagsPath}/${tag.id}/deletePreCheck`)).body, { orphanedEventCount: 1, hasOrphanedEvents: true });
      } else if (strategy === 'delete') {
        assert.equal(after.status, 404);
      } else {
        assert.deepEqual(after.body.tags.map((t) => t.id), [annasTag.id]);
      }
    });
  }

  test("a contributor's tag that other members' events carry beside other tags may go", async () => {
    const tag = tagBody({ name: `Extra ${newId().slice(0, 8)}` });
    assert.equal((await ben('POST', tagsPath, tag)).status, 200);
    const annas = await event(anna, checking.id, [tag.id, annasTag.id]);
    assert.equal((await ben('DELETE', `${tagsPath}/${tag.id}`, { id: tag.id, groupId: home.id, orphanStrategy: 'delete' })).status, 204);
    assert.deepEqual((await anna('GET', `/transactions/${annas}`)).body.tags.map((t) => t.id), [annasTag.id]);
  });
});

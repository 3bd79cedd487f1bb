import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  start, signIn, api, ANNA, BEN, CLARA, seed, newId, demoUser,
} from './helpers.js';
import { assertListError, assertObjectError } from './records.js';
import { MAX_JSON_BYTES } from '../src/http.js';

const home = seed.groups.find((g) => g.name === 'Household');
const personal = seed.groups.find((g) => g.name === 'Anna personal');
const homeAccounts = seed.accounts.filter((a) => a.groupId === home.id && !a.archived);
const homeTags = seed.tags.filter((t) => t.groupId === home.id);

let server;
let anna; let ben; let clara;

before(async () => {
  server = await start();
  const tokens = await Promise.all([ANNA, BEN, CLARA].map((e) => signIn(server.origin, e)));
  [anna, ben, clara] = tokens.map((t) => api(server.origin, t.body.access_token));
});
after(async () => { await server.close(); });

async function newEvent(who, accountId = homeAccounts[0].id) {
  const body = {
    id: newId(), groupId: home.id, transactionAccountId: accountId, forDate: '2026-12-11', subject: 'Bulk test',
    amount: -3, notes: '', isHidden: false, tags: [homeTags[0].id],
  };
  assert.equal((await who('POST', '/transactions', body)).status, 200);
  return body.id;
}

const path = `/groups/${home.id}/transactions/bulkActions`;

test('moving events changes their account at once and tells the other members', async () => {
  const ids = [await newEvent(anna), await newEvent(ben)];
  const target = homeAccounts[1];
  const before = (await ben('GET', '/notifications/paged?pageIndex=0&pageSize=200')).body.length;
  const r = await anna('POST', path, { action: 2, transactionIds: ids, targetAccountId: target.id });
  assert.equal(r.status, 204);
  for (const id of ids) assert.equal((await anna('GET', `/transactions/${id}`)).body.transactionAccount.id, target.id);
  const notes = (await ben('GET', '/notifications/paged?pageIndex=0&pageSize=200')).body;
  assert.equal(notes.length, before + 1);
  assert.ok(notes.some((n) => n.action === 104 && JSON.parse(n.payload).count === 2));
});

test('bad requests get 400 and change nothing', async () => {
  const id = await newEvent(anna);
  const foreign = seed.events.find((e) => e.groupId === personal.id);
  const archived = seed.accounts.find((a) => a.groupId === home.id && a.archived);
  const transfer = await anna('POST', '/transactions/transfer', {
    id: newId(), groupId: home.id, sourceAccountId: homeAccounts[0].id, destinationAccountId: homeAccounts[1].id, amount: 5,
    forDate: '2026-12-11', notes: '', isHidden: false, tags: [],
  });
  const bodies = [
    { action: 1, transactionIds: [id], targetAccountId: homeAccounts[1].id },
    { action: 2, transactionIds: [], targetAccountId: homeAccounts[1].id },
    { action: 2, transactionIds: [id, foreign.id], targetAccountId: homeAccounts[1].id },
    { action: 2, transactionIds: [id, transfer.body.debitId], targetAccountId: homeAccounts[1].id },
    { action: 2, transactionIds: [id], targetAccountId: newId() },
    ...(archived ? [{ action: 2, transactionIds: [id], targetAccountId: archived.id }] : []),
  ];
  for (const body of bodies) {
    const r = await anna('POST', path, body);
    assert.equal(r.status, 400, JSON.stringify(body).slice(0, 80));
    assertListError(r.body);
  }
  assert.equal((await anna('GET', `/transactions/${id}`)).body.transactionAccount.id, homeAccounts[0].id);
});

test('401 without a token; 403 for an observer or a contributor moving what it did not log', async () => {
  const annas = await newEvent(anna);
  const bens = await newEvent(ben);
  const body = { action: 2, transactionIds: [bens, annas], targetAccountId: homeAccounts[1].id };
  const bare = await fetch(server.origin + path, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  assert.equal(bare.status, 401);
  const contributor = await ben('POST', path, body);
  assert.equal(contributor.status, 403);
  assertObjectError(contributor.body);
  assert.equal((await clara('POST', path, { ...body, transactionIds: [annas] })).status, 403);
  assert.equal((await anna('GET', `/transactions/${bens}`)).body.transactionAccount.id, homeAccounts[0].id, 'all or nothing');
  assert.equal((await ben('POST', path, { ...body, transactionIds: [bens] })).status, 204);
});

test('a move takes as many events as a JSON body holds, in one request', async () => {
  const bodyOf = (ids, target) => ({ action: 2, transactionIds: ids, targetAccountId: target.id });
  const fits = (n) => Buffer.byteLength(JSON.stringify(bodyOf(Array(n).fill(newId()), homeAccounts[0]))) <= MAX_JSON_BYTES;
  let longest = 1;
  while (fits(longest * 2)) longest *= 2;
  for (let step = longest / 2; step >= 1; step /= 2) if (fits(longest + step)) longest += step;
  assert.ok(longest > 26_000, `${longest} ids fit`);
  // Anna's events, made here at once rather than one request each.
  const events = Array.from({ length: longest + 1 }, (_, i) => ({
    id: newId(), userId: demoUser(ANNA).id, groupId: home.id, transactionAccountId: homeAccounts[0].id, forDate: '2026-12-11',
    createdOn: '2026-12-11T10:00:00Z', subject: `Bulk ${i}`, amount: -1, notes: '', tags: [], isHidden: false,
  }));
  server.store.state.events.push(...events);
  server.store.reindex(); // the list was changed behind the routes' back
  const accountOf = new Map(server.store.state.events.map((e) => [e.id, e]));
  // [how many, the answer]
  const cases = [[1, 204], [500, 204], [501, 204], [2_023, 204], [longest, 204], [longest + 1, 413]];
  for (const [i, [n, status]] of cases.entries()) {
    const target = homeAccounts[1 + (i % 2)];
    const ids = events.slice(0, n).map((e) => e.id);
    const r = await anna('POST', path, bodyOf(ids, target));
    assert.equal(r.status, status, `${n} events: ${r.text?.slice(0, 200)}`);
    const moved = ids.filter((id) => accountOf.get(id).transactionAccountId === target.id).length;
    assert.equal(moved, status === 204 ? n : 0, `${n} events moved`);
    if (status !== 204) assert.equal(r.body.error ?? r.body[0]?.errorCode, 'too_large');
  }
});

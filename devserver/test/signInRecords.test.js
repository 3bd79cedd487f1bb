// The identity provider's records: a sign-out, a revocation and a refresh are stored before they
// are answered, one whose write fails changes nothing, and the records stay bounded: what expires
// goes as time passes, pending sign-ins are capped (oldest first), a sign-in keeps its newest few
// spent refresh tokens, and a write looks only at the records that changed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  start, spawnServer, stopChild, signIn, api, tokenRequest, ANNA, seed, newId, deployment,
} from './helpers.js';
import {
  IdentityRecords, IDENTITY, HINTED, MAX_SPENT_REFRESH_TOKENS,
} from '../src/adapter.js';

const home = seed.groups.find((g) => g.name === 'Household');
const account = seed.accounts.find((a) => a.groupId === home.id);
const refresh = (origin, token) => tokenRequest(origin, { grant_type: 'refresh_token', client_id: deployment.clientID, refresh_token: token });
const REALM = new URL(deployment.issuer).pathname;
const form = (fields) => ({
  method: 'POST', headers: { 'content-type': 'application/x-www-form-urlencoded' }, body: new URLSearchParams(fields).toString(),
});

// Each sends its request and says which refresh tokens the answer left usable (`works`) and which
// not (`refused`), to be checked after the service is killed the moment the answer comes.
const KILLED_AFTER = [
  ['a sign-out', async (origin, tokens) => {
    const r = await fetch(`${origin}${REALM}/protocol/openid-connect/logout`, form({ client_id: deployment.clientID, refresh_token: tokens.refresh_token }));
    assert.equal(r.status, 204);
    return { works: [], refused: [tokens.refresh_token] };
  }],
  ['a revocation', async (origin, tokens) => {
    const r = await fetch(`${origin}${REALM}/protocol/openid-connect/revoke`, form({
      client_id: deployment.clientID, token: tokens.refresh_token, token_type_hint: 'refresh_token',
    }));
    assert.equal(r.status, 200);
    return { works: [], refused: [tokens.refresh_token] };
  }],
  ['a refresh', async (origin, tokens) => {
    const r = await refresh(origin, tokens.refresh_token);
    assert.equal(r.status, 200);
    // The new token first: the spent one, used again, ends the grant (and the new token with it).
    return { works: [r.body.refresh_token], refused: [tokens.refresh_token] };
  }],
];

for (const [what, send] of KILLED_AFTER) {
  test(`${what} answered is stored: after kill -9 the moment the answer comes, the tokens are as it said`, async (t) => {
    const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-signout-'));
    t.after(() => rmSync(dir, { recursive: true, force: true }));
    const args = ['--port', '0', '--data', path.join(dir, 'state.json')];
    for (let round = 0; round < 2; round += 1) {
      let service = await spawnServer(args);
      let expected;
      try {
        const tokens = (await signIn(service.origin, ANNA)).body;
        expected = await send(service.origin, tokens);
        service.child.kill('SIGKILL');
      } finally {
        await stopChild(service.child);
      }
      service = await spawnServer(args);
      try {
        for (const token of expected.works) assert.equal((await refresh(service.origin, token)).status, 200, `round ${round}: a token the answer gave works`);
        for (const token of expected.refused) {
          const r = await refresh(service.origin, token);
          assert.equal(r.status, 400, `round ${round}: a token the answer ended is refused`);
          assert.equal(r.body.error, 'invalid_grant');
        }
      } finally {
        await stopChild(service.child);
      }
    }
  });
}

// A service keeping its state in a fresh folder, with Anna's tokens and the batches it writes.
async function withService(run) {
  const service = await start();
  try {
    const tokens = (await signIn(service.origin, ANNA)).body;
    const writes = [];
    const write = service.store.writeChanges.bind(service.store);
    service.store.writeChanges = (changes) => { writes.push(changes); return write(changes); };
    await run({ service, tokens, writes });
  } finally {
    await service.close();
  }
}

test('a refresh whose write fails answers the service\'s error, and the old refresh token still works once writes do', async () => {
  await withService(async ({ service, tokens }) => {
    const stored = JSON.stringify(service.store.readBack().identity);
    const raise = (on) => `CREATE TEMP TRIGGER refuse_${on} BEFORE ${on} ON main.records BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;`;
    await service.store.writer.exec(['INSERT', 'UPDATE', 'DELETE'].map(raise).join('\n'));
    const refused = await refresh(service.origin, tokens.refresh_token);
    assert.equal(refused.status, 500);
    assert.equal(refused.body.error, 'server_error', 'not invalid_grant: the app keeps its token and tries again');
    assert.equal(JSON.stringify(service.store.readBack().identity), stored, 'nothing of it is stored');
    assert.deepEqual(JSON.parse(JSON.stringify(service.store.state.identity)), JSON.parse(stored), 'nor kept in memory');
    await service.store.writer.exec('DROP TRIGGER refuse_INSERT; DROP TRIGGER refuse_UPDATE; DROP TRIGGER refuse_DELETE;');
    const again = await refresh(service.origin, tokens.refresh_token);
    assert.equal(again.status, 200, 'the old token works');
    assert.equal((await api(service.origin, again.body.access_token)('GET', '/users/me')).status, 200);
  });
});

test('a refresh stores its spent token and the tokens replacing it in one write', async () => {
  await withService(async ({ service, tokens, writes }) => {
    assert.equal((await refresh(service.origin, tokens.refresh_token)).status, 200);
    assert.equal(writes.length, 1);
    const keys = writes[0].inserted.map(([, , , key]) => key.split(':')[0]).sort();
    assert.deepEqual(keys, ['AccessToken', 'RefreshToken']);
    assert.equal(writes[0].updated.length, 1, 'the spent token, marked');
    assert.match(writes[0].updated[0][1], /"consumed":\d+/);
  });
});

test('a change writes no sign-in record but those changed since the last write, however many there are', async () => {
  await withService(async ({ service, tokens, writes }) => {
    // Pending sign-ins, which no request waits to see stored: they go with the next write.
    const Interaction = new (service.identity.adapter())('Interaction');
    for (let i = 0; i < 30; i += 1) await Interaction.upsert(`pending${i}`, { uid: `pending${i}` }, 3600);
    writes.length = 0;
    const call = api(service.origin, tokens.access_token);
    const body = () => ({
      id: newId(), groupId: home.id, transactionAccountId: account.id, forDate: '2026-12-11', subject: 'Kept', amount: -2, notes: '', isHidden: false, tags: [],
    });
    assert.equal((await call('POST', '/transactions', body())).status, 200);
    assert.equal(writes[0].inserted.filter(([, part]) => part === IDENTITY).length, 30, 'the pending sign-ins made since');
    assert.equal((await call('POST', '/transactions', body())).status, 200);
    assert.deepEqual(writes[1].inserted.filter(([, part]) => part !== 'notifications').map(([, part]) => part), ['events'], 'then the event (and its notices) alone');
    assert.deepEqual(writes[1].updated, []);
  });
});

test('a sign-out after a failed write put its records back ends them all: the refresh token refused, the access token too', async () => {
  await withService(async ({ service, tokens }) => {
    const grantId = Object.values(service.store.state.identity).find((r) => r.payload.kind === 'RefreshToken').payload.grantId;
    const signOut = () => fetch(`${service.issuer}/protocol/openid-connect/logout`, form({ client_id: deployment.clientID, refresh_token: tokens.refresh_token }));
    const raise = (on) => `CREATE TEMP TRIGGER refuse_${on} BEFORE ${on} ON main.records BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;`;
    await service.store.writer.exec(['INSERT', 'UPDATE', 'DELETE'].map(raise).join('\n'));
    assert.equal((await signOut()).status, 500, 'the sign-out could not be stored: it has not happened');
    await service.store.writer.exec('DROP TRIGGER refuse_INSERT; DROP TRIGGER refuse_UPDATE; DROP TRIGGER refuse_DELETE;');
    assert.equal((await api(service.origin, tokens.access_token)('GET', '/users/me')).status, 200, 'the tokens were put back');
    assert.equal((await signOut()).status, 204);
    const refreshed = await refresh(service.origin, tokens.refresh_token);
    assert.equal(refreshed.status, 400);
    assert.equal(refreshed.body.error, 'invalid_grant');
    assert.equal((await api(service.origin, tokens.access_token)('GET', '/users/me')).status, 401);
    const left = Object.entries(service.store.state.identity).filter(([key, r]) => key === `Grant:${grantId}` || r.payload.grantId === grantId);
    assert.deepEqual(left.map(([key]) => key.split(':')[0]), [], 'nothing of the grant is left');
  });
});

test('many logout pages asked for by nobody store nothing, and a sign-out after them works', async () => {
  await withService(async ({ service, tokens, writes }) => {
    const before = Object.keys(service.store.state.identity).length;
    for (let i = 0; i < 200; i += 1) {
      const r = await fetch(`${service.issuer}/protocol/openid-connect/logout`);
      assert.equal(r.status, 405);
      await r.arrayBuffer();
    }
    assert.equal(Object.keys(service.store.state.identity).length, before);
    assert.deepEqual(writes, []);
    const out = await fetch(`${service.issuer}/protocol/openid-connect/logout`, form({ client_id: deployment.clientID, refresh_token: tokens.refresh_token }));
    assert.equal(out.status, 204);
  });
});

test('sign-ins by a hint are bounded: beyond the bound the oldest ends, its tokens with it; sign-ins by password never do', async () => {
  const service = await start();
  try {
    service.identity.maxHinted = 2;
    const byPassword = (await signIn(service.origin, ANNA)).body;
    const hinted = [];
    for (const hint of ['google', 'apple', 'google', 'apple']) hinted.push((await signIn(service.origin, '', { hint })).body);
    assert.equal(service.identity.hinted.size, 2);
    const sessions = Object.values(service.store.state.identity).filter((r) => r.payload.kind === 'Session');
    assert.equal(sessions.filter((r) => r.payload.amr?.includes(HINTED)).length, 2, 'two hinted sessions kept');
    for (const [i, tokens] of hinted.entries()) {
      const works = i >= 2;
      assert.equal((await api(service.origin, tokens.access_token)('GET', '/users/me')).status, works ? 200 : 401, `hinted sign-in ${i}`);
      assert.equal((await refresh(service.origin, tokens.refresh_token)).status, works ? 200 : 400, `hinted sign-in ${i}`);
    }
    assert.equal((await refresh(service.origin, byPassword.refresh_token)).status, 200, 'the sign-in by password stays');
  } finally {
    await service.close();
  }
});

// IdentityRecords over a store of its own: what it marks and what it stores; `restored(keys)`
// tells it, as the store does, that a failed write put records back in place.
function recordsOver(identity = {}, options = {}) {
  const marked = [];
  let commits = 0;
  const listeners = [];
  const store = {
    state: { identity },
    markKey: (part, key) => marked.push(`${part} ${key}`),
    commit: async () => { commits += 1; },
    quiet: async () => {},
    whenRestored: (listener) => listeners.push(listener),
  };
  const records = new IdentityRecords(store, { sweepMs: 3_600_000, ...options });
  const Adapter = records.adapter();
  return {
    records, marked, commits: () => commits, model: (name) => new Adapter(name), restored: (keys) => listeners.forEach((l) => l(IDENTITY, keys)),
  };
}

test("revoking a grant looks at the grant's own records only, however many others there are", async (t) => {
  // The reads of the records' map while a grant is revoked, with `others` records of other grants.
  const readsWith = async (others) => {
    const identity = {};
    const reads = { keys: 0, entries: 0 };
    const watched = new Proxy(identity, {
      ownKeys: (o) => { reads.keys += 1; return Reflect.ownKeys(o); },
      get: (o, key) => { if (typeof key === 'string') reads.entries += 1; return Reflect.get(o, key); },
    });
    const { records, model } = recordsOver(watched);
    t.after(() => records.close());
    for (let i = 0; i < others; i += 1) await model('AccessToken').upsert(`other${i}`, { grantId: `g${i % 100}` }, 3600);
    for (const name of ['AccessToken', 'RefreshToken', 'AuthorizationCode']) await model(name).upsert(`${name}-mine`, { grantId: 'mine' }, 3600);
    await model('Grant').upsert('mine', { accountId: 'a' }, 3600);
    reads.keys = 0;
    reads.entries = 0;
    for (const name of ['AccessToken', 'RefreshToken', 'AuthorizationCode']) await model(name).revokeByGrantId('mine');
    await model('Grant').destroy('mine');
    for (const name of ['AccessToken', 'RefreshToken', 'AuthorizationCode']) assert.equal(await model(name).find(`${name}-mine`), undefined, name);
    assert.ok(await model('AccessToken').find('other0'), 'another grant\'s token stays');
    return reads;
  };
  const few = await readsWith(10);
  const many = await readsWith(5_000);
  assert.equal(many.keys, 0, 'no pass over every key');
  assert.deepEqual(many, few, 'as many reads with 5,000 other records as with 10');
});

test('the indexes follow records a failed write put back in place: found by uid, revoked by grant, bounded as hinted', async (t) => {
  // [what, the keys the store names as put back: those touched, or undefined for all]
  for (const [what, keysOf] of [['the keys touched', (keys) => new Set(keys)], ['every key', () => undefined]]) {
    const identity = {};
    const { records, model, restored } = recordsOver(identity, { maxHinted: 1 });
    t.after(() => records.close());
    await model('RefreshToken').upsert('r', { grantId: 'g' }, 3600);
    await model('Session').upsert('s', { uid: 'u', amr: [HINTED], authorizations: { app: { grantId: 'g' } } }, 3600);
    const taken = { ...identity };
    await model('RefreshToken').revokeByGrantId('g');
    await model('Session').destroy('s');
    assert.equal(await model('Session').findByUid('u'), undefined, what);
    // Put back as a failed write's restore does: behind the records' back.
    Object.assign(identity, taken);
    restored(keysOf(Object.keys(taken)));
    assert.deepEqual(await model('Session').findByUid('u'), taken['Session:s'].payload, `${what}: the session found by its uid`);
    assert.equal(records.hinted.size, 1, `${what}: the hinted session counted`);
    await model('RefreshToken').revokeByGrantId('g');
    assert.equal(await model('RefreshToken').find('r'), undefined, `${what}: the put-back token revoked with its grant`);
  }
});

const now = () => Math.floor(Date.now() / 1000);

test('pending sign-ins beyond the cap go, oldest first; sessions, grants and tokens never do', async (t) => {
  const { records, model } = recordsOver({}, { maxInteractions: 3 });
  t.after(() => records.close());
  const interaction = model('Interaction');
  const session = model('Session');
  const grant = model('Grant');
  const refreshToken = model('RefreshToken');
  await session.upsert('s1', { uid: 'u1', accountId: 'a' }, 3600);
  await grant.upsert('g1', { accountId: 'a' }, 3600);
  await refreshToken.upsert('r1', { grantId: 'g1' }, 3600);
  for (const id of ['i1', 'i2', 'i3']) await interaction.upsert(id, { uid: id }, 3600);
  await interaction.upsert('i1', { uid: 'i1', again: true }, 3600); // saved again: the newest now
  await interaction.upsert('i4', { uid: 'i4' }, 3600);
  assert.equal(await interaction.find('i2'), undefined, 'the oldest went');
  for (const id of ['i1', 'i3', 'i4']) assert.ok(await interaction.find(id), id);
  assert.ok(await session.find('s1'));
  assert.deepEqual(await session.findByUid('u1'), { uid: 'u1', accountId: 'a' });
  assert.ok(await grant.find('g1'));
  assert.ok(await refreshToken.find('r1'));
});

test("a sign-in refreshed 1,000 times keeps its newest few spent refresh tokens, another sign-in's staying", async (t) => {
  const identity = {};
  const { records, model } = recordsOver(identity);
  t.after(() => records.close());
  const token = model('RefreshToken');
  await token.upsert('other', { kind: 'RefreshToken', grantId: 'other' }, 3600);
  await token.consume('other');
  await token.upsert('r0', { kind: 'RefreshToken', grantId: 'g' }, 3600);
  for (let i = 1; i <= 1000; i += 1) {
    await token.consume(`r${i - 1}`);
    await token.upsert(`r${i}`, { kind: 'RefreshToken', grantId: 'g' }, 3600);
  }
  const spent = Object.values(identity).filter((r) => r.payload.kind === 'RefreshToken' && r.payload.consumed);
  assert.equal(spent.filter((r) => r.payload.grantId === 'g').length, MAX_SPENT_REFRESH_TOKENS);
  for (let i = 1000 - MAX_SPENT_REFRESH_TOKENS; i < 1000; i += 1) assert.ok((await token.find(`r${i}`))?.consumed, `r${i}, one of the newest, kept spent`);
  assert.equal(await token.find(`r${999 - MAX_SPENT_REFRESH_TOKENS}`), undefined, 'an older one gone');
  assert.ok((await token.find('r1000')) && !(await token.find('r1000')).consumed, 'the one in use');
  assert.ok((await token.find('other')).consumed, "another sign-in's spent token stays");
});

test('a spent refresh token older than the newest few, used again, is refused as unknown, and the sign-in goes on; a newer one ends it', async () => {
  await withService(async ({ service, tokens: first }) => {
    let tokens = first;
    const spent = [];
    for (let i = 0; i < MAX_SPENT_REFRESH_TOKENS + 2; i += 1) {
      const r = await refresh(service.origin, tokens.refresh_token);
      assert.equal(r.status, 200, `refresh ${i}`);
      spent.push(tokens.refresh_token);
      tokens = r.body;
    }
    const spentIn = (identity) => Object.values(identity).filter((r) => r.payload.kind === 'RefreshToken' && r.payload.consumed).length;
    assert.equal(spentIn(service.store.readBack().identity), MAX_SPENT_REFRESH_TOKENS, 'the newest few stored');
    const old = await refresh(service.origin, spent[0]);
    assert.equal(old.status, 400);
    assert.equal(old.body.error, 'invalid_grant');
    const next = await refresh(service.origin, tokens.refresh_token);
    assert.equal(next.status, 200, 'the sign-in goes on');
    assert.equal((await api(service.origin, next.body.access_token)('GET', '/users/me')).status, 200);
    assert.equal((await refresh(service.origin, tokens.refresh_token)).status, 400, 'one of the newest few used again');
    assert.equal((await refresh(service.origin, next.body.refresh_token)).status, 400, 'ended the sign-in');
  });
});

test('expired records go as time passes; a spent refresh token stays until it expires', async (t) => {
  const identity = {
    'Session:old': { payload: { uid: 'u' }, expiresAt: now() - 10 },
  };
  const {
    records, marked, commits, model,
  } = recordsOver(identity);
  t.after(() => records.close());
  assert.deepEqual(Object.keys(identity), [], 'what expired while stopped goes at start');
  assert.deepEqual(marked, [`${IDENTITY} Session:old`], 'and is marked for the next write');
  const token = model('RefreshToken');
  const access = model('AccessToken');
  await token.upsert('spent', { grantId: 'g' }, 3600);
  await token.consume('spent');
  await access.upsert('short', { grantId: 'g' }, 1);
  for (const r of Object.values(identity)) if (r.expiresAt === now() + 1) r.expiresAt = now() - 1; // its second is over
  records.sweep();
  assert.equal(await access.find('short'), undefined, 'an expired access token goes');
  assert.ok((await token.find('spent')).consumed, 'the spent refresh token stays, marked spent');
  assert.equal(commits(), 1, 'what the sweep removed is stored');
  assert.equal(marked.length, 5, 'every change marked its key');
});

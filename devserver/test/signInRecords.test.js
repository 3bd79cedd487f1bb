// The identity provider's records: a sign-out, a revocation and a refresh are stored before they
// are answered, one whose write fails changes nothing, and the records stay bounded: what expires
// goes as time passes, pending sign-ins are capped (oldest first), and a write looks only at the
// records that changed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  start, spawnServer, stopChild, signIn, api, tokenRequest, authorizeURL, ANNA, seed, newId, deployment,
} from './helpers.js';
import { IdentityRecords, IDENTITY } from '../src/adapter.js';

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
    for (let i = 0; i < 30; i += 1) {
      const r = await fetch(authorizeURL(service.origin, { challenge: 'x'.repeat(43), state: `s${i}` }), { redirect: 'manual' });
      assert.equal(r.status, 303, 'a pending sign-in');
    }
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

// IdentityRecords over a store of its own: what it marks and what it stores.
function recordsOver(identity = {}, options = {}) {
  const marked = [];
  let commits = 0;
  const store = {
    state: { identity },
    markKey: (part, key) => marked.push(`${part} ${key}`),
    commit: async () => { commits += 1; },
    quiet: async () => {},
  };
  const records = new IdentityRecords(store, { sweepMs: 3_600_000, ...options });
  const Adapter = records.adapter();
  return {
    records, marked, commits: () => commits, model: (name) => new Adapter(name),
  };
}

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

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, statSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { spawnServer, stopChild, signIn, api, tokenRequest, deployment, ANNA, seed, newId } from './helpers.js';

const home = seed.groups.find((g) => g.name === 'Household');
const account = seed.accounts.find((a) => a.groupId === home.id);

test('state survives a restart with --data', async (t) => {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-devserver-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'state.json');
  const body = {
    id: newId(), groupId: home.id, transactionAccountId: account.id, forDate: '2026-12-11', subject: 'Kept across restarts',
    amount: -9.99, notes: 'persisted', isHidden: false, tags: [],
  };

  let tokens;
  const first = await spawnServer(['--port', '0', '--data', file]);
  try {
    tokens = (await signIn(first.origin, ANNA)).body;
    assert.equal((await api(first.origin, tokens.access_token)('POST', '/transactions', body)).status, 200);
  } finally {
    await stopChild(first.child);
  }
  assert.equal(statSync(file).mode & 0o777, 0o600, 'the state file is private');
  // The state file and the folder of the seed's photos beside it, and no temporary file.
  assert.deepEqual(readdirSync(dir).sort(), ['state.json', 'state.json.photos']);
  assert.deepEqual(readdirSync(path.join(dir, 'state.json.photos')).sort(), seed.attachments.map((a) => a.id).sort());
  const saved = readFileSync(file, 'utf8');
  assert.ok(!saved.includes(tokens.refresh_token) && !saved.includes(tokens.access_token), 'no token is saved in the clear');

  const second = await spawnServer(['--port', '0', '--data', file]);
  try {
    // The app stays signed in: its refresh token still works after the restart.
    const refreshed = await tokenRequest(second.origin, { grant_type: 'refresh_token', client_id: deployment.clientID, refresh_token: tokens.refresh_token });
    assert.equal(refreshed.status, 200);
    const call = api(second.origin, refreshed.body.access_token);
    const again = await call('GET', `/transactions/${body.id}`);
    assert.equal(again.status, 200);
    assert.equal(again.body.subject, 'Kept across restarts');
    const annaId = seed.users.find((u) => u.email === ANNA).id;
    const seen = seed.events.filter((e) => e.groupId === home.id && (!e.isHidden || e.userId === annaId));
    assert.equal((await call('GET', `/groups/${home.id}/transactions/count`)).body, seen.length + 1);
  } finally {
    await stopChild(second.child);
  }
});

test('the command line refuses unknown arguments', async () => {
  await assert.rejects(spawnServer(['--port', 'abc']), /exited with 2/);
  await assert.rejects(spawnServer(['--bogus']), /exited with 2/);
});

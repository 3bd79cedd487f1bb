import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, statSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { spawnServer, stopChild, signIn, api, ANNA, seed, newId } from './helpers.js';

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

  const first = await spawnServer(['--port', '0', '--data', file]);
  try {
    const token = (await signIn(first.origin, ANNA)).body.access_token;
    assert.equal((await api(first.origin, token)('POST', '/transactions', body)).status, 200);
  } finally {
    await stopChild(first.child);
  }
  assert.equal(statSync(file).mode & 0o777, 0o600, 'the state file is private');
  assert.deepEqual(readdirSync(dir), ['state.json'], 'no temporary file is left behind');

  const second = await spawnServer(['--port', '0', '--data', file]);
  try {
    const call = api(second.origin, (await signIn(second.origin, ANNA)).body.access_token);
    const again = await call('GET', `/transactions/${body.id}`);
    assert.equal(again.status, 200);
    assert.equal(again.body.subject, 'Kept across restarts');
    assert.equal((await call('GET', `/groups/${home.id}/transactions/count`)).body, seed.events.filter((e) => e.groupId === home.id).length + 1);
  } finally {
    await stopChild(second.child);
  }
});

test('the command line refuses unknown arguments', async () => {
  await assert.rejects(spawnServer(['--port', 'abc']), /exited with 2/);
  await assert.rejects(spawnServer(['--bogus']), /exited with 2/);
});

// The log never ends the service: a line that cannot be written is dropped and counted, said once
// when the log can be written again; a pipe that takes nothing more for the moment keeps the lines
// waiting, in order. The service runs, answers and stores with its stderr on /dev/full.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { closeSync, mkdtempSync, openSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  spawnServer, stopChild, signIn, api, until, ANNA, seed, newId,
} from './helpers.js';
import { Log } from '../src/log.js';
import { readStored } from '../src/store.js';

const failure = (code) => Object.assign(new Error(code), { code });

// A log over a stand-in for stderr that does what `next()` says for each write: 'ok', a number of
// bytes to take, or an error code to throw. What reached it, line by line.
function logOver(next) {
  const out = [];
  let text = '';
  const log = new Log((bytes) => {
    const what = next();
    if (typeof what === 'string' && what !== 'ok') throw failure(what);
    const taken = what === 'ok' ? bytes.length : Math.min(what, bytes.length);
    text += bytes.subarray(0, taken).toString();
    const lines = text.split('\n');
    text = lines.pop();
    out.push(...lines.map((l) => l.replace(/^\S+ /, ''))); // without the time
    return taken;
  });
  return { log, out };
}

test('lines that cannot be written are dropped, counted, and said once before the next line written', () => {
  let mode = 'ENOSPC';
  const { log, out } = logOver(() => mode);
  for (const n of [1, 2, 3]) assert.doesNotThrow(() => log.line(`lost ${n}`));
  assert.deepEqual(out, []);
  mode = 'ok';
  log.line('written 1');
  log.line('written 2');
  mode = 'EPIPE';
  log.line('lost 4');
  mode = 'ok';
  log.line('written 3');
  assert.deepEqual(out, [
    '3 lines of this log could not be written (ENOSPC) and were left out', 'written 1', 'written 2',
    '1 line of this log could not be written (EPIPE) and were left out', 'written 3',
  ]);
});

test('a pipe that takes nothing more for the moment, or a part of a line, gets every line later, in order', async () => {
  const plan = ['EAGAIN', 7, 'EAGAIN', 'ok', 'ok', 'ok', 'ok'];
  const { log, out } = logOver(() => plan.shift() ?? 'ok');
  log.line('first');
  log.line('second');
  assert.deepEqual(out, []);
  log.line('third');
  await until(() => out.length === 3, 'the lines to be written');
  assert.deepEqual(out, ['first', 'second', 'third']);
});

test('the service started with its stderr on /dev/full answers and stores', async (t) => {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-log-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'state.json');
  const full = openSync('/dev/full', 'w');
  t.after(() => closeSync(full));
  const service = await spawnServer(['--port', '0', '--data', file], { stderr: full });
  const home = seed.groups.find((g) => g.name === 'Household');
  const tag = { id: newId(), groupId: home.id, name: 'Logged nowhere', kind: 'category' };
  try {
    const anna = api(service.origin, (await signIn(service.origin, ANNA)).body.access_token);
    assert.equal((await anna('GET', '/users/me')).status, 200);
    assert.equal((await anna('POST', `/groups/${home.id}/tags`, tag)).status, 200);
    assert.equal((await anna('GET', `/groups/${home.id}/tags`)).body.some((x) => x.id === tag.id), true);
  } finally {
    await stopChild(service.child);
  }
  assert.equal(service.child.exitCode, 0, 'it stopped as asked, not for its log');
  assert.ok(readStored(file).tags.some((x) => x.id === tag.id), 'the change is stored');
});

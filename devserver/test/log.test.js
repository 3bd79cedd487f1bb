// The log never ends the service: a line that cannot be written is dropped and counted, said once
// when the log can be written again; a pipe that takes nothing more for the moment keeps the lines
// waiting, in order. The service runs, answers and stores with its stderr on /dev/full, and with
// a stdout that cannot be written.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, rmSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  spawnServer, stopChild, signIn, api, until, ANNA, ROOT, seed, newId, WAIT_LIMIT_MS,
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

test('a line cut short by a full device is ended before the notice that tells of it', async () => {
  const plan = [9, 'ENOSPC'];
  const { log, out } = logOver(() => plan.shift() ?? 'ok');
  log.say('cut-short-here');
  await until(() => plan.length === 0 && log.waiting.length === 0, 'the rest of the line tried again');
  log.line('next');
  assert.deepEqual(out, ['cut-short', '1 line of this log could not be written (ENOSPC) and were left out', 'next']);
});

test('lines dropped while the notice of earlier ones waits are told of by a notice of their own', async () => {
  let mode = 'ENOSPC';
  const { log, out } = logOver(() => mode);
  for (const n of [1, 2, 3]) log.line(`lost ${n}`);
  // The pipe takes nothing for the moment: the notice and the lines after it wait, up to a bound
  // of a megabyte, past which lines are dropped.
  mode = 'EAGAIN';
  log.line('waiting');
  const long = 'x'.repeat(100 * 1024);
  for (let n = 0; n < 15; n += 1) log.line(`${n} ${long}`);
  mode = 'ok';
  await until(() => out.some((l) => l.startsWith('14 ') || l.startsWith('9 ')) && log.waiting.length === 0, 'the lines waiting to be written');
  const notices = out.filter((l) => l.includes('could not be written'));
  const written = out.filter((l) => / x+$/.test(l)).length;
  assert.equal(notices[0], '3 lines of this log could not be written (ENOSPC) and were left out');
  assert.equal(notices.length, 2, out.map((l) => l.slice(0, 80)).join('\n'));
  assert.equal(notices[1], `${15 - written} lines of this log could not be written (the log was not being read) and were left out`);
  log.line('after');
  assert.equal(out.at(-1), 'after', 'nothing more to tell');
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

// A port nothing listens on, for a service that cannot say which it took.
const freePort = () => new Promise((resolve, reject) => {
  const probe = net.createServer();
  probe.once('error', reject);
  probe.listen(0, '127.0.0.1', () => { const { port } = probe.address(); probe.close(() => resolve(port)); });
});

test('the service goes on when its stdout cannot be written: a full disk, a reader gone', async (t) => {
  const full = openSync('/dev/full', 'w');
  t.after(() => closeSync(full));
  // [what, the stdout given, what to do with it once started]
  const cases = [['a full disk', full, () => {}], ['a reader gone', 'pipe', (child) => child.stdout.destroy()]];
  for (const [what, stdout, meanwhile] of cases) {
    const port = await freePort();
    const child = spawn(process.execPath, ['server.js', '--port', String(port)], { cwd: ROOT, stdio: ['ignore', stdout, 'pipe'] });
    let log = '';
    child.stderr.on('data', (d) => { log += d; });
    meanwhile(child);
    try {
      let answered = false;
      const ask = () => fetch(`http://127.0.0.1:${port}/users/me`).then((r) => { answered = r.status === 401; }, () => {});
      await ask();
      const asking = setInterval(ask, 100);
      try {
        await until(() => answered || child.exitCode !== null, `${what}: the service to answer`, 3 * WAIT_LIMIT_MS);
      } finally {
        clearInterval(asking);
      }
      await until(() => log.includes('stdout could not be written'), `${what}: the failed write noted`);
      assert.equal(child.exitCode, null, `${what}: still running`);
      const anna = api(`http://127.0.0.1:${port}`, (await signIn(`http://127.0.0.1:${port}`, ANNA)).body.access_token);
      assert.equal((await anna('GET', '/users/me')).status, 200, what);
    } finally {
      await stopChild(child);
    }
  }
});

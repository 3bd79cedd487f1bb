#!/usr/bin/env node
// A burst against the stand-in service with a data file: 300 event creates and 300 reads sent
// at once. Prints how long the whole burst took and the slowest answers of each kind.
//   node bench/burst.js [--creates N] [--reads N] [--rounds N] [--dir FOLDER | --no-data] [--origin URL]
// It starts the service with a data file in a fresh folder under FOLDER (the system's temporary
// folder by default), or without one (--no-data: what the requests cost without the disk), or
// measures one already running at URL (for a profile, say). Run it by hand; it is not part of
// `npm test`.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { randomUUID } from 'node:crypto';
import {
  spawnServer, stopChild, signIn, ANNA, seed,
} from '../test/helpers.js';
import { flag, option } from './args.js';

const creates = Number(option('creates', 300));
const reads = Number(option('reads', 300));
const rounds = Number(option('rounds', 3));
const parent = option('dir', tmpdir());
const running = option('origin', undefined);
const withData = !flag('no-data');

const home = seed.groups.find((g) => g.name === 'Household');
const account = seed.accounts.find((a) => a.groupId === home.id);
const percentile = (list, p) => [...list].sort((a, b) => a - b)[Math.min(list.length - 1, Math.floor((p / 100) * list.length))];
const ms = (x) => `${x.toFixed(0)} ms`;

async function timed(call) {
  const started = performance.now();
  const res = await call();
  await res.arrayBuffer();
  if (!res.ok) throw new Error(`answered ${res.status}`);
  return performance.now() - started;
}

const dir = running || !withData ? undefined : mkdtempSync(path.join(parent, 'pennafor-burst-'));
const { child, origin } = running ? { origin: running } : await spawnServer(['--port', '0', ...(dir ? ['--data', path.join(dir, 'state.json')] : [])], { checkWrites: false });
try {
  const token = (await signIn(origin, ANNA)).body.access_token;
  const headers = { authorization: `Bearer ${token}`, accept: 'application/json' };
  const create = () => fetch(`${origin}/transactions`, {
    method: 'POST',
    headers: { ...headers, 'content-type': 'application/json' },
    body: JSON.stringify({
      id: randomUUID(), groupId: home.id, transactionAccountId: account.id, forDate: '2026-12-11', subject: 'Burst',
      amount: -1, notes: '', isHidden: false, tags: [],
    }),
  });
  const read = () => fetch(`${origin}/groups/${home.id}/transactions/paged?pageIndex=0&pageSize=50`, { headers });
  // One quiet change first, so that the burst does not measure the first write's warm-up.
  await timed(create);
  for (let round = 1; round <= rounds; round += 1) {
    // The service closes idle connections after 5 s; a round must not reuse one just as it goes.
    if (round > 1) await new Promise((resolve) => setTimeout(resolve, 6000));
    const started = performance.now();
    const [createTimes, readTimes] = await Promise.all([
      Promise.all(Array.from({ length: creates }, () => timed(create))),
      Promise.all(Array.from({ length: reads }, () => timed(read))),
    ]);
    const total = performance.now() - started;
    console.log(`round ${round}: ${creates} creates + ${reads} reads in ${ms(total)}; `
      + `creates median ${ms(percentile(createTimes, 50))}, slowest ${ms(Math.max(...createTimes))}; `
      + `reads median ${ms(percentile(readTimes, 50))}, slowest ${ms(Math.max(...readTimes))}`);
  }
} finally {
  if (child) await stopChild(child);
  if (dir) rmSync(dir, { recursive: true, force: true });
}

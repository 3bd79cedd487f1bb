#!/usr/bin/env node
// What one change costs at a hundred thousand events, without a data file (the work in memory):
// an event saved beside the demo's budgets and beside a hundred, an event created and one deleted.
//   node bench/saves.js [--size 100000] [--count 30]
// Each figure is the median of `count` requests sent one after another. The hundred budgets are
// monthly ones over the whole group, so that every save falls in all of them. Run it by hand; it
// is not part of `npm test`.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { randomUUID } from 'node:crypto';
import {
  spawnServer, stopChild, signIn, ANNA, seed,
} from '../test/helpers.js';
import { option } from './args.js';
import {
  client, median, ms, timed,
} from './alongside.js';
import { home, seedWith } from './seeds.js';

const size = Number(option('size', '100000'));
const count = Number(option('count', '30'));
const account = seed.accounts.find((a) => a.groupId === home.id && !a.archived);
const g = `/groups/${home.id}`;
const today = new Date().toISOString().slice(0, 10);

const event = () => ({
  id: randomUUID(), groupId: home.id, transactionAccountId: account.id, forDate: today, subject: 'Bench', amount: -1, notes: '', isHidden: false, tags: [],
});

const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-changes-'));
try {
  const seedFile = path.join(dir, 'seed.json');
  writeFileSync(seedFile, JSON.stringify(seedWith({ events: size })));
  const { child, origin } = await spawnServer(['--port', '0', '--token-ttl', '7200', '--seed', seedFile]);
  try {
    const call = client(origin, (await signIn(origin, ANNA)).body.access_token);
    const events = (await call('GET', `${g}/transactions/count`)).body;
    const budgets = async () => (await call('GET', `${g}/limits`)).body.length;
    const saves = async (what) => {
      const times = [];
      for (let i = 0; i < count; i += 1) times.push((await timed(call, 'POST', '/transactions', event())).took);
      console.log(`${events} events  ${what.padEnd(34)} median ${ms(median(times))}, slowest ${ms(Math.max(...times))}`);
    };
    await timed(call, 'POST', '/transactions', event()); // warm-up: code paths
    await saves(`create beside the demo's ${await budgets()} budgets`);
    const deletes = [];
    for (let i = 0; i < count; i += 1) {
      const { body: id } = await timed(call, 'POST', '/transactions', event());
      deletes.push((await timed(call, 'DELETE', `/transactions/${id}`)).took);
    }
    console.log(`${events} events  ${'delete'.padEnd(34)} median ${ms(median(deletes))}, slowest ${ms(Math.max(...deletes))}`);
    // Up to the cap (some of the group's budgets may be another member's own, unlisted here).
    for (let i = 0; ; i += 1) {
      const r = await call('POST', `${g}/limits`, {
        id: randomUUID(), groupId: home.id, name: `Budget ${i}`, amountLimit: 1_000_000 + i, triggerPercentage: 80, startDate: '2026-01-01',
        endDate: '2026-01-01', scope: 'group', type: 'monthly', transactionAccountIds: [], tagIds: [],
      });
      if (r.status === 400) break;
      if (r.status !== 200) throw new Error(`a budget answered ${r.status}`);
    }
    await saves('create beside 100 budgets (the cap)');
  } finally {
    await stopChild(child);
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}

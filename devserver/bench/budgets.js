#!/usr/bin/env node
// Budgets at a hundred thousand events with a data file: Household holds 100 budgets, most over
// the whole history (fixed from 2016 to 2030), the others monthly, individual, or narrowed to an
// account or to tags, so that a save falls in most of them.
//   node bench/budgets.js [--size 100000] [--count 30] [--rounds 3] [--rows reads,burst,large]
// reads: a save (POST /transactions, one after another), the budget list and the dashboard, each
//   the median of `count`; the dashboard in turns with the same one on a service of the same
//   events without any budget.
// burst: one member's 10 saves and 10 budget lists sent at once, and the longest wait of another
//   member's GET /users/me sent one after another meanwhile (median of `rounds`).
// large: the large changes, each on a service of its own started afresh, with the 100 budgets and
//   without any: the Coffee tag deleted (its ~24,500 only-tag events given the Groceries tag, or
//   deleted), Ben deleting himself, the Cash account deleted (its ~50,800 events moved to Joint
//   checking, or deleted); the change's time, the time it spent adjusting the kept budget totals
//   (the service runs in this process for these) and the longest wait of another member's GETs,
//   medians of `rounds`, each on a service started afresh.
// Run it by hand; it is not part of `npm test`.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { randomUUID } from 'node:crypto';
import {
  spawnServer, start, stopChild, signIn, ANNA, BEN, demoUser, seed,
} from '../test/helpers.js';
import { BudgetTotals } from '../src/budgetTotals.js';
import { option } from './args.js';
import {
  burst, client, median, ms, prober, timed,
} from './alongside.js';
import {
  home, homeDays, hundredBudgets, seedWith,
} from './seeds.js';

const size = Number(option('size', '100000'));
const count = Number(option('count', '30'));
const rounds = Number(option('rounds', '3'));
const rows = option('rows', 'reads,burst,large').split(',');

const g = `/groups/${home.id}`;
const annaId = demoUser(ANNA).id;
const benId = demoUser(BEN).id;
const accountNamed = (name) => seed.accounts.find((a) => a.groupId === home.id && a.name === name);
const tagNamed = (name) => seed.tags.find((t) => t.groupId === home.id && t.name === name);
const last = homeDays[homeDays.length - 1];
const [year, month] = last.split('-').map(Number);
const dashboard = `/users/${annaId}/dashboard?groupId=${home.id}&year=${year}&month=${month}&tzOffsetMinutes=0`;
const today = new Date().toISOString().slice(0, 10);

const load = () => loadavg().map((x) => x.toFixed(2)).join(' ');

const event = () => ({
  id: randomUUID(), groupId: home.id, transactionAccountId: accountNamed('Joint checking').id, forDate: today, subject: 'Bench', amount: -1,
  notes: '', isHidden: false, tags: [tagNamed('Groceries').id],
});
const medianOf = async (n, request) => {
  const times = [];
  for (let i = 0; i < n; i += 1) times.push((await request()).took);
  return { median: median(times), slowest: Math.max(...times) };
};
const line = (what, m) => `  ${what.padEnd(44)} median ${ms(m.median)}, slowest ${ms(m.slowest)}`;

// A service of its own on `seedFile` with a data file in a fresh folder: `work(origin)`.
async function withService(seedFile, work) {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-budgets-'));
  try {
    const args = ['--port', '0', '--token-ttl', '7200', '--seed', seedFile, '--data', path.join(dir, 'state.json')];
    const { child, origin } = await spawnServer(args, { checkWrites: false });
    try {
      return await work(origin);
    } finally {
      await stopChild(child);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
const signedIn = async (origin, email) => client(origin, (await signIn(origin, email)).body.access_token);

async function reads(seedFile, bareFile) {
  await withService(seedFile, (origin) => withService(bareFile, async (bareOrigin) => {
    const anna = await signedIn(origin, ANNA);
    const bare = await signedIn(bareOrigin, ANNA);
    const events = (await anna('GET', `${g}/transactions/count`)).body;
    const listed = (await anna('GET', `${g}/limits`)).body.length;
    console.log(`${events} events, ${listed} of Household's 100 budgets seen by Anna (load ${load()})`);
    for (const call of [anna, bare]) {
      await timed(call, 'POST', '/transactions', event()); // warm-up: code paths, the first write
      await timed(call, 'GET', dashboard);
    }
    console.log(line('save (POST /transactions)', await medianOf(count, () => timed(anna, 'POST', '/transactions', event()))));
    console.log(line('GET …/limits', await medianOf(count, () => timed(anna, 'GET', `${g}/limits`))));
    // The same dashboard of the same events with and without the budgets, in turns.
    const withBudgets = [];
    const without = [];
    for (let i = 0; i < count; i += 1) {
      withBudgets.push((await timed(anna, 'GET', dashboard)).took);
      without.push((await timed(bare, 'GET', dashboard)).took);
    }
    const figures = (list) => ({ median: median(list), slowest: Math.max(...list) });
    console.log(line('dashboard, 100 budgets', figures(withBudgets)));
    console.log(line('dashboard, no budgets (in turns with it)', figures(without)));
    const paired = median(withBudgets.map((x, i) => x - without[i]));
    console.log(`  the budgets add ${ms(median(withBudgets) - median(without))} to the dashboard's median; `
      + `the median of the differences of each pair ${ms(paired)} (load ${load()})`);
  }));
}

async function bursts(seedFile) {
  await withService(seedFile, async (origin) => {
    const anna = await signedIn(origin, ANNA);
    const benToken = (await signIn(origin, BEN)).body.access_token;
    await timed(anna, 'POST', '/transactions', event());
    const runs = [];
    for (let r = 0; r < rounds; r += 1) {
      // The service closes idle connections after 5 s: a burst must not reuse one just as it goes.
      await new Promise((resolve) => { setTimeout(resolve, 6000); });
      const requests = [
        ...Array.from({ length: 10 }, () => ['POST', '/transactions', event()]),
        ...Array.from({ length: 10 }, () => ['GET', `${g}/limits`]),
      ];
      runs.push(await burst(anna, requests, { token: benToken, path: '/users/me' }));
    }
    const statuses = [...new Set(runs.flatMap((m) => m.statuses))].sort().join('/');
    console.log(`  10 saves and 10 budget lists at once: all answered in ${ms(median(runs.map((m) => m.ms)))} (${statuses}); `
      + `Ben's GET /users/me waited at most ${ms(median(runs.map((m) => m.slowest)))} (rounds: ${runs.map((m) => m.slowest.toFixed(0)).join(', ')} ms; load ${load()})`);
  });
}

// Each large change: [what, who makes it, the request]; another member's GETs alongside.
const LARGE = [
  ['Coffee tag deleted, its only-tag events moved', ANNA, () => ['DELETE', `${g}/tags/${tagNamed('Coffee').id}`, {
    id: tagNamed('Coffee').id, groupId: home.id, orphanStrategy: 'move', moveToTagId: tagNamed('Groceries').id,
  }]],
  ['Coffee tag deleted with its only-tag events', ANNA, () => ['DELETE', `${g}/tags/${tagNamed('Coffee').id}`, {
    id: tagNamed('Coffee').id, groupId: home.id, orphanStrategy: 'delete',
  }]],
  ['DELETE /users/me (Ben)', BEN, () => ['DELETE', '/users/me']],
  ['Cash account deleted, its events moved', ANNA, () => ['DELETE', `${g}/transactionAccounts/${accountNamed('Cash').id}`, {
    id: accountNamed('Cash').id, groupId: home.id, eventStrategy: 'move', moveToAccountId: accountNamed('Joint checking').id,
  }]],
  ['Cash account deleted with its events', ANNA, () => ['DELETE', `${g}/transactionAccounts/${accountNamed('Cash').id}`, {
    id: accountNamed('Cash').id, groupId: home.id, eventStrategy: 'delete',
  }]],
];

// The kept totals' own part of a request: the time spent adjusting them (the service runs in this
// process for the large changes).
let totalsMs = 0;
for (const name of ['added', 'removed', 'changing']) {
  const own = BudgetTotals.prototype[name];
  BudgetTotals.prototype[name] = function timedPart(...args) {
    const started = performance.now();
    try {
      const then = own.apply(this, args);
      if (typeof then !== 'function') return then;
      return () => {
        const after = performance.now();
        try { return then(); } finally { totalsMs += performance.now() - after; }
      };
    } finally {
      totalsMs += performance.now() - started;
    }
  };
}

// One large change on a service of its own: its time, the kept totals' part of it, and the longest
// wait of another member's GETs meanwhile.
async function largeOnce(seedFile, actor, request) {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-budgets-'));
  const service = await start({
    seedFile, dataFile: path.join(dir, 'state.json'), accessTokenTtl: 7200, checkWrites: false, checkIndexes: false,
  });
  try {
    const call = await signedIn(service.origin, actor);
    const otherToken = (await signIn(service.origin, actor === BEN ? ANNA : BEN)).body.access_token;
    await timed(call, 'POST', '/transactions', event()); // warm-up: code paths, the first write
    const probe = await prober(service.origin, otherToken, '/users/me');
    const [method, pathText, body] = request();
    totalsMs = 0;
    const { took } = await timed(call, method, pathText, body);
    const totals = totalsMs;
    const waits = await probe.stop();
    return { took, totals, waited: waits.slowest };
  } finally {
    await service.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

async function large(seeds) {
  for (const [what, actor, request] of LARGE) {
    for (const [label, seedFile] of seeds) {
      const runs = [];
      for (let r = 0; r < rounds; r += 1) runs.push(await largeOnce(seedFile, actor, request));
      const of = (key) => median(runs.map((x) => x[key]));
      console.log(`  ${what.padEnd(48)} ${label.padEnd(12)} ${ms(of('took'))}, of which the kept totals ${ms(of('totals'))}; `
        + `another member waited at most ${ms(of('waited'))} (medians of ${rounds}; totals ${runs.map((x) => x.totals.toFixed(0)).join(', ')} ms; load ${load()})`);
    }
  }
}

const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-budget-seeds-'));
try {
  const data = seedWith({ events: size });
  const seedFile = path.join(dir, 'seed.json');
  writeFileSync(seedFile, JSON.stringify({ ...data, limits: hundredBudgets() }));
  const bare = path.join(dir, 'bare.json');
  writeFileSync(bare, JSON.stringify({ ...data, limits: seed.limits.filter((l) => l.groupId !== home.id) }));
  console.log(`load ${load()}`);
  if (rows.includes('reads')) await reads(seedFile, bare);
  if (rows.includes('burst')) await bursts(seedFile);
  if (rows.includes('large')) await large([['100 budgets', seedFile], ['no budgets', bare]]);
  console.log(`load ${load()}`);
} finally {
  rmSync(dir, { recursive: true, force: true });
}

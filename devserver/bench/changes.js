#!/usr/bin/env node
// Single changes with a data file: one member creates an event and deletes it, one change after
// another, while another member's small GETs are sent one after another alongside (probe.js).
// Prints, for each size, the start-up time from the kept data, the median and worst answer of the
// creates and of the deletes, the other member's longest wait, and the data on disk; then the same
// changes without a data file (memory only), which is what the requests cost without storing.
//   node bench/changes.js [--sizes 2000,100000] [--rounds 20] [--dir FOLDER] [--no-memory]
// Each size starts the service as its own process from a seed with that many Household events
// (seeds.js) and a data file in a fresh folder under FOLDER (the system's temporary folder by
// default), stops it, and measures a second start, which reads the kept data. Run it by hand; it
// is not part of `npm test`.
import { mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { randomUUID } from 'node:crypto';
import {
  spawnServer, stopChild, signIn, ANNA, BEN, seed,
} from '../test/helpers.js';
import { flag, option } from './args.js';
import { client, prober, PROBE } from './alongside.js';
import { home, seedWith } from './seeds.js';

const sizes = option('sizes', '2000,100000').split(',').map(Number);
const rounds = Number(option('rounds', '20'));
const parent = option('dir', tmpdir());
const account = seed.accounts.find((a) => a.groupId === home.id);

const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');
const ms = (x) => `${x.toFixed(0)} ms`;
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const mb = (bytes) => `${(bytes / 1024 / 1024).toFixed(1)} MB`;

// The files of the folder but the seed and the photos, each with its size.
function onDisk(dir) {
  return readdirSync(dir).filter((name) => name !== 'seed.json' && !name.endsWith('.photos'))
    .map((name) => ({ name, size: statSync(path.join(dir, name)).size }));
}
const described = (files) => `${mb(files.reduce((t, f) => t + f.size, 0))} (${files.map((f) => `${f.name} ${mb(f.size)}`).join(', ')})`;

async function timedStart(args) {
  const started = performance.now();
  const service = await spawnServer(args, { checkWrites: false });
  return { ...service, took: performance.now() - started };
}

// Anna's creates and deletes, one after another, with Ben's GETs alongside.
async function changes(origin) {
  const anna = client(origin, (await signIn(origin, ANNA)).body.access_token);
  const benToken = (await signIn(origin, BEN)).body.access_token;
  const body = () => ({
    id: randomUUID(), groupId: home.id, transactionAccountId: account.id, forDate: '2026-12-11', subject: 'Bench',
    amount: -1, notes: '', isHidden: false, tags: [],
  });
  const change = async (method, where, what) => {
    const started = performance.now();
    const r = await anna(method, where, what);
    if (r.status !== 200 && r.status !== 204) throw new Error(`${method} ${where} answered ${r.status}`);
    return performance.now() - started;
  };
  const warm = body(); // code paths and the first write
  await change('POST', '/transactions', warm);
  await change('DELETE', `/transactions/${warm.id}`);
  const probe = await prober(origin, benToken, PROBE);
  const creates = [];
  const deletes = [];
  for (let i = 0; i < rounds; i += 1) {
    const e = body();
    creates.push(await change('POST', '/transactions', e));
    deletes.push(await change('DELETE', `/transactions/${e.id}`));
  }
  const waits = await probe.stop();
  console.log(`  create: median ${ms(median(creates))}, worst ${ms(Math.max(...creates))}; `
    + `delete: median ${ms(median(deletes))}, worst ${ms(Math.max(...deletes))} (${rounds} each)`);
  console.log(`  Ben's ${waits.gets} GETs alongside: slowest ${ms(waits.slowest)}, 99 % within ${ms(waits.p99)}${waits.failed ? `, ${waits.failed} failed` : ''}`);
}

for (const size of sizes) {
  const dir = mkdtempSync(path.join(parent, 'pennafor-changes-'));
  try {
    const seedFile = path.join(dir, 'seed.json');
    writeFileSync(seedFile, JSON.stringify(seedWith({ events: size })));
    const args = ['--port', '0', '--token-ttl', '7200', '--data', path.join(dir, 'state.json'), '--seed', seedFile];
    const first = await timedStart(args);
    await stopChild(first.child);
    const { child, origin, took: startUp } = await timedStart(args);
    console.log(`${size} events with a data file (load ${load()}): first start ${ms(first.took)}, start from the kept data ${ms(startUp)}; on disk ${described(onDisk(dir))}`);
    try {
      await changes(origin);
      console.log(`  on disk while running: ${described(onDisk(dir))}; load ${load()}`);
    } finally {
      await stopChild(child);
    }
    console.log(`  on disk after stopping: ${described(onDisk(dir))}`);
    if (!flag('no-memory')) {
      const memory = await timedStart(['--port', '0', '--token-ttl', '7200', '--seed', seedFile]);
      console.log(`${size} events in memory only (load ${load()}): start ${ms(memory.took)}`);
      try {
        await changes(memory.origin);
      } finally {
        await stopChild(memory.child);
      }
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

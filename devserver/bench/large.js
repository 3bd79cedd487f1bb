#!/usr/bin/env node
// Large changes with a data file at 100,000 events: a tag deleted with its only-tag events moved to
// another tag or deleted, an account deleted with its events moved to another account or deleted,
// and a member's account deleted (DELETE /users/me) with its events. Each runs on a copy of the
// same kept data, with another member's small GETs sent one after another alongside (probe.js):
// the change's time and the longest wait of those GETs, medians of the rounds.
//   node bench/large.js [--events 100000] [--rounds 3] [--dir FOLDER] [--only WORD] [--no-data]
// --no-data runs the same changes on a service without a data file (memory only). Run it by hand;
// it is not part of `npm test`.
import {
  cpSync, mkdtempSync, rmSync, writeFileSync,
} from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import {
  spawnServer, stopChild, signIn, ANNA, BEN,
} from '../test/helpers.js';
import { flag, option } from './args.js';
import { client, prober } from './alongside.js';
import { home, seedWith } from './seeds.js';

const size = Number(option('events', '100000'));
const rounds = Number(option('rounds', '3'));
const parent = option('dir', tmpdir());
const only = option('only', '');
const withData = !flag('no-data');

const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');
const ms = (x) => `${x.toFixed(0)} ms`;
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

const seed = seedWith({ events: size });
const tagNamed = (name) => seed.tags.find((t) => t.groupId === home.id && t.name === name);
const accountNamed = (name) => seed.accounts.find((a) => a.groupId === home.id && a.name === name);
const onlyTag = (tag) => seed.events.filter((e) => e.groupId === home.id && e.tags.length === 1 && e.tags[0] === tag.id).length;
const onAccount = (account) => seed.events.filter((e) => e.transactionAccountId === account.id).length;
const coffee = tagNamed('Coffee');
const groceries = tagNamed('Groceries');
const cash = accountNamed('Cash');
const checking = accountNamed('Joint checking');
const annaId = seed.users.find((u) => u.email === ANNA).id;

// [what, the request]
const CHANGES = [
  [`a tag deleted, its ${onlyTag(coffee)} only-tag events moved`, () => ['DELETE', `/groups/${home.id}/tags/${coffee.id}`, {
    id: coffee.id, groupId: home.id, orphanStrategy: 'move', moveToTagId: groceries.id,
  }]],
  [`a tag deleted with its ${onlyTag(coffee)} only-tag events`, () => ['DELETE', `/groups/${home.id}/tags/${coffee.id}`, {
    id: coffee.id, groupId: home.id, orphanStrategy: 'delete',
  }]],
  [`DELETE /users/me (${seed.events.filter((e) => e.userId === annaId).length} events)`, () => ['DELETE', '/users/me']],
  [`an account of ${onAccount(cash)} events deleted, its events moved`, () => ['DELETE', `/groups/${home.id}/transactionAccounts/${cash.id}`, {
    id: cash.id, groupId: home.id, eventStrategy: 'move', moveToAccountId: checking.id,
  }]],
  [`an account of ${onAccount(cash)} events deleted with its events`, () => ['DELETE', `/groups/${home.id}/transactionAccounts/${cash.id}`, {
    id: cash.id, groupId: home.id, eventStrategy: 'delete',
  }]],
].filter(([what]) => what.includes(only));

const dir = mkdtempSync(path.join(parent, 'pennafor-large-'));
try {
  const seedFile = path.join(dir, 'seed.json');
  writeFileSync(seedFile, JSON.stringify(seed));
  const kept = path.join(dir, 'kept');
  const argsFor = (folder) => ['--port', '0', '--token-ttl', '7200', '--seed', seedFile, ...(withData ? ['--data', path.join(folder, 'state.json')] : [])];
  if (withData) {
    // The data made once; each round starts from a copy of it.
    const first = await spawnServer(argsFor(kept), { checkWrites: false });
    await stopChild(first.child);
  }
  console.log(`${size} events, ${withData ? 'with a data file' : 'in memory only'}, load ${load()}`);
  for (const [what, request] of CHANGES) {
    const took = [];
    const waited = [];
    for (let round = 0; round < rounds; round += 1) {
      const folder = path.join(dir, `round-${round}`);
      if (withData) cpSync(kept, folder, { recursive: true });
      const { child, origin } = await spawnServer(argsFor(folder), { checkWrites: false });
      try {
        const anna = client(origin, (await signIn(origin, ANNA)).body.access_token);
        const benToken = (await signIn(origin, BEN)).body.access_token;
        const probe = await prober(origin, benToken, '/users/me');
        const started = performance.now();
        const r = await anna(...request());
        took.push(performance.now() - started);
        const { slowest } = await probe.stop();
        waited.push(slowest);
        if (r.status !== 204) throw new Error(`${what} answered ${r.status}: ${r.bytes.toString('utf8').slice(0, 200)}`);
      } finally {
        await stopChild(child);
        rmSync(folder, { recursive: true, force: true });
      }
    }
    console.log(`  ${what}: ${ms(median(took))} / Ben waited ${ms(median(waited))} (rounds: ${took.map(ms).join(', ')} / ${waited.map(ms).join(', ')}); load ${load()}`);
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}

#!/usr/bin/env node
// The event search over a large group with long notes, as a member types: how long each search
// takes, and how long another member's small GET sent meanwhile waits for its answer.
//   node bench/search.js [--cases 30000:5000,100000:200] [--rounds 1] [--at-once N]
// A case is a number of Household events and the length of the notes each repeated event gets
// (seeds.js). Each case starts the service as its own process; its first search is the first the
// service makes over those events. With --at-once, each round starts the service afresh and one
// member sends N searches at once, the first the service makes, while another member sends
// GET /users/me one after another. Run it by hand; it is not part of `npm test`.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  spawnServer, stopChild, signIn, ANNA, BEN, seed,
} from '../test/helpers.js';
import { loadavg } from 'node:os';
import { option } from './args.js';
import {
  alongsideRounds, burst, client, line, median, ms,
} from './alongside.js';
import { home, seedWith } from './seeds.js';

const rounds = Number(option('rounds', '1'));
const cases = option('cases', '30000:5000,100000:200').split(',').map((c) => c.split(':').map(Number));
const personal = seed.groups.find((g) => g.name === 'Anna personal');
const search = (groupId, query) => `/groups/${groupId}/transactions/search?query=${encodeURIComponent(query)}&limit=30`;
// What a member types, one search a pause: the last query is found in every long note.
const TYPED = ['gro', 'groc', 'grocer', 'note'];
const atOnce = Number(option('at-once', '0'));
const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');

// N searches at once on a service started afresh: another member's slowest GET /users/me.
async function searchesAtOnce(file, size, notes) {
  const runs = [];
  for (let r = 0; r < rounds; r += 1) {
    const { child, origin } = await spawnServer(['--port', '0', '--token-ttl', '7200', '--seed', file], { checkWrites: false });
    try {
      const anna = client(origin, (await signIn(origin, ANNA)).body.access_token);
      const benToken = (await signIn(origin, BEN)).body.access_token;
      await anna('GET', search(personal.id, 'gro')); // warm-up: code paths, over a small group
      const requests = Array.from({ length: atOnce }, (_, i) => ['GET', search(home.id, TYPED[i % TYPED.length])]);
      runs.push({ ...await burst(anna, requests, { token: benToken, path: '/users/me' }), load: load() });
    } finally {
      await stopChild(child);
    }
  }
  const statuses = [...new Set(runs.flatMap((m) => m.statuses))].sort().join('/');
  console.log(`${size} events, notes of ${notes}: ${atOnce} searches at once, all answered in ${ms(median(runs.map((m) => m.ms)))} (${statuses}); `
    + `another member waited at most ${ms(median(runs.map((m) => m.slowest)))} (rounds: ${runs.map((m) => `${m.slowest.toFixed(0)} ms, `
    + `${m.slow} of ${m.gets} GETs at 0.2 s or more, load ${m.load}`).join('; ')})`);
}

const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-search-'));
try {
  for (const [size, notes] of cases) {
    const file = path.join(dir, `seed-${size}-${notes}.json`);
    writeFileSync(file, JSON.stringify(seedWith({ events: size, notes })));
    if (atOnce) {
      await searchesAtOnce(file, size, notes);
      continue;
    }
    const { child, origin } = await spawnServer(['--port', '0', '--token-ttl', '7200', '--seed', file]);
    try {
      const anna = client(origin, (await signIn(origin, ANNA)).body.access_token);
      // Anna searches; the GETs alongside are Ben's.
      const measured = Object.assign((...args) => anna(...args), { origin, token: (await signIn(origin, BEN)).body.access_token });
      const count = (await anna('GET', `/groups/${home.id}/transactions/count`)).body;
      await anna('GET', search(personal.id, 'gro')); // warm-up: code paths, over a small group
      for (const [i, query] of TYPED.entries()) {
        const m = await alongsideRounds(i === 0 ? 1 : rounds, measured, 'GET', search(home.id, query));
        const what = `${i === 0 ? 'first search' : 'then'} "${query}"`;
        console.log(`${String(count).padStart(6)} events, notes of ${String(notes).padStart(4)}  ${line(what.padEnd(22), m)}`);
      }
    } finally {
      await stopChild(child);
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}

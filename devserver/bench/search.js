#!/usr/bin/env node
// The event search over a large group with long notes, as a member types: how long each search
// takes, and how long another member's small GET sent meanwhile waits for its answer.
//   node bench/search.js [--cases 30000:5000,100000:200] [--rounds 1]
// A case is a number of Household events and the length of the notes each repeated event gets
// (seeds.js). Each case starts the service as its own process; its first search is the first the
// service makes over those events. Run it by hand; it is not part of `npm test`.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  spawnServer, stopChild, signIn, ANNA, BEN, seed,
} from '../test/helpers.js';
import { option } from './args.js';
import { alongsideRounds, client, line } from './alongside.js';
import { home, seedWith } from './seeds.js';

const rounds = Number(option('rounds', '1'));
const cases = option('cases', '30000:5000,100000:200').split(',').map((c) => c.split(':').map(Number));
const personal = seed.groups.find((g) => g.name === 'Anna personal');
const search = (groupId, query) => `/groups/${groupId}/transactions/search?query=${encodeURIComponent(query)}&limit=30`;
// What a member types, one search a pause: the last query is found in every long note.
const TYPED = ['gro', 'groc', 'grocer', 'note'];

const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-search-'));
try {
  for (const [size, notes] of cases) {
    const file = path.join(dir, `seed-${size}-${notes}.json`);
    writeFileSync(file, JSON.stringify(seedWith({ events: size, notes })));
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

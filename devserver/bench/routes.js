#!/usr/bin/env node
// The JSON routes that go over all of a group's events, at a hundred thousand events and with many
// accounts: how long each takes, and how long a small GET sent meanwhile waits for its answer.
//   node bench/routes.js [--sizes 100000] [--accounts 100,400] [--routes flow,accounts,...] [--rounds 1]
// Each size and account count starts the service as its own process with a seed whose Household
// events are the demo ones repeated (fresh ids, the same days) and shared out among that many
// more accounts. Run it by hand; it is not part of `npm test`.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  spawnServer, stopChild, signIn, ANNA, demoUser,
} from '../test/helpers.js';
import { option } from './args.js';
import { alongsideRounds, client, line } from './alongside.js';
import { home, homeDays, seedWith, tenYears } from './seeds.js';

const rounds = Number(option('rounds', '1'));
const sizes = option('sizes', '100000').split(',').map(Number);
const accountCounts = option('accounts', '100,400').split(',').map(Number);

const last = homeDays[homeDays.length - 1];
const annaId = demoUser(ANNA).id;
const [year, month] = last.split('-').map(Number);
const g = `/groups/${home.id}`;
const ROUTES = {
  flow: ['flow (ten years)', `${g}/reporting/flow?${tenYears}`],
  partners: ['partners (ten years)', `${g}/reporting/partners?${tenYears}`],
  overview: ['overview (ten years)', `${g}/reporting/overview?${tenYears}`],
  accounts: ['account list', `${g}/transactionAccounts`],
  dashboard: ['dashboard', `/users/${annaId}/dashboard?groupId=${home.id}&year=${year}&month=${month}&tzOffsetMinutes=0`],
  calendar: ['calendar (year)', `${g}/calendar?view=year&year=${year}`],
};
const chosen = option('routes', Object.keys(ROUTES).join(',')).split(',');

const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-routes-'));
try {
  for (const size of sizes) {
    for (const accounts of accountCounts) {
      const file = path.join(dir, `seed-${size}-${accounts}.json`);
      writeFileSync(file, JSON.stringify(seedWith({ events: size, accounts })));
      const { child, origin } = await spawnServer(['--port', '0', '--token-ttl', '7200', '--seed', file]);
      try {
        const call = client(origin, (await signIn(origin, ANNA)).body.access_token);
        const count = (await call('GET', `${g}/transactions/count`)).body;
        const held = (await call('GET', `${g}/transactionAccounts`)).body.length;
        for (const key of chosen) {
          const [what, pathText] = ROUTES[key];
          await call('GET', pathText.replace(tenYears, `from=${last}&to=${last}`)); // warm-up: code paths
          const m = await alongsideRounds(rounds, call, 'GET', pathText);
          console.log(`${String(count).padStart(6)} events, ${String(held).padStart(3)} accounts  ${line(what.padEnd(21), m)}`);
        }
      } finally {
        await stopChild(child);
      }
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}

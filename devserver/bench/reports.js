#!/usr/bin/env node
// PDF reports over a year of Household events, at the demo data's size and larger: how long
// each report takes, and how long a small GET sent meanwhile waits for its answer.
//   node bench/reports.js [--sizes 1800,30000,100000] [--reports events,insights,tag] [--rounds 3]
//   node bench/reports.js --beside [--sizes 100000] [--rounds 3]
// Each size starts the service as its own process with a seed whose Household events are the
// demo ones repeated (fresh ids, the same days) up to that many. --beside: Anna's three events
// reports over all the events sent at once, and Ben's one-day report sent once hers are being
// drawn (half the time one of hers takes alone after them): how long his takes, beside how long
// it takes alone. Run it by hand; it is not part of `npm test`.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  spawnServer, stopChild, signIn, ANNA, BEN, seed,
} from '../test/helpers.js';
import { flag, option } from './args.js';
import {
  alongsideRounds, client, line, median, ms, timed,
} from './alongside.js';
import { home, homeDays, seedWith } from './seeds.js';

const rounds = Number(option('rounds', '3'));
const sizes = option('sizes', '1800,30000,100000').split(',').map(Number);
const kinds = option('reports', 'events,insights,tag').split(',');
const beside = flag('beside');

const range = `from=${homeDays[0]}&to=${homeDays[homeDays.length - 1]}`;
const tag = seed.tags.find((t) => t.groupId === home.id);
const paths = {
  events: `/groups/${home.id}/reporting/events/pdf?${range}&includeHidden=true&locale=en`,
  insights: `/groups/${home.id}/reporting/insights/pdf?${range}&includeHidden=true&locale=en`,
  tag: `/groups/${home.id}/reporting/tags/${tag.id}/pdf?${range}&includeHidden=true&locale=en`,
};

const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-reports-'));
try {
  for (const size of sizes) {
    const file = path.join(dir, `seed-${size}.json`);
    writeFileSync(file, JSON.stringify(seedWith({ events: size })));
    const { child, origin } = await spawnServer(['--port', '0', '--token-ttl', '7200', '--seed', file]);
    try {
      const call = client(origin, (await signIn(origin, ANNA)).body.access_token);
      const count = (await call('GET', `/groups/${home.id}/transactions/count`)).body;
      if (beside) {
        const ben = client(origin, (await signIn(origin, BEN)).body.access_token);
        const oneDay = paths.events.replace(range, `from=${homeDays[0]}&to=${homeDays[0]}`);
        await timed(ben, 'GET', oneDay); // warm-up
        const hersAlone = (await timed(call, 'GET', paths.events)).took;
        const alone = [];
        const withHers = [];
        for (let r = 0; r < rounds; r += 1) {
          alone.push((await timed(ben, 'GET', oneDay)).took);
          const hers = Array.from({ length: 3 }, () => timed(call, 'GET', paths.events));
          await new Promise((resolve) => { setTimeout(resolve, hersAlone / 2); });
          withHers.push((await timed(ben, 'GET', oneDay)).took);
          await Promise.all(hers);
        }
        console.log(`${String(count).padStart(6)} events  Anna's report alone ${ms(hersAlone)}; Ben's one-day report alone ${ms(median(alone))}, `
          + `beside Anna's three ${ms(median(withHers))} `
          + `(rounds: ${withHers.map((x) => x.toFixed(0)).join(', ')} ms)`);
        continue;
      }
      for (const kind of kinds) {
        await call('GET', paths[kind].replace(range, `from=${homeDays[0]}&to=${homeDays[0]}`)); // warm-up: fonts and code paths
        console.log(`${String(count).padStart(6)} events  ${line(`${kind.padEnd(8)} report`, await alongsideRounds(rounds, call, 'GET', paths[kind]))}`);
      }
    } finally {
      await stopChild(child);
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}

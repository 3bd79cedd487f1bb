#!/usr/bin/env node
// The time of a request and the longest stretch the service's main thread is held by it (when no other request
// can be answered), for an events PDF report and each export format at 100k events: the service
// runs in this process, and perf_hooks watches its event loop while the request runs. A direct
// view of what exports.js sees from outside, free of the machine's scheduling of two processes.
//   node bench/stretch.js [--size 100000] [--rounds 5] [--distinct]
// --distinct gives each event a subject and notes of its own (seeds.js).
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { monitorEventLoopDelay } from 'node:perf_hooks';
import { signIn, start, ANNA } from '../test/helpers.js';
import { client } from './alongside.js';
import { flag, option } from './args.js';
import { home, homeDays, seedWith } from './seeds.js';

const size = Number(option('size', '100000'));
const rounds = Number(option('rounds', '5'));
const range = `from=${homeDays[0]}&to=${homeDays[homeDays.length - 1]}`;
const REQUESTS = {
  'events report (PDF)': ['GET', `/groups/${home.id}/reporting/events/pdf?${range}&includeHidden=true&locale=en`],
  'csv export': ['POST', '/users/me/export', { groupIds: [home.id], format: 'csv', includeHidden: true }],
  'xlsx export': ['POST', '/users/me/export', { groupIds: [home.id], format: 'xlsx', includeHidden: true }],
  'kvpk export': ['POST', '/users/me/export', { groupIds: [home.id], format: 'kvpk', includeHidden: true, archivePassword: 'bench-password' }],
};

const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-stretch-'));
const seedFile = path.join(dir, 'seed.json');
writeFileSync(seedFile, JSON.stringify(seedWith({ events: size, distinct: flag('distinct') })));
const service = await start({ seedFile, accessTokenTtl: 7200 });
try {
  // The reply is read as bytes: decoding a file as text here would be this process's main
  // thread at work, counted as the service's.
  const call = client(service.origin, (await signIn(service.origin, ANNA)).body.access_token);
  const stretches = Object.fromEntries(Object.keys(REQUESTS).map((what) => [what, []]));
  const times = Object.fromEntries(Object.keys(REQUESTS).map((what) => [what, []]));
  for (let r = 0; r < rounds; r += 1) {
    for (const [what, [method, pathText, body]] of Object.entries(REQUESTS)) {
      const loop = monitorEventLoopDelay({ resolution: 5 });
      loop.enable();
      // The monitor counts a stretch only from its second tick on: one at the request's very
      // start would be missed.
      await new Promise((resolve) => { setTimeout(resolve, 20); });
      const started = performance.now();
      const answer = await call(method, pathText, body);
      times[what].push(performance.now() - started);
      loop.disable();
      if (answer.status !== 200) throw new Error(`${what} answered ${answer.status}`);
      stretches[what].push(loop.max / 1e6);
    }
  }
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  for (const [what, list] of Object.entries(stretches)) {
    console.log(`${size} events  ${what.padEnd(20)} ${median(times[what]).toFixed(0).padStart(6)} ms; longest stretch of the main thread `
      + `${median(list).toFixed(0).padStart(5)} ms (medians of ${rounds} rounds; stretches ${list.map((x) => x.toFixed(0)).join(', ')} ms)`);
  }
} finally {
  await service.close();
  rmSync(dir, { recursive: true, force: true });
}

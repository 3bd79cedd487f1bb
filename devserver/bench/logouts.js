#!/usr/bin/env node
// A member's sign-out after the logout page has been asked for many times by nobody signed in
// (bench/pageFlooder.js --path, a process of its own: eight kept-alive connections): how long a
// sign-out takes before and after, how many sign-in records the service holds, how large its
// database is. With the service's own bounds (a process of its own, a data file, the demo data at
// 100,000 events).
//   node bench/logouts.js [--events 100000] [--gets 100000] [--rounds 20] [--service DIR]
// --service runs server.js from another copy of devserver/ (an earlier version, for comparison).
// Run it by hand; it is not part of `npm test`.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import {
  signIn, ANNA, ROOT, deployment, REALM_PATH, stopChild,
} from '../test/helpers.js';
import { option } from './args.js';
import { seedWith } from './seeds.js';
import { child, signInRecordsKept } from './children.js';

const size = Number(option('events', '100000'));
const gets = option('gets', '100000');
const rounds = Number(option('rounds', '20'));
const service = path.resolve(option('service', ROOT));
const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');
const ms = (x) => `${x.toFixed(0)} ms`;
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// Anna signs in and out `rounds` times: each sign-out's time, median and worst.
async function signOuts(origin) {
  const took = [];
  for (let i = 0; i < rounds; i += 1) {
    const tokens = (await signIn(origin, ANNA)).body;
    const began = performance.now();
    const r = await fetch(`${origin}${REALM_PATH}/protocol/openid-connect/logout`, {
      method: 'POST', headers: { 'content-type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ client_id: deployment.clientID, refresh_token: tokens.refresh_token }).toString(),
    });
    await r.arrayBuffer();
    if (r.status !== 204) throw new Error(`a sign-out answered ${r.status}`);
    took.push(performance.now() - began);
  }
  return `sign-out median ${ms(median(took))}, worst ${ms(Math.max(...took))}`;
}

const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-logouts-'));
try {
  const seedFile = path.join(dir, 'seed.json');
  writeFileSync(seedFile, JSON.stringify(seedWith({ events: size })));
  const dataFile = path.join(dir, 'state.json');
  const dbFile = path.join(dir, 'state.db');
  const server = await child(['server.js', '--port', '0', '--data', dataFile, '--seed', seedFile], service, /listening on (http:\/\/127\.0\.0\.1:\d+)/);
  const origin = server.match[1];
  try {
    console.log(`${size} events with a data file; service ${service}; load ${load()}`);
    console.log(`  at first: ${await signOuts(origin)}; ${signInRecordsKept(dbFile)}`);
    const began = performance.now();
    let counts;
    const flood = await child([path.join(ROOT, 'bench', 'pageFlooder.js'), '--origin', origin, '--path', `${REALM_PATH}/protocol/openid-connect/logout`, '--gets', gets],
      ROOT, /^done$/, (l) => { if (l.startsWith('{')) counts = JSON.parse(l); });
    await new Promise((resolve) => { if (flood.child.exitCode !== null) resolve(); else flood.child.once('exit', resolve); });
    console.log(`  ${gets} logout GETs in ${ms(performance.now() - began)}, answered ${JSON.stringify(counts?.answers)}; load ${load()}`);
    console.log(`  then: ${await signOuts(origin)}; ${signInRecordsKept(dbFile)}; load ${load()}`);
  } finally {
    await stopChild(server.child);
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}

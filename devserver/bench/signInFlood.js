#!/usr/bin/env node
// A member's sign-in while a flood of the sign-in page nobody signs runs (bench/pageFlooder.js, a
// process of its own: eight kept-alive connections, as fast as the service answers): the member
// is shown the page, takes 2, 5, 10 or 20 s over it, and posts the form. For each flood kind (bare
// page requests; requests that follow every redirect and fetch the page) and each of those waits:
// how the sign-in ended, how long its post took to the app's callback, and how many sign-in
// records the service holds after it. With the service's own bounds (a process of its own, a data
// file, the demo data at 100,000 events).
//   node bench/signInFlood.js [--events 100000] [--kinds bare,follow] [--waits 2,5,10,20] [--connections 8] [--service DIR]
// --service runs server.js from another copy of devserver/ (an earlier version, for comparison).
// Run it by hand; it is not part of `npm test`.
import { createHash, randomBytes } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import {
  follow, authorizeURL, tokenRequest, Jar, ANNA, ROOT, seed, deployment, REDIRECT_URI, stopChild,
} from '../test/helpers.js';
import { option } from './args.js';
import { seedWith } from './seeds.js';
import { child, signInRecordsKept } from './children.js';

const size = Number(option('events', '100000'));
const kinds = option('kinds', 'bare,follow').split(',');
const waits = option('waits', '2,5,10,20').split(',').map(Number);
const connections = option('connections', '8');
const service = path.resolve(option('service', ROOT));
const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');
const ms = (x) => `${x.toFixed(0)} ms`;
const pause = (t) => new Promise((resolve) => { setTimeout(resolve, t); });

// The member's sign-in: the page shown, `wait` seconds, the form posted and followed to the app's
// callback, the code exchanged. How it ended and how long from the post to the tokens.
async function memberSignsIn(origin, wait) {
  const jar = new Jar();
  const state = `member${Date.now()}`;
  const verifier = randomBytes(64).toString('base64url');
  const challenge = createHash('sha256').update(verifier).digest('base64url');
  const shown = await follow(authorizeURL(origin, { challenge, state }), jar);
  const action = /action="([^"]+)"/.exec(shown.body ?? '')?.[1];
  if (!action) return { ended: `no page (${shown.res?.status})` };
  await pause(wait * 1000);
  const began = performance.now();
  const done = await follow(new URL(action.replace(/&amp;/g, '&'), origin).href, jar, {
    method: 'POST', headers: { 'content-type': 'application/x-www-form-urlencoded' }, body: new URLSearchParams({ email: ANNA, password: seed.demoPassword }).toString(),
  });
  if (!done.callback) return { ended: `${done.res.status} ${/<title>([^<]*)/.exec(done.body)?.[1] ?? ''}`, took: performance.now() - began };
  const tokens = await tokenRequest(origin, {
    grant_type: 'authorization_code', client_id: deployment.clientID, code: done.callback.searchParams.get('code'), redirect_uri: REDIRECT_URI, code_verifier: verifier,
  });
  return { ended: tokens.status === 200 ? 'signed in' : `code refused (${tokens.status})`, took: performance.now() - began };
}

const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-sign-in-flood-'));
try {
  const seedFile = path.join(dir, 'seed.json');
  writeFileSync(seedFile, JSON.stringify(seedWith({ events: size })));
  console.log(`${size} events with a data file; ${connections} flood connections; service ${service}; load ${load()}`);
  for (const kind of kinds) {
    for (const wait of waits) {
      const dataFile = path.join(dir, `state-${kind}-${wait}.json`);
      const server = await child(['server.js', '--port', '0', '--data', dataFile, '--seed', seedFile], service, /listening on (http:\/\/127\.0\.0\.1:\d+)/);
      const origin = server.match[1];
      let flood;
      try {
        // A sign-in before the flood, untimed: the service's first one loads what sign-ins need.
        await memberSignsIn(origin, 0);
        let counts;
        flood = await child([path.join(ROOT, 'bench', 'pageFlooder.js'), '--origin', origin, '--kind', kind, '--connections', connections], ROOT, /^flooding$/, (l) => { if (l.startsWith('{')) counts = JSON.parse(l); });
        await pause(1000); // the flood under way before the member's page
        const { ended, took } = await memberSignsIn(origin, wait);
        flood.child.kill('SIGTERM');
        flood = undefined;
        await pause(200);
        const rate = counts ? `${counts.sent} page requests (${Math.round(counts.sent / (wait + 1))}/s), answered ${JSON.stringify(counts.answers)}` : '';
        console.log(`  ${kind}, the page read for ${wait} s: ${ended}${took ? `, the post to the callback ${ms(took)}` : ''}; ${rate}; load ${load()}`);
        await stopChild(server.child);
        console.log(`    kept after: ${signInRecordsKept(dataFile.replace(/\.json$/, '.db'))}`);
      } finally {
        flood?.child.kill('SIGTERM');
        await stopChild(server.child);
      }
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}

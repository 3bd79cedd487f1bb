#!/usr/bin/env node
// A flood nobody signed: `--count` connections at once, each a POST to the token endpoint
// declaring 56 KB and sending a byte of it every `--every` ms, opened again as soon as the service
// closes it (test/flooder.js, a process of its own). Meanwhile a member saves an event every
// 250 ms and signs in every second: how each is answered and how long it took, and for a sign-in
// the longest of its requests. With the service's own bounds (a process of its own, memory only).
//   node bench/flood.js [--count 9363] [--every 25000] [--seconds 30] [--service DIR]
// --service runs server.js from another copy of devserver/ (an earlier version, for comparison).
// Run it by hand; it is not part of `npm test`.
import { randomUUID } from 'node:crypto';
import { loadavg } from 'node:os';
import path from 'node:path';
import {
  signIn, api, ANNA, ROOT, seed, stopChild,
} from '../test/helpers.js';
import { option } from './args.js';
import { home } from './seeds.js';
import { child } from './children.js';

const count = option('count', '9363');
const every = option('every', '25000');
const seconds = Number(option('seconds', '30'));
const service = path.resolve(option('service', ROOT));
const account = seed.accounts.find((a) => a.groupId === home.id);
const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');
const ms = (x) => `${x.toFixed(0)} ms`;
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// Every fetch `work` makes, timed to its answer's head.
async function timed(work) {
  const plain = globalThis.fetch;
  const took = [];
  globalThis.fetch = async (...args) => {
    const began = performance.now();
    try { return await plain(...args); } finally { took.push(performance.now() - began); }
  };
  try { await work(); } finally { globalThis.fetch = plain; }
  return took;
}

const server = await child(['server.js', '--port', '0', '--token-ttl', '7200'], service, /listening on http:\/\/127\.0\.0\.1:(\d+)/);
const port = Number(server.match[1]);
const origin = `http://127.0.0.1:${port}`;
let flood;
try {
  const anna = api(origin, (await signIn(origin, ANNA)).body.access_token);
  let counts;
  flood = await child([path.join(ROOT, 'test', 'flooder.js'), '--port', String(port), '--count', count, '--every', every], service, /^flooding$/, (l) => { counts = JSON.parse(l); });
  console.log(`${count} connections of the flood opened; load ${load()}`);
  const saves = { took: [], answers: {} };
  const signIns = { took: [], longest: [], answers: {} };
  const tally = (into, what) => { into[what] = (into[what] ?? 0) + 1; };
  const until = performance.now() + seconds * 1000;
  const pause = (t) => new Promise((resolve) => { setTimeout(resolve, t); });
  await Promise.all([
    (async () => {
      while (performance.now() < until) {
        const began = performance.now();
        try {
          const r = await anna('POST', '/transactions', {
            id: randomUUID(), groupId: home.id, transactionAccountId: account.id, forDate: '2026-12-11', subject: 'Flood', amount: -1, notes: '', isHidden: false, tags: [],
          });
          tally(saves.answers, r.status);
        } catch (err) {
          tally(saves.answers, err.cause?.code ?? err.message);
        }
        saves.took.push(performance.now() - began);
        await pause(250);
      }
    })(),
    (async () => {
      while (performance.now() < until) {
        const began = performance.now();
        let each = [];
        try {
          each = await timed(async () => { tally(signIns.answers, (await signIn(origin, ANNA)).status); });
        } catch (err) {
          tally(signIns.answers, err.cause?.code ?? err.message);
        }
        signIns.took.push(performance.now() - began);
        if (each.length) signIns.longest.push(Math.max(...each));
        await pause(1000);
      }
    })(),
  ]);
  const figures = (list) => (list.length ? `median ${ms(median(list))}, worst ${ms(Math.max(...list))}` : 'none');
  console.log(`over ${seconds} s of the flood (${JSON.stringify(counts)}); load ${load()}`);
  console.log(`  saves: ${saves.took.length}, answered ${JSON.stringify(saves.answers)}; ${figures(saves.took)}`);
  console.log(`  sign-ins: ${signIns.took.length}, answered ${JSON.stringify(signIns.answers)}; whole ${figures(signIns.took)}; `
    + `longest request ${figures(signIns.longest)}`);
} finally {
  flood?.child.kill('SIGTERM');
  await stopChild(server.child);
}

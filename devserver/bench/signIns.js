#!/usr/bin/env node
// Sign-in records at 100,000 events with a data file: after many sign-in pages opened and never
// finished (unauthenticated GETs of the authorisation address, which the realm answers itself,
// storing nothing; earlier versions stored a pending sign-in for each) and many refreshes of one
// app's tokens, what a create costs, how long another member's GETs wait meanwhile, how many
// sign-in records are kept and how large the database is.
//   node bench/signIns.js [--events 100000] [--authorize 40000] [--refreshes 1000] [--rounds 20] [--dir FOLDER]
// Run it by hand; it is not part of `npm test`.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { randomUUID } from 'node:crypto';
import {
  spawnServer, stopChild, signIn, tokenRequest, authorizeURL, ANNA, BEN, deployment, seed as demo,
} from '../test/helpers.js';
import { option } from './args.js';
import { client, prober } from './alongside.js';
import { home, seedWith } from './seeds.js';
import { signInRecordsKept } from './children.js';

const size = Number(option('events', '100000'));
const authorizations = Number(option('authorize', '40000'));
const refreshes = Number(option('refreshes', '1000'));
const rounds = Number(option('rounds', '20'));
const parent = option('dir', tmpdir());

const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');
const ms = (x) => `${x.toFixed(0)} ms`;
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const account = demo.accounts.find((a) => a.groupId === home.id);

// Anna's creates, one after another, with Ben's GETs alongside: the creates' median and worst and
// Ben's slowest wait.
async function creates(origin, anna, benToken) {
  const probe = await prober(origin, benToken, '/users/me');
  const took = [];
  for (let i = 0; i < rounds; i += 1) {
    const started = performance.now();
    const r = await anna('POST', '/transactions', {
      id: randomUUID(), groupId: home.id, transactionAccountId: account.id, forDate: '2026-12-11', subject: 'Bench', amount: -1, notes: '', isHidden: false, tags: [],
    });
    if (r.status !== 200) throw new Error(`a create answered ${r.status}`);
    took.push(performance.now() - started);
  }
  const { slowest } = await probe.stop();
  return `create ${ms(median(took))}, worst ${ms(Math.max(...took))}; Ben's slowest GET ${ms(slowest)}`;
}

const dir = mkdtempSync(path.join(parent, 'pennafor-sign-ins-'));
try {
  const seedFile = path.join(dir, 'seed.json');
  writeFileSync(seedFile, JSON.stringify(seedWith({ events: size })));
  const dbFile = path.join(dir, 'state.db');
  const { child, origin } = await spawnServer(['--port', '0', '--token-ttl', '7200', '--data', path.join(dir, 'state.json'), '--seed', seedFile], { checkWrites: false });
  try {
    const tokens = (await signIn(origin, ANNA)).body;
    const anna = client(origin, tokens.access_token);
    const benToken = (await signIn(origin, BEN)).body.access_token;
    console.log(`${size} events with a data file, load ${load()}`);
    console.log(`  at first: ${await creates(origin, anna, benToken)}; ${signInRecordsKept(dbFile)}`);

    let started = performance.now();
    let sent = 0;
    await Promise.all(Array.from({ length: 16 }, async () => {
      while (sent < authorizations) {
        sent += 1;
        const r = await fetch(authorizeURL(origin, { challenge: 'x'.repeat(43), state: `s${sent}` }), { redirect: 'manual' });
        await r.arrayBuffer();
      }
    }));
    console.log(`  ${authorizations} sign-in pages opened in ${ms(performance.now() - started)}; load ${load()}`);
    started = performance.now();
    let refreshToken = tokens.refresh_token;
    for (let i = 0; i < refreshes; i += 1) {
      const r = await tokenRequest(origin, { grant_type: 'refresh_token', client_id: deployment.clientID, refresh_token: refreshToken });
      if (r.status !== 200) throw new Error(`a refresh answered ${r.status}`);
      refreshToken = r.body.refresh_token;
    }
    console.log(`  ${refreshes} refreshes in ${ms(performance.now() - started)}; load ${load()}`);
    console.log(`  then: ${await creates(origin, anna, benToken)}; ${signInRecordsKept(dbFile)}; load ${load()}`);
  } finally {
    await stopChild(child);
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}

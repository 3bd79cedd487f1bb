#!/usr/bin/env node
// One member's photo uploads that never end: each sends all of a 10 MB body but its last byte.
// The service's memory meanwhile, how the uploads are answered, and whether another member's
// upload goes through.
//   node bench/bodies.js [--count 200]
// The service runs as a process of its own, with a data file. Run it by hand; it is not part of
// `npm test`.
import http from 'node:http';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import {
  spawnServer, stopChild, signIn, seed, demoUser, multipart, ANNA, BEN,
} from '../test/helpers.js';
import { baseline } from '../test/jpegs.js';
import { option } from './args.js';
import { home } from './seeds.js';

const count = Number(option('count', '200'));
const SIZE = 10 * 1024 * 1024 - 1024;
const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');

const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-bodies-'));
const { child, origin, port } = await spawnServer(['--port', '0', '--data', path.join(dir, 'state.json'), '--token-ttl', '7200'], { checkWrites: false });
const memory = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${child.pid}/status`, 'utf8'))[1]) / 1024;
const requests = [];
try {
  const anna = (await signIn(origin, ANNA)).body.access_token;
  const ben = (await signIn(origin, BEN)).body.access_token;
  const ownEvent = (email) => seed.events.find((e) => e.groupId === home.id && e.userId === demoUser(email).id);
  console.log(`the service's memory at start ${memory().toFixed(0)} MB; load ${load()}`);
  const bytes = Buffer.alloc(SIZE - 1, 0x41);
  const answers = {};
  let sent = 0;
  let answered = 0;
  for (let i = 0; i < count; i += 1) {
    const req = http.request({
      host: '127.0.0.1', port, method: 'POST', path: `/groups/${home.id}/transactions/${ownEvent(ANNA).id}/attachments`,
      headers: { authorization: `Bearer ${anna}`, 'content-type': 'multipart/form-data; boundary=b', 'content-length': SIZE },
    });
    const settle = (what) => { answers[what] = (answers[what] ?? 0) + 1; answered += 1; };
    let settled = false;
    req.on('response', (res) => { if (!settled) settle(res.statusCode); settled = true; res.resume(); });
    req.on('error', () => { if (!settled) settle('reset before an answer'); settled = true; });
    req.write(bytes, () => { sent += 1; });
    requests.push(req);
  }
  let peak = 0;
  const started = Date.now();
  while (sent + answered < count && Date.now() - started < 120_000) {
    peak = Math.max(peak, memory());
    await new Promise((resolve) => { setTimeout(resolve, 200); });
  }
  for (let i = 0; i < 10; i += 1) {
    peak = Math.max(peak, memory());
    await new Promise((resolve) => { setTimeout(resolve, 200); });
  }
  console.log(`${count} uploads of 10 MB but their last byte: answered ${JSON.stringify(answers)}, the rest wait; `
    + `the service's memory ${memory().toFixed(0)} MB (at most ${peak.toFixed(0)} MB); load ${load()}`);
  const m = multipart({}, [['file', baseline(16, 16)]]);
  const t = performance.now();
  const r = await fetch(`${origin}/groups/${home.id}/transactions/${ownEvent(BEN).id}/attachments`, {
    method: 'POST', headers: { authorization: `Bearer ${ben}`, ...m.headers }, body: m.body,
  });
  console.log(`another member's upload meanwhile: ${r.status} in ${(performance.now() - t).toFixed(0)} ms`);
} finally {
  for (const req of requests) req.destroy();
  await stopChild(child);
  rmSync(dir, { recursive: true, force: true });
}

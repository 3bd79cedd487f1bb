#!/usr/bin/env node
// PDF reports over a year of Household events, at the demo data's size and larger: how long
// each report takes, and how long a small GET sent meanwhile waits for its answer.
//   node bench/reports.js [--sizes 1800,30000,100000] [--reports events,insights,tag]
// Each size starts the service as its own process with a seed whose Household events are the
// demo ones repeated (fresh ids, the same days) up to that many. Run it by hand; it is not part
// of `npm test`.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { randomUUID } from 'node:crypto';
import {
  spawnServer, stopChild, signIn, ANNA, seed,
} from '../test/helpers.js';
import { option } from './args.js';

const sizes = option('sizes', '1800,30000,100000').split(',').map(Number);
const kinds = option('reports', 'events,insights,tag').split(',');

const home = seed.groups.find((g) => g.name === 'Household');
const homeEvents = seed.events.filter((e) => e.groupId === home.id);
const days = homeEvents.map((e) => e.forDate).sort();
const range = `from=${days[0]}&to=${days[days.length - 1]}`;
const tag = seed.tags.find((t) => t.groupId === home.id);
const paths = {
  events: `/groups/${home.id}/reporting/events/pdf?${range}&includeHidden=true&locale=en`,
  insights: `/groups/${home.id}/reporting/insights/pdf?${range}&includeHidden=true&locale=en`,
  tag: `/groups/${home.id}/reporting/tags/${tag.id}/pdf?${range}&includeHidden=true&locale=en`,
};
const ms = (x) => `${x.toFixed(0)} ms`.padStart(9);

// GETs without the tests' answer timeout: a report may take a minute here.
const client = (origin, token) => async (method, pathText) => {
  const res = await fetch(`${origin}${pathText}`, { method, headers: { authorization: `Bearer ${token}` } });
  const bytes = Buffer.from(await res.arrayBuffer());
  return { status: res.status, bytes, body: res.headers.get('content-type')?.includes('json') ? JSON.parse(bytes.toString('utf8')) : undefined };
};

// The seed with `count` Household events (at least the demo ones).
function seedWith(count) {
  const events = seed.events.filter((e) => e.groupId !== home.id);
  for (let i = 0; i < Math.max(count, homeEvents.length); i += 1) {
    const e = homeEvents[i % homeEvents.length];
    events.push(i < homeEvents.length ? e : { ...e, id: randomUUID(), tags: [...e.tags] });
  }
  return { ...seed, events };
}

// The report's time, and the longest wait of the small GETs sent one after another meanwhile.
async function measure(call, reportPath) {
  let done = false;
  const started = performance.now();
  const report = call('GET', reportPath).then((r) => {
    done = true;
    if (r.status !== 200) throw new Error(`${reportPath} answered ${r.status}`);
    return { ms: performance.now() - started, bytes: r.bytes.length };
  });
  const waits = [];
  let failed = 0;
  await new Promise((resolve) => setTimeout(resolve, 20));
  while (!done) {
    const sent = performance.now();
    try {
      const r = await call('GET', `/groups/${home.id}/transactions/count`);
      if (r.status !== 200) throw new Error(`the GET alongside answered ${r.status}`);
    } catch (err) {
      failed += 1; // a connection the service dropped (reset) while it could not answer
      if (failed === 1) console.log(`  a GET alongside failed: ${err.cause?.code ?? err.message}`);
    }
    waits.push(performance.now() - sent);
  }
  const { ms: reportMs, bytes } = await report;
  return { reportMs, bytes, slowest: waits.length ? Math.max(...waits) : 0, gets: waits.length, failed };
}

const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-reports-'));
try {
  for (const size of sizes) {
    const file = path.join(dir, `seed-${size}.json`);
    writeFileSync(file, JSON.stringify(seedWith(size)));
    const { child, origin } = await spawnServer(['--port', '0', '--seed', file]);
    try {
      const call = client(origin, (await signIn(origin, ANNA)).body.access_token);
      const count = (await call('GET', `/groups/${home.id}/transactions/count`)).body;
      for (const kind of kinds) {
        await call('GET', paths[kind].replace(range, `from=${days[0]}&to=${days[0]}`)); // warm-up: fonts and code paths
        const m = await measure(call, paths[kind]);
        console.log(`${String(count).padStart(6)} events  ${kind.padEnd(8)} report ${ms(m.reportMs)} (${(m.bytes / 1024).toFixed(0)} KiB); `
          + `${m.gets} GETs alongside${m.failed ? ` (${m.failed} failed)` : ''}, slowest ${ms(m.slowest)}`);
      }
    } finally {
      await stopChild(child);
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}

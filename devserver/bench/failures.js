#!/usr/bin/env node
// Writes that fail, at 100,000 events with a data file: while one member's changes fail to be
// stored (a trigger in the database refuses them inside SQLite, as a full disk would), how long
// another member's GETs wait. Each failed write takes memory back to what the database holds.
// Rows: one member's tags created one after another, every write failing; the same with 8 at
// once; the same when the writes succeed (for comparison); a tag deleted with its 24,506 only-tag
// events moved, its write failing.
//   node bench/failures.js [--events 100000] [--count 40] [--dir FOLDER]
// Run it by hand; it is not part of `npm test`.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { randomUUID } from 'node:crypto';
import {
  spawnServer, stopChild, signIn, ANNA, BEN,
} from '../test/helpers.js';
import { option } from './args.js';
import { client, prober } from './alongside.js';
import { home, seedWith } from './seeds.js';

const Database = createRequire(import.meta.url)('better-sqlite3');
const size = Number(option('events', '100000'));
const count = Number(option('count', '40'));
const parent = option('dir', tmpdir());

const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');
const ms = (x) => `${x.toFixed(0)} ms`;
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

const seed = seedWith({ events: size });
const tag = (name) => seed.tags.find((t) => t.groupId === home.id && t.name === name);

// Writes refused inside SQLite from another connection: those of a record whose text holds
// "Unstorable", or every write (`all`). The service's writer sees the trigger at its next write.
function refuse(dbFile, { all = false } = {}) {
  const db = new Database(dbFile);
  const when = all ? '' : "WHEN NEW.body LIKE '%Unstorable%'";
  db.exec(`CREATE TRIGGER bench_refuse BEFORE INSERT ON records ${when} BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;`);
  if (all) db.exec("CREATE TRIGGER bench_refuse_update BEFORE UPDATE ON records BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
  db.close();
  return () => {
    const again = new Database(dbFile);
    again.exec('DROP TRIGGER IF EXISTS bench_refuse; DROP TRIGGER IF EXISTS bench_refuse_update;');
    again.close();
  };
}

const newTag = (name) => ({ id: randomUUID(), groupId: home.id, name, kind: 'category' });

const dir = mkdtempSync(path.join(parent, 'pennafor-failures-'));
try {
  const seedFile = path.join(dir, 'seed.json');
  writeFileSync(seedFile, JSON.stringify(seed));
  const dataFile = path.join(dir, 'state.json');
  const dbFile = path.join(dir, 'state.db');
  const { child, origin } = await spawnServer(['--port', '0', '--token-ttl', '7200', '--data', dataFile, '--seed', seedFile], { checkWrites: false });
  try {
    const anna = client(origin, (await signIn(origin, ANNA)).body.access_token);
    const benToken = (await signIn(origin, BEN)).body.access_token;
    console.log(`${size} events with a data file, load ${load()}`);
    // [what, the requests: one after another (`atOnce` 1) or so many at once, expected status]
    const rows = [
      [`${count} tags created one after another, every write failing`, 1, 'Unstorable', 503],
      [`${count} tags created 8 at once, every write failing`, 8, 'Unstorable', 503],
      [`${count} tags created one after another, stored`, 1, 'Kept', 200],
    ];
    const allow = refuse(dbFile);
    try {
      for (const [what, atOnce, name, expected] of rows) {
        const probe = await prober(origin, benToken, '/users/me');
        const took = [];
        for (let i = 0; i < count; i += atOnce) {
          await Promise.all(Array.from({ length: Math.min(atOnce, count - i) }, async (_, k) => {
            const started = performance.now();
            const r = await anna('POST', `/groups/${home.id}/tags`, newTag(`${name} ${i + k}`));
            took.push(performance.now() - started);
            if (r.status !== expected) throw new Error(`${what}: answered ${r.status}`);
          }));
        }
        const { gets, slowest, p99 } = await probe.stop();
        console.log(`  ${what}: each ${ms(median(took))} (worst ${ms(Math.max(...took))}); Ben's ${gets} GETs /users/me: slowest ${ms(slowest)}, 99 % within ${ms(p99)}; load ${load()}`);
      }
    } finally {
      allow();
    }
    const coffee = tag('Coffee');
    const allowNone = refuse(dbFile, { all: true });
    try {
      const probe = await prober(origin, benToken, '/users/me');
      const started = performance.now();
      const r = await anna('DELETE', `/groups/${home.id}/tags/${coffee.id}`, {
        id: coffee.id, groupId: home.id, orphanStrategy: 'move', moveToTagId: tag('Groceries').id,
      });
      const took = performance.now() - started;
      const { gets, slowest } = await probe.stop();
      if (r.status !== 503) throw new Error(`the failing tag delete answered ${r.status}`);
      console.log(`  a tag deleted with its 24,506 only-tag events moved, its write failing: ${ms(took)}; Ben's ${gets} GETs: slowest ${ms(slowest)}; load ${load()}`);
    } finally {
      allowNone();
    }
  } finally {
    await stopChild(child);
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}

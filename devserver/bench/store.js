#!/usr/bin/env node
// The store's own costs at a size, without HTTP: reading the state from its database, a filter
// over the events of a state read from JSON and of one read from the database (reads must cost
// what they did), and for a create, an edit and a delete of one event the main thread's part of a
// write (finding what changed) and the transaction with its sync (what the writer's worker does,
// and what every member would wait for if the main thread did it).
//   node bench/store.js [--events 100000] [--rounds 20] [--dir FOLDER]
// Run it by hand; it is not part of `npm test`.
import { mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { randomUUID } from 'node:crypto';
import {
  buildDatabase, openDatabase, readParts, writerOf,
} from '../src/database.js';
import { StoredState } from '../src/storedState.js';
import { LONG_LISTS } from '../src/inPlace.js';
import { option } from './args.js';
import { home, seedWith } from './seeds.js';

const size = Number(option('events', '100000'));
const rounds = Number(option('rounds', '20'));
const parent = option('dir', tmpdir());

const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const ms = (x) => `${x.toFixed(2)} ms`;
const timed = (run) => { const started = performance.now(); const value = run(); return [performance.now() - started, value]; };
const summary = (list) => `median ${ms(median(list))}, worst ${ms(Math.max(...list))}`;

const dir = mkdtempSync(path.join(parent, 'pennafor-store-bench-'));
try {
  console.log(`${size} events, load ${load()}`);
  const text = JSON.stringify(seedWith({ events: size }));
  const file = path.join(dir, 'state.db');
  const [built] = timed(() => {
    const view = new StoredState(LONG_LISTS);
    buildDatabase(file, view.changesFrom(JSON.parse(text)).changes);
  });
  console.log(`  a database made from the state: ${ms(built)}`);
  const db = openDatabase(file);
  const [read, { stored, state }] = timed(() => StoredState.fromParts(readParts(db, file), LONG_LISTS));
  console.log(`  the state read from the database: ${ms(read)}`);

  const fromJSON = JSON.parse(text);
  const filter = (events) => events.filter((e) => e.groupId === home.id && e.amount < 0 && !e.isHidden).length;
  const jsonReads = [];
  const dbReads = [];
  for (let i = 0; i < 2 * rounds; i += 1) { // taken in turns, so that the machine's load falls on both alike
    jsonReads.push(timed(() => filter(fromJSON.events))[0]);
    dbReads.push(timed(() => filter(state.events))[0]);
  }
  console.log(`  a filter over the events read from JSON: ${summary(jsonReads)}; read from the database: ${summary(dbReads)}`);

  const apply = writerOf(db);
  const found = { create: [], edit: [], delete: [] };
  const written = { create: [], edit: [], delete: [] };
  const write = (kind, marked) => {
    const [t1, { changes }] = timed(() => stored.changesFrom(state, marked));
    const [t2] = timed(() => apply(changes));
    found[kind].push(t1);
    written[kind].push(t2);
  };
  const account = state.accounts.find((a) => a.groupId === home.id);
  for (let i = 0; i < rounds; i += 1) {
    const e = {
      id: randomUUID(), groupId: home.id, userId: state.users[0].id, transactionAccountId: account.id, forDate: '2026-12-11',
      createdOn: new Date().toISOString(), subject: 'Bench', amount: -1, notes: '', tags: [], isHidden: false,
    };
    state.events.push(e);
    write('create', { all: false, records: new Set() });
    e.subject = 'Bench edited';
    write('edit', { all: false, records: new Set([e]) });
    state.events = state.events.filter((x) => x !== e);
    write('delete', { all: false, records: new Set() });
  }
  for (const kind of ['create', 'edit', 'delete']) {
    console.log(`  ${kind}: finding the change ${summary(found[kind])}; its transaction with the sync ${summary(written[kind])}`);
  }
  const [all] = timed(() => stored.changesFrom(state));
  console.log(`  a write with every record compared (a route without marks): ${ms(all)}; load ${load()}`);
  db.close();
} finally {
  rmSync(dir, { recursive: true, force: true });
}

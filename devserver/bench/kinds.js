#!/usr/bin/env node --expose-gc
// The table of event kinds behind the kept budget totals (src/eventKinds.js) over a long random
// run of changes, in the benchmark's own process: Household at a hundred thousand events under
// 100 budgets (seeds.js), changed through the indexes' hooks as the routes change it (events
// saved, deleted, edited one at a time, moved many at once, and edits of failed writes taken back
// as the store puts them back). Prints, every `every` steps, the kinds in the table, the kinds the
// stored events are of, and the heap after a collection.
//   node --expose-gc bench/kinds.js [--size 100000] [--steps 200000] [--every 20000]
// Run it by hand; it is not part of `npm test`.
import { randomUUID } from 'node:crypto';
import { loadavg } from 'node:os';
import { Indexes } from '../src/indexes.js';
import { seed, demoUser, ANNA, BEN, CLARA } from '../test/helpers.js';
import { option } from './args.js';
import {
  home, homeDays, hundredBudgets, seedWith,
} from './seeds.js';

const size = Number(option('size', '100000'));
const steps = Number(option('steps', '200000'));
const every = Number(option('every', '20000'));
const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');

// A generator of its own, so that a run can be repeated.
let x = 11;
const pick = (n) => { x = (x * 1103515245 + 12345) % 2147483648; return Math.floor((x / 2147483648) * n); };
const one = (list) => list[pick(list.length)];

const members = [ANNA, BEN, CLARA].map((email) => demoUser(email).id);
const accounts = seed.accounts.filter((a) => a.groupId === home.id).map((a) => a.id);
const tags = seed.tags.filter((t) => t.groupId === home.id).map((t) => t.id);
// The days of the run: the demo's days and a year after them (the days that come while it runs).
const days = [...new Set(homeDays)];
const last = new Date(`${days[days.length - 1]}T00:00:00Z`);
for (let i = 1; i <= 365; i += 1) days.push(new Date(last.getTime() + i * 86_400_000).toISOString().slice(0, 10));
const someTags = () => Array.from({ length: pick(3) }, () => one(tags));

const state = { ...seedWith({ events: size }), limits: hundredBudgets() };
const ix = new Indexes(state);
const kinds = () => ix.budgets.kinds;

const newEvent = () => ({
  id: randomUUID(), groupId: home.id, userId: one(members), transactionAccountId: one(accounts), forDate: one(days),
  createdOn: new Date().toISOString(), subject: 'Run', amount: -(1 + pick(5000)) / 100, notes: '', isHidden: pick(10) === 0, tags: someTags(),
});
const someEvents = (n) => [...new Set(Array.from({ length: n }, () => one(ix.eventsOf(home.id))))];
const edit = (events, change) => {
  const done = ix.eventsChanging(events);
  for (const e of events) change(e);
  done();
  ix.eventsEdited(events);
};
const anyChange = (e) => {
  const what = pick(4);
  if (what === 0) e.forDate = one(days);
  else if (what === 1) e.transactionAccountId = one(accounts);
  else if (what === 2) e.tags = someTags();
  else e.isHidden = !e.isHidden;
};

const CHANGES = [
  () => { const added = Array.from({ length: 1 + pick(3) }, newEvent); state.events.push(...added); ix.eventsAdded(added); },
  () => { const left = ix.eventsRemoved(someEvents(1 + pick(3)), state.events, state.attachments); state.events = left.events; },
  () => edit(someEvents(1), anyChange),
  () => { const to = one(accounts); edit(someEvents(20), (e) => { e.transactionAccountId = to; }); },
  // A change whose write failed, taken back: the event refilled in place with its fields as stored
  // (store.js takeBack), the totals moved from the copy of it as it was to it as it is.
  () => {
    const [e] = someEvents(1);
    const stored = { ...e, tags: [...e.tags] };
    edit([e], anyChange);
    const before = { ...e };
    Object.assign(e, stored);
    ix.putBack(new Map(), new Map(), new Map(), new Map([['events', [{ record: e, before }]]]));
  },
];

// The kinds kept in the table: the leaves of its tree.
function inTable() {
  let count = 0;
  const pending = [kinds().root];
  while (pending.length) {
    for (const value of pending.pop().values()) {
      if (value instanceof Map) pending.push(value); else count += 1;
    }
  }
  return count;
}
// The kinds the stored events are of: what of an event makes its kind, distinct.
function ofStoredEvents() {
  const keys = new Set();
  for (const e of state.events) {
    keys.add(JSON.stringify([e.groupId, e.forDate, e.userId, Boolean(e.isHidden), Boolean(e.transferId || e.transferFromAccountId || e.transferToAccountId),
      e.transactionAccountId, ...e.tags]));
  }
  return keys.size;
}
function report(step, started) {
  globalThis.gc?.();
  const heap = process.memoryUsage().heapUsed / 1024 / 1024;
  console.log(`step ${String(step).padStart(7)}: ${String(inTable()).padStart(7)} kinds in the table, ${String(ofStoredEvents()).padStart(6)} `
    + `of the stored events; heap ${heap.toFixed(0)} MB; ${((performance.now() - started) / 1000).toFixed(1)} s; load ${load()}`);
}

console.log(`${ix.eventsOf(home.id).length} Household events, ${state.limits.filter((l) => l.groupId === home.id).length} budgets`);
const started = performance.now();
report(0, started);
for (let step = 1; step <= steps; step += 1) {
  CHANGES[pick(CHANGES.length)]();
  if (step % every === 0) report(step, started);
}

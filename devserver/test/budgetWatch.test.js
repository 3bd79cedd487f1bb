// A save checks only the budgets its events can fall in, from one pass over the group's own
// events that reads each event's fields a bounded number of times however many budgets the
// group has; and it still tells of a budget it lifts over its warning level, as the figures of a
// pass over all events have it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import {
  start, signIn, api, ANNA, seed, demoUser,
} from './helpers.js';
import { Indexes } from '../src/indexes.js';
import { limitFigures, MAX_LIMITS_PER_GROUP } from '../src/limits.js';
import { A } from '../src/rules.js';

// Reads of one event's fields a save may make (its own events aside): its pass and a few look-ups.
// A pass per budget would read each event at least once a budget, a hundred times here.
const READS_PER_EVENT = 20;
const EVENTS = 3000;
const annaId = demoUser(ANNA).id;
const eur = seed.currencies.find((c) => c.code === 'EUR').id;
const month = new Date().toISOString().slice(0, 8); // this month: every budget's window
const dayOf = (i) => `${month}${String(1 + (i % 20)).padStart(2, '0')}`;

let server;
let anna;
let touches = 0;
let counting = false;
let group;
let account;
let tag;
let scanId;

// The index check of the tests (after every request) reads every event: not the route's reads.
const differences = Indexes.prototype.differences;
Indexes.prototype.differences = function uncounted() {
  const was = counting;
  counting = false;
  try { return differences.call(this); } finally { counting = was; }
};

before(async () => {
  server = await start({ dataFile: null }); // in memory: storing a write reads what it stores
  anna = api(server.origin, (await signIn(server.origin, ANNA)).body.access_token);
  group = (await anna('POST', '/groups', { name: 'Many budgets' })).body;
  account = randomUUID();
  tag = randomUUID();
  assert.equal((await anna('POST', `/groups/${group.id}/transactionAccounts`, {
    id: account, groupId: group.id, currencyId: eur, name: 'Cash', description: '',
  })).status, 200);
  assert.equal((await anna('POST', `/groups/${group.id}/tags`, { id: tag, groupId: group.id, name: 'Food' })).status, 200);
  const s = server.store.state;
  scanId = randomUUID();
  const events = Array.from({ length: EVENTS }, (_, i) => ({
    id: randomUUID(), userId: annaId, groupId: group.id, transactionAccountId: account, forDate: dayOf(i),
    createdOn: `${dayOf(i)}T10:00:00Z`, subject: `Event ${i}`, amount: -1, notes: '', tags: i % 3 ? [tag] : [], isHidden: i % 17 === 0,
    ...(i < 4 ? { receiptScanId: scanId } : {}),
  }));
  // Budgets of every kind over this month: shared, individual, of the account, of the tag, none
  // near its warning level.
  for (let i = 0; i < MAX_LIMITS_PER_GROUP; i += 1) {
    s.limits.push({
      id: randomUUID(), groupId: group.id, createdByUserId: annaId, name: `Budget ${i}`, amountLimit: 1e9,
      triggerPercentage: 80, startDate: '2020-01-01', endDate: '2020-01-01', scope: i % 4 === 0 ? 'individual' : 'group', type: 'monthly',
      transactionAccountIds: i % 3 === 0 ? [account] : [], tagIds: i % 5 === 0 ? [tag] : [], createdOn: '2020-01-01T00:00:00Z',
    });
  }
  s.events.push(...events.map((e) => new Proxy(e, {
    get(target, key, receiver) {
      if (counting) touches += 1;
      return Reflect.get(target, key, receiver);
    },
  })));
  server.store.reindex();
});
after(async () => { await server.close(); });

const eventBody = (overrides = {}) => ({
  id: randomUUID(), groupId: group.id, transactionAccountId: account, forDate: dayOf(3), subject: 'Saved', amount: -1, notes: '',
  isHidden: false, tags: [tag], ...overrides,
});

// [what, the save]: each a route that changes money and so watches the budgets.
const SAVES = [
  ['an event created', () => anna('POST', '/transactions', eventBody())],
  ['an event moved to another day and hidden', () => {
    const e = server.store.state.events.find((x) => x.groupId === group.id && x.subject === 'Event 10');
    return anna('PUT', '/transactions', eventBody({ id: e.id, forDate: dayOf(12), isHidden: true, subject: 'Event 10' }));
  }],
  ["a saved receipt's lines changed and one deleted", () => {
    const [first, , , last] = server.store.state.events.filter((x) => x.receiptScanId === scanId);
    return anna('PUT', `/receipt-scans/${scanId}/events`, {
      groupId: group.id, newTags: [], deletedEventIds: [last.id],
      events: [{ ...eventBody({ id: first.id, amount: -3 }), receiptAmount: 3 }],
    });
  }],
  ['an event that lifts a budget over its warning level', () => {
    // The last budget's limit set so that 100 more spent lifts it past 80 %, not to 100 %.
    const { spent, limit } = warned();
    limit.amountLimit = Math.ceil(((spent + 50) / 0.8) * 100) / 100;
    return anna('POST', '/transactions', eventBody({ amount: -100 }));
  }],
];

// The budget the last save lifts over its warning level, and what it counts before that save.
function warned() {
  const was = counting;
  counting = false; // the test's own reads
  try {
    const limit = server.store.state.limits.filter((l) => l.groupId === group.id).at(-1);
    return { limit, spent: limitFigures(server.store.state, limit).currentSpending };
  } finally {
    counting = was;
  }
}

test(`a save reads each of the group's events at most ${READS_PER_EVENT} times beside ${MAX_LIMITS_PER_GROUP} budgets`, async () => {
  for (const [what, save] of SAVES) {
    const events = server.store.state.events.filter((e) => e.groupId === group.id).length;
    touches = 0;
    counting = true;
    const r = await save();
    counting = false;
    assert.ok(r.status >= 200 && r.status < 300, `${what}: ${r.status} ${r.text.slice(0, 200)}`);
    assert.ok(touches / events <= READS_PER_EVENT, `${what}: ${(touches / events).toFixed(1)} reads per event`);
  }
});

test("the last save's warning is told, with the figures of a pass over all events", async () => {
  const s = server.store.state;
  const { limit } = warned();
  const notes = s.notifications.filter((n) => n.groupId === group.id && n.subjectEntityId === limit.id);
  assert.deepEqual(notes.map((n) => n.action), [A.limitWarning]);
  const figures = limitFigures(s, limit);
  assert.equal(JSON.parse(notes[0].payload).currentSpending, figures.currentSpending);
  assert.ok(figures.isTriggered && figures.currentPercentage < 100);
  const others = s.notifications.filter((n) => n.groupId === group.id && n.action >= A.limitWarning && n.action <= A.limitReached);
  assert.equal(others.length, 1, 'no other budget crossed its level');
});

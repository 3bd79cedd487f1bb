// --seed-ends-yesterday: the demo data moves so that its last event falls on yesterday; every
// day and time in it moves by the same days, and nothing else changes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  spawnServer, stopChild, signIn, api, ANNA, seed,
} from './helpers.js';
import { shiftDays, daysUntil, localYesterday } from '../src/seedDays.js';

const DAY_MS = 86_400_000;
const home = seed.groups.find((g) => g.name === 'Household');
const lastDay = seed.events.map((e) => e.forDate).sort().at(-1);
const plusDays = (day, n) => new Date(Date.parse(`${day}T00:00:00Z`) + n * DAY_MS).toISOString().slice(0, 10);

test('every day and time of the seed moves by the same days; texts, amounts and ids stay', () => {
  const days = daysUntil(seed, '2027-03-01');
  const moved = shiftDays(seed, days);
  assert.equal(moved.events.map((e) => e.forDate).sort().at(-1), '2027-03-01');
  assert.deepEqual(shiftDays(moved, -days), seed, 'moving back gives the seed');
  const later = (a, b) => Math.round((Date.parse(b) - Date.parse(a)) / DAY_MS);
  // One of each kind of dated record.
  const pairs = [
    [seed.events[0].forDate, moved.events[0].forDate], [seed.events[0].createdOn, moved.events[0].createdOn],
    [seed.limits[0].startDate, moved.limits[0].startDate], [seed.limits.at(-1).endDate, moved.limits.at(-1).endDate],
    [seed.invitations[0].createdOn, moved.invitations[0].createdOn], [seed.notifications[0].createdOn, moved.notifications[0].createdOn],
    [seed.memberships[0].addedOn, moved.memberships[0].addedOn], [seed.users[0].createdOn, moved.users[0].createdOn],
    [seed.rates.fetchedOn, moved.rates.fetchedOn],
  ];
  for (const [before, after] of pairs) assert.equal(later(before, after), days, `${before} -> ${after}`);
  assert.match(moved.events[0].createdOn, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/, 'times keep their form');
  const dated = seed.notifications.find((n) => JSON.parse(n.payload).forDate);
  const movedPayload = JSON.parse(moved.notifications.find((n) => n.id === dated.id).payload);
  assert.equal(movedPayload.forDate, plusDays(JSON.parse(dated.payload).forDate, days), 'days inside payloads move too');
  assert.deepEqual(moved.events.map((e) => [e.id, e.subject, e.amount, e.notes]), seed.events.map((e) => [e.id, e.subject, e.amount, e.notes]));
  assert.equal(shiftDays({ subject: '2026-01-01', notes: '2026-01-01T10:00:00Z' }, 3).subject, '2026-01-01', 'typed texts stay');
});

// The newest event of Household as Anna sees it on a service started with `args`.
async function newestDay(args) {
  const { child, origin } = await spawnServer(['--port', '0', ...args]);
  try {
    const call = api(origin, (await signIn(origin, ANNA)).body.access_token);
    const count = (await call('GET', `/groups/${home.id}/transactions/count`)).body;
    const page = await call('GET', `/groups/${home.id}/transactions/paged?pageIndex=${count - 1}&pageSize=1`);
    return page.body.items[0].forDate;
  } finally {
    await stopChild(child);
  }
}

test('started with --seed-ends-yesterday, the last demo event is yesterday; without it, the committed day', async () => {
  const before = localYesterday();
  const day = await newestDay(['--seed-ends-yesterday']);
  assert.ok([before, localYesterday()].includes(day), `${day} is yesterday`);
  assert.equal(await newestDay([]), lastDay);
});

test('a saved state is not moved: the flag applies only when starting from the seed', async (t) => {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-seed-days-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'state.json');
  assert.equal(await newestDay(['--data', file]), lastDay);
  assert.equal(await newestDay(['--data', file, '--seed-ends-yesterday']), lastDay);
});

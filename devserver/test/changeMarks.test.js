// Changes made in place reach the database through the marks of inPlace.js, and the tests' check
// of every write finds one that did not.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  start, signIn, api, ANNA, seed, newId,
} from './helpers.js';
import { ROUTES_WITH_CHANGES } from '../src/inPlace.js';

const home = seed.groups.find((g) => g.name === 'Household');

async function withService(run) {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-marks-'));
  const service = await start({ dataFile: path.join(dir, 'state.json') });
  try {
    await run(service, api(service.origin, (await signIn(service.origin, ANNA)).body.access_token));
  } finally {
    await service.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

test('every route that changes the state says what it may change in place, and names no route that is not there', async () => {
  await withService(async (service) => {
    const changing = service.routes.filter((r) => !r.startsWith('GET '));
    assert.deepEqual(changing.filter((r) => !ROUTES_WITH_CHANGES.includes(r)), [], 'routes that would have every record compared');
    assert.deepEqual(ROUTES_WITH_CHANGES.filter((r) => !changing.includes(r)), [], 'entries of no route');
  });
});

test('an event changed in place by no route that marks it is found by the check of the next write', async () => {
  await withService(async (service, anna) => {
    const found = [];
    service.store.reportDifference = (err) => found.push(err.message);
    const e = service.store.state.events.find((x) => x.groupId === home.id);
    e.subject = 'Changed behind the routes\u2019 backs';
    const tag = { id: newId(), groupId: home.id, name: 'Unrelated', kind: 'category' };
    assert.equal((await anna('POST', `/groups/${home.id}/tags`, tag)).status, 200);
    assert.equal(found.length, 1);
    assert.match(found[0], /differs from memory: "events" differs at \d+: memory holds .*Changed behind/);
  });
});

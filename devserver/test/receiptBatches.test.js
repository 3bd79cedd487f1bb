import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  start, signIn, api, ANNA, BEN, CLARA, seed, newId, demoUser,
} from './helpers.js';
import { assertObjectError } from './records.js';

const home = seed.groups.find((g) => g.name === 'Household');
const checking = seed.accounts.find((a) => a.groupId === home.id && a.name === 'Joint checking');
const travel = seed.accounts.find((a) => a.groupId === home.id && a.name === 'Travel card');
const seededRun = seed.events.filter((e) => e.receiptScanId);
const seededScan = seededRun[0].receiptScanId;

let server;
let anna; let ben; let clara; let emil; let stranger;

before(async () => {
  server = await start();
  const tokens = await Promise.all([ANNA, BEN, CLARA, 'emil@pennafor.test'].map((e) => signIn(server.origin, e)));
  [anna, ben, clara, emil] = tokens.map((t) => api(server.origin, t.body.access_token));
  stranger = emil;
});
after(async () => { await server.close(); });

// A batch as a commit of the receipt-scanning routes stores it: events carrying the scan id.
function storeBatch(owners, { account = checking, amounts = [-2, -3.5] } = {}) {
  const scanId = newId();
  const events = owners.map((userId, i) => ({
    id: newId(), userId, groupId: home.id, transactionAccountId: (Array.isArray(account) ? account[i] : account).id,
    forDate: '2026-12-09', createdOn: `2026-12-09T10:00:0${i}Z`, subject: `Line ${i + 1}`, amount: amounts[i % amounts.length],
    notes: '', tags: [], isHidden: false, receiptScanId: scanId,
  }));
  server.store.state.events.push(...events);
  server.store.reindex(); // the lists were changed behind the routes' back
  return { scanId, ids: events.map((e) => e.id) };
}
const annaId = demoUser(ANNA).id;
const benId = demoUser(BEN).id;

test('the seeded receipt run reads back to its owner as one batch in its currency, with no total read and amounts signed as its events', async () => {
  assert.equal(seededRun[0].userId, annaId);
  assert.ok(seededRun.every((e) => e.receiptTotal === undefined && e.receiptAmount === undefined), 'nothing read was stored');
  const r = await anna('GET', `/receipt-scans/${seededScan}/events`);
  assert.equal(r.status, 200);
  assert.equal(r.body.scanId, seededScan);
  assert.equal(r.body.groupId, home.id);
  assert.deepEqual(r.body.events.map((e) => e.id), seededRun.map((e) => e.id));
  assert.ok(r.body.events.every((e) => e.receiptScanId === seededScan));
  assert.equal(r.body.currencyCode, 'EUR');
  assert.equal('receiptTotal' in r.body, false);
  // Expenses, each below zero in the receipt's currency as in its account's.
  assert.ok(seededRun.every((e) => e.amount < 0));
  assert.deepEqual(r.body.receiptAmounts, Object.fromEntries(seededRun.map((e) => [e.id, e.amount])));
});

test('a line without a stored receipt amount keeps its event\'s sign there, a refund above zero', async () => {
  const { scanId, ids } = storeBatch([annaId, annaId], { amounts: [-2.5, 1.25] });
  const r = await anna('GET', `/receipt-scans/${scanId}/events`);
  assert.equal(r.status, 200);
  assert.deepEqual(r.body.receiptAmounts, { [ids[0]]: -2.5, [ids[1]]: 1.25 });
  assert.equal('receiptTotal' in r.body, false);
});

test('the receipt run was made by one commit: consecutive creation times, nothing between them', () => {
  const day = seed.events.filter((e) => e.forDate === seededRun[0].forDate && e.groupId === home.id);
  const first = day.findIndex((e) => e.receiptScanId);
  assert.deepEqual(day.slice(first, first + 5).map((e) => e.receiptScanId), Array(5).fill(seededScan));
  const times = seededRun.map((e) => Date.parse(e.createdOn));
  times.slice(1).forEach((t, i) => assert.equal(t - times[i], 1000));
});

test('a few recent events carry small photos that download', async () => {
  assert.ok(seed.attachments.length >= 3);
  const e = seed.events.find((x) => x.id === seed.attachments[0].eventId);
  const full = await anna('GET', `/transactions/${e.id}`);
  assert.equal(full.status, 200);
  assert.ok(full.body.attachments.length >= 1);
  const photo = await anna('GET', full.body.attachments[0].url);
  assert.equal(photo.status, 200);
  assert.equal(photo.headers.get('content-type'), 'image/png');
  assert.ok(photo.bytes.subarray(1, 4).equals(Buffer.from('PNG')));
});

test('a batch in two currencies has no receipt currency and no total', async () => {
  const { scanId } = storeBatch([annaId, annaId], { account: [checking, travel] });
  const r = await anna('GET', `/receipt-scans/${scanId}/events`);
  assert.equal(r.status, 200);
  assert.equal(r.body.currencyCode, undefined);
  assert.equal(r.body.receiptTotal, undefined);
  assert.deepEqual(r.body.receiptAmounts, {});
});

test('unknown scans are 404, and so are the scans of a group the caller is not in, alike; no token 401, a badly encoded id 400', async () => {
  const unknown = await anna('GET', `/receipt-scans/${newId()}/events`);
  assert.equal(unknown.status, 404);
  assertObjectError(unknown.body);
  for (const method of ['GET', 'DELETE']) {
    const r = await stranger(method, `/receipt-scans/${seededScan}/events`);
    assert.equal(r.status, 404, method);
    assert.deepEqual(r.body, (await stranger(method, `/receipt-scans/${newId()}/events`)).body, `${method}: as an unknown scan`);
    assert.equal((await api(server.origin, undefined)(method, `/receipt-scans/${seededScan}/events`)).status, 401, method);
  }
  assert.equal((await anna('DELETE', `/receipt-scans/${newId()}/events`)).status, 404);
  assert.equal((await anna('GET', '/receipt-scans/%E0%A4%A/events')).status, 400);
});

test('deleting needs the right to change every event of the batch, else nothing goes', async () => {
  const mixed = storeBatch([benId, annaId]);
  const own = storeBatch([benId, benId]);
  const refused = [
    [ben, mixed.scanId], // a contributor, one event is not his
    [clara, own.scanId], // an observer
  ];
  for (const [who, scanId] of refused) {
    const r = await who('DELETE', `/receipt-scans/${scanId}/events`);
    assert.equal(r.status, 403);
    assertObjectError(r.body);
    assert.equal((await anna('GET', `/receipt-scans/${scanId}/events`)).body.events.length, 2);
  }
  const r = await ben('DELETE', `/receipt-scans/${own.scanId}/events`);
  assert.equal(r.status, 200);
  assert.deepEqual(r.body, { scanId: own.scanId, deletedEventIds: own.ids });
});

test('deleting a batch removes every event and tells the other members once with the count', async () => {
  const { scanId, ids } = storeBatch([annaId, benId, annaId]);
  const notes = async (who) => (await who('GET', '/notifications/paged?pageIndex=0&pageSize=200')).body;
  const before = (await notes(ben)).length;
  const r = await anna('DELETE', `/receipt-scans/${scanId}/events`);
  assert.equal(r.status, 200);
  assert.deepEqual(r.body.deletedEventIds, ids);
  for (const id of ids) assert.equal((await anna('GET', `/transactions/${id}`)).status, 404);
  assert.equal((await anna('GET', `/receipt-scans/${scanId}/events`)).status, 404);
  const after = await notes(ben);
  assert.equal(after.length, before + 1);
  assert.ok(after.some((n) => n.action === 103 && JSON.parse(n.payload).count === 3));
});

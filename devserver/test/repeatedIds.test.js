// An older data file may hold two records of one id in a group: a member's event and another
// member's hidden event, a transfer leg and another transfer's. Every route that changes records
// of the long lists in place marks them for the write (inPlace.js) whichever of the records of an
// id it changed: each is run on such a file, and the tests' check of every write (memory against
// the database) finds a change left unstored.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { randomUUID } from 'node:crypto';
import {
  start, signIn, api, ANNA, ROOT, seed, demoUser,
} from './helpers.js';
import { ROUTES_WITH_CHANGES } from '../src/inPlace.js';

const home = seed.groups.find((g) => g.name === 'Household');
const annaId = demoUser(ANNA).id;
const benId = demoUser('ben@pennafor.test').id;
const accounts = seed.accounts.filter((a) => a.groupId === home.id && !a.archived);
const tags = seed.tags.filter((t) => t.groupId === home.id);

// The seed with, for each of Anna's events and transfer legs below, a hidden event of Ben's of the
// same id stored before it (so that it is the first record of that id), and notifications of
// Anna's that share an id.
function repeatedIds() {
  const s = JSON.parse(JSON.stringify(seed));
  s.attachments = [];
  const event = (overrides) => ({
    id: randomUUID(), userId: annaId, groupId: home.id, transactionAccountId: accounts[0].id, forDate: '2026-03-01',
    createdOn: '2026-03-01T10:00:00Z', subject: 'Repeated', amount: -5, notes: '', tags: [tags[0].id], isHidden: false, ...overrides,
  });
  const shadow = (e, overrides = {}) => ({
    ...e, userId: benId, isHidden: true, amount: -300, notes: '', subject: 'Ben\u2019s own', ...overrides,
  });
  const names = {};
  const mine = [];
  const theirs = [];
  const add = (e, overrides) => { mine.push(e); theirs.push(shadow(e, overrides)); return e; };
  names.edited = add(event());
  names.moved = [add(event()), add(event())];
  // Anna's transfer, whose debit leg's id is also the debit leg of a hidden transfer of Ben's.
  const [t1, t2] = [randomUUID(), randomUUID()];
  names.debit = add(event({ transferId: t1, amount: -123, transferFromAccountId: accounts[0].id, transferToAccountId: accounts[1].id }), { transferId: t2 });
  mine.push(event({
    transferId: t1, transactionAccountId: accounts[1].id, amount: 123, transferFromAccountId: accounts[0].id, transferToAccountId: accounts[1].id,
  }));
  theirs.push(shadow(event({ transferId: t2, transactionAccountId: accounts[1].id, amount: 300 })));
  // Events whose only tag, or whose account, is deleted (their shadows too).
  names.tag = tags[tags.length - 1];
  add(event({ tags: [names.tag.id] }));
  names.account = accounts[accounts.length - 1];
  add(event({ transactionAccountId: names.account.id, tags: [tags[1].id] }));
  s.events = [...theirs, ...s.events, ...mine];
  const note = {
    id: randomUUID(), userId: annaId, groupId: home.id, actorUserId: benId, action: 200, subjectEntityId: tags[0].id,
    payload: '{"actorName":"Ben"}', isDismissed: false, seen: false, createdOn: '2026-03-01T10:00:00Z',
  };
  s.notifications.push(note, { ...note, createdOn: '2026-03-02T10:00:00Z' });
  names.note = note;
  return { state: s, names };
}

const photo = readFileSync(path.join(ROOT, 'data', 'receipts', 'groceries.jpg'));
function scanBody(scanId) {
  const boundary = `----pennafor${randomUUID()}`;
  const body = Buffer.concat([
    Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="scanId"\r\n\r\n${scanId}\r\n`),
    Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="groupId"\r\n\r\n${home.id}\r\n`),
    Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="segments"; filename="receipt.jpg"\r\nContent-Type: image/jpeg\r\n\r\n`),
    photo, Buffer.from(`\r\n--${boundary}--\r\n`),
  ]);
  return [new Uint8Array(body), { 'content-type': `multipart/form-data; boundary=${boundary}` }];
}
// The save of a scan's reading, every line as read.
function commitOf(reading) {
  const events = reading.events.map((c) => ({
    id: randomUUID(), subject: c.subject.text, amount: c.amount.value, forDate: reading.receipt.date.value, notes: '',
    transactionAccountId: accounts[0].id, tags: [tags[0].id], isHidden: false, receiptAmount: c.amount.value,
  }));
  return { groupId: home.id, newTags: [], newAccounts: [], events, receiptCurrencyCode: reading.receipt.currency.code };
}

const transfer = (names, extra) => ({
  debitId: names.debit.id, groupId: home.id, sourceAccountId: accounts[0].id, destinationAccountId: accounts[1].id,
  amount: 123, forDate: '2026-03-01', notes: 'edited', isHidden: false, tags: [], ...extra,
});

// [route ("METHOD /pattern" of inPlace.js), the request(s): calls with `as(email)` and the fixture's
// `names`, each answered with a success]
const ROUTES = [
  ['PUT /transactions', ({ anna, names }) => anna('PUT', '/transactions', {
    ...names.edited, subject: 'Edited', amount: -7, userId: undefined, createdOn: undefined,
  })],
  ['POST /groups/:groupId/transactions/bulkActions', ({ anna, names }) => anna('POST', `/groups/${home.id}/transactions/bulkActions`, {
    action: 2, transactionIds: names.moved.map((e) => e.id), targetAccountId: accounts[1].id,
  })],
  ['PUT /transactions/transfer', ({ anna, names }) => anna('PUT', '/transactions/transfer', transfer(names))],
  ['POST /invitations/:id/respond', async ({ as }) => {
    const dora = await as('dora@pennafor.test');
    const pending = (await dora('GET', '/invitations/pending')).body;
    return dora('POST', `/invitations/${pending[0].id}/respond`, { accept: true, block: false });
  }],
  ['DELETE /groups/:groupId/invitations/:invitationId', async ({ anna }) => {
    const made = await anna('POST', `/groups/${home.id}/invitations`, { email: 'emil@pennafor.test', role: 'observer' });
    assert.equal(made.status, 200);
    return anna('DELETE', `/groups/${home.id}/invitations/${made.body.id ?? made.body}`);
  }],
  ['DELETE /groups/:groupId/tags/:tagId', ({ anna, names }) => anna('DELETE', `/groups/${home.id}/tags/${names.tag.id}`, {
    id: names.tag.id, groupId: home.id, orphanStrategy: 'move', moveToTagId: tags[0].id,
  })],
  ['DELETE /groups/:groupId/transactionAccounts/:accountId', ({ anna, names }) => anna('DELETE', `/groups/${home.id}/transactionAccounts/${names.account.id}`, {
    id: names.account.id, groupId: home.id, eventStrategy: 'move', moveToAccountId: accounts[0].id,
  })],
  ['PATCH /notifications/:id/markSeen', ({ anna, names }) => anna('PATCH', `/notifications/${names.note.id}/markSeen`)],
  ['POST /notifications/:id/dismiss', ({ anna, names }) => anna('POST', `/notifications/${names.note.id}/dismiss`)],
  ['POST /notifications/dismissAll', ({ anna }) => anna('POST', '/notifications/dismissAll')],
  ['POST /receipt-scans', async ({ anna, names }) => {
    assert.equal((await anna('POST', '/receipt-scans/terms-accept', { version: 1 })).status, 204);
    names.scanId = randomUUID();
    const r = await anna('POST', '/receipt-scans', ...scanBody(names.scanId));
    names.reading = r.body;
    return r;
  }],
  ['POST /receipt-scans/:scanId/commit', async ({ anna, names }) => {
    names.saved = commitOf(names.reading);
    return anna('POST', `/receipt-scans/${names.scanId}/commit`, names.saved);
  }],
  ['PUT /receipt-scans/:scanId/events', ({ anna, names }) => {
    const [first, ...rest] = names.saved.events;
    return anna('PUT', `/receipt-scans/${names.scanId}/events`, {
      groupId: home.id, newTags: [], events: [{ ...first, amount: first.amount - 1 }], deletedEventIds: rest.slice(0, 1).map((e) => e.id),
    });
  }],
];

test('every route that marks what it changes in place is run on a file of repeated ids', () => {
  const marking = ROUTES_WITH_CHANGES.filter((r) => ROUTES.some(([route]) => route === r));
  assert.equal(marking.length, ROUTES.length, 'each row names a route of inPlace.js');
});

test('changes in place on a data file holding repeated ids are all stored', async (t) => {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-repeated-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const dataFile = path.join(dir, 'state.json');
  const { state, names } = repeatedIds();
  writeFileSync(dataFile, JSON.stringify(state));
  const service = await start({ dataFile });
  try {
    const differences = [];
    service.store.reportDifference = (err) => differences.push(err.message);
    const clients = new Map();
    const as = async (email) => {
      if (!clients.has(email)) clients.set(email, api(service.origin, (await signIn(service.origin, email)).body.access_token));
      return clients.get(email);
    };
    const ctx = { anna: await as(ANNA), as, names };
    for (const [route, send] of ROUTES) {
      const r = await send(ctx);
      assert.ok(r.status >= 200 && r.status < 300, `${route}: ${r.status} ${r.text}`);
      assert.deepEqual(differences, [], `${route}: every change it made is stored`);
    }
    // The transfer Anna sees was edited; Ben's hidden one of the same id was not.
    const stored = service.store.readBack().events.filter((e) => e.id === names.debit.id);
    assert.deepEqual(stored.map((e) => [e.userId === annaId ? 'Anna' : 'Ben', e.amount, e.notes]), [['Ben', -300, ''], ['Anna', -123, 'edited']]);
  } finally {
    await service.close();
  }
});

// Ids are one namespace in any letter case, and every lookup stays inside the group of the
// path: a member of one group never reaches another group's records through a reused id.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { start, signIn, api, ANNA, BEN, seed, newId } from './helpers.js';
import { baseline } from './jpegs.js';

const personal = seed.groups.find((g) => g.name === 'Anna personal');
const lake = seed.groups.find((g) => g.name === 'Lake trip 2027');
const annaAccount = seed.accounts.find((a) => a.groupId === personal.id);
const lakeAccount = seed.accounts.find((a) => a.groupId === lake.id);
const annaEvents = seed.events.filter((e) => e.groupId === personal.id);
const annaEvent = annaEvents[0];
// A tag that is the only tag of some of Anna's events, so deleting it "with its events" would take them.
const annaTag = seed.tags.find((t) => t.groupId === personal.id
  && annaEvents.some((e) => e.tags.length === 1 && e.tags[0] === t.id));
const variant = (id) => id.toUpperCase();

const jpeg = baseline(16, 16);
const boundary = 'pennafor2-scope';
const multipart = Buffer.concat([
  Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="p.jpg"\r\nContent-Type: image/jpeg\r\n\r\n`),
  jpeg, Buffer.from(`\r\n--${boundary}--\r\n`),
]);
const upload = { 'content-type': `multipart/form-data; boundary=${boundary}` };

let server;
let anna; let ben;
let photo; // Anna's attachment on annaEvent
let secondLakeAccount;
let annaBalance;

const lakeEvent = (overrides = {}) => ({
  id: newId(), groupId: lake.id, transactionAccountId: lakeAccount.id, forDate: '2026-12-12', subject: 'Boat rental',
  amount: -5, notes: '', isHidden: false, tags: [], ...overrides,
});
const balanceOf = async (call, groupId, accountId) => (await call('GET', `/groups/${groupId}/transactionAccounts`)).body
  .find((a) => a.id === accountId)?.lifetimeBalance;

// Anna's private records are exactly as before.
async function assertAnnaIntact() {
  assert.equal((await anna('GET', `/groups/${personal.id}/transactions/count`)).body, annaEvents.length);
  assert.equal(await balanceOf(anna, personal.id, annaAccount.id), annaBalance);
  const image = await anna('GET', photo.url);
  assert.equal(image.status, 200);
  assert.deepEqual(image.bytes, jpeg);
  assert.deepEqual((await anna('GET', `/transactions/${annaEvent.id}`)).body.attachments, [photo]);
  const check = await anna('GET', `/groups/${personal.id}/tags/${annaTag.id}/deletePreCheck`);
  assert.equal(check.status, 200);
  assert.ok(check.body.orphanedEventCount > 0);
}

before(async () => {
  server = await start();
  const tokens = await Promise.all([ANNA, BEN].map((e) => signIn(server.origin, e)));
  [anna, ben] = tokens.map((t) => api(server.origin, t.body.access_token));
  const up = await anna('POST', `/groups/${personal.id}/transactions/${annaEvent.id}/attachments`, multipart, upload);
  assert.equal(up.status, 200);
  photo = up.body;
  secondLakeAccount = newId();
  const made = await ben('POST', `/groups/${lake.id}/transactionAccounts`, { id: secondLakeAccount, groupId: lake.id, name: 'Fuel', description: '' });
  assert.equal(made.status, 200);
  annaBalance = await balanceOf(anna, personal.id, annaAccount.id);
});
after(async () => { await server.close(); });

test("a case variant of another group's id is refused, and that group's records stay out of reach", async () => {
  const attachmentPath = `/groups/${lake.id}/transactions/${annaEvent.id}/attachments`;
  // Each probe: method, path, expected status, body, headers.
  const families = [
    {
      name: 'event id, then her photo through his group',
      create: ['POST', '/transactions', lakeEvent({ id: variant(annaEvent.id) })],
      probes: [
        ['GET', `${attachmentPath}/${photo.id}`, 404],
        ['POST', attachmentPath, 404, multipart, upload],
        ['DELETE', `${attachmentPath}/${photo.id}`, 404],
        ['GET', `/transactions/${annaEvent.id}`, 404],
        ['DELETE', `/transactions/${annaEvent.id}`, 404],
      ],
    },
    {
      name: 'transfer id',
      create: ['POST', '/transactions/transfer', {
        id: variant(annaEvent.id), groupId: lake.id, sourceAccountId: lakeAccount.id, destinationAccountId: secondLakeAccount,
        amount: 4, forDate: '2026-12-12', notes: '', isHidden: false, tags: [],
      }],
      probes: [['GET', `${attachmentPath}/${photo.id}`, 404]],
    },
    {
      name: 'account id, then her balance and events through his group',
      create: ['POST', `/groups/${lake.id}/transactionAccounts`, { id: variant(annaAccount.id), groupId: lake.id, name: 'Mine', description: '' }],
      probes: [
        ['GET', `/groups/${lake.id}/transactionAccounts/${annaAccount.id}/deletePreCheck`, 404],
        ['DELETE', `/groups/${lake.id}/transactionAccounts/${annaAccount.id}`, 404, { id: annaAccount.id, groupId: lake.id, eventStrategy: 'delete' }],
      ],
    },
    {
      name: 'tag id, then her tagged events through his group',
      create: ['POST', `/groups/${lake.id}/tags`, { id: variant(annaTag.id), groupId: lake.id, name: 'Mine', kind: 'category' }],
      probes: [
        ['GET', `/groups/${lake.id}/tags/${annaTag.id}/deletePreCheck`, 404],
        ['DELETE', `/groups/${lake.id}/tags/${annaTag.id}`, 404, { id: annaTag.id, groupId: lake.id, orphanStrategy: 'delete' }],
      ],
    },
    { name: 'account id reused for an event', create: ['POST', '/transactions', lakeEvent({ id: variant(annaAccount.id) })], probes: [] },
    {
      name: 'event id reused for a tag',
      create: ['POST', `/groups/${lake.id}/tags`, { id: variant(annaEvent.id), groupId: lake.id, name: 'Mine', kind: 'category' }],
      probes: [],
    },
    { name: 'group id reused for an event', create: ['POST', '/transactions', lakeEvent({ id: variant(personal.id) })], probes: [] },
  ];
  for (const { name, create: [method, path, body], probes } of families) {
    const made = await ben(method, path, body);
    assert.equal(made.status, 409, `${name}: creating with ${body.id}`);
    for (const [m, p, status, probeBody, headers] of probes) {
      assert.equal((await ben(m, p, probeBody, headers)).status, status, `${name}: ${m} ${p}`);
    }
    await assertAnnaIntact();
  }
  assert.equal((await ben('GET', `/groups/${lake.id}/transactionAccounts`)).body.length, 2);
});

test('a new id is kept in lower case, and its case variant is then taken', async () => {
  const id = newId();
  const made = await ben('POST', '/transactions', lakeEvent({ id: variant(id) }));
  assert.equal(made.status, 200);
  assert.equal(made.body, id);
  assert.equal((await ben('GET', `/transactions/${id}`)).status, 200);
  for (const again of [id, variant(id)]) assert.equal((await ben('POST', '/transactions', lakeEvent({ id: again }))).status, 409);
  const tag = newId();
  assert.equal((await ben('POST', `/groups/${lake.id}/tags`, { id: tag, groupId: lake.id, name: 'Fish', kind: 'category' })).status, 200);
  assert.equal((await ben('POST', `/groups/${lake.id}/tags`, { id: variant(tag), groupId: lake.id, name: 'Fish', kind: 'category' })).status, 409);
  assert.equal((await ben('DELETE', `/transactions/${id}`)).status, 204);
});

// A data file written before ids were checked in every case may already hold two records with
// one id; each route still works only on the record of its own group.
test('records that share an id with another group are reached only through their own group', async () => {
  const s = server.store.state;
  const benId = seed.users.find((u) => u.email === BEN).id;
  const at = '2026-12-12T10:00:00Z';
  s.accounts.push({ id: annaAccount.id, groupId: lake.id, name: 'Shadow', description: '', createdOn: at, createdByUserId: benId, rating: 0, archived: false });
  s.tags.push({ id: annaTag.id, groupId: lake.id, name: 'Shadow tag', createdOn: at, createdByUserId: benId, isPriorityIcon: false, kind: 'category' });
  const plant = (id) => {
    s.events.push({
      id, userId: benId, groupId: lake.id, transactionAccountId: annaAccount.id, forDate: '2026-12-12', createdOn: at,
      subject: 'Shadow', amount: -5, notes: '', tags: [annaTag.id], isHidden: false,
    });
    server.store.reindex(); // the list was changed behind the routes' back
  };
  plant(annaEvent.id);

  // Reads.
  const page = (await ben('GET', `/groups/${lake.id}/transactions/paged?pageIndex=0&pageSize=50`)).body.items;
  assert.equal(page.find((e) => e.id === annaEvent.id).attachments, undefined, 'her photo is not listed on his event');
  const full = await ben('GET', `/transactions/${annaEvent.id}`);
  assert.equal(full.status, 200);
  assert.equal(full.body.group.id, lake.id);
  assert.deepEqual(full.body.tags, [{ id: annaTag.id, name: 'Shadow tag' }]);
  assert.equal(await balanceOf(ben, lake.id, annaAccount.id), -5);
  const accountCheck = await ben('GET', `/groups/${lake.id}/transactionAccounts/${annaAccount.id}/deletePreCheck`);
  assert.equal(accountCheck.body.eventCount, 1);
  const tagCheck = await ben('GET', `/groups/${lake.id}/tags/${annaTag.id}/deletePreCheck`);
  assert.equal(tagCheck.body.orphanedEventCount, 1);
  const attachmentPath = `/groups/${lake.id}/transactions/${annaEvent.id}/attachments`;
  assert.equal((await ben('GET', `${attachmentPath}/${photo.id}`)).status, 404);
  assert.equal((await ben('DELETE', `${attachmentPath}/${photo.id}`)).status, 404);
  await assertAnnaIntact();

  // Writes on his records leave hers alone.
  const own = await ben('POST', attachmentPath, multipart, upload);
  assert.equal(own.status, 200);
  assert.equal((await ben('DELETE', own.body.url)).status, 204);
  const edit = await ben('PUT', '/transactions', lakeEvent({ id: annaEvent.id, transactionAccountId: annaAccount.id, subject: 'Edited shadow', tags: [annaTag.id] }));
  assert.equal(edit.status, 204);
  assert.equal((await anna('GET', `/transactions/${annaEvent.id}`)).body.subject, annaEvent.subject);
  assert.equal((await ben('DELETE', `/transactions/${annaEvent.id}`)).status, 204);
  await assertAnnaIntact();

  plant(newId());
  const tagGone = await ben('DELETE', `/groups/${lake.id}/tags/${annaTag.id}`, { id: annaTag.id, groupId: lake.id, orphanStrategy: 'delete' });
  assert.equal(tagGone.status, 204);
  await assertAnnaIntact();

  plant(newId());
  s.events.at(-1).tags = [];
  const accountGone = await ben('DELETE', `/groups/${lake.id}/transactionAccounts/${annaAccount.id}`,
    { id: annaAccount.id, groupId: lake.id, eventStrategy: 'delete' });
  assert.equal(accountGone.status, 204);
  await assertAnnaIntact();
  assert.ok(!s.events.some((e) => e.groupId === lake.id && e.subject === 'Shadow'));
});

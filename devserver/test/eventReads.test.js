// Every route reads each stored event a bounded number of times, however many weeks, accounts,
// tags, members or ids it deals with: grouping, totals and balances take a few passes over the
// events (and sorting them a few reads more), never a pass per key. Each event of a large group is
// counted whenever one of its fields is read, as the PDF reports' test counts them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { randomUUID } from 'node:crypto';
import {
  start, signIn, api, multipart, ANNA, BEN, ROOT, seed, demoUser,
} from './helpers.js';
import { baseline } from './jpegs.js';
import { dayNumber, dayText } from '../src/reporting.js';
import { Indexes } from '../src/indexes.js';
import { MAX_NEW_TAGS_PER_SAVE } from '../src/routes/receiptScans.js';

// Reads of one event's fields that a route may make: a handful of passes and a sort. A pass per
// week, account, tag, member or id would read each event at least 150 times here.
const READS_PER_EVENT = 60;
const EVENTS = 6000;
const ACCOUNTS = 150;
const TAGS = 400;
const MEMBERS = 200;
const FIRST_DAY = '2017-01-01'; // two events a day: about 430 weeks up to the last

const home = seed.groups.find((g) => g.name === 'Household');
const annaId = demoUser(ANNA).id;
const benId = demoUser(BEN).id;
const homeAccount = seed.accounts.find((a) => a.groupId === home.id && !a.archived);
const photo = readFileSync(path.join(ROOT, 'data', 'receipts', 'groceries.jpg'));

let server;
let anna; let ben;
let touches = 0;
const names = {}; // ids of records the routes name

// Household made large: accounts, tags and members by the hundred and EVENTS events over eight
// years, among them hidden ones, transfer legs, a saved receipt scan and photos; then every event
// counts the reads of its fields.
function enlarge(store) {
  const s = store.state;
  const accounts = Array.from({ length: ACCOUNTS }, (_, i) => ({
    ...homeAccount, id: randomUUID(), name: `Account ${i}`, createdByUserId: annaId,
  }));
  const tags = Array.from({ length: TAGS }, (_, i) => ({
    id: randomUUID(), groupId: home.id, name: `Tag ${i}`, createdOn: '2017-01-01T00:00:00Z', createdByUserId: annaId, isPriorityIcon: false, kind: 'category',
  }));
  const users = Array.from({ length: MEMBERS }, (_, i) => ({ id: randomUUID(), email: `member${i}@pennafor.test`, name: `Member ${i}`, createdOn: '2017-01-01T00:00:00Z' }));
  s.accounts.push(...accounts);
  s.tags.push(...tags);
  s.users.push(...users);
  s.memberships.push(...users.map((u) => ({ id: randomUUID(), userId: u.id, groupId: home.id, role: 'contributor', addedOn: '2017-01-01T00:00:00Z' })));
  const members = [annaId, benId, ...users.map((u) => u.id)];
  names.scanId = randomUUID();
  const events = Array.from({ length: EVENTS }, (_, i) => {
    const e = {
      id: randomUUID(), userId: members[i % members.length], groupId: home.id, transactionAccountId: accounts[i % ACCOUNTS].id,
      forDate: dayText(dayNumber(FIRST_DAY) + Math.floor(i / 2)), createdOn: `2017-01-01T00:00:${String(i % 60).padStart(2, '0')}Z`,
      subject: `Subject ${i % 300}`, amount: i % 5 ? -((i % 97) + 0.25) : (i % 89) + 1, notes: '',
      tags: i % 7 ? [tags[i % TAGS].id, tags[(i + 1) % TAGS].id] : [], isHidden: i % 11 === 0,
    };
    if (i % 13 === 0) e.transferId = `transfer-${Math.floor(i / 26)}`;
    if (i < 40) Object.assign(e, { userId: annaId, isHidden: false, receiptScanId: names.scanId });
    return e;
  });
  s.events.push(...events);
  for (const e of events.filter((_, i) => i % 50 === 1)) {
    const a = { id: randomUUID(), eventId: e.id, groupId: home.id, contentType: 'image/jpeg', uploadedByUserId: e.userId };
    store.putPhoto(a, baseline(8, 8), () => s.attachments.push(a));
  }
  names.annasEvent = events.find((e) => e.userId === annaId && !e.transferId && !e.receiptScanId);
  names.annasPhoto = s.attachments.find((a) => a.eventId === events.find((e) => e.userId === annaId && s.attachments.some((x) => x.eventId === e.id))?.id);
  names.movable = events.filter((e) => !e.transferId && !e.isHidden).slice(100, 600).map((e) => e.id);
  names.account = accounts[1];
  names.tag = tags[1];
  names.subject = 'Subject 7';
  names.lastDay = events[events.length - 1].forDate;
  s.events = s.events.map((e) => new Proxy(e, {
    get(target, key, receiver) {
      if (!checking) touches += 1;
      return Reflect.get(target, key, receiver);
    },
  }));
  store.reindex();
}

// The test start-up check of the indexes (after every request, when `npm test` runs) reads every
// event: its reads are not the route's.
let checking = false;
const differences = Indexes.prototype.differences;
Indexes.prototype.differences = function uncounted() {
  checking = true;
  try { return differences.call(this); } finally { checking = false; }
};

before(async () => {
  // In memory only: what is counted is the routes' reads, and the tests' check of each write
  // against the database reads every event.
  server = await start({ dataFile: null });
  const tokens = await Promise.all([ANNA, BEN].map((e) => signIn(server.origin, e)));
  [anna, ben] = tokens.map((t) => api(server.origin, t.body.access_token));
  enlarge(server.store);
});
after(async () => { await server.close(); });

const eventBody = (overrides = {}) => ({
  id: randomUUID(), groupId: home.id, transactionAccountId: names.account.id, forDate: names.lastDay, subject: 'Counted',
  amount: -3, notes: '', isHidden: false, tags: [names.tag.id], ...overrides,
});

// Routes that never read an event.
const NO_EVENTS = [
  'GET /users/me', 'GET /users/:userId/preferences', 'PUT /users/:userId/preferences', 'GET /users/me/hints',
  'POST /users/me/hints/:key/:action', 'GET /users/me/terms-accepted', 'POST /users/me/accept-terms', 'GET /users/me/initial-setup',
  'POST /users/me/initial-setup/currency', 'POST /users/me/initial-setup/tags-complete', 'GET /groups/my', 'POST /groups',
  'PUT /groups/:groupId', 'POST /groups/:groupId/leave', 'GET /groups/:groupId/users', 'DELETE /groups/:groupId/users/:userId',
  'PUT /groups/:groupId/users/:userId/role', 'GET /groups/:groupId/invitations', 'POST /groups/:groupId/invitations',
  'DELETE /groups/:groupId/invitations/:invitationId', 'GET /invitations/pending', 'POST /invitations/:id/respond',
  'GET /groups/:groupId/tags', 'PUT /groups/:groupId/tags', 'PUT /groups/:groupId/transactionAccounts',
  'PUT /groups/:groupId/transactionAccounts/:accountId/archive', 'GET /currencies', 'GET /currencies/currentRates',
  'PUT /groups/:groupId/limits', 'DELETE /groups/:groupId/limits/:limitId', 'POST /receipt-scans/terms-accept',
  'DELETE /receipt-scans/:scanId', 'GET /receipt-scans/availability', 'POST /support/inquiry',
];

test('every route reads each event a bounded number of times, however many weeks, accounts, tags, members and ids', async () => {
  const g = `/groups/${home.id}`;
  const tenYears = `from=${dayText(dayNumber(names.lastDay) - 3650)}&to=${names.lastDay}`;
  const [year, month] = names.lastDay.split('-').map(Number);
  const lastMonth = `from=${names.lastDay.slice(0, 8)}01&to=${names.lastDay}`;
  const committed = Array.from({ length: 300 }, (_, i) => ({
    id: randomUUID(), subject: `Receipt line ${i}`, amount: -1, forDate: names.lastDay, notes: '', transactionAccountId: names.account.id,
    tags: [names.tag.id], isHidden: false,
  }));
  const newTags = Array.from({ length: MAX_NEW_TAGS_PER_SAVE }, (_, i) => ({ id: randomUUID(), name: `Receipt tag ${i}` }));
  const scanId = randomUUID();
  const transfer = {};
  const created = eventBody();
  // [method, route, path (or a function of the earlier answers), body, caller]; in this order,
  // since some make what later ones need.
  const cases = [
    ['GET', '/groups/:groupId/transactions/paged', `${g}/transactions/paged?pageIndex=3&pageSize=500`],
    ['GET', '/groups/:groupId/transactions/count', `${g}/transactions/count?accountIds=${names.account.id}`],
    ['GET', '/groups/:groupId/transactions/page-index-by-date', `${g}/transactions/page-index-by-date?date=${names.lastDay}&pageSize=50`],
    ['GET', '/groups/:groupId/transactions/search', `${g}/transactions/search?query=subject%207&limit=200`],
    ['GET', '/groups/:groupId/transactions/:eventId/page-index', `${g}/transactions/${names.annasEvent.id}/page-index?pageSize=50`],
    ['GET', '/groups/:groupId/subjectSuggestions', `${g}/subjectSuggestions`],
    ['GET', '/groups/:groupId/tagFlavours', `${g}/tagFlavours?subject=${encodeURIComponent(names.subject)}`],
    ['GET', '/transactions/:id', `/transactions/${names.annasEvent.id}`],
    ['GET', '/groups/:groupId/calendar', `${g}/calendar?view=year&year=${year}`],
    ['GET', '/groups/:groupId/transactions/predictions/today', `${g}/transactions/predictions/today`],
    ['GET', '/groups/:groupId/reporting/overview', `${g}/reporting/overview?${tenYears}`],
    ['GET', '/groups/:groupId/reporting/flow', `${g}/reporting/flow?${tenYears}`],
    ['GET', '/groups/:groupId/reporting/patterns', `${g}/reporting/patterns?${tenYears}`],
    ['GET', '/groups/:groupId/reporting/partners', `${g}/reporting/partners?${tenYears}`],
    ['GET', '/groups/:groupId/reporting/income', `${g}/reporting/income?${tenYears}`],
    ['GET', '/groups/:groupId/reporting/currencies', `${g}/reporting/currencies?${tenYears}`],
    ['GET', '/groups/:groupId/reporting/tags', `${g}/reporting/tags?${tenYears}&tagId=${names.tag.id}`],
    ['GET', '/groups/:groupId/reporting/events/grouped', `${g}/reporting/events/grouped?${tenYears}&pageIndex=0&pageSize=500`],
    ['GET', '/groups/:groupId/reporting/events/grouped/items', `${g}/reporting/events/grouped/items?from=2000-01-01&to=${names.lastDay}&subject=${encodeURIComponent(names.subject)}`],
    ['GET', '/groups/:groupId/reporting/accounts/:accountId/info', `${g}/reporting/accounts/${names.account.id}/info?${lastMonth}&measure=outgo`],
    ['GET', '/groups/:groupId/reporting/tags/:tagId/info', `${g}/reporting/tags/${names.tag.id}/info?${lastMonth}&measure=outgo`],
    ['GET', '/groups/:groupId/reporting/events/info', `${g}/reporting/events/info?${lastMonth}&measure=outgo&subject=${encodeURIComponent(names.subject)}`],
    ['GET', '/users/:userId/dashboard', `/users/${annaId}/dashboard?groupId=${home.id}&year=${year}&month=${month}&tzOffsetMinutes=0`],
    ['GET', '/groups/:groupId/transactionAccounts', `${g}/transactionAccounts`],
    ['GET', '/groups/:groupId/limits', `${g}/limits`],
    ['GET', '/groups/:groupId/reporting/events/pdf', `${g}/reporting/events/pdf?${tenYears}&includeHidden=true`],
    ['GET', '/groups/:groupId/reporting/insights/pdf', `${g}/reporting/insights/pdf?${tenYears}`],
    ['GET', '/groups/:groupId/reporting/tags/:tagId/pdf', `${g}/reporting/tags/${names.tag.id}/pdf?${tenYears}`],
    ['GET', '/users/me/export/groups', '/users/me/export/groups'],
    ['POST', '/users/me/export', '/users/me/export', { groupIds: [home.id], format: 'csv', includeAttachments: true, includeHidden: true }],
    ['GET', '/receipt-scans/:scanId/events', `/receipt-scans/${names.scanId}/events`],
    ['POST', '/transactions', '/transactions', created, ben],
    ['PUT', '/transactions', '/transactions', { ...created, subject: 'Counted again' }, ben],
    ['POST', '/transactions/transfer', '/transactions/transfer', () => ({
      id: randomUUID(), groupId: home.id, sourceAccountId: names.account.id, destinationAccountId: homeAccount.id, amount: 5,
      forDate: names.lastDay, notes: '', isHidden: false, tags: [],
    }), anna, (r) => { transfer.debitId = r.body.debitId; }],
    ['PUT', '/transactions/transfer', '/transactions/transfer', () => ({
      debitId: transfer.debitId, groupId: home.id, sourceAccountId: names.account.id, destinationAccountId: homeAccount.id, amount: 6,
      forDate: names.lastDay, notes: '', isHidden: false, tags: [],
    })],
    ['POST', '/groups/:groupId/transactions/bulkActions', `${g}/transactions/bulkActions`, { action: 2, transactionIds: names.movable, targetAccountId: homeAccount.id }],
    ['POST', '/groups/:groupId/transactions/:eventId/attachments', `${g}/transactions/${names.annasEvent.id}/attachments`,
      multipart({}, [['file', baseline(16, 16)]])],
    ['GET', '/groups/:groupId/transactions/:eventId/attachments/:attachmentId', () => `${g}/transactions/${names.annasPhoto.eventId}/attachments/${names.annasPhoto.id}`],
    ['DELETE', '/groups/:groupId/transactions/:eventId/attachments/:attachmentId', () => `${g}/transactions/${names.annasPhoto.eventId}/attachments/${names.annasPhoto.id}`],
    ['GET', '/notifications/paged', '/notifications/paged?pageIndex=0&pageSize=50', undefined, anna, (r) => { names.notification = r.body[0].id; }],
    ['GET', '/notifications/count', '/notifications/count'],
    ['PATCH', '/notifications/:id/markSeen', () => `/notifications/${names.notification}/markSeen`],
    ['POST', '/notifications/:id/dismiss', () => `/notifications/${names.notification}/dismiss`],
    ['POST', '/notifications/dismissAll', '/notifications/dismissAll'],
    ['POST', '/groups/:groupId/tags', `${g}/tags`, { id: randomUUID(), groupId: home.id, name: 'Counted tag' }],
    ['POST', '/groups/:groupId/transactionAccounts', `${g}/transactionAccounts`, {
      id: randomUUID(), groupId: home.id, currencyId: homeAccount.currencyId, name: 'Counted account', description: '',
    }],
    ['POST', '/groups/:groupId/limits', `${g}/limits`, {
      id: randomUUID(), groupId: home.id, name: 'Counted budget', amountLimit: 100, triggerPercentage: 80, startDate: '2017-01-01',
      endDate: '2017-01-01', scope: 'group', type: 'monthly', transactionAccountIds: [], tagIds: [],
    }],
    ['POST', '/receipt-scans', '/receipt-scans', multipart({ scanId, groupId: home.id }, [['segments', photo]])],
    ['POST', '/receipt-scans/:scanId/commit', `/receipt-scans/${scanId}/commit`, { groupId: home.id, newTags: [], newAccounts: [], events: committed }],
    ['PUT', '/receipt-scans/:scanId/events', `/receipt-scans/${names.scanId}/events`, { groupId: home.id, newTags, events: [], deletedEventIds: [] }],
    ['DELETE', '/receipt-scans/:scanId/events', `/receipt-scans/${names.scanId}/events`],
    ['GET', '/groups/:groupId/tags/:tagId/deletePreCheck', `${g}/tags/${names.tag.id}/deletePreCheck`],
    ['DELETE', '/groups/:groupId/tags/:tagId', `${g}/tags/${names.tag.id}`, {
      id: names.tag.id, groupId: home.id, orphanStrategy: 'move', moveToTagId: seed.tags.find((t) => t.groupId === home.id).id,
    }],
    ['GET', '/groups/:groupId/transactionAccounts/:accountId/deletePreCheck', `${g}/transactionAccounts/${names.account.id}/deletePreCheck`],
    ['DELETE', '/groups/:groupId/transactionAccounts/:accountId', `${g}/transactionAccounts/${names.account.id}`, {
      id: names.account.id, groupId: home.id, eventStrategy: 'move', moveToAccountId: homeAccount.id,
    }],
    ['DELETE', '/transactions/:id', `/transactions/${created.id}`, undefined, ben],
    ['DELETE', '/users/me', '/users/me', undefined, ben],
  ];
  assert.deepEqual([...cases.map(([method, route]) => `${method} ${route}`), ...NO_EVENTS].sort(), [...server.routes].sort(),
    'every route is either counted here or reads no event');

  await anna('POST', '/receipt-scans/terms-accept', { version: 1 });
  const readsPerEvent = [];
  for (const [method, route, pathOf, bodyOf, caller = anna, then] of cases) {
    const pathText = typeof pathOf === 'function' ? pathOf() : pathOf;
    const body = typeof bodyOf === 'function' ? bodyOf() : bodyOf;
    const events = server.store.state.events.length;
    touches = 0;
    const r = body?.headers ? await caller(method, pathText, body.body, body.headers) : await caller(method, pathText, body);
    assert.ok(r.status >= 200 && r.status < 300, `${method} ${route} answered ${r.status}: ${r.text.slice(0, 300)}`);
    then?.(r);
    readsPerEvent.push([`${method} ${route}`, touches / events]);
  }
  const heavy = readsPerEvent.filter(([, reads]) => reads > READS_PER_EVENT).map(([route, reads]) => `${route}: ${reads.toFixed(1)}`);
  assert.deepEqual(heavy, [], `reads per event (at most ${READS_PER_EVENT})`);
});

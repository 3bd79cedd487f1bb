import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import {
  start, signIn, api, ANNA, BEN, CLARA, ROOT, seed, newId,
} from './helpers.js';
import { baseline, hiddenFrame, progressive } from './jpegs.js';
import { heic, png, webp } from './photoFiles.js';
import { MAX_SCANS } from '../src/receiptPhotos.js';
import {
  assertEventPage, assertEvent, assertTransactionFull, assertUser, assertGroup, assertMember, assertTag, assertAccount,
  assertCurrency, assertInvitation, assertNotification, assertListError, assertObjectError, assertRecord, list,
} from './records.js';

const home = seed.groups.find((g) => g.name === 'Household');
const personal = seed.groups.find((g) => g.name === 'Anna personal');
const homeAccounts = seed.accounts.filter((a) => a.groupId === home.id);
const homeTags = seed.tags.filter((t) => t.groupId === home.id);
// The Household events a member sees: another member's hidden events are not among them.
const homeEventsSeenBy = (email) => seed.events.filter((e) => e.groupId === home.id
  && (!e.isHidden || e.userId === seed.users.find((u) => u.email === email).id)).length;

let server;
let anna; let ben; let clara;

function eventBody(overrides = {}) {
  return {
    id: newId(), groupId: home.id, transactionAccountId: homeAccounts[0].id, forDate: '2026-12-11', subject: 'Test groceries',
    amount: -12.5, notes: '', isHidden: false, tags: [homeTags[0].id], ...overrides,
  };
}

before(async () => {
  server = await start();
  const tokens = await Promise.all([ANNA, BEN, CLARA].map((e) => signIn(server.origin, e)));
  [anna, ben, clara] = tokens.map((t) => api(server.origin, t.body.access_token));
});
after(async () => { await server.close(); });

describe('access', () => {
  test('requests without a valid access token get 401 with an error body', async () => {
    for (const token of [undefined, 'not-a-token']) {
      const call = api(server.origin, token);
      const r = await call('GET', '/groups/my');
      assert.equal(r.status, 401);
      assertObjectError(r.body);
    }
  });

  test("a stranger's read of a group gets 403", async () => {
    for (const path of [`/groups/${personal.id}/tags`, `/groups/${personal.id}/transactions/count`, `/groups/${personal.id}/users`]) {
      const r = await clara('GET', path);
      assert.equal(r.status, 403, path);
      assertObjectError(r.body);
    }
    const r = await anna('GET', `/groups/${personal.id}/tags`);
    assert.equal(r.status, 200);
  });

  test("an observer's writes get 403", async () => {
    const writes = [
      ['POST', '/transactions', eventBody()],
      ['POST', `/groups/${home.id}/tags`, { id: newId(), groupId: home.id, name: 'Nope', kind: 'category' }],
      ['POST', `/groups/${home.id}/transactionAccounts`, { id: newId(), groupId: home.id, name: 'Nope', description: '' }],
      ['PUT', `/groups/${home.id}`, { name: 'Renamed' }],
    ];
    for (const [method, path, body] of writes) {
      const r = await clara(method, path, body);
      assert.equal(r.status, 403, `${method} ${path}`);
      assertObjectError(r.body);
    }
    assert.equal((await clara('GET', `/groups/${home.id}/transactions/count`)).body, homeEventsSeenBy(CLARA));
  });

  test('a contributor changes only what it created; admin-only paths refuse it', async () => {
    const annasEvent = seed.events.find((e) => e.groupId === home.id && e.userId === seed.users[0].id);
    const own = eventBody();
    assert.equal((await ben('POST', '/transactions', own)).status, 200);
    assert.equal((await ben('PUT', '/transactions', { ...own, subject: 'Edited' })).status, 204);
    const other = { ...eventBody({ id: annasEvent.id, subject: 'Hijacked' }) };
    assert.equal((await ben('PUT', '/transactions', other)).status, 403);
    assert.equal((await ben('DELETE', `/transactions/${annasEvent.id}`)).status, 403);
    assert.equal((await ben('GET', `/groups/${home.id}/invitations`)).status, 403);
    assert.equal((await ben('PUT', `/groups/${home.id}/users/${seed.users[2].id}/role`, { role: 'admin' })).status, 403);
    assert.equal((await ben('DELETE', `/transactions/${own.id}`)).status, 204);
  });
});

describe('bad bodies', () => {
  test('a malformed body gets 400 with the list error form', async () => {
    const cases = [
      ['POST', '/transactions', '{not json'],
      ['POST', '/transactions', [1, 2]],
      ['POST', '/transactions', eventBody({ amount: 'twelve' })],
      ['POST', '/transactions', eventBody({ forDate: '2026-02-30' })],
      ['POST', '/transactions', eventBody({ tags: [5] })],
      ['POST', '/transactions', eventBody({ transactionAccountId: 'nope' })],
      ['POST', `/groups/${home.id}/tags`, { id: newId(), groupId: home.id, name: 'X', kind: 'Shop' }],
      ['POST', '/invitations/whatever/respond', { accept: 'yes', block: false }],
      ['PUT', `/users/${seed.users[0].id}/preferences`, { showHints: 'yes' }],
    ];
    for (const [method, path, body] of cases) {
      const r = await anna(method, path, body);
      assert.equal(r.status, 400, `${method} ${path} ${JSON.stringify(body).slice(0, 60)}`);
      assertListError(r.body);
    }
  });

  test('text that is not well-formed Unicode, in a value or a key, at any depth, gets 400 and nothing is stored', async () => {
    const tag = (name) => ({ id: newId(), groupId: home.id, name, kind: 'category' });
    // [what, path, body] — JSON.stringify writes an unpaired surrogate as a "\\ud800" escape.
    const cases = [
      ['a subject', '/transactions', eventBody({ subject: 'Lone \ud800 surrogate' })],
      ['a tag name', `/groups/${home.id}/tags`, tag('Bad \udc00 tag')],
      ['a key', '/transactions', { ...eventBody(), 'note\ud800': 1 }],
      ['a nested key', '/transactions', eventBody({ extra: { list: [{ 'deep\udfff': 'x' }] } })],
      ['a nested value', '/transactions', eventBody({ extra: [['fine', 'cut \ud83d']] })],
      ['a low surrogate before its high one', '/transactions', eventBody({ subject: 'Swapped \ude00\ud83d' })],
    ];
    const stored = (body) => server.store.state.events.some((e) => e.id === body.id) || server.store.state.tags.some((t) => t.id === body.id);
    for (const [what, path, body] of cases) {
      const r = await anna('POST', path, body);
      assert.equal(r.status, 400, what);
      assertListError(r.body);
      assert.equal(r.body[0].errorCode, 'invalid_body', what);
      assert.ok(!stored(body), `${what}: nothing is stored`);
    }
    // A proper surrogate pair is one character (an emoji) and is kept as sent.
    const emoji = eventBody({ subject: 'Groceries \ud83c\udf4e' });
    assert.equal((await anna('POST', '/transactions', emoji)).status, 200);
    assert.equal(server.store.state.events.find((e) => e.id === emoji.id)?.subject, 'Groceries 🍎');
    const emojiTag = tag('Fruit 🍐');
    assert.equal((await anna('POST', `/groups/${home.id}/tags`, emojiTag)).status, 200);
    assert.equal(server.store.state.tags.find((t) => t.id === emojiTag.id)?.name, 'Fruit 🍐');
    assert.equal((await anna('DELETE', `/transactions/${emoji.id}`)).status, 204);
  });

  test('every failing field is named', async () => {
    const r = await anna('POST', '/transactions', eventBody({ amount: null, isHidden: 3 }));
    assert.equal(r.status, 400);
    assert.deepEqual(r.body.map((f) => f.errorCode).sort(), ['invalid_amount', 'invalid_isHidden']);
  });
});

describe('events', () => {
  test('the paged list and search answers follow the event records', async () => {
    const count = await anna('GET', `/groups/${home.id}/transactions/count`);
    assert.equal(count.body, homeEventsSeenBy(ANNA));
    const lastPage = Math.ceil(count.body / 50) - 1;
    const page = await anna('GET', `/groups/${home.id}/transactions/paged?pageIndex=${lastPage}&pageSize=50`);
    assert.equal(page.status, 200);
    assertEventPage(page.body);
    assert.equal(page.body.page, lastPage);
    assert.equal(page.body.size, 50);
    assert.ok(page.body.items.length > 0 && page.body.items.length <= 50);
    const days = page.body.items.map((e) => e.forDate);
    assert.deepEqual(days, [...days].sort(), 'a page runs from older to newer');

    const first = await anna('GET', `/groups/${home.id}/transactions/paged?pageIndex=0&pageSize=50`);
    assert.ok(first.body.items[0].forDate <= days[0], 'page 0 is the oldest');

    const search = await anna('GET', `/groups/${home.id}/transactions/search?query=${encodeURIComponent('fuel')}&limit=30`);
    assert.equal(search.status, 200);
    list(assertEvent)(search.body, 'search');
    assert.ok(search.body.length > 0 && search.body.length <= 30);
    assert.ok(search.body.every((e) => e.subject.toLowerCase().includes('fuel')));
    assert.ok(search.body.some((e) => e.measures), 'fuel events carry measures');
    const next = await anna('GET', `/groups/${home.id}/transactions/search?query=fuel&limit=30&pageIndex=1`);
    assert.ok(next.body.every((e) => !search.body.some((x) => x.id === e.id)));
  });

  test('filters narrow the count, the pages and the page-of answers', async () => {
    const cash = homeAccounts.find((a) => a.name === 'Cash');
    const bensId = seed.users[1].id;
    const expected = seed.events.filter((e) => e.groupId === home.id && e.transactionAccountId === cash.id && e.userId === bensId);
    const count = await anna('GET', `/groups/${home.id}/transactions/count?accountIds=${cash.id}&userIds=${bensId}`);
    assert.equal(count.body, expected.length);
    const page = await anna('GET', `/groups/${home.id}/transactions/paged?pageIndex=0&pageSize=50&accountIds=${cash.id}&userIds=${bensId}`);
    assert.ok(page.body.items.every((e) => e.transactionAccountId === cash.id && e.userId === bensId));
    const target = expected[expected.length - 1];
    const of = await anna('GET', `/groups/${home.id}/transactions/${target.id}/page-index?pageSize=50&accountIds=${cash.id}&userIds=${bensId}`);
    assert.equal(of.body, Math.floor((expected.length - 1) / 50));
    const byDate = await anna('GET', `/groups/${home.id}/transactions/page-index-by-date?date=2025-12-11&pageSize=50`);
    assert.equal(byDate.body, 0);
    const bad = await anna('GET', `/groups/${home.id}/transactions/paged?pageIndex=-1&pageSize=50`);
    assert.equal(bad.status, 400);
    assertListError(bad.body);
  });

  test('create, read as the full record, replace, hide and delete', async () => {
    const body = eventBody({
      measures: { quantity: 2, weightGrams: null, volumeMl: 750 }, discount: { percent: null, amount: 2.5 }, location: { latitude: 48.2, longitude: 16.37 },
    });
    const created = await anna('POST', '/transactions', body);
    assert.equal(created.status, 200);
    assert.equal(created.body, body.id);
    const full = await ben('GET', `/transactions/${body.id}`);
    assertTransactionFull(full.body);
    assert.equal(full.body.user.id, seed.users[0].id);
    assert.deepEqual(full.body.tags.map((t) => t.id), body.tags);
    assert.deepEqual(full.body.measures, { quantity: 2, weightGrams: null, volumeMl: 750 });
    assert.equal(full.body.discountPercent, 16.6667);

    // Absent measures and discount stay; a record of nulls removes them.
    assert.equal((await anna('PUT', '/transactions', { ...eventBody({ id: body.id, subject: 'Renamed' }) })).status, 204);
    let again = (await anna('GET', `/transactions/${body.id}`)).body;
    assert.equal(again.subject, 'Renamed');
    assert.ok(again.measures && again.discountPercent);
    await anna('PUT', '/transactions', eventBody({
      id: body.id, subject: 'Renamed', isHidden: true, measures: { quantity: null, weightGrams: null, volumeMl: null }, discount: { percent: null, amount: null },
    }));
    again = (await anna('GET', `/transactions/${body.id}`)).body;
    assert.equal(again.isHidden, true);
    assert.equal(again.measures, undefined);
    assert.equal(again.discountPercent, undefined);
    assert.equal(again.location.latitude, 48.2, 'the place is kept');

    assert.equal((await anna('POST', '/transactions', body)).status, 409, 'an id is used once');
    assert.equal((await anna('DELETE', `/transactions/${body.id}`)).status, 204);
    assert.equal((await anna('GET', `/transactions/${body.id}`)).status, 404);
  });

  test('transfers create two legs and update or delete them together', async () => {
    const [checking, cash, travel] = homeAccounts;
    const reply = await anna('POST', '/transactions/transfer', {
      id: newId(), groupId: home.id, sourceAccountId: checking.id, destinationAccountId: travel.id, amount: 100, destinationAmount: 108.7,
      forDate: '2026-12-11', notes: 'Trip money', isHidden: false, tags: [],
    });
    assert.equal(reply.status, 200);
    assertRecord(reply.body, [['debitId', 'text', 'required'], ['creditId', 'text', 'required']], 'TransferCreatedDTO');
    const debit = (await anna('GET', `/transactions/${reply.body.debitId}`)).body;
    const credit = (await anna('GET', `/transactions/${reply.body.creditId}`)).body;
    assert.equal(debit.amount, -100);
    assert.equal(credit.amount, 108.7);
    assert.equal(debit.transferFromAccount.id, checking.id);
    assert.equal(credit.transferToAccount.id, travel.id);

    const update = await anna('PUT', '/transactions/transfer', {
      debitId: reply.body.creditId, groupId: home.id, sourceAccountId: checking.id, destinationAccountId: cash.id, amount: 50,
      forDate: '2026-12-12', notes: '', isHidden: false, tags: [],
    });
    assert.equal(update.status, 204);
    const moved = (await anna('GET', `/transactions/${reply.body.creditId}`)).body;
    assert.equal(moved.transactionAccount.id, cash.id);
    assert.equal(moved.amount, 50);
    const same = await anna('POST', '/transactions/transfer', {
      id: newId(), groupId: home.id, sourceAccountId: cash.id, destinationAccountId: cash.id, amount: 1, forDate: '2026-12-11', notes: '', isHidden: false, tags: [],
    });
    assert.equal(same.status, 400);
    assert.equal((await anna('DELETE', `/transactions/${reply.body.debitId}`)).status, 204);
    assert.equal((await anna('GET', `/transactions/${reply.body.creditId}`)).status, 404);
  });

  test('attachments upload as multipart, download and delete', async () => {
    const body = eventBody();
    await ben('POST', '/transactions', body);
    const boundary = `pennafor2-${newId()}`;
    const jpeg = baseline(16, 16);
    const multipart = Buffer.concat([
      Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="image.jpg"\r\nContent-Type: image/jpeg\r\n\r\n`),
      jpeg, Buffer.from(`\r\n--${boundary}--\r\n`),
    ]);
    const path = `/groups/${home.id}/transactions/${body.id}/attachments`;
    const up = await ben('POST', path, multipart, { 'content-type': `multipart/form-data; boundary=${boundary}` });
    assert.equal(up.status, 200);
    assertRecord(up.body, [['id', 'text', 'required'], ['url', 'text', 'required']], 'AttachmentDTO');
    const image = await clara('GET', up.body.url);
    assert.equal(image.status, 200);
    assert.equal(image.headers.get('content-type'), 'image/jpeg');
    assert.deepEqual(image.bytes, jpeg);
    assert.equal((await fetch(`${server.origin}${up.body.url}`)).status, 401);
    const ev = (await ben('GET', `/transactions/${body.id}`)).body;
    assert.deepEqual(ev.attachments, [up.body]);
    const noFile = await ben('POST', path, Buffer.from(`--${boundary}--\r\n`), { 'content-type': `multipart/form-data; boundary=${boundary}` });
    assert.equal(noFile.status, 400);
    const html = await ben('POST', path, Buffer.from(multipart.toString('latin1').replace('image/jpeg', 'text/html'), 'latin1'),
      { 'content-type': `multipart/form-data; boundary=${boundary}` });
    assert.equal(html.status, 400, 'only photos are kept');
    assertListError(html.body);
    assert.equal((await clara('DELETE', up.body.url)).status, 403);
    assert.equal((await ben('DELETE', up.body.url)).status, 204);
    assert.equal((await ben('GET', `/transactions/${body.id}`)).body.attachments, undefined);
  });

  test("a tag named twice in an event is stored once: on a create, an edit and a transfer", async () => {
    const [a, b] = homeTags;
    const body = eventBody({ tags: [a.id, a.id, b.id, a.id] });
    assert.equal((await ben('POST', '/transactions', body)).status, 200);
    const stored = async (id) => (await ben('GET', `/transactions/${id}`)).body.tags.map((t) => t.id);
    assert.deepEqual(await stored(body.id), [a.id, b.id]);
    assert.equal((await ben('PUT', '/transactions', { ...body, tags: [b.id, b.id] })).status, 204);
    assert.deepEqual(await stored(body.id), [b.id]);
    const [cash, other] = homeAccounts.filter((x) => !x.archived);
    const transfer = await ben('POST', '/transactions/transfer', {
      id: newId(), groupId: home.id, sourceAccountId: cash.id, destinationAccountId: other.id, amount: 4, forDate: '2026-12-11', notes: '',
      isHidden: false, tags: [a.id, a.id],
    });
    assert.equal(transfer.status, 200);
    for (const id of [transfer.body.debitId, transfer.body.creditId]) assert.deepEqual(await stored(id), [a.id]);
  });

  test('a JPEG photo is kept only when its headers can be followed and it has at most 64 scans', async () => {
    const body = eventBody();
    await ben('POST', '/transactions', body);
    const send = (bytes, type = 'image/jpeg') => {
      const boundary = `pennafor2-${newId()}`;
      return ben('POST', `/groups/${home.id}/transactions/${body.id}/attachments`, Buffer.concat([
        Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="photo.jpg"\r\nContent-Type: ${type}\r\n\r\n`),
        bytes, Buffer.from(`\r\n--${boundary}--\r\n`),
      ]), { 'content-type': `multipart/form-data; boundary=${boundary}` });
    };
    const unreadable = 'This photo cannot be read as a JPEG: its headers do not hold together. Save it again as an ordinary JPEG.';
    const tooManyScans = `This photo is drawn in more than ${MAX_SCANS} passes, more than a photo needs. Save it again as an ordinary JPEG.`;
    // [what, bytes, type, the refusal's message (none: kept)]
    const cases = [
      ['a baseline photo', baseline(64, 48), 'image/jpeg'],
      [`a progressive photo of ${MAX_SCANS} scans`, progressive(64, 48, MAX_SCANS), 'image/jpeg'],
      ['a photo from libjpeg', readFileSync(path.join(ROOT, 'test', 'photos', 'progressive.jpg')), 'image/jpeg'],
      [`a progressive photo of ${MAX_SCANS + 1} scans`, progressive(64, 48, MAX_SCANS + 1), 'image/jpeg', tooManyScans],
      ['a short quantisation table hiding a large frame', hiddenFrame(), 'image/jpeg', unreadable],
      ['bytes that are no JPEG', Buffer.from('GIF89a, or anything else'), 'image/jpeg', unreadable],
      ['a PNG', Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), 'image/png'],
    ];
    for (const [what, bytes, type, refusal] of cases) {
      const r = await send(bytes, type);
      if (!refusal) {
        assert.equal(r.status, 200, what);
        continue;
      }
      assert.equal(r.status, 400, what);
      assert.deepEqual(r.body, [{ errorCode: 'invalid_file', errorMessage: refusal }], what);
    }
    const kept = (await ben('GET', `/transactions/${body.id}`)).body.attachments;
    assert.equal(kept.length, cases.filter((c) => !c[3]).length);
  });

  test('a photo is checked by what its bytes are, whatever type it is sent as', async () => {
    const body = eventBody();
    await ben('POST', '/transactions', body);
    const send = (bytes, type) => {
      const boundary = `pennafor2-${newId()}`;
      return ben('POST', `/groups/${home.id}/transactions/${body.id}/attachments`, Buffer.concat([
        Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="photo"\r\nContent-Type: ${type}\r\n\r\n`),
        bytes, Buffer.from(`\r\n--${boundary}--\r\n`),
      ]), { 'content-type': `multipart/form-data; boundary=${boundary}` });
    };
    const tooManyScans = `This photo is drawn in more than ${MAX_SCANS} passes, more than a photo needs. Save it again as an ordinary JPEG.`;
    const sentAs = (kind, type) => `This file is a ${kind} photo, not the ${type} it was sent as.`;
    const scans = progressive(64, 48, 10_000);
    // [what, bytes, type, the refusal's message (none: kept)]
    const cases = [
      ...['image/jpeg', 'image/png', 'image/webp', 'image/heic'].map((type) => [`10,000 scans sent as ${type}`, scans, type, tooManyScans]),
      ['a JPEG sent as image/png', baseline(16, 16), 'image/png', sentAs('JPEG', 'image/png')],
      ['a PNG sent as image/jpeg', png(16, 16), 'image/jpeg', sentAs('PNG', 'image/jpeg')],
      ['a WebP sent as image/jpeg', webp(), 'image/jpeg', sentAs('WebP', 'image/jpeg')],
      ['a HEIC sent as image/webp', heic(), 'image/webp', sentAs('HEIC', 'image/webp')],
      ['text sent as image/heic', Buffer.from('no photo at all'), 'image/heic', 'The file must be a JPEG, PNG, HEIC or WebP photo.'],
      ['a JPEG', baseline(16, 16), 'image/jpeg'],
      ['a PNG', png(16, 16), 'image/png'],
      ['a WebP', webp(), 'image/webp'],
      ['a HEIC', heic(), 'image/heic'],
    ];
    for (const [what, bytes, type, refusal] of cases) {
      const r = await send(bytes, type);
      if (!refusal) {
        assert.equal(r.status, 200, what);
        const stored = await ben('GET', r.body.url);
        assert.equal(stored.headers.get('content-type'), type, what);
        assert.deepEqual(stored.bytes, bytes, what);
        continue;
      }
      assert.equal(r.status, 400, what);
      assert.deepEqual(r.body, [{ errorCode: 'invalid_file', errorMessage: refusal }], what);
    }
    const kept = (await ben('GET', `/transactions/${body.id}`)).body.attachments;
    assert.equal(kept.length, cases.filter((c) => !c[3]).length);
  });
});

describe('frame records', () => {
  test('user, groups, members, tags, accounts and currencies follow their records', async () => {
    assertUser((await anna('GET', '/users/me')).body);
    list(assertGroup)((await anna('GET', '/groups/my')).body, 'groups');
    const members = (await anna('GET', `/groups/${home.id}/users`)).body;
    list(assertMember)(members, 'members');
    assert.deepEqual(members.map((m) => m.role).sort(), ['admin', 'contributor', 'observer']);
    const tags = (await anna('GET', `/groups/${home.id}/tags`)).body;
    list(assertTag)(tags, 'tags');
    assert.ok(tags.length >= 20 && tags.some((t) => t.kind === 'shop') && tags.some((t) => t.kind === 'place'));
    const accounts = (await anna('GET', `/groups/${home.id}/transactionAccounts`)).body;
    list(assertAccount)(accounts, 'accounts');
    assert.equal(new Set(accounts.map((a) => a.currencyId)).size, 2);
    list(assertCurrency)((await anna('GET', '/currencies')).body, 'currencies');
    const rates = (await anna('GET', '/currencies/currentRates')).body;
    assertRecord(rates, [['fetchedOn', 'text', 'required'], ['rates', list((r, n) => assertRecord(r, [['currencyCode', 'text', 'required'], ['rateToUsd', 'number', 'required']], n)), 'required']], 'rates');
  });

  test('preferences are read and written whole, only for oneself', async () => {
    const me = seed.users[0].id;
    const prefs = (await anna('GET', `/users/${me}/preferences`)).body;
    assert.deepEqual(Object.keys(prefs).slice(0, 11), ['preferredCurrencies', 'baseCurrency', 'dailyReminderEnabled', 'dailyReminderTime',
      'predictionsEnabled', 'showDaysWithoutEvents', 'pushNotifyEvents', 'pushNotifyTags', 'pushNotifyAccounts', 'pushNotifyGroup', 'pushNotifyLimits']);
    assert.equal((await anna('PUT', `/users/${me}/preferences`, { ...prefs, showDaysWithoutEvents: true })).status, 204);
    assert.equal((await anna('GET', `/users/${me}/preferences`)).body.showDaysWithoutEvents, true);
    assert.equal((await ben('GET', `/users/${me}/preferences`)).status, 403);
    assert.equal((await ben('PUT', `/users/${me}/preferences`, prefs)).status, 403);
  });

  test('terms, set-up and hints', async () => {
    assert.deepEqual((await anna('GET', '/users/me/terms-accepted')).body, { acceptedPrivacyPolicy: true, acceptedTermsOfUse: true, isAccepted: true });
    assert.deepEqual((await anna('GET', '/users/me/initial-setup')).body, { currencyCompleted: true, tagsCompleted: true, isCompleted: true });
    assert.equal((await anna('POST', '/users/me/initial-setup/currency', { currencyCode: 'XYZ' })).status, 400);
    const hints = (await anna('GET', '/users/me/hints')).body;
    assert.ok(hints.showHints && hints.hints.length === 7);
    assert.equal((await anna('POST', `/users/me/hints/${hints.hints[0].id}/dismiss`, {})).status, 204);
    assert.equal((await anna('POST', `/users/me/hints/${hints.hints[0].id}/wave`, {})).status, 400);
    assert.equal((await anna('GET', '/users/me/hints')).body.hints.length, 6);
  });
});

describe('tags and accounts', () => {
  test('tag create, update and delete with a move of its orphaned events', async () => {
    const id = newId();
    const created = await ben('POST', `/groups/${home.id}/tags`, { id, groupId: home.id, name: '  Snacks ', kind: 'category' });
    assert.equal(created.body, id);
    const ev = eventBody({ tags: [id] });
    await ben('POST', '/transactions', ev);
    assert.deepEqual((await ben('GET', `/groups/${home.id}/tags/${id}/deletePreCheck`)).body, { orphanedEventCount: 1, hasOrphanedEvents: true });
    assert.equal((await ben('PUT', `/groups/${home.id}/tags`, { id, groupId: home.id, name: 'Snacks', icon: 'food-drinks', isPriorityIcon: true, kind: 'shop' })).status, 204);
    const tag = (await ben('GET', `/groups/${home.id}/tags`)).body.find((t) => t.id === id);
    assert.deepEqual([tag.name, tag.icon, tag.isPriorityIcon, tag.kind], ['Snacks', 'food-drinks', true, 'shop']);
    const target = homeTags[1].id;
    const del = await ben('DELETE', `/groups/${home.id}/tags/${id}`, { id, groupId: home.id, orphanStrategy: 'move', moveToTagId: target });
    assert.equal(del.status, 204);
    assert.deepEqual((await ben('GET', `/transactions/${ev.id}`)).body.tags.map((t) => t.id), [target]);
    // Ben may not delete a tag Anna created.
    const annas = homeTags.find((t) => t.createdByUserId === seed.users[0].id);
    assert.equal((await ben('DELETE', `/groups/${home.id}/tags/${annas.id}`, { id: annas.id, groupId: home.id, orphanStrategy: 'delete' })).status, 403);
  });

  test('account pre-checks and the last active account', async () => {
    const cash = homeAccounts.find((a) => a.name === 'Cash');
    const pre = (await anna('GET', `/groups/${home.id}/transactionAccounts/${cash.id}/deletePreCheck`)).body;
    assert.deepEqual(Object.keys(pre), ['eventCount', 'foreignEventCount', 'requiresAdmin', 'hasEvents', 'isLastActiveAccount']);
    // An admin may delete whatever the account holds.
    assert.ok(pre.hasEvents && pre.eventCount > 0 && pre.foreignEventCount > 0 && pre.requiresAdmin === false);
    const benPre = (await ben('GET', `/groups/${home.id}/transactionAccounts/${cash.id}/deletePreCheck`)).body;
    assert.ok(benPre.requiresAdmin);
    assert.equal((await ben('DELETE', `/groups/${home.id}/transactionAccounts/${cash.id}`, { id: cash.id, groupId: home.id, eventStrategy: 'delete' })).status, 403);

    const id = newId();
    const currencyId = seed.currencies.find((c) => c.code === 'EUR').id;
    assert.equal((await anna('POST', `/groups/${personal.id}/transactionAccounts`, { id, groupId: personal.id, currencyId, name: 'Spare', description: '' })).body, id);
    const savings = seed.accounts.find((a) => a.groupId === personal.id);
    assert.equal((await anna('PUT', `/groups/${personal.id}/transactionAccounts/${id}/archive`, { id, groupId: personal.id, archived: true })).status, 204);
    const last = await anna('PUT', `/groups/${personal.id}/transactionAccounts/${savings.id}/archive`, { id: savings.id, groupId: personal.id, archived: true });
    assert.equal(last.status, 400);
    assertListError(last.body);
    assert.equal((await anna('GET', `/groups/${personal.id}/transactionAccounts/${savings.id}/deletePreCheck`)).body.isLastActiveAccount, true);

    // Renaming, then deleting with the events moved to another account.
    assert.equal((await anna('PUT', `/groups/${personal.id}/transactionAccounts`, { id, groupId: personal.id, currencyId, name: 'Spare jar', description: 'coins' })).status, 204);
    assert.equal((await anna('PUT', `/groups/${personal.id}/transactionAccounts/${id}/archive`, { id, groupId: personal.id, archived: false })).status, 204);
    const ev = { id: newId(), groupId: personal.id, transactionAccountId: id, forDate: '2026-12-11', subject: 'Coins', amount: 4, notes: '', isHidden: false, tags: [] };
    await anna('POST', '/transactions', ev);
    const noTarget = await anna('DELETE', `/groups/${personal.id}/transactionAccounts/${id}`, { id, groupId: personal.id, eventStrategy: 'move' });
    assert.equal(noTarget.status, 400);
    const moved = await anna('DELETE', `/groups/${personal.id}/transactionAccounts/${id}`, { id, groupId: personal.id, eventStrategy: 'move', moveToAccountId: savings.id });
    assert.equal(moved.status, 204);
    assert.equal((await anna('GET', `/transactions/${ev.id}`)).body.transactionAccount.id, savings.id);
    assert.ok(!(await anna('GET', `/groups/${personal.id}/transactionAccounts`)).body.some((a) => a.id === id));
  });
});

describe('groups, invitations and notifications', () => {
  test('invite, accept, change role and leave', async () => {
    const g = (await ben('POST', '/groups', { name: 'Book club\t' })).body;
    assertGroup(g);
    assert.equal(g.name, 'Book club');
    const inv = await ben('POST', `/groups/${g.id}/invitations`, { email: CLARA, role: 'contributor' });
    assertInvitation(inv.body);
    assert.equal(inv.body.inviteeRegistered, true);
    const pending = (await clara('GET', '/invitations/pending')).body;
    list(assertInvitation)(pending, 'pending');
    assert.ok(pending.some((i) => i.id === inv.body.id && i.status === 'pending'));
    assert.equal((await anna('POST', `/invitations/${inv.body.id}/respond`, { accept: true, block: false })).status, 404, 'only the invitee answers');
    assert.equal((await clara('POST', `/invitations/${inv.body.id}/respond`, { accept: true, block: false })).status, 204);
    assert.equal((await clara('POST', `/invitations/${inv.body.id}/respond`, { accept: true, block: false })).status, 400, 'answered once');
    assert.equal((await clara('GET', `/groups/${g.id}/tags`)).status, 200);
    const claraId = seed.users[2].id;
    assert.equal((await ben('PUT', `/groups/${g.id}/users/${claraId}/role`, { role: 'admin' })).status, 204);
    assert.equal((await ben('POST', `/groups/${g.id}/leave`, {})).status, 204);
    assert.equal((await ben('GET', `/groups/${g.id}/tags`)).status, 403);
    const lastAdmin = await clara('PUT', `/groups/${g.id}/users/${claraId}/role`, { role: 'observer' });
    assert.equal(lastAdmin.status, 400);
  });

  test('a withdrawn invitation leaves the pending list and its notice', async () => {
    const invite = await anna('POST', `/groups/${personal.id}/invitations`, { email: BEN, role: 'observer' });
    assert.equal(invite.status, 200);
    assert.ok((await ben('GET', '/invitations/pending')).body.some((i) => i.id === invite.body.id));
    assert.ok((await ben('GET', '/notifications/paged?pageIndex=0&pageSize=30')).body.some((n) => n.subjectEntityId === invite.body.id && n.action === 400));
    assert.equal((await anna('DELETE', `/groups/${personal.id}/invitations/${invite.body.id}`)).status, 204);
    assert.ok(!(await ben('GET', '/invitations/pending')).body.some((i) => i.id === invite.body.id));
    assert.ok(!(await ben('GET', '/notifications/paged?pageIndex=0&pageSize=30')).body.some((n) => n.subjectEntityId === invite.body.id));
    const again = await anna('POST', `/groups/${personal.id}/invitations`, { email: 'not-an-address', role: 'observer' });
    assert.equal(again.status, 400);
  });

  test('notifications page, count, mark seen and dismiss', async () => {
    const ev = eventBody({ subject: 'Notified' });
    await ben('POST', '/transactions', ev);
    const count = (await anna('GET', '/notifications/count')).body;
    assertRecord(count, [['count', 'integer', 'required']], 'NotificationCountDTO');
    assert.ok(count.count >= 1);
    const page = (await anna('GET', '/notifications/paged?pageIndex=0&pageSize=30')).body;
    list(assertNotification)(page, 'notifications');
    const newest = page[0];
    assert.equal(newest.action, 100);
    assert.equal(newest.subjectEntityId, ev.id);
    assert.equal(JSON.parse(newest.payload).subject, 'Notified');
    assert.ok(page.every((n, i) => i === 0 || page[i - 1].createdOn >= n.createdOn), 'newest first');
    assert.equal((await anna('PATCH', `/notifications/${newest.id}/markSeen`)).status, 204);
    assert.equal((await anna('GET', '/notifications/count')).body.count, 0);
    assert.equal((await anna('POST', `/notifications/${newest.id}/dismiss`, {})).status, 204);
    assert.ok(!(await anna('GET', '/notifications/paged?pageIndex=0&pageSize=30')).body.some((n) => n.id === newest.id));
    assert.equal((await ben('POST', `/notifications/${page[1].id}/dismiss`, {})).status, 404, "another user's notification");
  });
});

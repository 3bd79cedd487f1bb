import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  start, signIn, api, ANNA, CLARA, seed, newId,
} from './helpers.js';
import { assertEvent, assertObjectError, list } from './records.js';

const home = seed.groups.find((g) => g.name === 'Household');
const personal = seed.groups.find((g) => g.name === 'Anna personal');
const homeAccount = seed.accounts.find((a) => a.groupId === home.id && !a.archived);
const fold = (t) => t.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
const path = (groupId, query, extra = '') => `/groups/${groupId}/transactions/search?query=${encodeURIComponent(query)}&limit=30${extra}`;

let server;
let anna; let clara;

before(async () => {
  server = await start();
  const tokens = await Promise.all([ANNA, CLARA].map((e) => signIn(server.origin, e)));
  [anna, clara] = tokens.map((t) => api(server.origin, t.body.access_token));
});
after(async () => { await server.close(); });

async function addEvent(subject, notes = '') {
  const r = await anna('POST', '/transactions', {
    id: newId(), groupId: home.id, transactionAccountId: homeAccount.id, forDate: '2026-12-11', subject,
    amount: -3, notes, isHidden: false, tags: [],
  });
  assert.ok(r.status >= 200 && r.status < 300, `create ${r.status}`);
}

describe('event search', () => {
  test('pages continue each other, newest first, and a short page ends them', async () => {
    const expected = seed.events.filter((e) => e.groupId === home.id && fold(`${e.subject} ${e.notes}`).includes('groc'));
    assert.ok(expected.length > 60, 'the seed has more than two pages of grocery events');
    const pages = [];
    for (let index = 0; ; index += 1) {
      const r = await anna('GET', path(home.id, 'groc', index ? `&pageIndex=${index}` : ''));
      assert.equal(r.status, 200);
      list(assertEvent)(r.body, 'search');
      pages.push(r.body);
      if (r.body.length < 30) break;
      assert.ok(index < 20, 'paging ends');
    }
    const ids = pages.flat().map((e) => e.id);
    assert.equal(new Set(ids).size, ids.length, 'no event on two pages');
    assert.equal(ids.length, expected.length);
    const days = pages.flat().map((e) => e.forDate);
    assert.deepEqual(days, [...days].sort().reverse(), 'newest first');
    assert.ok(pages.slice(0, -1).every((p) => p.length === 30));
  });

  test('case and accents fold away', async () => {
    await addEvent('Café Größe');
    for (const query of ['cafe gro', 'CAFÉ GRÖ', 'café']) {
      const r = await anna('GET', path(home.id, query));
      assert.equal(r.status, 200);
      assert.ok(r.body.some((e) => e.subject === 'Café Größe'), query);
    }
  });

  test('"&", "+", "=", "?" and "#" in an encoded query arrive as typed', async () => {
    await addEvent('Tea & cake + tip #3 = 5?');
    for (const query of ['tea & cake', '+ tip', '#3', '= 5?']) {
      const r = await anna('GET', path(home.id, query));
      assert.equal(r.status, 200);
      assert.deepEqual(r.body.map((e) => e.subject), ['Tea & cake + tip #3 = 5?'], query);
    }
  });

  test('notes are searched too', async () => {
    await addEvent('Plain subject', 'bought with the zebra voucher');
    const r = await anna('GET', path(home.id, 'zebra vouch'));
    assert.deepEqual(r.body.map((e) => e.subject), ['Plain subject']);
  });

  test('a blank query gives an empty list', async () => {
    for (const query of ['', '   ']) {
      const r = await anna('GET', path(home.id, query));
      assert.equal(r.status, 200);
      assert.deepEqual(r.body, []);
    }
  });

  test('a stranger gets 403', async () => {
    const r = await clara('GET', path(personal.id, 'groc'));
    assert.equal(r.status, 403);
    assertObjectError(r.body);
  });
});

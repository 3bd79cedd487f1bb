import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import nodePath from 'node:path';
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

describe('each text is folded once, not per search', () => {
  // A service of its own, keeping its state in a file whose next write can be made to fail.
  let service; let call; let dir;
  let failNextWrite = false;
  before(async () => {
    dir = mkdtempSync(nodePath.join(tmpdir(), 'pennafor-search-'));
    service = await start({ dataFile: nodePath.join(dir, 'state.json') });
    const write = service.store.writeChanges.bind(service.store);
    service.store.writeChanges = (changes) => {
      if (!failNextWrite) return write(changes);
      failNextWrite = false;
      return Promise.reject(new Error('the disk is full'));
    };
    call = api(service.origin, (await signIn(service.origin, ANNA)).body.access_token);
  });
  after(async () => {
    await service.close();
    rmSync(dir, { recursive: true, force: true });
  });

  // The texts folded (calls of String.prototype.normalize) while a search runs, and its subjects.
  async function searched(query) {
    const { normalize } = String.prototype;
    let folds = 0;
    String.prototype.normalize = function counted(...args) { folds += 1; return normalize.apply(this, args); };
    let r;
    try {
      r = await call('GET', path(home.id, query));
    } finally {
      String.prototype.normalize = normalize;
    }
    assert.equal(r.status, 200, query);
    return { folds, subjects: r.body.map((e) => e.subject) };
  }
  const annaId = seed.users.find((u) => u.email === ANNA).id;
  const seen = () => service.store.state.events.filter((e) => e.groupId === home.id && (!e.isHidden || e.userId === annaId)).length;
  const mine = {
    id: newId(), groupId: home.id, transactionAccountId: homeAccount.id, forDate: '2026-12-11', subject: 'Zeppelin ride',
    amount: -3, notes: 'over the lake', isHidden: false, tags: [],
  };

  // [what happens before the search, its query, the texts it folds (n: the events Anna sees),
  //  subjects it finds, subjects it must not find]
  const cases = [
    ['nothing: the first search', () => {}, 'groc', (n) => 2 * n + 1, ['Discount grocer'], []],
    ['nothing: a second search', () => {}, 'grocer', () => 1, ['Discount grocer'], []],
    ['an event added', async () => assert.equal((await call('POST', '/transactions', mine)).status, 200), 'zeppelin', () => 3, ['Zeppelin ride'], []],
    ['its subject changed', async () => assert.equal((await call('PUT', '/transactions', { ...mine, subject: 'Airship ride' })).status, 204),
      'ride', () => 2, ['Airship ride'], ['Zeppelin ride']],
    ['a change taken back after a failed write', async () => {
      failNextWrite = true;
      const r = await call('PUT', '/transactions', { ...mine, subject: 'Balloon ride' });
      assert.equal(r.status, 503);
      assert.equal(r.body.error, 'not_saved');
    }, 'ride', (n) => 2 * n + 1, ['Airship ride'], ['Balloon ride']],
  ];
  for (const [what, before, query, folds, finds, misses] of cases) {
    test(what, async () => {
      await before();
      const r = await searched(query);
      assert.equal(r.folds, folds(seen()), `texts folded by a search for "${query}"`);
      for (const subject of finds) assert.ok(r.subjects.includes(subject), subject);
      for (const subject of misses) assert.ok(!r.subjects.includes(subject), subject);
    });
  }
});

// Each budget's figures come from totals kept beside the indexes, adjusted by every change that
// moves money: after each change of a table of them (every route that adds, removes or edits
// events) the kept figures of budgets of every kind are those of a fresh pass over the events,
// and the warning notices are those that a fresh pass before and after the change calls for.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import {
  start, signIn, api, multipart, ANNA, BEN, seed, demoUser, newId, ROOT,
} from './helpers.js';
import { limitFiguresOfGroup, limitWindow, today } from '../src/limits.js';
import { A } from '../src/rules.js';

const home = seed.groups.find((g) => g.name === 'Household');
const g = `/groups/${home.id}`;
const annaId = demoUser(ANNA).id;
const benId = demoUser(BEN).id;
const currency = (code) => seed.currencies.find((c) => c.code === code).id;
const DAY_MS = 86_400_000;
const dayAfter = (day, n) => new Date(Date.parse(`${day}T00:00:00Z`) + n * DAY_MS).toISOString().slice(0, 10);

let server;
let anna;
let ben;
const on = today();
// The service's clock, moved on by this many days (a monthly window moving on).
let daysLater = 0;
const RealDate = Date;
class ClockLater extends RealDate {
  constructor(...args) { super(...(args.length ? args : [RealDate.now() + daysLater * DAY_MS])); }

  static now() { return RealDate.now() + daysLater * DAY_MS; }
}

// What the table works with, made before it runs.
const accounts = {};
const tags = {};
const made = {}; // name -> an event's id

before(async () => {
  server = await start({ accessTokenTtl: 3 * 86400 }); // tokens that outlast the clock moved on
  [anna, ben] = (await Promise.all([ANNA, BEN].map((e) => signIn(server.origin, e)))).map((t) => api(server.origin, t.body.access_token));
  for (const [name, code] of [['euro', 'EUR'], ['dollar', 'USD'], ['franc', 'CHF'], ['doomed', 'EUR']]) {
    accounts[name] = newId();
    const r = await anna('POST', `${g}/transactionAccounts`, {
      id: accounts[name], groupId: home.id, currencyId: currency(code), name: `Budget test ${name}`, description: '',
    });
    assert.equal(r.status, 200);
  }
  for (const name of ['presents', 'spare', 'doomed', 'target']) {
    tags[name] = newId();
    assert.equal((await anna('POST', `${g}/tags`, { id: tags[name], groupId: home.id, name: `Budget test ${name}` })).status, 200);
  }
  // Ben counts in dollars.
  assert.equal((await ben('POST', '/users/me/initial-setup/currency', { currencyCode: 'USD' })).status, 204);
  assert.equal((await anna('POST', '/receipt-scans/terms-accept', { version: 1 })).status, 204);
  // Budgets of every kind beside the seeded ones. "Moves on" is a monthly budget whose window
  // starts anew tomorrow.
  const tomorrow = dayAfter(on, 1);
  const budgets = [
    [anna, 'Window', { type: 'fixed', startDate: dayAfter(on, -10), endDate: dayAfter(on, -3) }],
    [anna, 'History', { type: 'fixed', startDate: '2016-01-01', endDate: '2030-12-31', amountLimit: 1e9 }],
    [anna, 'Dollar card', { transactionAccountIds: [accounts.dollar] }],
    [anna, 'Presents', { tagIds: [tags.presents], amountLimit: 100, triggerPercentage: 50 }],
    [anna, 'Spare or target', { tagIds: [tags.spare, tags.target], amountLimit: 80, triggerPercentage: 75 }],
    [anna, 'Anna alone', { scope: 'individual', amountLimit: 90, triggerPercentage: 60 }],
    [ben, 'Ben alone, in dollars', { scope: 'individual', transactionAccountIds: [accounts.euro, accounts.franc], amountLimit: 60 }],
    [ben, 'Ben, in dollars', { tagIds: [tags.presents, tags.doomed], amountLimit: 150, triggerPercentage: 40 }],
    [anna, 'Moves on', { startDate: `${Number(tomorrow.slice(0, 4)) - 4}${tomorrow.slice(4)}`, amountLimit: 120 }],
  ];
  for (const [call, name, fields] of budgets) {
    const r = await call('POST', `${g}/limits`, {
      id: newId(), groupId: home.id, name, amountLimit: 1000, triggerPercentage: 80, startDate: '2026-01-01', endDate: '2026-01-01',
      scope: 'group', type: 'monthly', transactionAccountIds: [], tagIds: [], ...fields,
    });
    assert.equal(r.status, 200, `${name}: ${r.text}`);
  }
});
after(async () => {
  globalThis.Date = RealDate;
  await server.close();
});

const limitsOf = () => server.store.state.limits.filter((l) => l.groupId === home.id);
// A fresh pass over every event: the figures of each of the group's budgets, by id, their
// amounts in the currency `code` (each budget's own when left out).
const fresh = (code) => limitFiguresOfGroup(server.store.state, limitsOf(), today(), server.store.state.events, code);

function assertKeptIsFresh(what) {
  assert.deepEqual(server.store.indexes.differences(), [], `${what}: the kept totals are those of a fresh count`);
  const expected = fresh();
  assert.deepEqual(server.store.indexes.budgets.figures(home.id, limitsOf()), expected, `${what}: the kept figures are a fresh pass's`);
  return expected;
}

// The warning notices a change should give, from a fresh pass before and after it: one for each
// member who may see a budget it lifts over its warning level (or on to its limit).
function noticesDue(was, is, actorName) {
  const due = [];
  for (const l of limitsOf()) {
    const old = was.get(l.id);
    const now = is.get(l.id);
    if (!old || !now.isTriggered || (old.isTriggered && (old.currentPercentage >= 100 || now.currentPercentage < 100))) continue;
    const members = server.store.memberIds(home.id).filter((id) => l.scope !== 'individual' || id === l.createdByUserId);
    for (const userId of members) {
      due.push({
        userId,
        action: now.currentPercentage >= 100 ? A.limitReached : A.limitWarning,
        subjectEntityId: l.id,
        payload: {
          actorName: demoUser(actorName).name, limitName: l.name, percentage: String(Math.floor(now.currentPercentage)),
          currentSpending: now.currentSpending, amountLimit: l.amountLimit, currency: now.currency,
        },
      });
    }
  }
  return due;
}
const byKey = (list) => [...list].sort((a, b) => `${a.userId}${a.subjectEntityId}`.localeCompare(`${b.userId}${b.subjectEntityId}`));

const eventBody = (name, fields = {}) => ({
  id: made[name] ?? (made[name] = newId()), groupId: home.id, transactionAccountId: accounts.euro, forDate: on, subject: `Budget test ${name}`,
  amount: -10, notes: '', isHidden: false, tags: [], ...fields,
});
const ok = (r) => assert.ok(r.status === 200 || r.status === 204, `${r.status} ${r.text.slice(0, 300)}`);
const photo = readFileSync(path.join(ROOT, 'data', 'receipts', 'groceries.jpg'));
// A receipt saved as the app saves one: its photo read, then the lines committed.
async function receipt(lines) {
  const scanId = newId();
  const m = multipart({ scanId, groupId: home.id }, [['segments', photo]]);
  ok(await anna('POST', '/receipt-scans', m.body, m.headers));
  const events = lines.map(([name, fields]) => ({ ...eventBody(name, fields), receiptAmount: -(fields.amount ?? -10) }));
  ok(await anna('POST', `/receipt-scans/${scanId}/commit`, {
    groupId: home.id, newTags: [], newAccounts: [], events, receiptCurrencyCode: 'EUR',
  }));
  return scanId;
}
const scans = {};
const transfer = (fields = {}) => ({
  id: made.transfer ?? (made.transfer = newId()), groupId: home.id, sourceAccountId: accounts.euro, destinationAccountId: accounts.dollar,
  amount: 25, forDate: on, notes: '', isHidden: false, tags: [tags.presents], ...fields,
});
async function preferencesWith(call, userId, fields) {
  const now = (await call('GET', `/users/${userId}/preferences`)).body;
  ok(await call('PUT', `/users/${userId}/preferences`, { ...now, ...fields }));
}

// [what, the change, who makes it (the warning check's actor), whether the route checks the
// budgets' warning levels]: every kind of change that moves money.
const CHANGES = [
  ['an event created', () => anna('POST', '/transactions', eventBody('gift', { amount: -40, tags: [tags.presents] })), ANNA, true],
  ['a hidden event in dollars, a fraction of a cent', () => anna('POST', '/transactions', eventBody('secret', {
    transactionAccountId: accounts.dollar, amount: -15.004, isHidden: true,
  })), ANNA, true],
  ["another member's event in francs", () => ben('POST', '/transactions', eventBody('bens', {
    transactionAccountId: accounts.franc, amount: -30, tags: [tags.presents, tags.spare],
  })), BEN, true],
  ['an event made dearer (lifts a budget past its warning level)', () => anna('PUT', '/transactions', eventBody('gift', {
    amount: -70, tags: [tags.presents],
  })), ANNA, true],
  ['an event shown, moved to another day and account', () => anna('PUT', '/transactions', eventBody('secret', {
    transactionAccountId: accounts.euro, amount: -15.004, forDate: dayAfter(on, -5), tags: [tags.doomed],
  })), ANNA, true],
  ['an event hidden', () => ben('PUT', '/transactions', eventBody('bens', {
    transactionAccountId: accounts.franc, amount: -30, tags: [tags.presents, tags.spare], isHidden: true,
  })), BEN, true],
  ['an event moved outside every window but the long one', () => anna('POST', '/transactions', eventBody('old', {
    forDate: '2019-03-04', amount: -12, tags: [tags.spare],
  })), ANNA, true],
  ['income and a transfer made', async () => {
    ok(await anna('POST', '/transactions', eventBody('income', { amount: 500, tags: [tags.presents] })));
    return anna('POST', '/transactions/transfer', transfer());
  }, ANNA, true],
  ['a transfer edited', () => anna('PUT', '/transactions/transfer', { ...transfer({ amount: 60 }), debitId: made.transfer }), ANNA, false],
  ['a receipt saved', async () => {
    scans.first = await receipt([['line1', { amount: -20, tags: [tags.presents] }], ['line2', { amount: -8, tags: [tags.spare] }]]);
    scans.second = await receipt([['line3', { amount: -5, tags: [tags.spare], transactionAccountId: accounts.dollar }]]);
    return { status: 204, text: '' };
  }, ANNA, true],
  ["a saved receipt's line edited and another deleted", () => anna('PUT', `/receipt-scans/${scans.first}/events`, {
    groupId: home.id, newTags: [], deletedEventIds: [made.line2],
    events: [{ ...eventBody('line1', { amount: -31, tags: [tags.presents, tags.target] }), receiptAmount: 31 }],
  }), ANNA, true],
  ['a saved receipt deleted', () => anna('DELETE', `/receipt-scans/${scans.second}/events`), ANNA, false],
  ['events moved to another account at once', () => anna('POST', `${g}/transactions/bulkActions`, {
    action: 2, transactionIds: [made.gift, made.line1, made.old], targetAccountId: accounts.dollar,
  }), ANNA, false],
  ["a tag deleted, its only-tag events given another", async () => {
    ok(await anna('POST', '/transactions', eventBody('only spare', { amount: -9, tags: [tags.spare] })));
    return anna('DELETE', `${g}/tags/${tags.spare}`, {
      id: tags.spare, groupId: home.id, orphanStrategy: 'move', moveToTagId: tags.target,
    });
  }, ANNA, false],
  ["a tag deleted with its only-tag events, stripped from the others", async () => {
    ok(await anna('POST', '/transactions', eventBody('only doomed', { amount: -6, tags: [tags.doomed] })));
    ok(await anna('POST', '/transactions', eventBody('doomed and presents', { amount: -4, tags: [tags.doomed, tags.presents] })));
    return anna('DELETE', `${g}/tags/${tags.doomed}`, { id: tags.doomed, groupId: home.id, orphanStrategy: 'delete' });
  }, ANNA, false],
  ["an account's currency changed", () => anna('PUT', `${g}/transactionAccounts`, {
    id: accounts.dollar, groupId: home.id, currencyId: currency('GBP'), name: 'Budget test dollar, now pounds', description: '',
  }), ANNA, false],
  ["a member's base currency changed", async () => {
    await preferencesWith(anna, annaId, { baseCurrency: 'CHF' });
    return { status: 204, text: '' };
  }, ANNA, false],
  ['the rates changed', async () => {
    for (const r of server.store.state.rates.rates) r.rateToUsd *= r.currencyCode === 'CHF' ? 1.1 : 0.97;
    return { status: 204, text: '' };
  }, ANNA, false],
  ['an account deleted, its events moved to another', () => anna('DELETE', `${g}/transactionAccounts/${accounts.franc}`, {
    id: accounts.franc, groupId: home.id, eventStrategy: 'move', moveToAccountId: accounts.euro,
  }), ANNA, false],
  ['an account deleted with its events', async () => {
    ok(await anna('POST', '/transactions', eventBody('doomed account', { transactionAccountId: accounts.doomed, amount: -3, tags: [tags.presents] })));
    return anna('DELETE', `${g}/transactionAccounts/${accounts.doomed}`, { id: accounts.doomed, groupId: home.id, eventStrategy: 'delete' });
  }, ANNA, false],
  ['an event deleted, and a transfer', async () => {
    ok(await anna('DELETE', `/transactions/${made.gift}`));
    return anna('DELETE', `/transactions/${made.transfer}`);
  }, ANNA, false],
  ['a monthly window moved on', async () => {
    const moving = limitsOf().find((l) => l.name === 'Moves on');
    const window = limitWindow(moving, on);
    daysLater = 1;
    globalThis.Date = ClockLater;
    assert.notDeepEqual(limitWindow(moving, today()), window, 'the window moved on');
    return { status: 204, text: '' };
  }, ANNA, false],
  ['a save in the new window', () => anna('POST', '/transactions', eventBody('tomorrow', { forDate: today(), amount: -100 })), ANNA, true],
  ['a member deleted with their events', () => ben('DELETE', '/users/me'), BEN, false],
];

test('the kept budget figures equal a fresh pass after every change that moves money, and the warnings are as due', async () => {
  let warned = 0;
  assertKeptIsFresh('at the start');
  for (const [what, change, actor, watched] of CHANGES) {
    const was = fresh();
    const notes = new Set(server.store.state.notifications);
    ok(await change());
    const is = assertKeptIsFresh(what);
    const told = server.store.state.notifications
      .filter((n) => !notes.has(n) && n.groupId === home.id && (n.action === A.limitWarning || n.action === A.limitReached))
      .map((n) => ({
        userId: n.userId, action: n.action, subjectEntityId: n.subjectEntityId, payload: JSON.parse(n.payload),
      }));
    assert.deepEqual(byKey(told), byKey(watched ? noticesDue(was, is, actor) : []), `${what}: the warnings told`);
    warned += told.length;
    // The budget list and the dashboard show the same figures, the amounts in Anna's base
    // currency, the share spent in the budget's own.
    const seenByAnna = fresh(server.store.state.preferences[annaId].baseCurrency);
    const listed = (await anna('GET', `${g}/limits`)).body;
    for (const l of listed) {
      const f = seenByAnna.get(l.id);
      assert.deepEqual([l.periodStart, l.periodEnd, l.currentSpending, l.amountLimit, l.currentPercentage, l.isTriggered],
        [f.periodStart, f.periodEnd, f.currentSpending, f.amountLimit, is.get(l.id).currentPercentage, is.get(l.id).isTriggered],
        `${what}: ${l.name} as listed`);
    }
    const [year, month] = today().split('-').map(Number);
    const board = (await anna('GET', `/users/${annaId}/dashboard?groupId=${home.id}&year=${year}&month=${month}&tzOffsetMinutes=0`)).body;
    assert.deepEqual(board.budgets.map((l) => l.id), listed.map((l) => l.id), `${what}: the dashboard's budgets`);
    for (const l of board.budgets) {
      const f = seenByAnna.get(l.id);
      assert.deepEqual([l.periodEnd, l.currentSpending, l.amountLimit, l.currentPercentage, l.isTriggered],
        [f.periodEnd, f.currentSpending, f.amountLimit, f.currentPercentage, f.isTriggered], `${what}: ${l.name} on the dashboard`);
    }
  }
  assert.ok(warned >= 3, `${warned} warnings told over the table`);
});

// A small ledger changed at random through the indexes' own hooks: events added, removed and
// changed in place (one field or several, one event or many alike), budgets made, edited and
// deleted, in a group with budgets and one without, where events change while no budget counts
// them. `changes`: the changes to draw from; `pick(n)`: the next draw below n.
function randomLedger() {
  let x = 7;
  // A small generator of its own, so that a failure can be replayed (its high bits: the low ones
  // of this one repeat after a few draws).
  const pick = (n) => { x = (x * 1103515245 + 12345) % 2147483648; return Math.floor((x / 2147483648) * n); };
  const DAYS = ['2026-01-05', '2026-01-20', '2026-02-03', '2026-02-28'];
  const ACCOUNTS = ['a1', 'a2', 'a3'];
  const TAGS = ['t1', 't2', 't3'];
  const USERS = ['ann', 'bob'];
  const s = {
    currencies: [{ id: 'eur', code: 'EUR' }, { id: 'usd', code: 'USD' }],
    rates: { rates: [{ currencyCode: 'EUR', rateToUsd: 0.9 }, { currencyCode: 'USD', rateToUsd: 1 }] },
    preferences: { ann: { baseCurrency: 'EUR' }, bob: { baseCurrency: 'USD' } },
    accounts: ['g1', 'g2'].flatMap((groupId) => ACCOUNTS.map((id, i) => ({ id, groupId, currencyId: i ? 'eur' : 'usd' }))),
    events: [], attachments: [], notifications: [], limits: [],
  };
  let n = 0;
  const eventOf = () => {
    n += 1;
    const e = {
      id: `e${n}`, groupId: pick(3) ? 'g1' : 'g2', userId: USERS[pick(2)], forDate: DAYS[pick(4)], createdOn: '2026-01-01T00:00:00Z',
      transactionAccountId: ACCOUNTS[pick(3)], amount: pick(5) ? -(1 + pick(500)) / 7 : 3, isHidden: pick(5) === 0,
      tags: TAGS.filter(() => pick(2)),
    };
    if (pick(9) === 0) e.transferId = `t${n}`;
    return e;
  };
  const budgetOf = (groupId) => {
    n += 1;
    return {
      id: `l${n}`, groupId, createdByUserId: USERS[pick(2)], amountLimit: 50, triggerPercentage: 80, type: pick(2) ? 'fixed' : 'monthly',
      startDate: DAYS[pick(2)], endDate: DAYS[2 + pick(2)], scope: pick(3) ? 'group' : 'individual',
      transactionAccountIds: pick(2) ? [] : [ACCOUNTS[pick(3)]], tagIds: pick(2) ? [] : [TAGS[pick(3)]],
    };
  };
  s.events.push(...Array.from({ length: 150 }, eventOf));
  s.limits.push(budgetOf('g1'), budgetOf('g1'));
  const ix = new (server.store.indexes.constructor)(s);
  const some = (count) => Array.from({ length: count }, () => s.events[pick(s.events.length)]).filter((e, i, all) => all.indexOf(e) === i);
  const edit = (events, change) => { const done = ix.eventsChanging(events); for (const e of events) change(e); done(); ix.eventsEdited(events); };
  const changes = [
    () => { const added = Array.from({ length: 1 + pick(20) }, eventOf); s.events.push(...added); ix.eventsAdded(added); },
    () => { const left = ix.eventsRemoved(some(1 + pick(15)), s.events, s.attachments); s.events = left.events; },
    () => { const to = ACCOUNTS[pick(3)]; edit(some(30), (e) => { e.transactionAccountId = to; }); },
    () => { const to = TAGS[pick(3)]; edit(some(30), (e) => { e.tags = [to]; }); },
    () => edit(some(5), (e) => { Object.assign(e, { forDate: DAYS[pick(4)], amount: -pick(90), isHidden: !e.isHidden, userId: e.userId }); }),
    () => edit(some(10), (e) => { e.tags = e.tags.filter((t) => t !== 't2'); }),
    () => { s.limits.push(budgetOf(pick(2) ? 'g1' : 'g2')); },
    () => { if (s.limits.length) s.limits.splice(pick(s.limits.length), 1); },
    () => { const groupId = pick(2) ? 'g1' : 'g2'; s.limits = s.limits.filter((l) => l.groupId !== groupId); },
    () => { const l = budgetOf(pick(2) ? 'g1' : 'g2'); s.limits.push(l); ix.budgets.figures(l.groupId, [l]); },
    () => { if (s.limits.length) Object.assign(s.limits[pick(s.limits.length)], { tagIds: [TAGS[pick(3)]] }); },
  ];
  return {
    s, ix, pick, some, edit, changes, ACCOUNTS, TAGS,
  };
}

// The same through the indexes' own hooks, at random.
test('kept totals stay those of a fresh count through random changes, budgets coming and going', () => {
  const {
    s, ix, pick, changes,
  } = randomLedger();
  for (let step = 0; step < 300; step += 1) {
    const which = pick(changes.length);
    changes[which]();
    for (const groupId of ['g1', 'g2']) {
      const limits = s.limits.filter((l) => l.groupId === groupId);
      if (pick(3) === 0) assert.deepEqual(ix.budgets.figures(groupId, limits), limitFiguresOfGroup(s, limits, today()), `step ${step} (${which}): ${groupId}`);
    }
    assert.deepEqual(ix.differences(), [], `step ${step} (change ${which})`);
  }
});

// The kinds of events (eventKinds.js) in the table are those of the stored events, each counting
// exactly the events kept as of it: a kind that no event has any more (deleted, edited, a copy of
// an event taken back after a failed write) leaves the table.
test('the table of event kinds holds only the kinds of stored events, through random changes and failed writes taken back', () => {
  const {
    s, ix, pick, some, edit, changes, ACCOUNTS, TAGS,
  } = randomLedger();
  // An edit whose write failed, taken back as the store does: each event given its fields as
  // stored again, in place (those the indexes do not go by), the totals moved from a copy of it
  // as it was to it as it is.
  const takenBack = () => {
    const events = some(1 + pick(4));
    const stored = events.map((e) => ({ ...e, tags: [...e.tags] }));
    edit(events, (e) => { Object.assign(e, { transactionAccountId: ACCOUNTS[pick(3)], tags: [TAGS[pick(3)]] }); });
    const refilled = events.map((e, i) => { const before = { ...e }; Object.assign(e, stored[i]); return { record: e, before }; });
    assert.ok(ix.putBack(new Map(), new Map(), new Map(), new Map([['events', refilled]])));
  };
  const all = [...changes, takenBack, takenBack];
  const { kinds } = ix.budgets;
  let most = 0;
  for (let step = 0; step < 400; step += 1) {
    const which = pick(all.length);
    all[which]();
    const counted = new Map(); // kind -> the stored events kept as of it
    for (const e of s.events) {
      const k = kinds.ofEvent.get(e);
      if (k) counted.set(k, (counted.get(k) ?? 0) + 1);
    }
    const inTable = [];
    const pending = [kinds.root];
    while (pending.length) for (const v of pending.pop().values()) (v instanceof Map ? pending : inTable).push(v);
    assert.equal(inTable.length, kinds.size, `step ${step} (${which}): the table's count`);
    assert.deepEqual(new Set(inTable), new Set(counted.keys()), `step ${step} (${which}): the kinds in the table are those of stored events`);
    for (const k of inTable) assert.equal(k.events, counted.get(k), `step ${step} (${which}): the events of a kind`);
    most = Math.max(most, inTable.length);
    assert.deepEqual(ix.differences(), [], `step ${step} (change ${which})`);
  }
  assert.ok(most > 20, `${most} kinds at most`);
});

test('an event changed while its group has no budget counts as it is once a budget comes', () => {
  const budget = {
    id: 'l1', groupId: 'g', createdByUserId: 'u', amountLimit: 10, triggerPercentage: 80, type: 'fixed', startDate: '2026-01-01',
    endDate: '2026-02-01', scope: 'group', transactionAccountIds: [], tagIds: [],
  };
  const e = {
    id: 'e1', groupId: 'g', userId: 'u', forDate: '2026-01-05', createdOn: '2026-01-05T10:00:00Z', transactionAccountId: 'a1', amount: -5, tags: [],
  };
  const s = {
    currencies: [], rates: { rates: [] }, preferences: {}, accounts: [], attachments: [], notifications: [], events: [e], limits: [budget],
  };
  const ix = new (server.store.indexes.constructor)(s);
  s.limits = []; // the budget deleted
  const done = ix.eventsChanging([e]);
  e.transactionAccountId = 'a2';
  done();
  s.limits = [{ ...budget, id: 'l2' }]; // another made
  ix.budgets.figures('g', s.limits);
  assert.deepEqual([...ix.budgets.current('g', s.limits).get(s.limits[0])].map(([account, sum]) => [account, sum.value]), [['a2', 5]]);
  assert.deepEqual(ix.differences(), []);
});

// The indexes of memory's lists answer exactly what a pass over the lists answers: the event
// list's order (by day, then creation time, then stored order, a member seeing their own hidden
// events and no one else's), its pages, positions and walks, events by id, transfer and scan, and
// each member's notifications, and each group's balances and count of events as a member sees
// them; kept in step through adds, edits and removals, and equal to a fresh build after each.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Indexes } from '../src/indexes.js';
import { byDate, isTransferLeg, visibleTo } from '../src/rules.js';

const GROUPS = ['g1', 'g2'];
const USERS = ['ann', 'bob', 'cy'];
// Few days and times, so that ties are many.
const DAYS = ['2026-01-01', '2026-01-02', '2026-01-03', '2026-02-10'];
const TIMES = ['2026-01-01T10:00:00Z', '2026-01-01T11:00:00Z'];

// A small deterministic generator, so that a failure can be replayed.
function random(seed) {
  let x = seed;
  return (n) => {
    x = (x * 1103515245 + 12345) % 2147483648;
    return x % n;
  };
}

function eventOf(pick, i) {
  const e = {
    id: `e${i}`, groupId: GROUPS[pick(2)], userId: USERS[pick(3)], forDate: DAYS[pick(4)], createdOn: TIMES[pick(2)],
    isHidden: pick(4) === 0, amount: -1 - pick(3), tags: [], transactionAccountId: `a${pick(2)}`,
  };
  if (pick(6) === 0) e.transferId = `t${pick(5)}`;
  if (pick(6) === 0) e.receiptScanId = `s${pick(3)}`;
  return e;
}

// What a pass over the stored list gives: the group's events `viewer` sees, in the list's order.
const listed = (s, viewer, groupId) => s.events.filter((e) => e.groupId === groupId && visibleTo(viewer)(e)).sort(byDate);

function assertAnswersAsAPass(ix, s, what) {
  assert.deepEqual(ix.differences(), [], `${what}: the kept indexes are a fresh build's`);
  for (const groupId of GROUPS) {
    assert.deepEqual(ix.eventsOf(groupId), s.events.filter((e) => e.groupId === groupId), `${what}: ${groupId} in stored order`);
    for (const viewer of USERS) {
      const list = listed(s, viewer, groupId);
      const seen = ix.seenBy(viewer, groupId);
      const at = `${what}: ${viewer} in ${groupId}`;
      assert.equal(seen.length, list.length, at);
      for (const [from, to] of [[0, 3], [2, 7], [list.length - 2, list.length + 3], [list.length, list.length + 1]]) {
        assert.deepEqual(seen.slice(Math.max(0, from), to), list.slice(Math.max(0, from), to), `${at}: page ${from}-${to}`);
      }
      for (const e of s.events.filter((x) => x.groupId === groupId)) assert.equal(seen.positionOf(e), list.indexOf(e), `${at}: ${e.id}`);
      for (const day of [...DAYS, '2025-12-31', '2026-01-15', '2027-01-01']) {
        const first = list.findIndex((e) => e.forDate >= day);
        assert.equal(seen.firstOnOrAfter(day), first < 0 ? list.length : first, `${at}: first on ${day}`);
      }
      const walked = [];
      seen.walk((e) => { walked.push(e); return false; });
      assert.deepEqual(walked, list, `${at}: walk`);
      const back = [];
      seen.walk((e) => { back.push(e); return back.length === 5; }, { backwards: true });
      assert.deepEqual(back, [...list].reverse().slice(0, 5), `${at}: walk back, stopped`);
      // In stored order, of some days; the newest of those that are not transfer legs, equal
      // ones in stored order.
      const stored = s.events.filter((e) => list.includes(e));
      for (const [from, to] of [[DAYS[0], DAYS[1]], [DAYS[2], DAYS[2]], ['2026-01-02', '2026-12-31'], ['2027-01-01', '2027-12-31']]) {
        assert.deepEqual(seen.ofDays(from, to), stored.filter((e) => e.forDate >= from && e.forDate <= to), `${at}: days ${from} to ${to}`);
      }
      const notLeg = (e) => !isTransferLeg(e);
      const newest = stored.filter(notLeg).sort((a, b) => byDate(b, a));
      for (const count of [1, 3, 8, 500]) assert.deepEqual(seen.newest(count, notLeg), newest.slice(0, count), `${at}: newest ${count}`);
      // What the member sees of each account, and how many events.
      const balanceOf = ix.seen.balances(groupId, viewer);
      for (const account of ['a0', 'a1', 'a2']) {
        assert.equal(balanceOf({ id: account }), list.filter((e) => e.transactionAccountId === account).reduce((n, e) => n + e.amount, 0), `${at}: ${account}`);
      }
      assert.equal(ix.seen.count(groupId, viewer), list.filter(notLeg).length, `${at}: count`);
    }
  }
  for (const e of s.events) {
    assert.deepEqual(ix.eventsWithId(e.id), s.events.filter((x) => x.id === e.id), `${what}: by id ${e.id}`);
    assert.ok(ix.eventIdTaken(e.id.toUpperCase().toLowerCase()));
    if (e.transferId) assert.deepEqual(ix.legsOf(e.transferId), s.events.filter((x) => x.transferId === e.transferId), `${what}: legs`);
    if (e.receiptScanId) assert.deepEqual(ix.eventsOfScan(e.receiptScanId), s.events.filter((x) => x.receiptScanId === e.receiptScanId));
  }
  for (const userId of USERS) assert.deepEqual(ix.notificationsOf(userId), s.notifications.filter((n) => n.userId === userId), `${what}: notes`);
}

// Events changed in place as the routes change them: the indexes told before and after.
function edit(ix, events, change) {
  const done = ix.eventsChanging(events);
  change();
  done();
  ix.eventsEdited(events);
}

// Each change made the way the routes make it (the list changed, then the indexes told).
const CHANGES = [
  ['one event added', (ix, s, pick, next) => { const e = eventOf(pick, next()); s.events.push(e); ix.eventsAdded([e]); }],
  ['many events added at once (merged)', (ix, s, pick, next) => {
    const events = Array.from({ length: 40 }, () => eventOf(pick, next()));
    s.events.push(...events);
    ix.eventsAdded(events);
  }],
  ['an event moved to another day', (ix, s, pick) => { const e = s.events[pick(s.events.length)]; edit(ix, [e], () => { e.forDate = DAYS[pick(4)]; }); }],
  ['an event hidden or shown', (ix, s, pick) => { const e = s.events[pick(s.events.length)]; edit(ix, [e], () => { e.isHidden = !e.isHidden; }); }],
  ['several events moved to other days, accounts and amounts, and hidden or shown at once', (ix, s, pick) => {
    const events = Array.from({ length: 6 }, () => s.events[pick(s.events.length)]);
    edit(ix, events, () => {
      for (const e of events) {
        e.forDate = DAYS[pick(4)];
        e.transactionAccountId = `a${pick(3)}`;
        e.amount = -pick(9);
        if (pick(2)) e.isHidden = !e.isHidden;
      }
    });
  }],
  ['one event removed', (ix, s, pick) => {
    const left = ix.eventsRemoved([s.events[pick(s.events.length)]], s.events, s.attachments);
    s.events = left.events;
    s.attachments = left.attachments;
  }],
  ['many events removed at once', (ix, s, pick) => {
    const gone = Array.from({ length: 30 }, () => s.events[pick(s.events.length)]);
    const left = ix.eventsRemoved(gone, s.events, s.attachments);
    s.events = left.events;
    s.attachments = left.attachments;
  }],
  ['notifications added and the oldest dropped', (ix, s, pick, next) => {
    for (let k = 0; k < 5; k += 1) {
      const n = { id: `n${next()}`, userId: USERS[pick(3)] };
      s.notifications.push(n);
      ix.notificationAdded(n);
    }
    s.notifications = ix.notificationsRemoved(s.notifications.filter((n, i) => i % 4 === 0), s.notifications);
  }],
];

test('the indexes answer as a pass over the lists would, through adds, edits and removals', () => {
  for (const seed of [1, 2, 3]) {
    const pick = random(seed);
    let count = 0;
    const next = () => { count += 1; return count; };
    const s = { events: Array.from({ length: 120 }, () => eventOf(pick, next())), attachments: [], notifications: [] };
    const ix = new Indexes(s);
    assertAnswersAsAPass(ix, s, `seed ${seed}, built`);
    for (let round = 0; round < 4; round += 1) {
      for (const [what, change] of CHANGES) {
        change(ix, s, pick, next);
        assertAnswersAsAPass(ix, s, `seed ${seed}, round ${round}: ${what}`);
      }
    }
  }
});

test('an index not kept in step is told apart from a fresh build', () => {
  const s = { events: [eventOf(random(7), 1), eventOf(random(8), 2)], attachments: [], notifications: [] };
  const ix = new Indexes(s);
  s.events[0].forDate = '2030-01-01'; // edited without telling the indexes
  s.events[0].isHidden = !s.events[0].isHidden;
  s.events.push({ ...s.events[1], id: 'behind-its-back' });
  assert.notDeepEqual(ix.differences(), []);
});

test('events moved to another day together land in the list\'s order (a transfer\'s two legs)', () => {
  const at = (id, forDate) => ({
    id, groupId: 'g1', userId: 'ann', forDate, createdOn: TIMES[0], isHidden: false, amount: -1, tags: [],
  });
  const s = {
    events: [at('a', DAYS[0]), at('leg1', DAYS[1]), at('leg2', DAYS[1]), at('b', DAYS[2])], attachments: [], notifications: [],
  };
  const ix = new Indexes(s);
  const legs = s.events.slice(1, 3);
  for (const e of legs) e.forDate = DAYS[3];
  ix.eventsEdited(legs);
  assert.deepEqual(ix.seenBy('ann', 'g1').slice(0, 4).map((e) => e.id), ['a', 'b', 'leg1', 'leg2']);
  assert.deepEqual(ix.differences(), []);
});

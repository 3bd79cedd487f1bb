// Hidden events are their owner's alone: no other member finds them in a list, a report, an
// export, a change notice or a notification. Every route that reports a month's money then
// tells the same figures.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { inflateSync } from 'node:zlib';
import { ZipReader, Uint8ArrayReader, TextWriter, configure } from '@zip.js/zip.js';
import { parse } from 'csv-parse/sync';
import { HubConnectionBuilder, HttpTransportType, LogLevel } from '@microsoft/signalr';
import {
  start, signIn, api, ANNA, BEN, ROOT, seed, demoUser, newId, WAIT_LIMIT_MS,
} from './helpers.js';

configure({ useWebWorkers: false });

const home = seed.groups.find((g) => g.name === 'Household');
const checking = seed.accounts.find((a) => a.groupId === home.id && a.name === 'Joint checking');
const annaId = demoUser(ANNA).id;
const benId = demoUser(BEN).id;
const MONTH = { from: '2026-12-01', to: '2026-12-31', year: 2026, month: 12 };
// Ben's hidden "Birthday present" of 9 December.
const secret = seed.events.find((e) => e.groupId === home.id && e.isHidden && e.userId === benId && e.forDate === '2026-12-09');

let server;
const as = {};

before(async () => {
  server = await start();
  for (const email of [ANNA, BEN]) as[email] = api(server.origin, (await signIn(server.origin, email)).body.access_token);
});
after(async () => { await server.close(); });

// The seed's amounts in EUR, the base currency of both Anna and Ben.
const rate = (code) => seed.rates.rates.find((r) => r.currencyCode === code).rateToUsd;
const codeOfAccount = (id) => seed.currencies.find((c) => c.id === seed.accounts.find((a) => a.id === id).currencyId).code;
const toEur = (amount, accountId) => (codeOfAccount(accountId) === 'EUR' ? amount : (amount / rate(codeOfAccount(accountId))) * rate('EUR'));
const isLeg = (e) => Boolean(e.transferId || e.transferFromAccountId || e.transferToAccountId);
// The text of an archive's first file.
async function unzip(bytes, password) {
  const reader = new ZipReader(new Uint8ArrayReader(new Uint8Array(bytes)), password ? { password } : {});
  const [entry] = await reader.getEntries();
  const text = await entry.getData(new TextWriter(), password ? { password } : {});
  await reader.close();
  return text;
}
const near = (a, b, what, tolerance = 1e-4) => assert.ok(Math.abs(a - b) < tolerance, `${what}: ${a} vs ${b}`);
const sum = (list, f) => list.reduce((t, x) => t + f(x), 0);

describe('figures of a seed month agree across every route', () => {
  for (const email of [ANNA, BEN]) {
    test(`December 2026 as ${email}`, async () => {
      const call = as[email];
      const me = demoUser(email).id;
      const get = async (path) => {
        const r = await call('GET', path);
        assert.equal(r.status, 200, `${path}: ${r.text.slice(0, 200)}`);
        return r.body;
      };
      const range = `from=${MONTH.from}&to=${MONTH.to}`;
      const reporting = `/groups/${home.id}/reporting`;

      // What the member may see, worked out from the seed by the rule itself.
      const seen = seed.events.filter((e) => e.groupId === home.id && e.forDate >= MONTH.from && e.forDate <= MONTH.to
        && !isLeg(e) && (!e.isHidden || e.userId === me));
      const outgo = sum(seen, (e) => Math.max(0, -toEur(e.amount, e.transactionAccountId)));
      const income = sum(seen, (e) => Math.max(0, toEur(e.amount, e.transactionAccountId)));
      assert.ok(seen.length > 40 && outgo > 0);

      const overview = await get(`${reporting}/overview?${range}`);
      assert.equal(overview.eventCount, seen.length, 'overview count');
      near(overview.outgo, outgo, 'overview outgo');
      near(overview.income, income, 'overview income');
      near(overview.total, outgo, 'overview total');

      const flow = await get(`${reporting}/flow?${range}`);
      near(flow.outgo, outgo, 'flow outgo');
      near(flow.income, income, 'flow income');
      near(sum(flow.weeklyBars, (w) => w.outgo), outgo, 'weekly bars');
      near(flow.cumulativeBalance.at(-1).balance, income - outgo, 'cumulative balance');

      const grouped = await get(`${reporting}/events/grouped?${range}&pageIndex=0&pageSize=500`);
      near(grouped.totalAmountBase, outgo, 'grouped total');
      assert.equal(sum(grouped.items, (g) => g.eventCount), seen.filter((e) => e.amount < 0).length, 'grouped counts');

      const calendar = await get(`/groups/${home.id}/calendar?view=month&year=${MONTH.year}&month=${MONTH.month}`);
      assert.equal(calendar.count, seen.length, 'calendar count');
      near(calendar.outgo, outgo, 'calendar outgo');
      near(calendar.income, income, 'calendar income');

      const dashboard = await get(`/users/${me}/dashboard?groupId=${home.id}&year=${MONTH.year}&month=${MONTH.month}&tzOffsetMinutes=0`);
      assert.equal(dashboard.eventCount, seen.length, 'dashboard count');
      near(dashboard.totalSpending, outgo, 'dashboard spending', 0.006);

      // Each tag: the tag report, its grouped events, its information report and the
      // dashboard's share split an event with several tags evenly, as the overview does.
      assert.ok(overview.tagBreakdown.length > 5);
      for (const slice of overview.tagBreakdown) {
        const tag = await get(`${reporting}/tags?${range}&tagId=${slice.tagId}`);
        near(tag.total, slice.amount, `${slice.tagName}: tag report`);
        near(sum(tag.dailySpend, (d) => d.amount), slice.amount, `${slice.tagName}: tag days`, 1e-3);
        const byTag = await get(`${reporting}/events/grouped?${range}&pageIndex=0&pageSize=500&tagId=${slice.tagId}`);
        near(byTag.totalAmountBase, slice.amount, `${slice.tagName}: grouped events`);
        const info = await get(`${reporting}/tags/${slice.tagId}/info?${range}&measure=outgo`);
        near(info.periodTotalBase, slice.amount, `${slice.tagName}: tag info`);
        const share = dashboard.spendingByTags.find((t) => t.tagId === slice.tagId);
        near(Math.abs(share.amount), slice.amount, `${slice.tagName}: dashboard`, 0.006);
      }

      // Day by day: the calendar's cells, the patterns heat map and the feed's day headers,
      // which the app sums from the listed events (hidden ones counted, transfers not).
      const first = await get(`/groups/${home.id}/transactions/page-index-by-date?date=${MONTH.from}&pageSize=500`);
      const pages = Math.ceil((await get(`/groups/${home.id}/transactions/count`)) / 500);
      const feed = [];
      for (let i = first; i < pages; i += 1) feed.push(...(await get(`/groups/${home.id}/transactions/paged?pageIndex=${i}&pageSize=500`)).items);
      assert.equal(feed.filter((e) => e.forDate >= MONTH.from && !isLeg(e)).length, seen.length, 'the feed holds the month');
      const heatmap = new Map((await get(`${reporting}/patterns?${range}`)).heatmap.map((d) => [d.date, d.amount]));
      const cells = new Map(calendar.cells.map((c) => [c.key, c]));
      for (const day of new Set(seen.map((e) => e.forDate))) {
        const listed = feed.filter((e) => e.forDate === day && !e.transferFromAccountId && !e.transferToAccountId);
        const header = -sum(listed, (e) => Math.min(0, toEur(e.amount, e.transactionAccountId)));
        near(cells.get(day).outgo, header, `${day}: calendar cell against the day header`);
        near(heatmap.get(day), header, `${day}: heat map`);
      }
    });
  }
});

describe("Anna never finds Ben's hidden event", () => {
  const base = `/groups/${home.id}/transactions`;
  const reporting = `/groups/${home.id}/reporting`;
  const december = `from=${MONTH.from}&to=${MONTH.to}`;
  const subject = encodeURIComponent(secret.subject);
  const ids = (list) => list.map((x) => x.id);
  // [route, the ids it names in its answer]
  const listings = [
    [`${base}/paged?pageIndex=0&pageSize=500&tagIds=${secret.tags[0]}`, (b) => ids(b.items)],
    [`${base}/search?query=${subject}&limit=200`, ids],
    [`${reporting}/events/grouped/items?${december}&subject=${subject}`, ids],
    [`${reporting}/events/grouped?${december}&pageIndex=0&pageSize=500`, (b) => b.items.map((g) => g.singleEventId)],
    [`${reporting}/tags?${december}&tagId=${secret.tags[0]}`, (b) => [...ids(b.topTransactions), ...ids(b.topEvents)]],
    [`/users/${annaId}/dashboard?groupId=${home.id}&year=2026&month=12&tzOffsetMinutes=0`,
      (b) => [...ids(b.recentEvents), ...ids(b.topEvents.out), ...ids(b.topEvents.balance)]],
  ];

  test('no listing names it', async () => {
    assert.ok(secret, 'the seed has it');
    for (const [path, named] of listings) {
      const r = await as[ANNA]('GET', path);
      assert.equal(r.status, 200, path);
      assert.ok(!named(r.body).includes(secret.id), path);
    }
    const own = seed.events.filter((e) => e.groupId === home.id && (!e.isHidden || e.userId === annaId));
    assert.equal((await as[ANNA]('GET', `${base}/count`)).body, own.length, 'the count');
    assert.equal((await as[ANNA]('GET', `${base}/${secret.id}/page-index?pageSize=50`)).status, 404);
    assert.equal((await as[ANNA]('GET', `/transactions/${secret.id}`)).status, 404);
    // Ben still finds it everywhere.
    assert.equal((await as[BEN]('GET', `/transactions/${secret.id}`)).status, 200);
    const bens = await as[BEN]('GET', `${base}/search?query=${subject}&limit=200`);
    assert.ok(ids(bens.body).includes(secret.id));
  });

  test("the subject's information report counts only what she may see", async () => {
    const r = await as[ANNA]('GET', `${reporting}/events/info?subject=${subject}&${december}&measure=outgo`);
    assert.equal(r.status, 200);
    const hers = seed.events.filter((e) => e.groupId === home.id && e.subject === secret.subject && (!e.isHidden || e.userId === annaId));
    assert.equal(r.body.lifetimeEventCount, hers.length);
    assert.equal(r.body.periodEventCount, hers.filter((e) => e.forDate >= MONTH.from).length);
  });

  test("account balances leave out other members' hidden events", async () => {
    const sumOf = (userId) => seed.events.filter((e) => e.groupId === home.id && e.transactionAccountId === checking.id
      && (!e.isHidden || e.userId === userId)).reduce((t, e) => t + e.amount, 0);
    for (const email of [ANNA, BEN]) {
      const accounts = (await as[email]('GET', `/groups/${home.id}/transactionAccounts`)).body;
      near(accounts.find((a) => a.id === checking.id).lifetimeBalance, sumOf(demoUser(email).id), email, 0.005);
    }
  });

  test('an export with hidden events holds only her own', async () => {
    const theirs = seed.events.filter((e) => e.groupId === home.id && e.isHidden && e.userId !== annaId).map((e) => e.id);
    const mine = seed.events.filter((e) => e.groupId === home.id && (!e.isHidden || e.userId === annaId));
    assert.ok(theirs.length && mine.some((e) => e.isHidden));
    const csv = await as[ANNA]('POST', '/users/me/export', { groupIds: [home.id], format: 'csv', includeAttachments: false, includeHidden: true });
    const rows = parse(await unzip(csv.bytes), { columns: true });
    assert.equal(rows.length, mine.length);
    assert.equal(rows.filter((row) => row.hidden === 'true' || row.hidden === '1').length, mine.filter((e) => e.isHidden).length);
    const kvpk = await as[ANNA]('POST', '/users/me/export', { groupIds: [home.id], format: 'kvpk', archivePassword: '12345678', includeHidden: true });
    const pkg = JSON.parse(await unzip(kvpk.bytes, '12345678'));
    assert.deepEqual(pkg.events.map((e) => e.id).sort(), mine.map((e) => e.id).sort());
    const groups = (await as[ANNA]('GET', '/users/me/export/groups')).body;
    assert.equal(groups.find((g) => g.id === home.id).events, mine.length);
  });

  test('a PDF report of a day is the same before and after Ben hides an event on it', async () => {
    // The page content, inflated: the documents differ only in their creation date otherwise.
    const pages = async (path) => {
      const r = await as[ANNA]('GET', path);
      assert.equal(r.status, 200, path);
      const text = r.bytes.toString('latin1');
      const streams = [];
      for (const m of text.matchAll(/\/Length (\d+)[^]*?stream\r?\n/g)) {
        const start = m.index + m[0].length;
        try { streams.push(inflateSync(r.bytes.subarray(start, start + Number(m[1]))).toString('latin1')); } catch { /* not deflated */ }
      }
      return streams;
    };
    const day = 'from=2031-03-03&to=2031-03-03&includeHidden=true&locale=en';
    const reports = [`${reporting}/events/pdf?${day}`, `${reporting}/insights/pdf?${day}`, `${reporting}/tags/${secret.tags[0]}/pdf?${day}`];
    const before = await Promise.all(reports.map(pages));
    const r = await as[BEN]('POST', '/transactions', {
      id: newId(), groupId: home.id, transactionAccountId: checking.id, forDate: '2031-03-03', subject: 'Surprise', amount: -25,
      notes: 'Keep it a secret', isHidden: true, tags: [secret.tags[0]],
    });
    assert.equal(r.status, 200);
    const after = await Promise.all(reports.map(pages));
    reports.forEach((path, i) => assert.ok(after[i].join('') === before[i].join(''), path));
    // Ben's own report does show it.
    const bens = await as[BEN]('GET', `${reporting}/events/pdf?${day}`);
    const annas = await as[ANNA]('GET', `${reporting}/events/pdf?${day}`);
    assert.ok(bens.bytes.length > annas.bytes.length);
  });
});

describe("a saved receipt tells nothing of another member's hidden lines", () => {
  // Ben's scan of the demo grocery receipt (four lines, total -9.78), sent as the app sends it,
  // and saved with its proposed lines on their proposed account, the last two hidden.
  async function saveGroceries(call) {
    assert.equal((await call('POST', '/receipt-scans/terms-accept', { version: 1 })).status, 204);
    const scanId = newId();
    const boundary = `----pennafor${scanId}`;
    const field = (name, value) => `--${boundary}\r\nContent-Disposition: form-data; name="${name}"\r\n\r\n${value}\r\n`;
    const body = Buffer.concat([
      Buffer.from(`${field('scanId', scanId)}${field('groupId', home.id)}--${boundary}\r\n`
        + 'Content-Disposition: form-data; name="segments"; filename="segment-1.jpg"\r\nContent-Type: image/jpeg\r\n\r\n'),
      readFileSync(path.join(ROOT, 'data', 'receipts', 'groceries.jpg')),
      Buffer.from(`\r\n--${boundary}--\r\n`),
    ]);
    const read = await call('POST', '/receipt-scans', new Uint8Array(body), { 'content-type': `multipart/form-data; boundary=${boundary}` });
    assert.equal(read.status, 200, read.text.slice(0, 200));
    const { receipt } = read.body;
    const events = read.body.events.map((c, i) => ({
      id: newId(), subject: c.subject.text, amount: c.amount.value, forDate: receipt.date.value, notes: '',
      transactionAccountId: receipt.account.accountId, tags: c.tags.filter((t) => t.tagId).map((t) => t.tagId),
      isHidden: i >= 2, receiptAmount: c.amount.value,
    }));
    const saved = await call('POST', `/receipt-scans/${scanId}/commit`, {
      groupId: home.id, newTags: [], newAccounts: [], events, receiptCurrencyCode: receipt.currency.code,
    });
    assert.equal(saved.status, 200, saved.text.slice(0, 200));
    return { scanId, events };
  }

  test("the receipt's total only to a member who sees all of its lines, in the batch and in a package", async () => {
    const { scanId, events } = await saveGroceries(as[BEN]);
    const amounts = (list) => Object.fromEntries(list.map((e) => [e.id, e.amount]));
    const shown = events.slice(0, 2);
    assert.deepEqual(shown.map((e) => e.amount), [-3.49, -1.29]);
    const showAll = async () => {
      for (const e of events.slice(2)) {
        const r = await as[BEN]('PUT', '/transactions', { ...e, groupId: home.id, isHidden: false });
        assert.equal(r.status, 204);
      }
    };
    const nothing = () => {};
    // [what Ben does first, who reads then, the total answered (none: undefined), the lines' amounts]
    const rows = [
      ['saves two lines hidden', nothing, BEN, -9.78, amounts(events)],
      ['saves two lines hidden', nothing, ANNA, undefined, amounts(shown)],
      ['shows them again', showAll, ANNA, -9.78, amounts(events)],
    ];
    for (const [when, step, email, total, lines] of rows) {
      await step();
      const what = `Ben ${when}, ${email} reads`;
      const r = await as[email]('GET', `/receipt-scans/${scanId}/events`);
      assert.equal(r.status, 200, what);
      assert.equal(r.body.receiptTotal, total, what);
      assert.equal('receiptTotal' in r.body, total !== undefined, what);
      assert.deepEqual(r.body.receiptAmounts, lines, what);
      assert.deepEqual(r.body.events.map((e) => e.id).sort(), Object.keys(lines).sort(), what);
      // A package holds every event as stored: the lines it holds carry the total only as the batch does.
      const kvpk = await as[email]('POST', '/users/me/export', { groupIds: [home.id], format: 'kvpk', archivePassword: '12345678', includeHidden: true });
      assert.equal(kvpk.status, 200, what);
      const packed = JSON.parse(await unzip(kvpk.bytes, '12345678')).events.filter((e) => e.receiptScanId === scanId);
      assert.deepEqual(packed.map((e) => e.id).sort(), Object.keys(lines).sort(), what);
      for (const e of packed) assert.equal(e.receiptTotal, total, `${what}: packed ${e.subject}`);
    }
  });
});

describe('change notices and notifications of a hidden event reach only its owner', () => {
  const event = (overrides) => ({
    id: newId(), groupId: home.id, transactionAccountId: checking.id, forDate: '2026-12-12', subject: 'Gift wrap', amount: -4,
    notes: 'Keep it a secret', isHidden: true, tags: [], ...overrides,
  });
  const notices = async (call) => (await call('GET', '/notifications/paged?pageIndex=0&pageSize=500')).body;

  test('the hub tells Anna nothing of it; a visible event afterwards arrives first', async (t) => {
    const token = (await signIn(server.origin, ANNA)).body.access_token;
    const connection = new HubConnectionBuilder()
      .withUrl(`${server.origin}/hubs/notifications`, { accessTokenFactory: () => token, transport: HttpTransportType.WebSockets })
      .configureLogging(LogLevel.None).build();
    t.after(() => connection.stop());
    const seen = [];
    let arrived;
    const marker = new Promise((resolve) => { arrived = resolve; });
    connection.on('change', (a) => { seen.push(a.subjectEntityId); if (a.subjectEntityId === markerId) arrived(); });
    connection.on('notification', (a) => seen.push(`notification ${a.subjectEntityId}`));
    const markerId = newId();
    await connection.start();

    const hidden = event();
    assert.equal((await as[BEN]('POST', '/transactions', hidden)).status, 200);
    assert.equal((await as[BEN]('PUT', '/transactions', { ...hidden, amount: -5 })).status, 204);
    assert.equal((await as[BEN]('DELETE', `/transactions/${hidden.id}`)).status, 204);
    assert.equal((await as[BEN]('POST', '/transactions', event({ id: markerId, isHidden: false }))).status, 200);
    await Promise.race([marker, new Promise((_, reject) => setTimeout(() => reject(new Error('no marker')), WAIT_LIMIT_MS).unref())]);
    assert.ok(!seen.some((x) => x.includes(hidden.id)), JSON.stringify(seen));
  });

  test('no notification about it, and one about an event Ben hides later disappears', async () => {
    const hidden = event();
    assert.equal((await as[BEN]('POST', '/transactions', hidden)).status, 200);
    const later = event({ isHidden: false, subject: 'Flowers' });
    assert.equal((await as[BEN]('POST', '/transactions', later)).status, 200);
    let mine = await notices(as[ANNA]);
    assert.ok(!mine.some((n) => n.subjectEntityId === hidden.id), 'nothing about the hidden event');
    assert.ok(mine.some((n) => n.subjectEntityId === later.id), 'the visible one is told');
    assert.ok(!mine.some((n) => n.payload.includes('Keep it a secret') || n.subjectEntityId === secret.id), 'nor about the seeded one');

    const unseen = (await as[ANNA]('GET', '/notifications/count')).body.count;
    assert.equal((await as[BEN]('PUT', '/transactions', { ...later, isHidden: true })).status, 204);
    mine = await notices(as[ANNA]);
    assert.ok(!mine.some((n) => n.subjectEntityId === later.id), 'hidden now, so no longer told');
    assert.equal((await as[ANNA]('GET', '/notifications/count')).body.count, unseen - 1, 'nor counted');
    // Ben never notifies himself.
    assert.ok(!(await notices(as[BEN])).some((n) => n.subjectEntityId === later.id));
  });
});

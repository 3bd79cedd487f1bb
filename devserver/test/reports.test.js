import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  ZipReader, ZipWriter, Uint8ArrayReader, Uint8ArrayWriter, TextWriter, configure,
} from '@zip.js/zip.js';
import { parse } from 'csv-parse/sync';
import {
  start, signIn, api, ANNA, CLARA, seed,
} from './helpers.js';
import { assertListError, assertObjectError } from './records.js';
import PDFDocument from 'pdfkit';
import { REPORTS, packEvents, reportHeader, reportTools, unpackEvents } from '../src/pdfReports.js';
import { renderPdf } from '../src/pdf.js';
import { makeArchive, packExportEvents } from '../src/exportArchive.js';
import { TOO_MANY_FILES } from '../src/api.js';
import { MAX_FILES_PER_MEMBER } from '../src/fileMaker.js';
import { baseline } from './jpegs.js';
import { dayNumber, dayText } from '../src/reporting.js';
import { pdfText } from './pdfText.js';

configure({ useWebWorkers: false });

const home = seed.groups.find((g) => g.name === 'Household');
const personal = seed.groups.find((g) => g.name === 'Anna personal');
const homeTag = seed.tags.find((t) => t.groupId === home.id);
const homeAccount = seed.accounts.find((a) => a.groupId === home.id);
const personalAccount = seed.accounts.find((a) => a.groupId === personal.id);
const days = seed.events.filter((e) => e.groupId === home.id).map((e) => e.forDate).sort();
const range = `from=${days[0]}&to=${days[days.length - 1]}`;
const annaId = seed.users.find((u) => u.email === ANNA).id;
// What Anna exports of Household: everything but the other members' hidden events.
const annasHomeEvents = seed.events.filter((e) => e.groupId === home.id && (!e.isHidden || e.userId === annaId));

let server;
let anna; let clara;
const logged = [];

before(async () => {
  server = await start({ log: (line) => logged.push(String(line)) });
  const tokens = await Promise.all([ANNA, CLARA].map((e) => signIn(server.origin, e)));
  [anna, clara] = tokens.map((t) => api(server.origin, t.body.access_token));
});
after(async () => { await server.close(); });

const isPdf = (r) => r.bytes.subarray(0, 5).toString('latin1') === '%PDF-' && r.bytes.subarray(-8).toString('latin1').includes('%%EOF');

async function entries(bytes, password) {
  const reader = new ZipReader(new Uint8ArrayReader(new Uint8Array(bytes)), password ? { password } : {});
  const list = await reader.getEntries();
  const out = {};
  for (const entry of list) out[entry.filename] = { encrypted: entry.encrypted, text: () => entry.getData(new TextWriter(), password ? { password } : {}) };
  return { list, out, close: () => reader.close() };
}

describe('PDF reports', () => {
  test('each report answers a PDF', async () => {
    for (const path of [
      `/groups/${home.id}/reporting/events/pdf?${range}&includeHidden=true&locale=de`,
      `/groups/${home.id}/reporting/insights/pdf?${range}&accountId=${homeAccount.id}&includeHidden=false&locale=en`,
      `/groups/${home.id}/reporting/tags/${homeTag.id}/pdf?${range}&accountIds=${homeAccount.id}&includeHidden=true&locale=en`,
      `/groups/${home.id}/reporting/events/pdf?from=1990-01-01&to=1990-01-31&includeHidden=true&locale=en`,
    ]) {
      const r = await anna('GET', path);
      assert.equal(r.status, 200, path);
      assert.equal(r.headers.get('content-type'), 'application/pdf');
      assert.ok(isPdf(r), path);
    }
    // An observer reads reports too.
    assert.equal((await clara('GET', `/groups/${home.id}/reporting/events/pdf?${range}`)).status, 200);
  });

  test('bad ranges, switches and foreign accounts are refused as a list', async () => {
    for (const query of [
      'from=2026-13-01&to=2026-12-31', 'from=2026-03-02&to=2026-03-01', `${range}&includeHidden=yes`,
      `${range}&accountId=${personalAccount.id}`,
    ]) {
      const r = await anna('GET', `/groups/${home.id}/reporting/insights/pdf?${query}`);
      assert.equal(r.status, 400, query);
      assertListError(r.body);
    }
    const tag = await anna('GET', `/groups/${home.id}/reporting/tags/${homeTag.id}/pdf?${range}&accountIds=${personalAccount.id}`);
    assert.equal(tag.status, 400);
  });

  test('a report asked in a locale its font cannot write comes with English days and Latin digits', async () => {
    // Persian: its own script, digits and calendar. The first seeded day's FreshMart purchase.
    const r = await anna('GET', `/groups/${home.id}/reporting/events/pdf?from=2025-12-11&to=2025-12-11&includeHidden=true&locale=fa`);
    assert.equal(r.status, 200);
    const text = pdfText(r.bytes);
    assert.ok(text.includes('Thu, December 11, 2025 – Thu, December 11, 2025'), text);
    assert.ok(text.includes('−€63.50'), text);
    assert.deepEqual(text.match(/[^\P{Nd}0-9]/gu), null, text);
  });

  test('an unknown tag is 404 and a stranger 403', async () => {
    const unknown = await anna('GET', `/groups/${home.id}/reporting/tags/00000000-0000-0000-0000-000000000000/pdf?${range}`);
    assert.equal(unknown.status, 404);
    assertObjectError(unknown.body);
    const foreign = await clara('GET', `/groups/${personal.id}/reporting/events/pdf?${range}`);
    assert.equal(foreign.status, 403);
  });
});

describe('PDF reports are made in workers', () => {
  test('no report is drawn on the main thread', async (t) => {
    // The workers load their own copy of pdfkit: a document ended in this thread was drawn here.
    let drawnHere = 0;
    const { end } = PDFDocument.prototype;
    PDFDocument.prototype.end = function counted(...args) {
      drawnHere += 1;
      return end.apply(this, args);
    };
    t.after(() => { PDFDocument.prototype.end = end; });
    const paths = [
      `/groups/${home.id}/reporting/events/pdf?${range}&includeHidden=true`,
      `/groups/${home.id}/reporting/insights/pdf?${range}`,
      `/groups/${home.id}/reporting/tags/${homeTag.id}/pdf?${range}`,
    ];
    const answers = await Promise.all(paths.map((path) => anna('GET', path)));
    answers.forEach((r, i) => {
      assert.equal(r.status, 200, paths[i]);
      assert.ok(isPdf(r), paths[i]);
    });
    assert.equal(drawnHere, 0);
  });

  test('each report touches an event a bounded number of times, however many days, tags, weeks, accounts and members', async () => {
    // Two events a day, a tag for every four events (most carry two), an account and a member for
    // every eight: grouping by filtering the events once per key would touch each event
    // hundreds of times here.
    const n = 4000;
    const from = '2020-01-01';
    const events = unpackEvents(await packEvents(Array.from({ length: n }, (_, i) => ({
      forDate: dayText(dayNumber(from) + Math.floor(i / 2)), subject: `Event ${i}`, transactionAccountId: `a${i % (n / 8)}`,
      userId: `u${i % (n / 8)}`, amount: i % 3 ? -(i + 1) : i + 1, isHidden: i % 5 === 0,
      tags: i % 7 ? [`t${i % (n / 4)}`, `t${(i + 1) % (n / 4)}`] : [],
    }))));
    const to = events[n - 1].forDate;
    const ids = (prefix, count) => Array.from({ length: count }, (_, i) => `${prefix}${i}`);
    const input = {
      title: 'Many keys', locale: 'en', from, to, base: 'EUR', rates: new Map([['EUR', 0.9], ['USD', 1]]),
      accounts: new Map(ids('a', n / 8).map((id, i) => [id, { name: `Account ${i}`, code: i % 2 ? 'EUR' : 'USD' }])),
      tagNames: new Map(ids('t', n / 4).map((id, i) => [id, `Tag ${i}`])),
      tagName: 'Tag 0', days: n / 2, memberNames: new Map(ids('u', n / 8).map((id, i) => [id, `Member ${i}`])),
    };
    let touches = 0;
    const counted = events.map((e) => new Proxy(e, { get(target, key) { touches += 1; return target[key]; } }));
    const weeks = new Set(events.map((e) => { const d = new Date(`${e.forDate}T00:00:00Z`); return dayNumber(e.forDate) - ((d.getUTCDay() + 6) % 7); })).size;
    // [report, headings, lines] it draws
    const cases = [
      ['events', n / 2 + 1, n + 3],
      ['insights', 3, 1 + n / 4 + weeks + n / 8], // "Untagged", the tags, the weeks, the accounts
      ['tag', 3, 2 + n / 8 + 10],
    ];
    for (const [kind, headings, lines] of cases) {
      const drawn = { headings: 0, lines: 0 };
      touches = 0;
      REPORTS[kind](input, counted, { heading() { drawn.headings += 1; }, line() { drawn.lines += 1; }, note() {} });
      assert.deepEqual(drawn, { headings, lines }, kind);
      assert.ok(touches <= 40 * n, `${kind}: ${(touches / n).toFixed(1)} touches an event`);
    }
  });
});

test('no amount of a report is broken over two lines, however wide the widest is', async (t) => {
  // Every piece of text drawn, as pdfkit puts it on the page: a wrapped text is several pieces.
  const drawn = [];
  const { _fragment: fragment } = PDFDocument.prototype;
  PDFDocument.prototype._fragment = function recorded(text, ...rest) {
    drawn.push(String(text));
    return fragment.call(this, text, ...rest);
  };
  t.after(() => { PDFDocument.prototype._fragment = fragment; });
  const event = (day, amount, extra = {}) => ({
    forDate: day, createdOn: `${day}T09:00:00Z`, subject: 'Yacht', transactionAccountId: 'chf', userId: 'u1', amount, isHidden: false, tags: ['t1'], ...extra,
  });
  const input = {
    title: 'Large amounts', locale: 'en', from: '2026-03-01', to: '2026-03-02', base: 'CHF', rates: new Map([['CHF', 0.9], ['EUR', 0.95]]),
    accounts: new Map([['chf', { name: 'Vault', code: 'CHF' }], ['eur', { name: 'Euro vault', code: 'EUR' }]]),
    tagNames: new Map([['t1', 'Boats']]), tagName: 'Boats', days: 2, memberNames: new Map([['u1', 'Anna'], ['u2', 'Ben']]),
  };
  const largest = -999_999_999_999_999.9;
  // [report, its events]: the largest amount there is, and totals beyond it
  const cases = [
    ['events', [event('2026-03-01', largest), event('2026-03-01', largest), event('2026-03-02', 12.5, { transactionAccountId: 'eur' })]],
    ['insights', [event('2026-03-01', largest), event('2026-03-02', largest, { tags: [] })]],
    ['tag', [event('2026-03-01', largest), event('2026-03-02', largest, { userId: 'u2' }), event('2026-03-02', -1)]],
  ];
  for (const [kind, events] of cases) {
    const amounts = [];
    REPORTS[kind](input, events, { heading() {}, line(left, right) { amounts.push(right); }, note() {} }, reportTools(input));
    assert.ok(amounts.some((text) => text.includes('999,999,999,999,999.90')), kind);
    drawn.length = 0;
    const tools = reportTools(input);
    const bytes = await renderPdf(reportHeader(input, tools.f), (page) => REPORTS[kind](input, events, page, tools));
    assert.ok(bytes.subarray(0, 5).toString('latin1') === '%PDF-', kind);
    for (const text of amounts) assert.ok(drawn.includes(text), `${kind}: "${text}" in one piece, drawn: ${JSON.stringify(drawn)}`);
  }
});

test("a line at a page's foot starts the next page with its amount, a heading with its first line", async () => {
  // Five events a day over 40 days, some in a script Plex lacks (laid out by the service).
  const events = Array.from({ length: 200 }, (_, i) => {
    const day = dayText(dayNumber('2026-03-01') + Math.floor(i / 5));
    return {
      forDate: day, createdOn: `${day}T09:00:0${i % 5}Z`, subject: i % 7 ? `Groceries ${i}` : `ร้านกาแฟ ${i}`, transactionAccountId: 'cash', userId: 'u1',
      amount: -(i + 1), isHidden: false, tags: [],
    };
  });
  const input = {
    title: 'Pages', locale: 'en', from: '2026-03-01', to: '2026-04-09', base: 'EUR', rates: new Map([['EUR', 1]]),
    accounts: new Map([['cash', { name: 'Cash', code: 'EUR' }]]),
  };
  const tools = reportTools(input);
  const bytes = await renderPdf(reportHeader(input, tools.f), (page) => REPORTS.events(input, events, page, tools));
  const pages = pdfText(bytes, { layout: true }).split('\f').map((page) => page.split('\n').filter((line) => line.trim())).filter((page) => page.length);
  assert.ok(pages.length > 2, `${pages.length} pages`);
  const heading = /^\s*\w{3}, \w+ \d+, 2026 — /u;
  let lines = 0;
  pages.forEach((page, p) => {
    for (const line of page.filter((l) => l.includes('· Cash'))) {
      lines += 1;
      assert.match(line, /· Cash\s+−€\d+\.00$/u, `page ${p + 1}: the line with its amount`);
    }
    if (p < pages.length - 1) assert.doesNotMatch(page[page.length - 1], heading, `page ${p + 1} ends on a heading`);
  });
  assert.equal(lines, events.length);
});

test('events stored in any order reach a report and an export by day and then as made', async () => {
  const made = (forDate, createdOn, subject) => ({
    forDate, createdOn, subject, amount: -1, transactionAccountId: 'a', userId: 'u', tags: [], notes: '', isHidden: false,
  });
  const stored = [
    made('2026-03-02', '2026-03-02T09:00:00Z', 'fourth'), made('2026-03-01', '2026-03-05T12:00:00Z', 'second'),
    made('2026-03-02', '2026-03-01T08:00:00Z', 'third'), made('2026-03-01', '2026-03-01T12:00:00Z', 'first'),
  ];
  const order = ['first', 'second', 'third', 'fourth'];
  assert.deepEqual(unpackEvents(await packEvents(stored)).map((e) => e.subject), order, 'report');
  const archive = await makeArchive({
    format: 'csv',
    groups: [{
      events: await packExportEvents(stored, 'csv'), base: 'g', accounts: new Map(), tagNames: new Map(), memberNames: new Map(), photos: [],
    }],
  });
  const zip = await entries(archive);
  const rows = parse(await zip.out['g.csv'].text(), { columns: true });
  await zip.close();
  assert.deepEqual(rows.map((row) => row.subject), order, 'export');
});

describe('data export', () => {
  test('lists the groups of Anna and of Clara', async () => {
    const a = await anna('GET', '/users/me/export/groups');
    assert.equal(a.status, 200);
    const household = a.body.find((g) => g.id === home.id);
    assert.deepEqual(household, {
      id: home.id, name: 'Household', role: 'admin', canExport: true, events: annasHomeEvents.length,
    });
    assert.ok(a.body.some((g) => g.id === personal.id));
    const c = await clara('GET', '/users/me/export/groups');
    assert.deepEqual(c.body.map((g) => [g.name, g.role, g.canExport]), [['Household', 'observer', false]]);
  });

  test('CSV rows are the group events, hidden ones only when asked', async () => {
    const hiddenCount = annasHomeEvents.filter((e) => e.isHidden).length;
    const all = annasHomeEvents.length;
    for (const includeHidden of [false, true]) {
      const r = await anna('POST', '/users/me/export', { groupIds: [home.id], format: 'csv', includeAttachments: false, includeHidden });
      assert.equal(r.status, 200);
      assert.equal(r.bytes.subarray(0, 2).toString('latin1'), 'PK');
      const zip = await entries(r.bytes);
      const names = Object.keys(zip.out);
      assert.equal(names.length, 1);
      const rows = parse(await zip.out[names[0]].text(), { columns: true });
      await zip.close();
      assert.equal(rows.length, includeHidden ? all : all - hiddenCount);
      assert.deepEqual(Object.keys(rows[0]), ['day', 'subject', 'amount', 'currency', 'account', 'tags', 'notes', 'hidden', 'member']);
      const subjects = annasHomeEvents.filter((e) => includeHidden || !e.isHidden).map((e) => e.subject).sort();
      assert.deepEqual(rows.map((row) => row.subject).sort(), subjects);
    }
  });

  test('xlsx gives a workbook per group', async () => {
    const r = await anna('POST', '/users/me/export', { groupIds: [home.id, personal.id], format: 'xlsx', includeAttachments: false, includeHidden: true });
    assert.equal(r.status, 200);
    const zip = await entries(r.bytes);
    assert.equal(zip.list.filter((e) => e.filename.endsWith('.xlsx')).length, 2);
    await zip.close();
  });

  test('an encrypted archive reads only with its password, which no log line holds', async () => {
    const password = 'Secret-Export-2026';
    const r = await anna('POST', '/users/me/export', {
      groupIds: [home.id], format: 'csv', includeAttachments: true, includeHidden: true, archivePassword: password,
    });
    assert.equal(r.status, 200);
    const locked = await entries(r.bytes);
    assert.ok(locked.list.every((e) => e.encrypted));
    await assert.rejects(() => locked.list[0].getData(new TextWriter()));
    await locked.close();
    const open = await entries(r.bytes, password);
    const csv = await Object.values(open.out)[0].text();
    assert.ok(csv.startsWith('day,subject,amount'));
    await open.close();

    const bad = await anna('POST', '/users/me/export', { groupIds: [home.id], format: 'kvpk', archivePassword: password, includeHidden: 'x' });
    assert.equal(bad.status, 400);
    assert.ok(!logged.some((line) => line.includes(password)));
    assert.ok(!JSON.stringify(bad.body).includes(password));
  });

  test('package rules and roles', async () => {
    const cases = [
      [{ groupIds: [home.id, personal.id], format: 'kvpk', archivePassword: '12345678' }, 400],
      [{ groupIds: [home.id], format: 'kvpk', archivePassword: '1234567' }, 400],
      [{ groupIds: [home.id], format: 'kvpk' }, 400],
      [{ groupIds: [], format: 'csv' }, 400],
      [{ groupIds: [home.id], format: 'pdf' }, 400],
      [{ groupIds: ['00000000-0000-0000-0000-000000000000'], format: 'csv' }, 400],
    ];
    for (const [body, status] of cases) {
      const r = await anna('POST', '/users/me/export', body);
      assert.equal(r.status, status, JSON.stringify(body));
      assertListError(r.body);
    }
    const observer = await clara('POST', '/users/me/export', { groupIds: [home.id], format: 'csv' });
    assert.equal(observer.status, 403);

    const ok = await anna('POST', '/users/me/export', { groupIds: [home.id], format: 'kvpk', archivePassword: '12345678', includeHidden: true });
    assert.equal(ok.status, 200);
    const zip = await entries(ok.bytes, '12345678');
    const pkg = JSON.parse(await zip.out['group.json'].text());
    await zip.close();
    assert.equal(pkg.group.name, 'Household');
    assert.equal(pkg.events.length, annasHomeEvents.length);
  });
});

describe('CSV cells that a spreadsheet would run', () => {
  test('texts beginning with =, +, -, @, a tab or a carriage return get an apostrophe; the amounts stay numbers', async () => {
    const account = { id: crypto.randomUUID(), groupId: personal.id, name: '=Evil account', description: '' };
    assert.equal((await anna('POST', `/groups/${personal.id}/transactionAccounts`, account)).status, 200);
    const tag = { id: crypto.randomUUID(), groupId: personal.id, name: '+Tag', kind: 'category' };
    assert.equal((await anna('POST', `/groups/${personal.id}/tags`, tag)).status, 200);
    const subjects = ['=HYPERLINK("http://127.0.0.1/x","click")', '@SUM(A1:A9)', '+1+2', '-2 apples', '\tTabbed', '\rReturned', 'Plain = fine'];
    for (const [i, subject] of subjects.entries()) {
      const r = await anna('POST', '/transactions', {
        id: crypto.randomUUID(), groupId: personal.id, transactionAccountId: account.id, forDate: '2031-01-01', subject, amount: -(i + 1.5),
        notes: i ? '' : '=1+1', isHidden: false, tags: [tag.id],
      });
      assert.equal(r.status, 200);
    }
    const r = await anna('POST', '/users/me/export', { groupIds: [personal.id], format: 'csv', includeAttachments: false, includeHidden: false });
    const zip = await entries(r.bytes);
    const rows = parse(await Object.values(zip.out)[0].text(), { columns: true }).filter((row) => row.day === '2031-01-01');
    await zip.close();
    assert.deepEqual(rows.map((row) => row.subject).sort(), subjects.map((x) => (/^[=+\-@\t\r]/.test(x) ? `'${x}` : x)).sort());
    assert.deepEqual(rows.map((row) => Number(row.amount)).sort((a, b) => b - a), subjects.map((_, i) => -(i + 1.5)));
    for (const row of rows) {
      assert.equal(row.account, "'=Evil account");
      assert.equal(row.tags, "'+Tag");
      assert.match(row.amount, /^-\d/, 'a number the export writes is not prefixed');
    }
    assert.equal(rows.find((row) => row.notes).notes, "'=1+1");
  });
});

describe('exports are made in workers, a few for a member at once', () => {
  test('no archive is zipped on the main thread, and the worker reads the photo files itself', async (t) => {
    const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-export-'));
    const own = await start({ dataFile: path.join(dir, 'state.json') });
    t.after(async () => { await own.close(); rmSync(dir, { recursive: true, force: true }); });
    const call = api(own.origin, (await signIn(own.origin, ANNA)).body.access_token);
    const event = annasHomeEvents.find((e) => !e.isHidden);
    const photo = Buffer.concat([baseline(16, 16), Buffer.from('a photo of its own')]);
    const boundary = 'pennafor2-export';
    const upload = await call('POST', `/groups/${home.id}/transactions/${event.id}/attachments`, Buffer.concat([
      Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="p.jpg"\r\nContent-Type: image/jpeg\r\n\r\n`),
      photo, Buffer.from(`\r\n--${boundary}--\r\n`),
    ]), { 'content-type': `multipart/form-data; boundary=${boundary}` });
    assert.equal(upload.status, 200);

    // The workers load their own zip writer: an entry added in this thread was zipped here.
    let zippedHere = 0;
    const { add } = ZipWriter.prototype;
    ZipWriter.prototype.add = function counted(...args) {
      zippedHere += 1;
      return add.apply(this, args);
    };
    t.after(() => { ZipWriter.prototype.add = add; });
    let photosReadHere = 0;
    const readPhoto = own.store.photo;
    own.store.photo = (...args) => { photosReadHere += 1; return readPhoto.apply(own.store, args); };

    const [csv, pkg] = await Promise.all([
      call('POST', '/users/me/export', { groupIds: [home.id], format: 'csv', includeAttachments: true, includeHidden: false }),
      call('POST', '/users/me/export', { groupIds: [home.id], format: 'kvpk', archivePassword: '12345678', includeAttachments: true }),
    ]);
    assert.equal(zippedHere, 0);
    assert.equal(photosReadHere, 0);
    assert.equal(csv.status, 200);
    const files = await new ZipReader(new Uint8ArrayReader(new Uint8Array(csv.bytes))).getEntries();
    const entry = files.find((f) => f.filename.endsWith(`/attachments/${event.id}/${upload.body.id}.jpg`));
    assert.ok(entry, files.map((f) => f.filename).join(', '));
    assert.deepEqual(Buffer.from(await entry.getData(new Uint8ArrayWriter())), photo);
    assert.equal(pkg.status, 200);
    const zip = await entries(pkg.bytes, '12345678');
    const group = JSON.parse(await zip.out['group.json'].text());
    await zip.close();
    assert.equal(group.events.length, annasHomeEvents.filter((e) => !e.isHidden).length);
    assert.deepEqual(group.events.find((e) => e.id === event.id), event, 'an event as stored');
    const uploaded = group.attachments.find((a) => a.id === upload.body.id);
    assert.deepEqual(Buffer.from(uploaded.data, 'base64'), photo);
  });

  test(`a member has at most ${MAX_FILES_PER_MEMBER} reports and exports waiting or being made; the next is refused at once with a try-again message`, async () => {
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    const holding = Array.from({ length: MAX_FILES_PER_MEMBER }, () => server.fileMaker.forMember(annaId, () => held));
    const report = `/groups/${home.id}/reporting/events/pdf?${range}`;
    const refusals = [
      await anna('GET', report),
      await anna('POST', '/users/me/export', { groupIds: [home.id], format: 'csv' }),
    ];
    for (const r of refusals) {
      assert.equal(r.status, 429);
      assert.deepEqual(r.body, [{ errorCode: 'too_many_reports', errorMessage: TOO_MANY_FILES }]);
    }
    assert.match(TOO_MANY_FILES, /Try again/);
    // Another member's files are not counted with hers, and a bad request takes no place.
    assert.equal((await clara('GET', report)).status, 200);
    assert.equal((await anna('GET', `/groups/${home.id}/reporting/events/pdf?from=2026-13-01&to=2026-12-31`)).status, 400);
    release();
    await Promise.all(holding);
    const r = await anna('GET', report);
    assert.equal(r.status, 200);
    assert.ok(isPdf(r));
  });
});

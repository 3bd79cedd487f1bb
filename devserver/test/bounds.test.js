// The bounds the app keeps: money below 10^15 in magnitude, a budget limit above zero, reports of
// up to ten years on any day the calendar has, lists no longer than what they can name, and texts
// of as many characters as the app lets a member type, counted as the app counts them.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import {
  start, signIn, api, ANNA, seed, newId, inquiryBody, ROOT,
} from './helpers.js';
import { assertListError } from './records.js';
import { ZipReader, Uint8ArrayReader, TextWriter, configure } from '@zip.js/zip.js';

const home = seed.groups.find((g) => g.name === 'Household');
const [checking, cash] = seed.accounts.filter((a) => a.groupId === home.id);
const annaId = seed.users.find((u) => u.email === ANNA).id;

let server;
let anna;

before(async () => {
  server = await start({ supportWindowMs: 0 }); // inquiries as many as the texts' bounds take
  anna = api(server.origin, (await signIn(server.origin, ANNA)).body.access_token);
});
after(async () => { await server.close(); });

configure({ useWebWorkers: false });
// The text of an archive's first file.
async function unzip(bytes, password) {
  const reader = new ZipReader(new Uint8ArrayReader(new Uint8Array(bytes)), { password });
  const [entry] = await reader.getEntries();
  const text = await entry.getData(new TextWriter(), { password });
  await reader.close();
  return text;
}

const event = (amount, extra = {}) => ({
  id: newId(), groupId: home.id, transactionAccountId: checking.id, forDate: '2031-05-05', subject: 'Bounds', amount, notes: '',
  isHidden: false, tags: [], ...extra,
});
const transfer = (amount, destinationAmount) => ({
  id: newId(), groupId: home.id, sourceAccountId: checking.id, destinationAccountId: cash.id, amount, destinationAmount,
  forDate: '2031-05-05', notes: '', isHidden: false, tags: [],
});
const budget = (amountLimit) => ({
  id: newId(), groupId: home.id, name: 'Bounds', amountLimit, triggerPercentage: 80, startDate: '2031-05-01', endDate: '2031-05-01',
  scope: 'group', type: 'monthly', transactionAccountIds: [], tagIds: [],
});

describe('bounds of lists', () => {
  const scanned = seed.events.find((e) => e.groupId === home.id && e.receiptScanId);
  // [what, method, path, the body with a list of `n` ids, the list's key, its bound]
  const cases = [
    ['a budget\'s tags, as many as a group has', 'POST', `/groups/${home.id}/limits`, (n) => ({ ...budget(10), tagIds: ids(n) }), 'tagIds', 1000],
    ['a budget\'s accounts, as many as a group has', 'POST', `/groups/${home.id}/limits`, (n) => ({ ...budget(10), transactionAccountIds: ids(n) }), 'transactionAccountIds', 200],
    ['an event\'s tags, as many as its group has', 'POST', '/transactions', (n) => event(-1, { tags: ids(n) }), 'tags', 1000],
    ['a transfer\'s tags, as many as its group has', 'POST', '/transactions/transfer', (n) => ({ ...transfer(1), tags: ids(n) }), 'tags', 1000],
    ['the events a receipt\'s edit deletes, as many as a receipt has', 'PUT', `/receipt-scans/${scanned.receiptScanId}/events`,
      (n) => ({ groupId: home.id, newTags: [], events: [], deletedEventIds: ids(n) }), 'deletedEventIds', 500],
    ['the groups of an export, as many as a member is in', 'POST', '/users/me/export', (n) => ({ groupIds: ids(n), format: 'csv' }), 'groupIds', 100],
    ['the currencies a member keeps at hand, every one there is', 'PUT', `/users/${annaId}/preferences`,
      (n) => ({ preferredCurrencies: ids(n), dailyReminderEnabled: false, dailyReminderTime: '', predictionsEnabled: false,
        showDaysWithoutEvents: false, pushNotifyEvents: false, pushNotifyTags: false, pushNotifyAccounts: false, pushNotifyGroup: false,
        pushNotifyLimits: false, showHints: false }), 'preferredCurrencies', 200],
  ];
  const ids = (n) => Array.from({ length: n }, () => randomUUID());
  const failureOf = (r, key) => (Array.isArray(r.body) ? r.body.find((f) => f.errorCode === `invalid_${key}`)?.errorMessage : undefined);
  test('a list at its bound is taken for its length, one longer is refused naming the bound', async (t) => {
    assert.ok(scanned, 'a saved receipt in the seed');
    const preferences = (await anna('GET', `/users/${annaId}/preferences`)).body;
    t.after(() => anna('PUT', `/users/${annaId}/preferences`, preferences));
    for (const [what, method, where, body, key, bound] of cases) {
      const at = await anna(method, where, body(bound));
      assert.doesNotMatch(failureOf(at, key) ?? '', /at most/, `${what}: ${bound}`);
      const past = await anna(method, where, body(bound + 1));
      assert.equal(past.status, 400, what);
      assertListError(past.body);
      const n = (x) => x.toLocaleString('en');
      assert.equal(failureOf(past, key), `"${key}" must be a list of at most ${n(bound)} texts; this one has ${n(bound + 1)}.`, what);
    }
  });
});

describe('bounds of texts', () => {
  const n = (x) => x.toLocaleString('en');
  // `k` characters as the app counts them against a bound: letters, emoji (one with a skin tone, a
  // joined family and a keycap among them), flags, letters with decomposed accents and one of the
  // longest clusters real writing makes (15 UTF-16 units), each one character; and one letter
  // carrying so many marks that its size counts it as `k`, a character for every 16 UTF-16 units.
  const EMOJI = ['😀', '👍🏽', '👩‍👩‍👧', '1️⃣'];
  const ACCENTED = ['e\u0301', 'o\u0308\u0304'];
  const KISS = '👩🏽‍❤️‍💋‍👨🏿';
  const MARK = '\u0301';
  const FILLS = [
    ['letters', (k) => 'a'.repeat(k)],
    ['emoji', (k) => Array.from({ length: k }, (_, i) => EMOJI[i % EMOJI.length]).join('')],
    ['flags', (k) => '🇩🇪'.repeat(k)],
    ['decomposed accents', (k) => Array.from({ length: k }, (_, i) => ACCENTED[i % ACCENTED.length]).join('')],
    ['the longest real clusters', (k) => KISS.repeat(k)],
    ['a letter with marks', (k) => 'a' + MARK.repeat(16 * k - 1)],
  ];
  const scanned = seed.events.find((e) => e.groupId === home.id && e.receiptScanId);
  const tooLong = (key, bound) => `"${key}" must be text of at most ${n(bound)} characters.`;
  const failureOf = (r, key) => (Array.isArray(r.body) ? r.body.find((f) => f.errorCode === `invalid_${key}`)?.errorMessage : undefined);
  const read = async (where) => {
    const r = await anna('GET', where);
    assert.equal(r.status, 200, `${where}: ${r.text.slice(0, 200)}`);
    return r.body;
  };
  const texts = {}; // the records the rows change, made before them
  before(async () => {
    texts.preferences = await read(`/users/${annaId}/preferences`);
    texts.group = (await anna('POST', '/groups', { name: 'Texts' })).body.id;
    const made = async (where, body) => {
      const r = await anna('POST', where, body);
      assert.equal(r.status, 200, `${where}: ${r.text.slice(0, 200)}`);
      return r.body;
    };
    texts.account = { id: newId(), groupId: texts.group, currencyId: seed.currencies.find((c) => c.code === 'EUR').id, name: 'Texts', description: '' };
    await made(`/groups/${texts.group}/transactionAccounts`, texts.account);
    texts.tag = { id: newId(), groupId: texts.group, name: 'Texts', kind: 'category' };
    await made(`/groups/${texts.group}/tags`, texts.tag);
    texts.budget = { ...budget(10), id: newId(), groupId: texts.group };
    await made(`/groups/${texts.group}/limits`, texts.budget);
    texts.event = event(-1);
    await made('/transactions', texts.event);
    texts.transfer = { ...transfer(1), id: newId() };
    texts.debitId = (await made('/transactions/transfer', texts.transfer)).debitId;
    const line = await read(`/transactions/${scanned.id}`);
    texts.line = {
      id: line.id, subject: line.subject, amount: line.amount, forDate: line.forDate, notes: line.notes,
      transactionAccountId: line.transactionAccount.id, tags: line.tags.map((t) => t.id), isHidden: line.isHidden,
    };
  });
  after(() => anna('PUT', `/users/${annaId}/preferences`, texts.preferences));
  const receiptSave = (extra) => anna('PUT', `/receipt-scans/${scanned.receiptScanId}/events`, {
    groupId: home.id, newTags: [], events: [], deletedEventIds: [], ...extra,
  });
  const noteOf = async (id) => (await read(`/transactions/${id}`)).notes;
  const preference = (key) => [`a preference, "${key}"`, key, 100,
    async (text) => anna('PUT', `/users/${annaId}/preferences`, { ...(await read(`/users/${annaId}/preferences`)), [key]: text }),
    async () => (await read(`/users/${annaId}/preferences`))[key]];
  const inquiry = { name: 'Anna', email: ANNA, description: inquiryBody('Receipts', 'Where do they go?') };

  // [what, the field a refusal names, its bound, send(text) → the answer, read(answer, text) → the
  // text kept, or null where the field is never read back, or what the field must be where no text
  // of a fill can be kept (a known currency), { the refusal past the bound, the text sent of `k`
  // characters of a fill, how it is kept (trimmed) }]
  const rows = [
    ['an event\'s notes, made', 'notes', 10000, (text) => anna('POST', '/transactions', event(-1, { notes: text })), (r) => noteOf(r.body)],
    ['an event\'s notes, changed', 'notes', 10000, (text) => anna('PUT', '/transactions', { ...texts.event, notes: text }), () => noteOf(texts.event.id)],
    ['a transfer\'s notes, made', 'notes', 10000, (text) => anna('POST', '/transactions/transfer', { ...transfer(1), notes: text }), (r) => noteOf(r.body.debitId)],
    ['a transfer\'s notes, changed', 'notes', 10000,
      (text) => anna('PUT', '/transactions/transfer', { ...texts.transfer, id: undefined, debitId: texts.debitId, notes: text }), () => noteOf(texts.debitId)],
    ['a receipt\'s event\'s notes', 'events', 10000, (text) => receiptSave({ events: [{ ...texts.line, notes: text }] }), () => noteOf(texts.line.id),
      { refusal: () => '"events" entry 1 needs notes of at most 10,000 characters.' }],
    ['an event\'s subject', 'subject', 500, (text) => anna('POST', '/transactions', event(-1, { subject: text })),
      async (r) => (await read(`/transactions/${r.body}`)).subject],
    ['a receipt\'s event\'s subject', 'events', 500, (text) => receiptSave({ events: [{ ...texts.line, subject: text }] }),
      async () => (await read(`/transactions/${texts.line.id}`)).subject, { refusal: () => '"events" entry 1 needs a subject of at most 500 characters.' }],
    ['a tag made while reviewing a receipt, trimmed as the app trims it', 'newTags', 80,
      (text) => receiptSave({ newTags: [{ id: newId(), name: text, kind: 'category' }] }),
      async (r) => (await read(`/groups/${home.id}/tags`)).find((t) => t.id === r.body.tagIds[0]).name,
      { refusal: () => '"newTags" entry 1 needs a name of at most 80 characters.', sent: (of, k) => ` \t${of(k)}\u00A0`, kept: (text) => text.trim() }],
    ['a group\'s name', 'name', 100, (text) => anna('PUT', `/groups/${texts.group}`, { name: text }),
      async () => (await read('/groups/my')).find((g) => g.id === texts.group).name],
    ['an account\'s name', 'name', 100, (text) => anna('PUT', `/groups/${texts.group}/transactionAccounts`, { ...texts.account, name: text }),
      async () => (await read(`/groups/${texts.group}/transactionAccounts`)).find((a) => a.id === texts.account.id).name],
    ['an account\'s description', 'description', 1000,
      (text) => anna('PUT', `/groups/${texts.group}/transactionAccounts`, { ...texts.account, description: text }),
      async () => (await read(`/groups/${texts.group}/transactionAccounts`)).find((a) => a.id === texts.account.id).description],
    ['a tag\'s name', 'name', 100, (text) => anna('PUT', `/groups/${texts.group}/tags`, { ...texts.tag, name: text }),
      async () => (await read(`/groups/${texts.group}/tags`)).find((t) => t.id === texts.tag.id).name],
    ['a budget\'s name, counted trimmed', 'name', 100, (text) => anna('PUT', `/groups/${texts.group}/limits`, { ...texts.budget, name: text }),
      async () => (await read(`/groups/${texts.group}/limits`)).find((l) => l.id === texts.budget.id).name,
      { refusal: () => '"name" must be at most 100 characters.', sent: (of, k) => ` ${of(k)}\t`, kept: (text) => text.trim() }],
    ['the currency chosen at set-up', 'currencyCode', 10, (text) => anna('POST', '/users/me/initial-setup/currency', { currencyCode: text }),
      'a known currency code'],
    ['an invitation\'s e-mail address', 'email', 254,
      (text) => anna('POST', `/groups/${texts.group}/invitations`, { email: text, role: 'contributor' }),
      async (r) => (await read(`/groups/${texts.group}/invitations`)).find((i) => i.id === r.body.id).inviteeEmail,
      { sent: (of, k) => `${of(k - 4)}@x.y` }],
    // A password needs 8 characters counted once each: 8 letters, then the fill.
    ['a package\'s password', 'archivePassword', 1000,
      (text) => anna('POST', '/users/me/export', { groupIds: [texts.group], format: 'kvpk', archivePassword: text }),
      async (r, text) => { await unzip(r.bytes, text); return text; },
      { sent: (of, k) => `password${of(k - 8)}` }],
    ['the name on a support inquiry', 'name', 200, (text) => anna('POST', '/support/inquiry', { ...inquiry, name: text }), null],
    ['the e-mail address on a support inquiry', 'email', 320, (text) => anna('POST', '/support/inquiry', { ...inquiry, email: text }),
      'the member\'s own address'],
    // A description needs 10 characters counted once each: a subject of 8 letters and two line
    // breaks, then the fill.
    ['the description of a support inquiry, as the app builds it', 'description', 10000,
      (text) => anna('POST', '/support/inquiry', { ...inquiry, description: text }), null, { sent: (of, k) => inquiryBody('Receipts', of(k - 10)) }],
    ['a receipt\'s currency', 'receiptCurrencyCode', 8, (text) => receiptSave({ receiptCurrencyCode: text }), 'a known currency code'],
    // Last: the member's base currency is a text of the fill until the rows end.
    ...['baseCurrency', 'dailyReminderTime', 'receiptLanguage', 'measurementSystem'].map(preference),
  ];

  for (const [what, key, bound, send, readBack, { refusal = tooLong, sent = (of, k) => of(k), kept = (x) => x } = {}] of rows) {
    test(`${what}: ${n(bound)} characters`, async () => {
      assert.ok(scanned, 'a saved receipt in the seed');
      for (const [fill, of] of FILLS) {
        const at = sent(of, bound);
        const answer = await send(at);
        if (typeof readBack === 'string') {
          // Refused for what it must be, never for its length.
          assert.equal(answer.status, 400, `${what} in ${fill}: not ${readBack}`);
          assert.doesNotMatch(failureOf(answer, key) ?? '', /at most/, `${what} in ${fill}: not ${readBack}`);
        } else {
          assert.ok([200, 204].includes(answer.status), `${what} in ${fill}: ${answer.status} ${answer.text.slice(0, 300)}`);
          if (readBack) assert.equal(await readBack(answer, at), kept(at), `${what} in ${fill}, read back`);
        }
        const past = await send(sent(of, bound + 1));
        assert.equal(past.status, 400, `${what} in ${fill}, one past the bound`);
        assertListError(past.body);
        assert.equal(failureOf(past, key), refusal(key, bound), `${what} in ${fill}, one past the bound`);
      }
    });
  }
});

describe('money bounds', () => {
  // [what, method, path, body, status, the failing field]
  const cases = [
    ['an amount of -1e303', 'POST', '/transactions', event(-1e303), 400, 'invalid_amount'],
    ['an amount of 1e303', 'POST', '/transactions', event(1e303), 400, 'invalid_amount'],
    ['an amount of 1e15', 'POST', '/transactions', event(1e15), 400, 'invalid_amount'],
    ['an amount of -1e15', 'POST', '/transactions', event(-1e15), 400, 'invalid_amount'],
    ['a discount of 1e303', 'POST', '/transactions', event(-5, { discount: { amount: 1e303 } }), 400, 'invalid_discount'],
    ['a transfer of 1e303', 'POST', '/transactions/transfer', transfer(1e303), 400, 'invalid_amount'],
    ['a transfer arriving as 1e15', 'POST', '/transactions/transfer', transfer(5, 1e15), 400, 'invalid_destinationAmount'],
    ['a limit of 0', 'POST', `/groups/${home.id}/limits`, budget(0), 400, 'invalid_amountLimit'],
    ['a limit of 1e15', 'POST', `/groups/${home.id}/limits`, budget(1e15), 400, 'invalid_amountLimit'],
    ['an amount of 999999999999999', 'POST', '/transactions', event(999999999999999), 200],
    ['an amount of -999999999999999', 'POST', '/transactions', event(-999999999999999), 200],
    ['a limit of 999999999999999', 'POST', `/groups/${home.id}/limits`, budget(999999999999999), 200],
  ];
  for (const [what, method, where, body, status, code] of cases) {
    test(`${what}: ${status}`, async () => {
      const r = await anna(method, where, body);
      assert.equal(r.status, status, JSON.stringify(r.body));
      if (status === 400) {
        assertListError(r.body);
        assert.deepEqual(r.body.map((f) => f.errorCode), [code]);
      }
    });
  }

  test('a receipt commit bounds its amounts too', async () => {
    const photo = readFileSync(path.join(ROOT, 'data', 'receipts', 'groceries.jpg'));
    const scanId = randomUUID();
    const boundary = `----pennafor${randomUUID()}`;
    const body = Buffer.concat([
      Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="scanId"\r\n\r\n${scanId}\r\n`),
      Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="groupId"\r\n\r\n${home.id}\r\n`),
      Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="segments"; filename="a.jpg"\r\nContent-Type: image/jpeg\r\n\r\n`),
      photo, Buffer.from(`\r\n--${boundary}--\r\n`),
    ]);
    assert.equal((await anna('POST', '/receipt-scans', new Uint8Array(body), { 'content-type': `multipart/form-data; boundary=${boundary}` })).status, 200);
    const line = (amount, receiptAmount = 1) => ({
      id: randomUUID(), subject: 'Line', amount, receiptAmount, forDate: '2031-05-05', notes: '', transactionAccountId: checking.id, tags: [], isHidden: false,
    });
    for (const [commit, code] of [
      [{ events: [line(-1e303)] }, 'invalid_events'],
      [{ events: [line(-1, 1e15)] }, 'invalid_events'],
      [{ events: [line(-1)], chargedAmount: -1e303 }, 'invalid_chargedAmount'],
    ]) {
      const r = await anna('POST', `/receipt-scans/${scanId}/commit`, { groupId: home.id, newTags: [], newAccounts: [], ...commit });
      assert.equal(r.status, 400, JSON.stringify(commit));
      assert.deepEqual(r.body.map((f) => f.errorCode), [code]);
    }
  });

  test('with the largest amounts stored, every figure is still a number', async () => {
    const figures = [
      (await anna('GET', `/groups/${home.id}/reporting/overview?from=2031-05-01&to=2031-05-31`)).body.balance,
      (await anna('GET', `/groups/${home.id}/calendar?view=month&year=2031&month=5`)).body.outgo,
      ...(await anna('GET', `/groups/${home.id}/transactionAccounts`)).body.map((a) => a.lifetimeBalance),
      ...(await anna('GET', `/groups/${home.id}/limits`)).body.map((l) => l.currentPercentage),
      (await anna('GET', `/users/${annaId}/dashboard?groupId=${home.id}&year=2026&month=12&tzOffsetMinutes=0`)).body.totalSpending,
    ];
    assert.ok(figures.every(Number.isFinite), JSON.stringify(figures));
  });
});

// Exact arithmetic on doubles: every finite double is a whole number of 2^-1074.
const UNIT_BITS = 1074n;
function exactOf(x) {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, x);
  const bits = view.getBigUint64(0);
  const exponent = (bits >> 52n) & 0x7ffn;
  const fraction = bits & ((1n << 52n) - 1n);
  const units = exponent ? (fraction | (1n << 52n)) << (exponent - 1n) : fraction;
  return bits >> 63n ? -units : units;
}
// The double nearest to `units` (ties to even).
function doubleOf(units) {
  let m = units < 0n ? -units : units;
  const extra = Math.max(0, m.toString(2).length - 53);
  if (extra) {
    const shift = BigInt(extra);
    const rest = m & ((1n << shift) - 1n);
    const half = 1n << (shift - 1n);
    m >>= shift;
    if (rest > half || (rest === half && (m & 1n))) m += 1n;
  }
  const x = Number(m) * 2 ** (extra - 1074);
  return units < 0n ? -x : x;
}
// `units` in whole cents, halves away from zero.
function centsOfUnits(units) {
  const m = (units < 0n ? -units : units) * 100n;
  let q = m >> UNIT_BITS;
  if ((m - (q << UNIT_BITS)) * 2n >= 1n << UNIT_BITS) q += 1n;
  return units < 0n ? -q : q;
}
// A number of cents as the double nearest to it in units: above 2^46 (7·10^13) two cents may
// share one double.
const asDouble = (cents) => Number(cents) / 100;
const centsIn = (text) => BigInt(text.replace('.', '')); // '-40.91' is -4091 cents

// `figure` rounded to the cent is `cents`.
function assertCents(figure, cents, what) {
  assert.equal(asDouble(centsOfUnits(exactOf(figure))), asDouble(cents), `${what}: ${figure}`);
}

// A figure below 9·10^13 is the exact sum of its terms rounded to the cent; a larger one is the
// double nearest to that sum.
function assertSumOf(figure, terms, what) {
  const exact = terms.reduce((t, x) => t + exactOf(x), 0n);
  const nearest = doubleOf(exact);
  if (Math.abs(nearest) >= 9e13) assert.equal(figure, nearest, what);
  else assertCents(figure, centsOfUnits(exact), what);
}

describe('report sums beside amounts at the bound', () => {
  const eur = seed.currencies.find((c) => c.code === 'EUR');
  const usd = seed.currencies.find((c) => c.code === 'USD');
  const FROM = '2031-06-01';
  const TO = '2031-06-30';
  // Each row in a group of its own, in Anna's base currency (EUR) unless an account is in USD.
  // events: [amount, account currency, day of June, tagged], added in this order. The figures
  // in cents: every balance of the month, the tag's share of it, each account's lifetime in its
  // own currency, and the month's income and outgo. A figure not given is the sum of the amounts
  // as they stand (all in euros).
  const rows = [
    {
      what: 'two amounts at the bound cancel beside -40.91',
      events: [[-40.91, 'EUR', 2, true], [-999999999999999.9, 'EUR', 2], [999999999999999.9, 'EUR', 2]],
      balance: '-40.91', tagShare: '100.00', lifetime: { EUR: '-40.91' },
    },
    {
      what: 'a day with -999,999,999,999,999 and +999,999,999,999,998 after an income',
      events: [[30336.72, 'EUR', 1], [-2714.16, 'EUR', 2], [-999999999999999, 'EUR', 2], [999999999999998, 'EUR', 2]],
      balance: '27621.56', lifetime: { EUR: '27621.56' },
    },
    {
      what: 'a balance just below 9·10^13',
      events: [[0.99, 'EUR', 3], [999999999999999, 'EUR', 3], [-910000000000000, 'EUR', 4]],
      balance: '89999999999999.99', lifetime: { EUR: '89999999999999.99' },
    },
    {
      what: 'income beside the bound keeps what its small terms add up to',
      events: [[999999999999999.9, 'EUR', 5], [0.06, 'EUR', 5], [0.06, 'EUR', 5], [-0.5, 'EUR', 6]],
      lifetime: { EUR: undefined },
    },
    {
      // Each converted amount is -0.0092 EUR: rounded to cents one by one they would add up
      // to -0.10, and the balance to -41.01 with a tag share of 0.24 %.
      what: 'ten cents in USD one by one beside euros',
      events: [...Array.from({ length: 10 }, () => [-0.01, 'USD', 7, true]), [-40.91, 'EUR', 7]],
      balance: '-41.00', tagShare: '0.22', lifetime: { USD: '-0.10', EUR: '-40.91' }, income: '0.00', outgo: '41.00',
    },
  ];

  for (const row of rows) {
    test(row.what, async () => {
      const group = (await anna('POST', '/groups', { name: `Sums ${randomUUID().slice(0, 8)}` })).body.id;
      const accounts = {};
      for (const [code, currency] of [['EUR', eur], ['USD', usd]]) {
        const r = await anna('POST', `/groups/${group}/transactionAccounts`, { id: newId(), groupId: group, currencyId: currency.id, name: code, description: '' });
        assert.equal(r.status, 200, JSON.stringify(r.body));
        accounts[code] = r.body;
      }
      const tag = (await anna('POST', `/groups/${group}/tags`, { id: newId(), groupId: group, name: 'Counted', kind: 'category' })).body;
      for (const [amount, code, day, tagged] of row.events) {
        const r = await anna('POST', '/transactions', {
          id: newId(), groupId: group, transactionAccountId: accounts[code], forDate: `2031-06-0${day}`, subject: 'Sum', amount, notes: '',
          isHidden: false, tags: tagged ? [tag] : [],
        });
        assert.equal(r.status, 200, JSON.stringify(r.body));
      }
      const read = async (where) => {
        const r = await anna('GET', where);
        assert.equal(r.status, 200, `${where}: ${JSON.stringify(r.body)}`);
        return r.body;
      };
      const month = `from=${FROM}&to=${TO}`;
      const overview = await read(`/groups/${group}/reporting/overview?${month}&measure=balance`);
      const flow = await read(`/groups/${group}/reporting/flow?${month}`);
      const calendar = await read(`/groups/${group}/calendar?view=month&year=2031&month=6`);
      const grouped = await read(`/groups/${group}/reporting/events/grouped?${month}&measure=balance&pageIndex=0&pageSize=10`);
      // The figures against the row's cents, or else against the sum of `terms`.
      const expect = (figures, expected, terms) => {
        for (const [what, figure] of Object.entries(figures)) {
          if (expected !== undefined) assertCents(figure, centsIn(expected), what);
          else assertSumOf(figure, terms, what);
        }
      };
      const amounts = (keep = () => true) => row.events.filter(keep).map(([amount]) => amount);
      expect({
        'overview balance': overview.balance, 'overview total': overview.total, 'flow net': flow.net, 'calendar balance': calendar.balance,
        'grouped net': grouped.netAmountBase, 'cumulative balance': flow.cumulativeBalance.at(-1).balance,
      }, row.balance, amounts());
      if (row.tagShare) expect({ 'tag share': overview.tagBreakdown.find((t) => t.tagId === tag).percentage }, row.tagShare);

      const listed = await read(`/groups/${group}/transactionAccounts`);
      const dashboard = await read(`/users/${annaId}/dashboard?groupId=${group}&year=2031&month=6&tzOffsetMinutes=0`);
      for (const [code, expected] of Object.entries(row.lifetime)) {
        const id = accounts[code];
        const info = await read(`/groups/${group}/reporting/accounts/${id}/info?${month}&measure=balance`);
        expect({
          [`${code} listed`]: listed.find((a) => a.id === id).lifetimeBalance, [`${code} info`]: info.lifetimeBalance,
          [`${code} on the dashboard`]: dashboard.accounts.find((a) => a.id === id).balance,
        }, expected, amounts(([, of]) => of === code));
      }
      expect({ 'overview income': overview.income, 'flow income': flow.income, 'calendar income': calendar.income }, row.income, amounts(([x]) => x > 0));
      expect({ 'overview outgo': overview.outgo, 'flow outgo': flow.outgo, 'calendar outgo': calendar.outgo }, row.outgo, amounts(([x]) => x < 0).map((x) => -x));
    });
  }
});

describe('report periods near the end of the calendar', () => {
  // [from, to, status]
  const cases = [
    ['9989-01-01', '9989-12-31', 200],
    ['9990-01-01', '9990-12-31', 200],
    ['9999-01-01', '9999-12-31', 200],
    ['9989-12-31', '9999-12-31', 200],
    ['9989-12-30', '9999-12-31', 400],
    ['2016-02-29', '2026-02-28', 200],
    ['2016-02-29', '2026-03-01', 400],
  ];
  for (const [from, to, status] of cases) {
    test(`${from} to ${to}: ${status}`, async () => {
      for (const report of ['overview', `tags/${seed.tags.find((t) => t.groupId === home.id).id}/info`]) {
        const r = await anna('GET', `/groups/${home.id}/reporting/${report}?from=${from}&to=${to}&measure=outgo`);
        assert.equal(r.status, status, `${report}: ${JSON.stringify(r.body).slice(0, 200)}`);
        if (status === 400) assert.deepEqual(r.body, [{ errorCode: 'invalid_to', errorMessage: 'A report covers at most ten years.' }]);
      }
    });
  }
});

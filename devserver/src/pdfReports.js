// What the PDF reports say: the events of a range grouped once (by day, tag, week, account or
// member), their totals in the reader's base currency and the lines drawn for them. Pure code,
// run in the workers (fileWorker.js); the routes only choose the events.
import { Formats, isolated } from './reportFormats.js';
import { byDayAndMade, packRecordsSoon, unpackRecords } from './packing.js';
import { Sum, tagShare } from './reporting.js';

// The fields of an event that the reports read (with its time made, for their order), as they
// cross to a worker (packing.js): packed a slice at a time on the main thread, put by day and
// then as made in the worker.
const REPORT_FIELDS = {
  forDate: 'text', createdOn: 'unique', subject: 'text', transactionAccountId: 'text', userId: 'text', amount: 'number', isHidden: 'flag',
  tags: 'texts',
};
export const packEvents = (events) => packRecordsSoon(events, REPORT_FIELDS);
export const unpackEvents = (packed) => unpackRecords(packed).sort(byDayAndMade);

// The events under each of their keys, in one pass: keys in the order they first appear, each
// key's events in the events' order; an event that names a key twice is listed under it once.
function groupEvents(events, keysOf) {
  const groups = new Map();
  for (const e of events) {
    for (const key of new Set(keysOf(e))) {
      const list = groups.get(key);
      if (list) list.push(e);
      else groups.set(key, [e]);
    }
  }
  return groups;
}

// Monday of the day's week, as a wire day.
function weekStart(day) {
  const d = new Date(`${day}T00:00:00Z`);
  d.setUTCDate(d.getUTCDate() - ((d.getUTCDay() + 6) % 7));
  return d.toISOString().slice(0, 10);
}

// Conversion into the reader's base currency at the service's rates (code to units per US
// dollar); an amount without a rate is left out of totals, and the total marked.
function converter({ base, accounts, rates }) {
  const codeOf = (e) => accounts.get(e.transactionAccountId)?.code;
  return {
    base,
    codeOf,
    toBase(e) {
      const code = codeOf(e);
      if (code === base) return e.amount;
      const from = rates.get(code);
      const to = rates.get(base);
      return from > 0 && to > 0 ? (e.amount / from) * to : undefined;
    },
  };
}

// `part` is the share of an event's amount that the total takes (a tag's: split between the
// event's tags, as in the tag report).
function total(events, money, part = () => 1) {
  const sum = new Sum();
  let partial = false;
  for (const e of events) {
    const v = money.toBase(e);
    if (v === undefined) partial = true;
    else sum.add(v * part(e));
  }
  return { sum: sum.value, partial };
}

const totalText = (f, t, base) => f.amount(t.sum, base) + (t.partial ? ' *' : '');

function partialNote(page, totals) {
  if (totals.some((t) => t.partial)) page.note('* Some amounts have no exchange rate and are not in this total.');
}

// What a report draws with: the reader's formats (as far as `drawable` says the document's font
// draws them, see Formats) and the conversion into the base currency, made once per report and
// shared by its header and its body.
export const reportTools = (input, drawable) => ({ f: new Formats(input.locale, drawable), money: converter(input) });

// The document's title and subtitle, for renderPdf.
export function reportHeader(input, f = new Formats(input.locale)) {
  return { title: input.title, subtitle: `${f.day(input.from)} – ${f.day(input.to)}` };
}

// The events day by day with each day's total, then the range's spending, income and balance.
function eventsReport(input, events, page, { f, money } = reportTools(input)) {
  const accountName = (id) => isolated(input.accounts.get(id)?.name ?? '');
  if (!events.length) { page.heading('No events'); return; }
  const totals = [];
  for (const [day, ofDay] of groupEvents(events, (e) => [e.forDate])) {
    const t = total(ofDay, money);
    totals.push(t);
    page.heading(`${f.day(day)} — ${totalText(f, t, money.base)}`);
    for (const e of ofDay) {
      page.line(`${isolated(e.subject)} · ${accountName(e.transactionAccountId)}${e.isHidden ? ' (hidden)' : ''}`, f.amount(e.amount, money.codeOf(e)));
    }
  }
  const bySign = groupEvents(events, (e) => (e.amount < 0 ? ['out'] : e.amount > 0 ? ['in'] : []));
  const out = total(bySign.get('out') ?? [], money);
  const inc = total(bySign.get('in') ?? [], money);
  page.heading(`Totals in ${money.base}`);
  page.line('Spending', totalText(f, out, money.base));
  page.line('Income', totalText(f, inc, money.base));
  // A signed total of its own: the difference of the two would carry the rounding of both.
  page.line('Balance', totalText(f, total(events, money), money.base));
  partialNote(page, [...totals, out, inc]);
}

// Totals by tag (split between an event's tags), by week and by account.
function insightsReport(input, events, page, { f, money } = reportTools(input)) {
  if (!events.length) { page.heading('No events'); return; }
  const sums = [];
  const section = (title, keyOf, nameOf, part) => {
    page.heading(title);
    for (const [key, ofKey] of groupEvents(events, keyOf)) {
      const t = total(ofKey, money, part);
      sums.push(t);
      page.line(nameOf(key), totalText(f, t, money.base));
    }
  };
  section('By tag', (e) => (e.tags.length ? e.tags : ['']), (id) => (input.tagNames.get(id) ? isolated(input.tagNames.get(id)) : 'Untagged'), tagShare);
  section('By week', (e) => [weekStart(e.forDate)], (day) => `Week of ${f.day(day)}`);
  section('By account', (e) => [e.transactionAccountId], (id) => isolated(input.accounts.get(id)?.name ?? ''));
  partialNote(page, sums);
}

// One tag's total, its daily spend, each member's share of its spending and its largest events.
function tagReport(input, events, page, { f, money } = reportTools(input)) {
  if (!events.length) { page.heading('No events'); return; }
  const all = total(events, money, tagShare);
  page.heading('Total');
  page.line(isolated(input.tagName), totalText(f, all, money.base));
  const spending = events.filter((e) => e.amount < 0);
  const spent = total(spending, money, tagShare);
  page.line('Daily spend', totalText(f, { sum: spent.sum / input.days, partial: spent.partial }, money.base));
  page.heading("Members' shares");
  for (const [userId, own] of groupEvents(spending, (e) => [e.userId])) {
    const t = total(own, money, tagShare);
    page.line(isolated(input.memberNames.get(userId) ?? ''), `${totalText(f, t, money.base)} · ${f.percent(spent.sum ? t.sum / spent.sum : 0)}`);
  }
  page.heading('Top events');
  // Largest first in the base currency (one without a rate counts as 0); equal ones as they come.
  const top = events.map((e) => ({ e, size: Math.abs(money.toBase(e) ?? 0) })).sort((a, b) => b.size - a.size).slice(0, 10);
  for (const { e } of top) page.line(`${f.day(e.forDate)} · ${isolated(e.subject)}`, f.amount(e.amount, money.codeOf(e)));
  partialNote(page, [all, spent]);
}

export const REPORTS = { events: eventsReport, insights: insightsReport, tag: tagReport };

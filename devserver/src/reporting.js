// Period and measure of the reporting routes: reads and checks the report query, selects the
// group's events of a range without transfer legs and converts their amounts into the caller's
// base currency at the service's rates.
import { badRequest } from './http.js';
import { isDay } from './check.js';
import { isTransferLeg } from './rules.js';

export const MEASURES = ['outgo', 'income', 'balance'];
const DAY_MS = 86400000;

// A day's number (days since 1970), the days met kept: reports ask for the same few hundred days
// over and over.
const dayNumbers = new Map();
export function dayNumber(day) {
  let n = dayNumbers.get(day);
  if (n === undefined) {
    n = Date.parse(`${day}T00:00:00Z`) / DAY_MS;
    if (dayNumbers.size >= 100_000) dayNumbers.clear();
    dayNumbers.set(day, n);
  }
  return n;
}
export const dayText = (n) => new Date(n * DAY_MS).toISOString().slice(0, 10);
// A figure to the millionth. From about 9·10^9 on, a double's own steps are that fine already,
// and scaling it by 10^6 and back would only move it off the nearest double.
export const round = (x) => (Math.abs(x) * 1e6 < 2 ** 53 ? Math.round(x * 1e6) / 1e6 : x);
// A money figure to the cent, below 9·10^13 (where a hundredfold stays a whole number a double
// holds); larger ones as they are.
export const cents = (x) => (Math.abs(x) < 9e13 ? Math.round(x * 100) / 100 : x);
export const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

// The day number of the same day `years` later (the month's last day when it is shorter);
// years past 9999 are counted like any other.
function yearsLater(day, years) {
  const [y, m, d] = day.split('-').map(Number);
  const date = new Date(0);
  date.setUTCFullYear(y + years, m, 0); // the last day of that month
  date.setUTCDate(Math.min(d, date.getUTCDate()));
  return date.getTime() / DAY_MS;
}

// The query of a report: from, to (at most ten years apart unless `unbounded`), accountId (of the
// group), userIds (members), measure (default outgo). Throws a 400 naming the first bad value.
// The report is made for `viewerId`, over the events that member may see.
export function readPeriod(h, groupId, query, viewerId, { unbounded = false } = {}) {
  const from = query.get('from');
  const to = query.get('to');
  if (!from || !isDay(from)) throw badRequest('invalid_from', 'The query value "from" must be a day written yyyy-MM-dd.');
  if (!to || !isDay(to)) throw badRequest('invalid_to', 'The query value "to" must be a day written yyyy-MM-dd.');
  if (to < from) throw badRequest('invalid_to', 'The query value "to" must not be before "from".');
  if (!unbounded && dayNumber(to) > yearsLater(from, 10)) throw badRequest('invalid_to', 'A report covers at most ten years.');
  const accountId = query.get('accountId');
  if (accountId !== null) h.groupAccount(groupId, accountId, 'accountId');
  const userIds = query.getAll('userIds');
  const members = new Set(h.store.memberIds(groupId));
  if (userIds.some((id) => !members.has(id))) throw badRequest('invalid_userIds', '"userIds" names users who are not members of this group.');
  const measure = query.get('measure') ?? 'outgo';
  if (!MEASURES.includes(measure)) throw badRequest('invalid_measure', 'The query value "measure" must be outgo, income or balance.');
  const days = dayNumber(to) - dayNumber(from) + 1;
  return {
    groupId, viewerId, from, to, accountId, userIds, measure, days,
    previous: { from: dayText(dayNumber(from) - days), to: dayText(dayNumber(from) - 1) },
  };
}

// A member's base currency: EUR for one who has not chosen any, in every figure (the reports, JSON
// and PDF, the dashboard, the budgets and the calendar).
export const baseCurrencyOf = (s, userId) => s.preferences?.[userId]?.baseCurrency || 'EUR';

// The caller's base currency and a converter of one event's amount into it. The rates and each
// group's account currencies are looked up once, not once per event.
export function baseOf(h, userId) {
  const code = baseCurrencyOf(h.s, userId);
  const rates = new Map();
  for (const r of h.s.rates.rates) if (!rates.has(r.currencyCode)) rates.set(r.currencyCode, r.rateToUsd);
  const baseRate = rates.get(code) ?? 1;
  const codes = new Map(); // group id -> its accounts' currency codes
  const currencyOf = (e) => {
    let ofGroup = codes.get(e.groupId);
    if (!ofGroup) codes.set(e.groupId, ofGroup = h.accountCodes(e.groupId));
    return ofGroup.get(e.transactionAccountId) ?? code;
  };
  return {
    code,
    currencyOf,
    convert: (e) => round((e.amount / (rates.get(currencyOf(e)) ?? baseRate)) * baseRate),
  };
}

// The period's events (or those of [from, to] when given) that the viewer may see, without
// transfer legs, each with `base`, its amount in the base currency; in the order they are stored,
// looked at a slice at a time with other requests let in between.
export async function eventsIn(h, period, base, range = period) {
  const out = [];
  await eachEventIn(h, period, base, range, (e, amount) => out.push({ e, base: amount }));
  return out;
}

// The same events given to `visit(e, amount)` one at a time rather than gathered.
export function eachEventIn(h, period, base, range, visit) {
  return h.eachSeenSoon(period.viewerId, period.groupId, (e) => {
    if (e.forDate < range.from || e.forDate > range.to || isTransferLeg(e)) return;
    if (period.accountId && e.transactionAccountId !== period.accountId) return;
    if (period.userIds.length && !period.userIds.includes(e.userId)) return;
    visit(e, base.convert(e));
  });
}

// What an event adds to the measure: spending and income as positive figures, balance signed.
export function measured(measure, b) {
  if (measure === 'outgo') return b < 0 ? -b : 0;
  if (measure === 'income') return b > 0 ? b : 0;
  return b;
}
// Whether an event belongs to the measure's lists.
export const counts = (measure, b) => (measure === 'outgo' ? b < 0 : measure === 'income' ? b > 0 : true);

// A running total with Neumaier's compensation: what each addition rounds away is kept apart and
// added back at the end. Amounts reach 10^15, where a double's last digit is an eighth, so a
// naive total beside them loses the cents of the small amounts; this one keeps them.
export class Sum {
  constructor() { this.high = 0; this.low = 0; }

  add(x) {
    const t = this.high + x;
    this.low += Math.abs(this.high) >= Math.abs(x) ? (this.high - t) + x : (x - t) + this.high;
    this.high = t;
    return this;
  }

  // Adds `term` of each item.
  addAll(items, term = (x) => x) {
    for (const item of items) this.add(term(item));
    return this;
  }

  // Adds another total, its rounded-away part included.
  addSum(other) { return this.add(other.high).add(other.low); }

  // A total of its own that goes on from this one as it is now.
  copy() {
    const sum = new Sum();
    sum.high = this.high;
    sum.low = this.low;
    return sum;
  }

  get value() { return this.high + this.low; }
}

export const sumOf = (items, term) => new Sum().addAll(items, term).value;

// The total under `key` in a map of totals, made when it is the first.
export function sumAt(map, key) {
  let sum = map.get(key);
  if (!sum) map.set(key, sum = new Sum());
  return sum;
}

// Income and outgo as positive figures; the balance a signed total of its own, not their
// difference, which would carry the rounding of both.
export function totals(list) {
  const t = new Totals();
  for (const { base: b } of list) t.add(b);
  return t.rounded;
}

// The same added up one amount at a time.
export class Totals {
  constructor() { this.income = new Sum(); this.outgo = new Sum(); this.balance = new Sum(); }

  add(b) {
    if (b > 0) this.income.add(b); else this.outgo.add(-b);
    this.balance.add(b);
  }

  get rounded() { return { income: round(this.income.value), outgo: round(this.outgo.value), balance: round(this.balance.value) }; }
}

export const percent = (part, whole) => (whole ? (part / whole) * 100 : 0);

// An event's part in one of its tags: an event with several tags is split evenly between them.
export const tagShare = (e) => 1 / Math.max(1, e.tags.length);

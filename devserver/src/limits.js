// Budgets: the current window, which events count in it, and the figures made from what they
// spend (the spending, its share of the limit and whether the warning level is reached). The
// service keeps each budget's totals (budgetTotals.js); a fresh count is the same rules over
// the events.
import {
  cents, Sum, sumAt,
} from './reporting.js';
import { EventKinds } from './eventKinds.js';

const pad = (n) => String(n).padStart(2, '0');
const wireDay = (y, m, d) => `${y}-${pad(m + 1)}-${pad(d)}`;
const daysIn = (y, m) => new Date(Date.UTC(y, m + 1, 0)).getUTCDate();
const parts = (text) => { const [y, m, d] = text.split('-').map(Number); return [y, m - 1, d]; };
function addDays(text, n) {
  const [y, m, d] = parts(text);
  const t = new Date(Date.UTC(y, m, d + n));
  return wireDay(t.getUTCFullYear(), t.getUTCMonth(), t.getUTCDate());
}
// The day of month `dom` in month m of year y, moved back to the month's last day when short.
function occurrence(y, m, dom) {
  const t = new Date(Date.UTC(y, m, 1));
  return wireDay(t.getUTCFullYear(), t.getUTCMonth(), Math.min(dom, daysIn(t.getUTCFullYear(), t.getUTCMonth())));
}

export const today = () => new Date().toISOString().slice(0, 10);

// The currency a budget's amount was typed in: its saver's base currency, kept with the budget
// (`currency`, never sent). Budgets kept without it are given it when the records are read
// (store.js), never looked up again, so that nothing their creator does later changes them.
export const limitCurrency = (limit) => limit.currency;

// First and last day of the budget's current window. A monthly window starts at the latest
// occurrence of the start day's day of month (on or before `on`) and ends the day before the next.
export function limitWindow(limit, on = today()) {
  if (limit.type !== 'monthly') return { start: limit.startDate, end: limit.endDate };
  const dom = parts(limit.startDate)[2];
  const [y, m] = parts(on);
  let start = occurrence(y, m, dom);
  if (start > on) start = occurrence(y, m - 1, dom);
  if (start < limit.startDate) start = limit.startDate;
  const [sy, sm] = parts(start);
  const end = addDays(occurrence(sy, sm + 1, dom), -1);
  return { start, end };
}

// An individual budget tracks only its creator's spending, hidden events included, so it is
// its creator's alone: no other member lists it, counts it or hears of it.
export const limitSeenBy = (userId) => (limit) => limit.scope !== 'individual' || limit.createdByUserId === userId;
// Who may hear of a budget: its creator for an individual one, else everyone (undefined).
export const limitAudience = (limit) => (limit.scope === 'individual' ? [limit.createdByUserId] : undefined);

// A group's budgets are bounded: a dashboard and the budget list compute all of them, and every
// save of an event looks at them. Inside that bound the individual budgets, which only their
// creator sees (or can delete), have a room of their own, and each member a smaller one in it, so
// that no member's individual budgets can take the room of the budgets the group shares.
export const MAX_LIMITS_PER_GROUP = 100;
export const MAX_INDIVIDUAL_LIMITS_PER_GROUP = 50;
export const MAX_INDIVIDUAL_LIMITS_PER_MEMBER = 20;

// The budgets `limits` (all of one group) in the state `s`, made ready to count events. What an
// event spends is kept per account as it is stored, unconverted, so that a change of currency or
// rate needs no recount: `addAll(events, kindOf, visit)` calls `visit(b, accountId, spent)` for
// every budget b that some of `events` fall in, with what those of that account spend in it (a
// Sum of their amounts as positive figures), where `kindOf(e)` is the event's kind (EventKinds);
// `falling(k)` is the budgets events of kind k spend in; `figures(b, sums, code)` is b's figures
// from its totals per account (a map from account id to Sum) at the rates of the moment: its
// share spent and whether it is triggered in the budget's own currency (limitCurrency), the same
// for everyone, and its spending and limit in the currency `code` (a viewer's base currency; the
// budget's own when left out).
export function budgetTally(s, limits, on = today()) {
  const groupId = limits[0]?.groupId;
  const budgets = limits.map((limit) => {
    const { start, end } = limitWindow(limit, on);
    return {
      limit, start, end, individual: limit.scope === 'individual',
      accounts: new Set(limit.transactionAccountIds ?? []), tags: new Set(limit.tagIds ?? []),
    };
  });
  // The first and last day of any window (none when a window has no day: it turns nothing away).
  const bound = (key, pick) => {
    const days = budgets.map((b) => b[key]);
    return days.every((d) => typeof d === 'string') ? days.reduce(pick, days[0]) : undefined;
  };
  const lo = bound('start', (a, b) => (b < a ? b : a));
  const hi = bound('end', (a, b) => (b > a ? b : a));
  // Whether events of the day `forDate` may spend in any of the budgets: none outside every window.
  const within = (forDate) => !(forDate < lo || forDate > hi);
  // The budgets that events of kind k spend in: what these rules read of an event is what makes
  // its kind (eventKinds.js).
  const falling = (k) => {
    const { forDate, userId, isHidden } = k;
    if (!within(forDate)) return [];
    // Transfers move money between accounts; they spend nothing.
    if (k.groupId !== groupId || k.transfer) return [];
    return budgets.filter((b) => {
      if (forDate < b.start || forDate > b.end) return false;
      if (b.individual && userId !== b.limit.createdByUserId) return false;
      // Hidden events count only in their owner's individual budgets.
      if (isHidden && !(b.individual && userId === b.limit.createdByUserId)) return false;
      if (b.accounts.size && !b.accounts.has(k.account)) return false;
      return !b.tags.size || k.tags.some((t) => b.tags.has(t));
    });
  };
  // Rates and the accounts' currencies, looked up once, when the first figure is made.
  let money;
  const moneyOf = () => {
    if (money) return money;
    const rates = new Map();
    for (const r of s.rates?.rates ?? []) if (!rates.has(r.currencyCode)) rates.set(r.currencyCode, r.rateToUsd);
    const codes = new Map(s.accounts.filter((a) => a.groupId === groupId)
      .map((a) => [a.id, s.currencies.find((c) => c.id === a.currencyId)?.code]));
    // An amount in `from` in the currency `to` (as it is where either has no rate).
    const convert = (amount, from, to) => {
      const a = rates.get(from);
      const b = rates.get(to);
      return a && b && from !== to ? (amount / a) * b : amount;
    };
    money = { convert, codes };
    return money;
  };
  const ownCode = (b) => limitCurrency(b.limit);
  // What b's totals per account come to in the currency `code` (its own unless told), unrounded.
  const spentOf = (b, sums, code = ownCode(b)) => {
    const { convert, codes } = moneyOf();
    // Accounts in one order whatever order their totals were made in.
    const spent = new Sum();
    for (const account of [...sums.keys()].sort()) spent.add(convert(sums.get(account).value, codes.get(account), code));
    return spent.value;
  };
  return {
    budgets,
    lo,
    hi,
    within,
    falling,
    // What the events of each kind that spend (income counts in no budget) spend: a map from
    // kind to Sum.
    spentByKind(events, kindOf) {
      const spentOf = new Map();
      for (const e of events) {
        const { amount } = e;
        if (!(amount < 0)) continue;
        const k = kindOf(e);
        const spent = spentOf.get(k);
        if (spent) spent.add(-amount); else spentOf.set(k, new Sum().add(-amount));
      }
      return spentOf;
    },
    // Events of one kind are added up first, and each of those totals is given to the kind's
    // budgets once.
    addAll(events, kindOf, visit) {
      for (const [k, spent] of this.spentByKind(events, kindOf)) for (const b of falling(k)) visit(b, k.account, spent);
    },
    spentOf,
    figures(b, sums, code) {
      const own = ownCode(b);
      const spent = cents(spentOf(b, sums, own));
      const { amountLimit } = b.limit;
      const currentPercentage = amountLimit > 0 ? Math.round((spent / amountLimit) * 100 * 100) / 100 : 0;
      const shown = code ?? own;
      return {
        periodStart: b.start,
        periodEnd: b.end,
        currentSpending: shown === own ? spent : cents(spentOf(b, sums, shown)),
        amountLimit: shown === own ? amountLimit : cents(moneyOf().convert(amountLimit, own, shown)),
        currentPercentage,
        isTriggered: currentPercentage >= b.limit.triggerPercentage,
        currency: shown,
      };
    },
  };
}

// Each budget's totals per account (budgetTally) from one pass over `events` in the order they
// are stored: all of them, the group's own, or a function of the first and last day of any
// budget's window giving the group's events of those days (undefined: no bound); their kinds as
// `kinds` keeps them. The tally, and a map from each of its budgets to its totals.
export function countBudgets(s, limits, on = today(), events = s.events, kinds = new EventKinds()) {
  const tally = budgetTally(s, limits, on);
  const sums = new Map(tally.budgets.map((b) => [b, new Map()]));
  if (!limits.length) return { tally, sums };
  const counted = typeof events === 'function' ? events(tally.lo, tally.hi) : events;
  tally.addAll(counted, (e) => kinds.kindOf(e), (b, account, spent) => sumAt(sums.get(b), account).addSum(spent));
  return { tally, sums };
}

// The figures of the budgets `limits` (all of one group) in the state `s`, from one pass over
// `events` (as countBudgets takes them), the amounts in the currency `code` (each budget's own
// when left out): a map from budget id to figures.
export function limitFiguresOfGroup(s, limits, on = today(), events = s.events, code = undefined) {
  const { tally, sums } = countBudgets(s, limits, on, events);
  return new Map(tally.budgets.map((b) => [b.limit.id, tally.figures(b, sums.get(b), code)]));
}

// The figures of one budget.
export function limitFigures(s, limit, on = today(), code = undefined) {
  return limitFiguresOfGroup(s, [limit], on, s.events, code).get(limit.id);
}

export function limitDTO(limit, figures) {
  return {
    id: limit.id, groupId: limit.groupId, createdByUserId: limit.createdByUserId, name: limit.name, amountLimit: figures.amountLimit,
    triggerPercentage: limit.triggerPercentage, startDate: limit.startDate, endDate: limit.endDate, scope: limit.scope, type: limit.type,
    periodStart: figures.periodStart, periodEnd: figures.periodEnd, transactionAccountIds: [...limit.transactionAccountIds],
    tagIds: [...limit.tagIds], currentSpending: figures.currentSpending, currentPercentage: figures.currentPercentage,
    isTriggered: figures.isTriggered, createdOn: limit.createdOn,
  };
}

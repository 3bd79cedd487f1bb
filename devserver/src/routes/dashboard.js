// The month dashboard of one group as the Overview and the tray panel read it.
// Figures come from the events the caller may see (their own and
// every event not hidden), without transfer legs, in the caller's base currency.
// A request goes over the events of the two months and the week only: the balances and the count
// of all events are kept totals (seenTotals.js), the newest events the end of the event list's
// order (indexes.js).
import { ValidationError, forbidden } from '../http.js';
import { limitSeenBy } from '../limits.js';
import { baseOf, round, sumAt, sumOf, tagShare } from '../reporting.js';
import { isTransferLeg } from '../rules.js';
import { eachSoon } from '../slices.js';

const pad = (n) => String(n).padStart(2, '0');
const dayText = (d) => `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
const MONTH_NAMES = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October',
  'November', 'December'];
const TOP_COUNT = 10;
const RECENT_COUNT = 8;
// How long going over a month's events goes on before it lets other requests in.
const SLICE_MS = 10;

export default function register(route, h) {
  const { s, currencyOf, inGroup, member, store, tagsOf } = h;

  function query(ctx) {
    const q = ctx.query;
    const failures = [];
    const int = (key, ok) => {
      const text = q.get(key);
      const n = /^-?\d+$/.test(text ?? '') ? Number(text) : NaN;
      if (!ok(n)) failures.push([`invalid_${key}`, `"${key}" is out of range or missing.`]);
      return n;
    };
    const groupId = q.get('groupId') ?? '';
    if (!groupId) failures.push(['invalid_groupId', '"groupId" is required.']);
    const year = int('year', (n) => n >= 2000 && n <= 2100);
    const month = int('month', (n) => n >= 1 && n <= 12);
    const offset = int('tzOffsetMinutes', (n) => n >= -14 * 60 && n <= 14 * 60);
    if (failures.length) throw new ValidationError(failures.map(([errorCode, errorMessage]) => ({ errorCode, errorMessage })));
    return { groupId, year, month, offset };
  }

  const monthPrefix = (year, month) => `${year}-${pad(month)}-`;
  const previousMonth = (year, month) => (month === 1 ? [year - 1, 12] : [year, month - 1]);
  const userName = (id) => { const u = h.user(id); return u ? (u.name || u.email) : ''; };
  // The name of each tag of the group (the first tag of an id), looked up once per dashboard.
  function tagNames(groupId) {
    const names = new Map();
    for (const t of tagsOf(groupId)) if (!names.has(t.id)) names.set(t.id, t.name);
    return (id) => names.get(id) ?? '';
  }
  const notTransferLeg = (e) => !isTransferLeg(e);

  function topEvent(groupId, x, base, tagName) {
    const { e } = x;
    return {
      id: e.id, subject: e.subject, accountName: inGroup(s.accounts, groupId, e.transactionAccountId)?.name ?? '',
      currencyCode: base.currencyOf(e), amount: e.amount, baseAmount: x.base, isHidden: !!e.isHidden,
      partnerName: userName(e.userId) || null, forDate: e.forDate,
      tagNames: (e.tags ?? []).map(tagName).filter(Boolean), isOther: false, notes: e.notes || null,
      quantity: e.measures?.quantity ?? null,
    };
  }
  // The ten largest of a measure and, when more remain, one entry standing for the rest, from
  // `bySize`: the month's events, largest first (equal ones in stored order).
  function topOf(groupId, bySize, keep, base, tagName) {
    const ranked = bySize.filter((x) => keep(x.base));
    const top = ranked.slice(0, TOP_COUNT).map((x) => topEvent(groupId, x, base, tagName));
    const rest = ranked.slice(TOP_COUNT);
    if (rest.length) {
      const total = round(sumOf(rest, (x) => x.base));
      top.push({
        id: 'other', subject: `${rest.length} more`, accountName: '', currencyCode: base.code, amount: total, baseAmount: total,
        isHidden: false, partnerName: null, forDate: rest[0].e.forDate, tagNames: [], isOther: true, notes: null, quantity: null,
      });
    }
    return top;
  }

  route('GET', '/users/:userId/dashboard', async (ctx, p) => {
    if (p.userId !== ctx.me.id) throw forbidden('Only your own dashboard can be read.');
    const { groupId, year, month, offset } = query(ctx);
    member(ctx, groupId);
    const base = baseOf(h, ctx.me.id);
    const tagName = tagNames(groupId);
    const thisPrefix = monthPrefix(year, month);
    const lastPrefix = monthPrefix(...previousMonth(year, month));
    const spent = (list) => round(sumOf(list, (x) => (x.base < 0 ? -x.base : 0)));
    const earned = (list) => (list.some((x) => x.base > 0) ? round(sumOf(list, (x) => (x.base > 0 ? x.base : 0))) : undefined);

    // Today and this week in the reader's zone, weeks starting on Monday; only for the current month.
    const local = new Date(Date.now() + offset * 60_000);
    const today = dayText(local);
    const weekStart = dayText(new Date(local.getTime() - ((local.getUTCDay() + 6) % 7) * 86_400_000));
    const isCurrent = today.startsWith(thisPrefix);

    // The events the reader sees of the two months and of this week that are not transfer legs,
    // in stored order, with their amounts in the base currency: gone over a slice at a time with
    // other requests let in between (a month may hold many).
    const seen = h.seenList(ctx.me.id, groupId);
    const ofDays = (from, to) => seen.ofDays(from, to).filter(notTransferLeg);
    const balanceOf = h.balancesOf(groupId, ctx.me.id);
    const totalEventCount = h.eventCountOf(groupId, ctx.me.id);
    const recent = seen.newest(RECENT_COUNT, notTransferLeg);
    const inMonth = [];
    const inLastMonth = [];
    const thisWeek = [];
    const converted = new Map();
    const withBase = (e) => {
      let x = converted.get(e);
      if (!x) converted.set(e, x = { e, base: base.convert(e) });
      return x;
    };
    const gather = (events, into) => eachSoon(events, (e) => into.push(withBase(e)), { ms: SLICE_MS });
    await gather(ofDays(`${thisPrefix}01`, `${thisPrefix}31`), inMonth);
    await gather(ofDays(`${lastPrefix}01`, `${lastPrefix}31`), inLastMonth);
    if (isCurrent) await gather(ofDays(weekStart, today), thisWeek);
    // The reader may have left the group meanwhile.
    member(ctx, groupId);
    const spentToday = isCurrent ? spent(thisWeek.filter((x) => x.e.forDate === today)) : 0;
    const spentThisWeek = isCurrent ? spent(thisWeek) : 0;

    // Each tag's part of the month's spending; an event with several tags is split evenly.
    const byTag = new Map();
    for (const x of inMonth) {
      if (!(x.base < 0) || !x.e.tags?.length) continue;
      for (const t of x.e.tags) sumAt(byTag, t).add(x.base * tagShare(x.e));
    }
    const spendingByTags = [...byTag]
      .map(([tagId, { value }]) => ({ tagId, tagName: tagName(tagId), amount: round(value) }))
      .filter((t) => t.tagName)
      .sort((a, b) => Math.abs(b.amount) - Math.abs(a.amount));

    // Each account's month, and its balance, from one pass over the events each.
    const ofAccount = new Map();
    for (const x of inMonth) {
      const own = ofAccount.get(x.e.transactionAccountId);
      if (own) own.push(x);
      else ofAccount.set(x.e.transactionAccountId, [x]);
    }
    const accounts = s.accounts.filter((a) => a.groupId === groupId).map((a) => {
      const own = ofAccount.get(a.id) ?? [];
      const out = own.filter((x) => x.e.amount < 0);
      const incoming = own.filter((x) => x.e.amount > 0);
      const summary = { id: a.id, name: a.name, currencyCode: currencyOf(a)?.code ?? '', balance: balanceOf(a) };
      if (out.length) summary.spending = round(sumOf(out, (x) => -x.e.amount));
      if (incoming.length) summary.income = round(sumOf(incoming, (x) => x.e.amount));
      return summary;
    });

    const bySize = [...inMonth].sort((a, b) => Math.abs(b.base) - Math.abs(a.base));
    const recentEvents = recent.map((e) => ({
      id: e.id, subject: e.subject, accountName: inGroup(s.accounts, groupId, e.transactionAccountId)?.name ?? '',
      currencyCode: base.currencyOf(e), amount: e.amount, isHidden: !!e.isHidden, isTransfer: false, forDate: e.forDate,
      tagNames: (e.tags ?? []).map(tagName).filter(Boolean), quantity: e.measures?.quantity ?? null,
    }));

    const dashboard = {
      period: `${MONTH_NAMES[month - 1]} ${year}`,
      groupName: store.group(groupId)?.name ?? '',
      baseCurrency: base.code,
      totalSpending: spent(inMonth),
      eventCount: inMonth.length,
      totalEventCount,
      accountCount: s.accounts.filter((a) => a.groupId === groupId && !a.archived).length,
      spendingToday: spentToday,
      spendingThisWeek: spentThisWeek,
      spendingThisMonth: spent(inMonth),
      spendingLastMonth: spent(inLastMonth),
      spendingByTags,
      accounts,
      recentEvents,
      topEvents: {
        out: topOf(groupId, bySize, (b) => b < 0, base, tagName),
        in: topOf(groupId, bySize, (b) => b > 0, base, tagName),
        balance: topOf(groupId, bySize, () => true, base, tagName),
      },
    };
    const income = earned(inMonth);
    if (income !== undefined) { dashboard.totalIncome = income; dashboard.incomeThisMonth = income; }
    const lastIncome = earned(inLastMonth);
    if (lastIncome !== undefined) dashboard.incomeLastMonth = lastIncome;
    // Each budget's amounts in the reader's base currency.
    const limits = (s.limits ?? []).filter((l) => l.groupId === groupId).filter(limitSeenBy(ctx.me.id));
    const figures = h.limitFigures(groupId, limits, base.code);
    dashboard.budgets = limits.map((l) => {
      const f = figures.get(l.id);
      return {
        id: l.id, name: l.name, amountLimit: f.amountLimit, currentSpending: f.currentSpending,
        currentPercentage: f.currentPercentage, isTriggered: f.isTriggered, type: l.type, periodEnd: f.periodEnd,
      };
    });
    return dashboard;
  });
}

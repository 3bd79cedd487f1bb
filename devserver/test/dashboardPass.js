// The month dashboard (without its budgets) made the plain way, in one pass over every stored
// event: what the service's dashboard, which reads kept totals and a few days' events, must
// answer to the last decimal.
import {
  baseCurrencyOf, round, sumAt, sumOf, tagShare,
} from '../src/reporting.js';
import { isTransferLeg, visibleTo } from '../src/rules.js';

const pad = (n) => String(n).padStart(2, '0');
const dayText = (d) => `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
const MONTH_NAMES = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October',
  'November', 'December'];
const order = (a, b) => (a < b ? -1 : a > b ? 1 : 0);
const newestFirst = (a, b) => order(b.forDate, a.forDate) || order(b.createdOn ?? '', a.createdOn ?? '');

// `s`: the service's state; the dashboard of `viewerId` for the group in the month.
export function dashboardByAPass(s, viewerId, groupId, { year, month, offset }) {
  const code = baseCurrencyOf(s, viewerId);
  const rates = new Map();
  for (const r of s.rates.rates) if (!rates.has(r.currencyCode)) rates.set(r.currencyCode, r.rateToUsd);
  const baseRate = rates.get(code) ?? 1;
  const groupAccounts = s.accounts.filter((a) => a.groupId === groupId);
  const accountOf = (e) => groupAccounts.find((a) => a.id === e.transactionAccountId);
  const currencyCodeOf = (a) => s.currencies.find((c) => c.id === a?.currencyId)?.code;
  const currencyOf = (e) => currencyCodeOf(accountOf(e)) ?? code;
  const convert = (e) => round((e.amount / (rates.get(currencyOf(e)) ?? baseRate)) * baseRate);
  const names = new Map();
  for (const t of s.tags.filter((x) => x.groupId === groupId)) if (!names.has(t.id)) names.set(t.id, t.name);
  const tagName = (id) => names.get(id) ?? '';
  const userName = (id) => { const u = s.users.find((x) => x.id === id); return u ? (u.name || u.email) : ''; };

  const thisPrefix = `${year}-${pad(month)}-`;
  const lastPrefix = month === 1 ? `${year - 1}-12-` : `${year}-${pad(month - 1)}-`;
  const local = new Date(Date.now() + offset * 60_000);
  const today = dayText(local);
  const weekStart = dayText(new Date(local.getTime() - ((local.getUTCDay() + 6) % 7) * 86_400_000));
  const isCurrent = today.startsWith(thisPrefix);

  const balances = new Map();
  const inMonth = [];
  const inLastMonth = [];
  const thisWeek = [];
  const seen = s.events.filter((e) => e.groupId === groupId && visibleTo(viewerId)(e));
  for (const e of seen) sumAt(balances, e.transactionAccountId).add(e.amount);
  const counted = seen.filter((e) => !isTransferLeg(e));
  for (const e of counted) {
    const x = { e, base: convert(e) };
    if (e.forDate.startsWith(thisPrefix)) inMonth.push(x);
    else if (e.forDate.startsWith(lastPrefix)) inLastMonth.push(x);
    if (isCurrent && e.forDate >= weekStart && e.forDate <= today) thisWeek.push(x);
  }
  const recent = [...counted].sort(newestFirst).slice(0, 8);
  const spent = (list) => round(sumOf(list, (x) => (x.base < 0 ? -x.base : 0)));
  const earned = (list) => (list.some((x) => x.base > 0) ? round(sumOf(list, (x) => (x.base > 0 ? x.base : 0))) : undefined);

  const byTag = new Map();
  for (const x of inMonth) {
    if (!(x.base < 0) || !x.e.tags?.length) continue;
    for (const t of x.e.tags) sumAt(byTag, t).add(x.base * tagShare(x.e));
  }
  const eventOut = (x) => ({
    id: x.e.id, subject: x.e.subject, accountName: accountOf(x.e)?.name ?? '', currencyCode: currencyOf(x.e), amount: x.e.amount,
    baseAmount: x.base, isHidden: !!x.e.isHidden, partnerName: userName(x.e.userId) || null, forDate: x.e.forDate,
    tagNames: (x.e.tags ?? []).map(tagName).filter(Boolean), isOther: false, notes: x.e.notes || null, quantity: x.e.measures?.quantity ?? null,
  });
  const top = (keep) => {
    const ranked = inMonth.filter((x) => keep(x.base)).sort((a, b) => Math.abs(b.base) - Math.abs(a.base));
    const list = ranked.slice(0, 10).map(eventOut);
    const rest = ranked.slice(10);
    if (rest.length) {
      const total = round(sumOf(rest, (x) => x.base));
      list.push({
        id: 'other', subject: `${rest.length} more`, accountName: '', currencyCode: code, amount: total, baseAmount: total,
        isHidden: false, partnerName: null, forDate: rest[0].e.forDate, tagNames: [], isOther: true, notes: null, quantity: null,
      });
    }
    return list;
  };

  const dashboard = {
    period: `${MONTH_NAMES[month - 1]} ${year}`,
    groupName: s.groups.find((g) => g.id === groupId)?.name ?? '',
    baseCurrency: code,
    totalSpending: spent(inMonth),
    eventCount: inMonth.length,
    totalEventCount: counted.length,
    accountCount: groupAccounts.filter((a) => !a.archived).length,
    spendingToday: isCurrent ? spent(thisWeek.filter((x) => x.e.forDate === today)) : 0,
    spendingThisWeek: isCurrent ? spent(thisWeek) : 0,
    spendingThisMonth: spent(inMonth),
    spendingLastMonth: spent(inLastMonth),
    spendingByTags: [...byTag].map(([tagId, { value }]) => ({ tagId, tagName: tagName(tagId), amount: round(value) }))
      .filter((t) => t.tagName).sort((a, b) => Math.abs(b.amount) - Math.abs(a.amount)),
    accounts: groupAccounts.map((a) => {
      const own = inMonth.filter((x) => x.e.transactionAccountId === a.id);
      const out = own.filter((x) => x.e.amount < 0);
      const incoming = own.filter((x) => x.e.amount > 0);
      const summary = { id: a.id, name: a.name, currencyCode: currencyCodeOf(a) ?? '', balance: round(balances.get(a.id)?.value ?? 0) };
      if (out.length) summary.spending = round(sumOf(out, (x) => -x.e.amount));
      if (incoming.length) summary.income = round(sumOf(incoming, (x) => x.e.amount));
      return summary;
    }),
    recentEvents: recent.map((e) => ({
      id: e.id, subject: e.subject, accountName: accountOf(e)?.name ?? '', currencyCode: currencyOf(e), amount: e.amount,
      isHidden: !!e.isHidden, isTransfer: false, forDate: e.forDate, tagNames: (e.tags ?? []).map(tagName).filter(Boolean),
      quantity: e.measures?.quantity ?? null,
    })),
    topEvents: { out: top((b) => b < 0), in: top((b) => b > 0), balance: top(() => true) },
  };
  const income = earned(inMonth);
  if (income !== undefined) { dashboard.totalIncome = income; dashboard.incomeThisMonth = income; }
  const lastIncome = earned(inLastMonth);
  if (lastIncome !== undefined) dashboard.incomeLastMonth = lastIncome;
  return dashboard;
}

// The month dashboard's spending figures and the usual subjects, as the tray panel reads them.
import { ValidationError, forbidden } from '../http.js';

const pad = (n) => String(n).padStart(2, '0');
const dayText = (d) => `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;

export default function register(route, h) {
  const { s, currencyOf, eventsOf, inGroup, member, store } = h;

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
    const year = int('year', (n) => n >= 1970 && n <= 9999);
    const month = int('month', (n) => n >= 1 && n <= 12);
    const offset = int('tzOffsetMinutes', (n) => n >= -14 * 60 && n <= 14 * 60);
    if (failures.length) throw new ValidationError(failures.map(([errorCode, errorMessage]) => ({ errorCode, errorMessage })));
    return { groupId, year, month, offset };
  }

  route('GET', '/users/:userId/dashboard', (ctx, p) => {
    if (p.userId !== ctx.me.id) throw forbidden('Only your own dashboard can be read.');
    const { groupId, year, month, offset } = query(ctx);
    member(ctx, groupId);
    const base = s.preferences[ctx.me.id]?.baseCurrency || 'USD';
    const rate = (code) => s.rates.rates.find((r) => r.currencyCode === code)?.rateToUsd;
    const toBase = (e) => {
      const code = currencyOf(inGroup(s.accounts, groupId, e.transactionAccountId))?.code;
      if (code === base) return e.amount;
      const from = rate(code);
      const to = rate(base);
      return from > 0 && to > 0 ? (e.amount / from) * to : 0;
    };
    // Days in the reader's zone; weeks start on Monday.
    const local = new Date(Date.now() + offset * 60_000);
    const today = dayText(local);
    const monday = new Date(local.getTime() - ((local.getUTCDay() + 6) % 7) * 86_400_000);
    const weekStart = dayText(monday);
    const monthPrefix = `${year}-${pad(month)}-`;
    const spending = eventsOf(groupId).filter((e) => e.amount < 0 && !e.transferFromAccountId && !e.transferToAccountId);
    const sum = (keep) => Math.round(spending.filter(keep).reduce((t, e) => t + Math.abs(toBase(e)), 0) * 100) / 100;
    const inMonth = (e) => e.forDate.startsWith(monthPrefix);
    return {
      period: `${year}-${pad(month)}`,
      groupName: store.group(groupId)?.name ?? '',
      baseCurrency: base,
      totalSpending: sum(inMonth),
      eventCount: eventsOf(groupId).filter(inMonth).length,
      totalEventCount: eventsOf(groupId).length,
      accountCount: s.accounts.filter((a) => a.groupId === groupId).length,
      spendingToday: sum((e) => e.forDate === today),
      spendingThisWeek: sum((e) => e.forDate >= weekStart && e.forDate <= today),
      spendingThisMonth: sum(inMonth),
      spendingLastMonth: 0,
      spendingByTags: [],
      accounts: [],
      recentEvents: [],
    };
  });
}

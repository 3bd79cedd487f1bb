// The events screen's calendar (a month or a year of money, in the caller's base currency) and
// today's predicted events, both over the events the caller may see.
import { badRequest } from '../http.js';
import { intParam, isTransferLeg } from '../rules.js';
import { baseCurrencyOf, round, Sum } from '../reporting.js';

const SYMBOLS = { EUR: '€', USD: '$', GBP: '£', JPY: '¥', CHF: 'CHF' };
const DAY_MS = 86_400_000;
const dayOf = (ms) => new Date(ms).toISOString().slice(0, 10);

export default function register(route, h) {
  const {
    member, eventsSeenBy, accountCodes, s,
  } = h;

  // Transfer legs never count; other members' hidden events stay theirs.
  const visible = (ctx, groupId) => eventsSeenBy(ctx.me.id, groupId).filter((e) => !isTransferLeg(e));
  // The currency code of an event's account, the group's accounts looked up once.
  const codesOf = (groupId) => {
    const codes = accountCodes(groupId);
    return (e) => codes.get(e.transactionAccountId);
  };

  const rate = (code) => s.rates.rates.find((r) => r.currencyCode === code)?.rateToUsd;

  route('GET', '/groups/:groupId/calendar', async (ctx, p) => {
    member(ctx, p.groupId);
    const view = ctx.query.get('view');
    if (view !== 'month' && view !== 'year') throw badRequest('invalid_view', 'The query value "view" must be month or year.');
    const year = intParam(ctx.query, 'year', { min: 1, max: 9999 });
    const month = view === 'month' ? intParam(ctx.query, 'month', { min: 1, max: 12 }) : undefined;
    const prefix = view === 'month'
      ? `${String(year).padStart(4, '0')}-${String(month).padStart(2, '0')}-`
      : `${String(year).padStart(4, '0')}-`;
    const code = baseCurrencyOf(s, ctx.me.id);
    const codeOf = codesOf(p.groupId);
    const baseRate = rate(code) ?? 1;
    const cells = new Map();
    // Income and outgo as positive totals, the balance a signed total of its own.
    const totals = (key) => ({ key, income: new Sum(), outgo: new Sum(), balance: new Sum(), count: 0, converted: false });
    const total = totals();
    // A slice at a time, with other requests let in between.
    await h.eachSeenSoon(ctx.me.id, p.groupId, (e) => {
      if (isTransferLeg(e) || !e.forDate.startsWith(prefix)) return;
      const own = codeOf(e) ?? code;
      const converted = own !== code;
      const amount = converted ? (e.amount / (rate(own) ?? baseRate)) * baseRate : e.amount;
      const key = view === 'month' ? e.forDate : e.forDate.slice(0, 7);
      const cell = cells.get(key) ?? totals(key);
      for (const t of [cell, total]) {
        if (amount >= 0) t.income.add(amount); else t.outgo.add(-amount);
        t.balance.add(amount);
        t.count += 1;
        t.converted ||= converted;
      }
      cells.set(key, cell);
    });
    member(ctx, p.groupId); // the caller may have left the group meanwhile
    const out = (t) => ({
      income: round(t.income.value), outgo: round(t.outgo.value), balance: round(t.balance.value), count: t.count, converted: t.converted,
    });
    return {
      view, year, ...(view === 'month' ? { month } : {}), ...out(total),
      cells: [...cells.values()].sort((a, b) => a.key.localeCompare(b.key)).map((c) => ({ key: c.key, ...out(c) })),
      currencySymbol: SYMBOLS[code] ?? code, baseCurrencyCode: code,
    };
  });

  route('GET', '/groups/:groupId/transactions/predictions/today', (ctx, p) => {
    member(ctx, p.groupId);
    const events = visible(ctx, p.groupId);
    const codeOf = codesOf(p.groupId);
    if (events.length < 50) {
      return { eligibility: { eligible: false, reason: 'needs_events', totalEvents: events.length }, predictions: [] };
    }
    const now = Date.now();
    const today = dayOf(now);
    const since = dayOf(now - 90 * DAY_MS);
    const fortnight = dayOf(now - 14 * DAY_MS);
    const weekday = new Date(now).getUTCDay();
    const dayOfMonth = today.slice(8);
    const bySubject = new Map();
    for (const e of events) {
      if (e.forDate < since || e.forDate > today) continue;
      const list = bySubject.get(e.subject) ?? [];
      list.push(e);
      bySubject.set(e.subject, list);
    }
    const predictions = [];
    for (const [subject, list] of bySubject) {
      if (list.some((e) => e.forDate === today)) continue;
      const days = new Set(list.map((e) => e.forDate));
      const recent = [...days].filter((d) => d >= fortnight).length;
      const weeks = [...days].filter((d) => new Date(`${d}T00:00:00Z`).getUTCDay() === weekday).length;
      const months = [...days].filter((d) => d.slice(8) === dayOfMonth).length;
      let pattern = null; let confidence = 0;
      if (recent > 7) { pattern = 'daily'; confidence = recent / 14; }
      else if (weeks >= 3) { pattern = 'weekly'; confidence = Math.min(1, weeks / 12); }
      else if (months >= 3) { pattern = 'monthly'; confidence = Math.min(1, months / 3); }
      if (!pattern) continue;
      const amounts = list.map((e) => e.amount).sort((a, b) => a - b);
      const mid = Math.floor(amounts.length / 2);
      const median = amounts.length % 2 ? amounts[mid] : (amounts[mid - 1] + amounts[mid]) / 2;
      const latest = [...list].sort((a, b) => b.forDate.localeCompare(a.forDate) || b.createdOn.localeCompare(a.createdOn))[0];
      predictions.push({
        subject, expectedAmount: round(median), patternType: pattern, confidence: round(confidence),
        accountId: latest.transactionAccountId, currencyCode: codeOf(latest) ?? null, sampleEventId: latest.id,
      });
    }
    predictions.sort((a, b) => b.confidence - a.confidence || a.subject.localeCompare(b.subject));
    return { eligibility: { eligible: true, reason: null, totalEvents: events.length }, predictions };
  });
}

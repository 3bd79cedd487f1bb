// Budget figures, computed at each read from the budget's definition and the group's events:
// the current window, the spending in it, its share of the limit and whether the warning
// level is reached. The dashboard's budgets use the same function.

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

// The figures of one budget in the state `s`, in its creator's base currency.
export function limitFigures(s, limit, on = today()) {
  const { start, end } = limitWindow(limit, on);
  const base = s.preferences?.[limit.createdByUserId]?.baseCurrency;
  const rate = (code) => s.rates?.rates?.find((r) => r.currencyCode === code)?.rateToUsd;
  const accounts = new Map(s.accounts.filter((a) => a.groupId === limit.groupId).map((a) => [a.id, a]));
  const codeOf = (account) => s.currencies.find((c) => c.id === account?.currencyId)?.code;
  const individual = limit.scope === 'individual';
  const accountFilter = new Set(limit.transactionAccountIds ?? []);
  const tagFilter = new Set(limit.tagIds ?? []);
  let spent = 0;
  for (const e of s.events) {
    if (e.groupId !== limit.groupId || !(e.amount < 0) || e.forDate < start || e.forDate > end) continue;
    // Transfers move money between accounts; they spend nothing.
    if (e.transferId || e.transferFromAccountId || e.transferToAccountId) continue;
    if (individual && e.userId !== limit.createdByUserId) continue;
    // Hidden events count only in their owner's individual budgets.
    if (e.isHidden && !(individual && e.userId === limit.createdByUserId)) continue;
    if (accountFilter.size && !accountFilter.has(e.transactionAccountId)) continue;
    if (tagFilter.size && !(e.tags ?? []).some((t) => tagFilter.has(t))) continue;
    const code = codeOf(accounts.get(e.transactionAccountId));
    const from = rate(code);
    const to = rate(base);
    spent += from && to && code !== base ? (-e.amount / from) * to : -e.amount;
  }
  const currentSpending = Math.round(spent * 100) / 100;
  const currentPercentage = limit.amountLimit > 0 ? Math.round((currentSpending / limit.amountLimit) * 100 * 100) / 100 : 0;
  return {
    periodStart: start, periodEnd: end, currentSpending, currentPercentage,
    isTriggered: currentPercentage >= limit.triggerPercentage, currency: base ?? '',
  };
}

export function limitDTO(limit, figures) {
  return {
    id: limit.id, groupId: limit.groupId, createdByUserId: limit.createdByUserId, name: limit.name, amountLimit: limit.amountLimit,
    triggerPercentage: limit.triggerPercentage, startDate: limit.startDate, endDate: limit.endDate, scope: limit.scope, type: limit.type,
    periodStart: figures.periodStart, periodEnd: figures.periodEnd, transactionAccountIds: [...limit.transactionAccountIds],
    tagIds: [...limit.tagIds], currentSpending: figures.currentSpending, currentPercentage: figures.currentPercentage,
    isTriggered: figures.isTriggered, createdOn: limit.createdOn,
  };
}

// The JSON reports of a group over a period: overview, flow, patterns, partners, income,
// currencies, one tag, and the events grouped by subject with each group's events.
import { badRequest, notFound } from '../http.js';
import { intParam, MAX_PAGE_SIZE } from '../rules.js';
import {
  readPeriod, baseOf, eventsIn, measured, counts, totals, percent, round, dayNumber, dayText, MONTHS, tagShare,
} from '../reporting.js';

const WEEKDAYS = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'];
const weekdayOf = (day) => (new Date(`${day}T00:00:00Z`).getUTCDay() + 6) % 7; // 0 Monday

export default function register(route, h) {
  const { member, tagsOf, s, store } = h;

  function report(ctx, groupId, bounds) {
    member(ctx, groupId);
    const period = readPeriod(h, groupId, ctx.query, ctx.me.id, bounds);
    const base = baseOf(h, ctx.me.id);
    return { period, base, list: eventsIn(h, period, base), prev: eventsIn(h, period, base, period.previous) };
  }
  const sum = (list, measure) => round(list.reduce((t, x) => t + measured(measure, x.base), 0));
  // The name of each tag of the group (the first tag of an id), looked up once per report.
  function tagNames(groupId) {
    const names = new Map();
    for (const t of tagsOf(groupId)) if (!names.has(t.id)) names.set(t.id, t.name);
    return (id) => names.get(id) ?? '';
  }
  const userName = (id) => { const u = h.user(id); return u ? (u.name || u.email) : ''; };

  // Each tag's part of the measure; an event with several tags is split evenly between them.
  function tagBreakdown(groupId, list, measure, total, tagName = tagNames(groupId)) {
    const byTag = new Map();
    for (const { e, base: b } of list) {
      if (!e.tags.length) continue;
      const share = measured(measure, b) * tagShare(e);
      for (const t of e.tags) byTag.set(t, (byTag.get(t) ?? 0) + share);
    }
    return [...byTag].map(([tagId, amount]) => ({ tagId, tagName: tagName(tagId), amount: round(amount), percentage: percent(amount, total) }))
      .filter((x) => x.amount !== 0)
      .sort((a, b) => Math.abs(b.amount) - Math.abs(a.amount));
  }

  // The six calendar months ending with the range's last one, their events taken in one pass.
  function lastSixMonths(period, base, value) {
    const [y, m] = period.to.split('-').map(Number);
    const today = new Date().toISOString().slice(0, 7);
    const months = new Map();
    for (let k = 5; k >= 0; k -= 1) months.set(new Date(Date.UTC(y, m - 1 - k, 1)).toISOString().slice(0, 7), []);
    const [first] = months.keys();
    const last = dayText(Date.UTC(y, m, 1) / 86400000 - 1);
    for (const x of eventsIn(h, period, base, { from: `${first}-01`, to: last })) months.get(x.e.forDate.slice(0, 7)).push(x);
    return [...months].map(([month, list]) => ({ label: MONTHS[Number(month.slice(5)) - 1], value: value(list), isCurrent: month === today }));
  }

  function dayTotals(period, list, measure, range = period) {
    const days = new Map();
    for (let n = dayNumber(range.from); n <= dayNumber(range.to); n += 1) days.set(dayText(n), { amount: 0, events: 0 });
    for (const x of list) {
      const d = days.get(x.e.forDate);
      if (d && counts(measure, x.base)) { d.amount += measured(measure, x.base); d.events += 1; }
    }
    return days;
  }

  route('GET', '/groups/:groupId/reporting/overview', (ctx, p) => {
    const { period, base, list, prev } = report(ctx, p.groupId);
    const t = totals(list);
    const pt = totals(prev);
    const total = sum(list, period.measure);
    const previousPeriodTotal = sum(prev, period.measure);
    return {
      income: t.income, outgo: t.outgo, balance: t.balance, eventCount: list.length,
      previousPeriodOutgo: pt.outgo, outgoDelta: round(t.outgo - pt.outgo),
      tagBreakdown: tagBreakdown(p.groupId, list, period.measure, total),
      baseCurrencyCode: base.code, measure: period.measure, total, previousPeriodTotal, totalDelta: round(total - previousPeriodTotal),
    };
  });

  route('GET', '/groups/:groupId/reporting/flow', (ctx, p) => {
    const { period, base, list } = report(ctx, p.groupId);
    const t = totals(list);
    const start = dayNumber(period.from) - weekdayOf(period.from);
    const years = period.from.slice(0, 4) !== period.to.slice(0, 4);
    const weeks = [];
    for (let n = start; n <= dayNumber(period.to); n += 7) weeks.push([]);
    for (const x of list) weeks[Math.floor((dayNumber(x.e.forDate) - start) / 7)].push(x);
    const weeklyBars = weeks.map((ofWeek, i) => {
      const monday = dayText(start + 7 * i);
      const week = totals(ofWeek);
      const label = `${MONTHS[Number(monday.slice(5, 7)) - 1]} ${Number(monday.slice(8))}${years ? ` ${monday.slice(0, 4)}` : ''}`;
      return { label, income: week.income, outgo: week.outgo };
    });
    const byDay = dayTotals(period, list, 'balance');
    let running = 0;
    const cumulativeBalance = [...byDay].map(([label, d]) => { running += d.amount; return { label, balance: round(running) }; });
    const monthOverMonth = lastSixMonths(period, base, (l) => totals(l).outgo).map((m) => ({ label: m.label, outgo: m.value, isCurrent: m.isCurrent }));
    return { income: t.income, outgo: t.outgo, net: t.balance, weeklyBars, cumulativeBalance, monthOverMonth, baseCurrencyCode: base.code };
  });

  route('GET', '/groups/:groupId/reporting/patterns', (ctx, p) => {
    const { period, base, list } = report(ctx, p.groupId);
    const days = dayTotals(period, list, period.measure);
    const active = [...days.values()].filter((d) => d.events > 0).map((d) => Math.abs(d.amount)).sort((a, b) => a - b);
    const q = [0.25, 0.5, 0.75].map((f) => active[Math.min(active.length - 1, Math.floor(f * active.length))] ?? 0);
    const heatmap = [...days].map(([date, d]) => ({
      date, amount: round(d.amount), intensity: d.events === 0 ? 0 : 1 + q.filter((t) => Math.abs(d.amount) > t).length,
    }));
    const perWeekday = WEEKDAYS.map(() => ({ total: 0, n: 0 }));
    for (const x of heatmap) { const w = perWeekday[weekdayOf(x.date)]; w.total += x.amount; w.n += 1; }
    const dayOfWeekAverages = WEEKDAYS.map((day, i) => ({ day, average: round(perWeekday[i].n ? perWeekday[i].total / perWeekday[i].n : 0) }));
    const ranked = dayOfWeekAverages.filter((_, i) => perWeekday[i].n > 0);
    const busiest = ranked.reduce((a, b) => (b.average > a.average ? b : a), ranked[0]);
    const quietest = ranked.reduce((a, b) => (b.average < a.average ? b : a), ranked[0]);
    const biggest = [...days].reduce((a, [date, d]) => (d.events && (!a || Math.abs(d.amount) > Math.abs(a.amount)) ? { date, amount: round(d.amount), eventCount: d.events } : a), null);
    const total = sum(list, period.measure);
    const dailyAvgTarget = round(total / period.days);
    let streak = 0;
    for (const x of [...heatmap].reverse()) { if (Math.abs(x.amount) <= Math.abs(dailyAvgTarget)) streak += 1; else break; }
    return {
      heatmap, dayOfWeekAverages, busiestDay: busiest ?? null, quietestDay: quietest ?? null, biggestSingleDay: biggest,
      zeroSpendDays: [...days.values()].filter((d) => d.events === 0).length, totalDays: period.days, underBudgetStreak: streak,
      dailyAvgTarget, baseCurrencyCode: base.code, measure: period.measure,
    };
  });

  route('GET', '/groups/:groupId/reporting/partners', (ctx, p) => {
    const { period, base, list } = report(ctx, p.groupId);
    const total = sum(list, period.measure);
    const byMember = new Map(store.memberIds(p.groupId).map((userId) => [userId, []]));
    for (const x of list) byMember.get(x.e.userId)?.push(x);
    const tagName = tagNames(p.groupId);
    const partners = [...byMember].map(([userId, own]) => {
      const amount = sum(own, period.measure);
      return { userId, userName: userName(userId), amount, percentage: percent(amount, total), tagBreakdown: tagBreakdown(p.groupId, own, period.measure, amount, tagName) };
    });
    const even = partners.length ? total / partners.length : 0;
    const leader = partners.reduce((m, x) => Math.max(m, x.amount), -Infinity);
    return {
      totalOutgo: totals(list).outgo, partners, fairSplitDelta: partners.length > 1 ? round(Math.max(0, leader - even)) : 0,
      baseCurrencyCode: base.code, measure: period.measure, total,
    };
  });

  route('GET', '/groups/:groupId/reporting/income', (ctx, p) => {
    const { period, base, list, prev } = report(ctx, p.groupId);
    const incoming = list.filter((x) => x.base > 0);
    if (!incoming.length) throw notFound('No income in this period.');
    const t = totals(list);
    const previousPeriodIncome = totals(prev).income;
    const bySubject = new Map();
    for (const { e, base: b } of incoming) {
      const g = bySubject.get(e.subject) ?? { subject: e.subject, eventCount: 0, totalAmountBase: 0 };
      g.eventCount += 1; g.totalAmountBase += b; bySubject.set(e.subject, g);
    }
    const sources = [...bySubject.values()].sort((a, b) => b.totalAmountBase - a.totalAmountBase)
      .map((g) => ({ ...g, totalAmountBase: round(g.totalAmountBase), percentage: percent(g.totalAmountBase, t.income) }));
    return {
      totalIncome: t.income, totalOutgo: t.outgo, eventCount: incoming.length, avgPerEvent: round(t.income / incoming.length),
      previousPeriodIncome, deltaPercent: previousPeriodIncome > 0 ? percent(t.income - previousPeriodIncome, previousPeriodIncome) : 0,
      sources, monthOverMonth: lastSixMonths(period, base, (l) => totals(l).income).map((m) => ({ label: m.label, income: m.value, isCurrent: m.isCurrent })),
      savingsRatePercent: percent(t.income - t.outgo, t.income), baseCurrencyCode: base.code,
    };
  });

  route('GET', '/groups/:groupId/reporting/currencies', (ctx, p) => {
    const { base, list } = report(ctx, p.groupId);
    const byCode = new Map();
    for (const { e, base: b } of list) {
      const code = base.currencyOf(e);
      const c = byCode.get(code) ?? { currencyCode: code, income: 0, outgo: 0, net: 0, eventCount: 0, netBase: 0 };
      if (e.amount > 0) c.income += e.amount; else c.outgo -= e.amount;
      c.net += e.amount; c.eventCount += 1; c.netBase += b;
      byCode.set(code, c);
    }
    const items = [...byCode.values()].map((c) => ({ ...c, income: round(c.income), outgo: round(c.outgo), net: round(c.net), netBase: round(c.netBase) }))
      .sort((a, b) => b.eventCount - a.eventCount);
    return { items, baseCurrencyCode: base.code };
  });

  function topEvent(groupId, x, base, tagName = tagNames(groupId)) {
    const { e } = x;
    const account = h.inGroup(s.accounts, groupId, e.transactionAccountId);
    return {
      id: e.id, subject: e.subject, accountName: account?.name ?? '', currencyCode: base.currencyOf(e), amount: e.amount, baseAmount: x.base,
      isHidden: !!e.isHidden, partnerName: userName(e.userId) || null, forDate: e.forDate,
      tagNames: e.tags.map(tagName).filter(Boolean), isOther: false, notes: e.notes || null, quantity: e.measures?.quantity ?? null,
    };
  }
  function requiredTag(ctx, groupId) {
    const tagId = ctx.query.get('tagId');
    if (!tagId) throw badRequest('invalid_tagId', 'The query value "tagId" is required.');
    if (!tagsOf(groupId).some((t) => t.id === tagId)) throw badRequest('invalid_tagId', '"tagId" names no tag of this group.');
    return tagId;
  }

  route('GET', '/groups/:groupId/reporting/tags', (ctx, p) => {
    const { period, base, list, prev } = report(ctx, p.groupId);
    const tagId = requiredTag(ctx, p.groupId);
    const share = (x) => measured(period.measure, x.base) * tagShare(x.e);
    const tagged = list.filter((x) => x.e.tags.includes(tagId) && counts(period.measure, x.base));
    const prevTagged = prev.filter((x) => x.e.tags.includes(tagId) && counts(period.measure, x.base));
    const total = round(tagged.reduce((t, x) => t + share(x), 0));
    const previousPeriodTotal = round(prevTagged.reduce((t, x) => t + share(x), 0));
    const daily = (l, range) => {
      const days = new Map();
      for (let n = dayNumber(range.from); n <= dayNumber(range.to); n += 1) days.set(dayText(n), 0);
      for (const x of l) days.set(x.e.forDate, (days.get(x.e.forDate) ?? 0) + share(x));
      return [...days].map(([date, amount]) => ({ date, amount: round(amount) }));
    };
    const largest = [...tagged].sort((a, b) => Math.abs(b.base) - Math.abs(a.base));
    const byUser = new Map();
    for (const x of tagged) byUser.set(x.e.userId, (byUser.get(x.e.userId) ?? 0) + share(x));
    const tagName = tagNames(p.groupId);
    return {
      tagId, tagName: tagName(tagId), total, percentOfTotal: percent(total, sum(list, period.measure)), eventCount: tagged.length,
      avgPerEvent: tagged.length ? round(total / tagged.length) : 0, previousPeriodTotal,
      deltaPercent: previousPeriodTotal ? percent(total - previousPeriodTotal, Math.abs(previousPeriodTotal)) : 0,
      dailySpend: daily(tagged, period), previousPeriodDailySpend: daily(prevTagged, period.previous),
      topTransactions: largest.slice(0, 8).map((x) => ({ id: x.e.id, subject: x.e.subject, forDate: x.e.forDate, amount: x.base })),
      partnerBreakdown: [...byUser].map(([userId, amount]) => ({ userId, userName: userName(userId), amount: round(amount), percentage: percent(amount, total) })),
      topEvents: largest.slice(0, 20).map((x) => topEvent(p.groupId, x, base, tagName)),
      baseCurrencyCode: base.code, measure: period.measure,
    };
  });

  function grouped(ctx, groupId, bounds) {
    const r = report(ctx, groupId, bounds);
    const tagId = ctx.query.get('tagId');
    if (tagId !== null && !tagsOf(groupId).some((t) => t.id === tagId)) throw badRequest('invalid_tagId', '"tagId" names no tag of this group.');
    r.list = r.list.filter((x) => counts(r.period.measure, x.base) && (tagId === null || x.e.tags.includes(tagId)));
    r.tagId = tagId;
    return r;
  }

  route('GET', '/groups/:groupId/reporting/events/grouped', (ctx, p) => {
    const r = grouped(ctx, p.groupId);
    const { period, base } = r;
    // A tag's groups add up the tag's part of each event, as the tag report does.
    const list = r.tagId === null ? r.list : r.list.map((x) => ({ e: x.e, base: x.base * tagShare(x.e) }));
    const pageIndex = intParam(ctx.query, 'pageIndex');
    const pageSize = intParam(ctx.query, 'pageSize', { min: 1, max: MAX_PAGE_SIZE });
    const groups = new Map();
    for (const x of list) {
      const g = groups.get(x.e.subject) ?? { subject: x.e.subject, events: [], total: 0, tagIds: new Set() };
      g.events.push(x.e); g.total += x.base; x.e.tags.forEach((t) => g.tagIds.add(t));
      groups.set(x.e.subject, g);
    }
    const magnitude = round(list.reduce((t, x) => t + Math.abs(x.base), 0));
    const items = [...groups.values()].sort((a, b) => Math.abs(b.total) - Math.abs(a.total)).map((g) => ({
      subject: g.subject, eventCount: g.events.length, totalAmountBase: round(g.total), percentage: percent(Math.abs(g.total), magnitude),
      singleEventId: g.events.length === 1 ? g.events[0].id : null, singleEventDate: g.events.length === 1 ? g.events[0].forDate : null,
      tagIds: [...g.tagIds],
    }));
    return {
      items: items.slice(pageIndex * pageSize, (pageIndex + 1) * pageSize), totalCount: items.length,
      totalAmountBase: period.measure === 'balance' ? magnitude : sum(list, period.measure), baseCurrencyCode: base.code,
      measure: period.measure, netAmountBase: round(list.reduce((t, x) => t + x.base, 0)),
    };
  });

  // A subject's history is a plain list of its events, so it may reach back as far as the
  // caller asks ("everything since 2000" is the inspector's widest range).
  route('GET', '/groups/:groupId/reporting/events/grouped/items', (ctx, p) => {
    const { base, list } = grouped(ctx, p.groupId, { unbounded: true });
    const subject = ctx.query.get('subject');
    if (!subject) throw badRequest('invalid_subject', 'The query value "subject" is required.');
    return list.filter((x) => x.e.subject === subject).sort((a, b) => b.e.forDate.localeCompare(a.e.forDate)).map((x) => ({
      id: x.e.id, subject: x.e.subject, forDate: x.e.forDate, amount: x.e.amount, currencyCode: base.currencyOf(x.e),
      accountId: x.e.transactionAccountId, amountBase: Math.abs(x.base), notes: x.e.notes || null, tagIds: [...x.e.tags], quantity: x.e.measures?.quantity ?? null,
    }));
  });
}

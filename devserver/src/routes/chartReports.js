// The JSON reports of a group over a period: overview, flow, patterns, partners, income,
// currencies, one tag, and the events grouped by subject with each group's events.
import { badRequest, notFound } from '../http.js';
import { intParam, MAX_PAGE_SIZE } from '../rules.js';
import { letOthersIn } from '../slices.js';
import {
  readPeriod, baseOf, eachEventIn, eventsIn, Totals, measured, counts, totals, percent, round, dayNumber, dayText, MONTHS, tagShare, Sum, sumOf, sumAt,
} from '../reporting.js';

const WEEKDAYS = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'];
const weekdayOf = (day) => (new Date(`${day}T00:00:00Z`).getUTCDay() + 6) % 7; // 0 Monday

export default function register(route, h) {
  const { member, tagsOf, s, store } = h;

  // The period's events and those of the period before, chosen a slice at a time; the caller is
  // checked again once they are chosen (it may have left the group meanwhile).
  async function report(ctx, groupId, bounds) {
    member(ctx, groupId);
    const period = readPeriod(h, groupId, ctx.query, ctx.me.id, bounds);
    const base = baseOf(h, ctx.me.id);
    const list = await eventsIn(h, period, base);
    const prev = await eventsIn(h, period, base, period.previous);
    member(ctx, groupId);
    return { period, base, list, prev };
  }
  const sum = (list, measure) => round(sumOf(list, (x) => measured(measure, x.base)));
  // The terms of `list` less those of `before`, as one total.
  const change = (list, before, term) => new Sum().addAll(list, term).addAll(before, (x) => -term(x)).value;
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
      for (const t of e.tags) sumAt(byTag, t).add(share);
    }
    return [...byTag].map(([tagId, { value }]) => ({ tagId, tagName: tagName(tagId), amount: round(value), percentage: percent(value, total) }))
      .filter((x) => x.amount !== 0)
      .sort((a, b) => Math.abs(b.amount) - Math.abs(a.amount));
  }

  // The six calendar months ending with the range's last one, their events taken in one pass (of
  // the period's own, `list`, when the months lie within the period).
  async function lastSixMonths(period, base, list, value) {
    const { months, range } = sixMonths(period, () => []);
    const within = range.from >= period.from && range.to <= period.to;
    const inRange = within ? list.filter((x) => x.e.forDate >= range.from && x.e.forDate <= range.to) : await eventsIn(h, period, base, range);
    for (const x of inRange) months.get(x.e.forDate.slice(0, 7)).push(x);
    return monthRows(months, value);
  }
  // The six months ending with the period's last one, each with `made()`, and the days they span.
  function sixMonths(period, made) {
    const [y, m] = period.to.split('-').map(Number);
    const months = new Map();
    for (let k = 5; k >= 0; k -= 1) months.set(new Date(Date.UTC(y, m - 1 - k, 1)).toISOString().slice(0, 7), made());
    const [first] = months.keys();
    return { months, range: { from: `${first}-01`, to: dayText(Date.UTC(y, m, 1) / 86400000 - 1) } };
  }
  const monthRows = (months, value) => {
    const today = new Date().toISOString().slice(0, 7);
    return [...months].map(([month, of]) => ({ label: MONTHS[Number(month.slice(5)) - 1], value: value(of), isCurrent: month === today }));
  };

  // Each day's total of the measure (`sum`, and its `amount`) and its number of events.
  function dayTotals(period, list, measure, range = period) {
    const days = dayCounts(range);
    for (const x of list) countDay(days, measure, x.e, x.base);
    for (const d of days.values()) d.amount = d.sum.value;
    return days;
  }
  // Each day of the range with a total and a count, and one event's amount counted in its day.
  function dayCounts(range) {
    const days = new Map();
    for (let n = dayNumber(range.from); n <= dayNumber(range.to); n += 1) days.set(dayText(n), { sum: new Sum(), events: 0 });
    return days;
  }
  function countDay(days, measure, e, b) {
    const d = days.get(e.forDate);
    if (d && counts(measure, b)) { d.sum.add(measured(measure, b)); d.events += 1; }
  }

  route('GET', '/groups/:groupId/reporting/overview', async (ctx, p) => {
    const { period, base, list, prev } = await report(ctx, p.groupId);
    // Each pass over the events in a loop turn of its own.
    const t = totals(list);
    const pt = totals(prev);
    await letOthersIn();
    const total = sum(list, period.measure);
    const previousPeriodTotal = sum(prev, period.measure);
    await letOthersIn();
    const outgoDelta = round(change(list, prev, (x) => measured('outgo', x.base)));
    await letOthersIn();
    const breakdown = tagBreakdown(p.groupId, list, period.measure, total);
    await letOthersIn();
    return {
      income: t.income, outgo: t.outgo, balance: t.balance, eventCount: list.length,
      previousPeriodOutgo: pt.outgo, outgoDelta,
      tagBreakdown: breakdown,
      baseCurrencyCode: base.code, measure: period.measure, total, previousPeriodTotal, totalDelta: round(change(list, prev, (x) => measured(period.measure, x.base))),
    };
  });

  // The period's totals, each week's and each day's, and the last six months' spending, added up
  // as the events come in one pass a slice at a time (no list of them is made).
  route('GET', '/groups/:groupId/reporting/flow', async (ctx, p) => {
    member(ctx, p.groupId);
    const period = readPeriod(h, p.groupId, ctx.query, ctx.me.id);
    const base = baseOf(h, ctx.me.id);
    const all = new Totals();
    const start = dayNumber(period.from) - weekdayOf(period.from);
    const years = period.from.slice(0, 4) !== period.to.slice(0, 4);
    const weeks = [];
    for (let n = start; n <= dayNumber(period.to); n += 7) weeks.push(new Totals());
    const byDay = dayCounts(period);
    const six = sixMonths(period, () => new Totals());
    const inPeriod = (day) => day >= period.from && day <= period.to;
    const inSix = (day) => day >= six.range.from && day <= six.range.to;
    const both = {
      from: six.range.from < period.from ? six.range.from : period.from, to: six.range.to > period.to ? six.range.to : period.to,
    };
    await eachEventIn(h, period, base, both, (e, b) => {
      if (inPeriod(e.forDate)) {
        all.add(b);
        weeks[Math.floor((dayNumber(e.forDate) - start) / 7)].add(b);
        countDay(byDay, 'balance', e, b);
      }
      if (inSix(e.forDate)) six.months.get(e.forDate.slice(0, 7)).add(b);
    });
    member(ctx, p.groupId); // the caller may have left the group meanwhile
    const t = all.rounded;
    const weeklyBars = weeks.map((week, i) => {
      const monday = dayText(start + 7 * i);
      const label = `${MONTHS[Number(monday.slice(5, 7)) - 1]} ${Number(monday.slice(8))}${years ? ` ${monday.slice(0, 4)}` : ''}`;
      const { income, outgo } = week.rounded;
      return { label, income, outgo };
    });
    const running = new Sum();
    const cumulativeBalance = [...byDay].map(([label, d]) => ({ label, balance: round(running.addSum(d.sum).value) }));
    const monthOverMonth = monthRows(six.months, (m) => m.rounded.outgo).map((m) => ({ label: m.label, outgo: m.value, isCurrent: m.isCurrent }));
    return { income: t.income, outgo: t.outgo, net: t.balance, weeklyBars, cumulativeBalance, monthOverMonth, baseCurrencyCode: base.code };
  });

  route('GET', '/groups/:groupId/reporting/patterns', async (ctx, p) => {
    const { period, base, list } = await report(ctx, p.groupId);
    const days = dayTotals(period, list, period.measure);
    const active = [...days.values()].filter((d) => d.events > 0).map((d) => Math.abs(d.amount)).sort((a, b) => a - b);
    const q = [0.25, 0.5, 0.75].map((f) => active[Math.min(active.length - 1, Math.floor(f * active.length))] ?? 0);
    const heatmap = [...days].map(([date, d]) => ({
      date, amount: round(d.amount), intensity: d.events === 0 ? 0 : 1 + q.filter((t) => Math.abs(d.amount) > t).length,
    }));
    const perWeekday = WEEKDAYS.map(() => ({ total: new Sum(), n: 0 }));
    for (const [date, d] of days) { const w = perWeekday[weekdayOf(date)]; w.total.addSum(d.sum); w.n += 1; }
    const dayOfWeekAverages = WEEKDAYS.map((day, i) => ({ day, average: round(perWeekday[i].n ? perWeekday[i].total.value / perWeekday[i].n : 0) }));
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

  route('GET', '/groups/:groupId/reporting/partners', async (ctx, p) => {
    const { period, base, list } = await report(ctx, p.groupId);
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

  route('GET', '/groups/:groupId/reporting/income', async (ctx, p) => {
    const { period, base, list, prev } = await report(ctx, p.groupId);
    const incoming = list.filter((x) => x.base > 0);
    if (!incoming.length) throw notFound('No income in this period.');
    const t = totals(list);
    const previousPeriodIncome = totals(prev).income;
    const bySubject = new Map();
    for (const { e, base: b } of incoming) {
      const g = bySubject.get(e.subject) ?? { subject: e.subject, eventCount: 0, total: new Sum() };
      g.eventCount += 1; g.total.add(b); bySubject.set(e.subject, g);
    }
    const sources = [...bySubject.values()].sort((a, b) => b.total.value - a.total.value)
      .map((g) => ({ subject: g.subject, eventCount: g.eventCount, totalAmountBase: round(g.total.value), percentage: percent(g.total.value, t.income) }));
    return {
      totalIncome: t.income, totalOutgo: t.outgo, eventCount: incoming.length, avgPerEvent: round(t.income / incoming.length),
      previousPeriodIncome,
      deltaPercent: previousPeriodIncome > 0 ? percent(change(list, prev, (x) => measured('income', x.base)), previousPeriodIncome) : 0,
      sources, monthOverMonth: (await lastSixMonths(period, base, list, (l) => totals(l).income)).map((m) => ({ label: m.label, income: m.value, isCurrent: m.isCurrent })),
      savingsRatePercent: percent(t.balance, t.income), baseCurrencyCode: base.code,
    };
  });

  route('GET', '/groups/:groupId/reporting/currencies', async (ctx, p) => {
    const { base, list } = await report(ctx, p.groupId);
    const byCode = new Map();
    for (const { e, base: b } of list) {
      const code = base.currencyOf(e);
      const c = byCode.get(code) ?? { currencyCode: code, income: new Sum(), outgo: new Sum(), net: new Sum(), eventCount: 0, netBase: new Sum() };
      if (e.amount > 0) c.income.add(e.amount); else c.outgo.add(-e.amount);
      c.net.add(e.amount); c.eventCount += 1; c.netBase.add(b);
      byCode.set(code, c);
    }
    const items = [...byCode.values()].map((c) => ({
      currencyCode: c.currencyCode, income: round(c.income.value), outgo: round(c.outgo.value), net: round(c.net.value), eventCount: c.eventCount, netBase: round(c.netBase.value),
    }))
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

  route('GET', '/groups/:groupId/reporting/tags', async (ctx, p) => {
    const { period, base, list, prev } = await report(ctx, p.groupId);
    const tagId = requiredTag(ctx, p.groupId);
    const share = (x) => measured(period.measure, x.base) * tagShare(x.e);
    const tagged = list.filter((x) => x.e.tags.includes(tagId) && counts(period.measure, x.base));
    const prevTagged = prev.filter((x) => x.e.tags.includes(tagId) && counts(period.measure, x.base));
    const total = round(sumOf(tagged, share));
    const previousPeriodTotal = round(sumOf(prevTagged, share));
    const daily = (l, range) => {
      const days = new Map();
      for (let n = dayNumber(range.from); n <= dayNumber(range.to); n += 1) days.set(dayText(n), new Sum());
      for (const x of l) sumAt(days, x.e.forDate).add(share(x));
      return [...days].map(([date, { value }]) => ({ date, amount: round(value) }));
    };
    const largest = [...tagged].sort((a, b) => Math.abs(b.base) - Math.abs(a.base));
    const byUser = new Map();
    for (const x of tagged) sumAt(byUser, x.e.userId).add(share(x));
    const tagName = tagNames(p.groupId);
    return {
      tagId, tagName: tagName(tagId), total, percentOfTotal: percent(total, sum(list, period.measure)), eventCount: tagged.length,
      avgPerEvent: tagged.length ? round(total / tagged.length) : 0, previousPeriodTotal,
      deltaPercent: previousPeriodTotal ? percent(change(tagged, prevTagged, share), Math.abs(previousPeriodTotal)) : 0,
      dailySpend: daily(tagged, period), previousPeriodDailySpend: daily(prevTagged, period.previous),
      topTransactions: largest.slice(0, 8).map((x) => ({ id: x.e.id, subject: x.e.subject, forDate: x.e.forDate, amount: x.base })),
      partnerBreakdown: [...byUser].map(([userId, { value }]) => ({ userId, userName: userName(userId), amount: round(value), percentage: percent(value, total) })),
      topEvents: largest.slice(0, 20).map((x) => topEvent(p.groupId, x, base, tagName)),
      baseCurrencyCode: base.code, measure: period.measure,
    };
  });

  async function grouped(ctx, groupId, bounds) {
    const r = await report(ctx, groupId, bounds);
    const tagId = ctx.query.get('tagId');
    if (tagId !== null && !tagsOf(groupId).some((t) => t.id === tagId)) throw badRequest('invalid_tagId', '"tagId" names no tag of this group.');
    r.list = r.list.filter((x) => counts(r.period.measure, x.base) && (tagId === null || x.e.tags.includes(tagId)));
    r.tagId = tagId;
    return r;
  }

  route('GET', '/groups/:groupId/reporting/events/grouped', async (ctx, p) => {
    const r = await grouped(ctx, p.groupId);
    const { period, base } = r;
    // A tag's groups add up the tag's part of each event, as the tag report does.
    const list = r.tagId === null ? r.list : r.list.map((x) => ({ e: x.e, base: x.base * tagShare(x.e) }));
    const pageIndex = intParam(ctx.query, 'pageIndex');
    const pageSize = intParam(ctx.query, 'pageSize', { min: 1, max: MAX_PAGE_SIZE });
    const groups = new Map();
    for (const x of list) {
      const g = groups.get(x.e.subject) ?? { subject: x.e.subject, events: [], sum: new Sum(), tagIds: new Set() };
      g.events.push(x.e); g.sum.add(x.base); x.e.tags.forEach((t) => g.tagIds.add(t));
      groups.set(x.e.subject, g);
    }
    const magnitude = round(sumOf(list, (x) => Math.abs(x.base)));
    const items = [...groups.values()].sort((a, b) => Math.abs(b.sum.value) - Math.abs(a.sum.value)).map((g) => ({
      subject: g.subject, eventCount: g.events.length, totalAmountBase: round(g.sum.value), percentage: percent(Math.abs(g.sum.value), magnitude),
      singleEventId: g.events.length === 1 ? g.events[0].id : null, singleEventDate: g.events.length === 1 ? g.events[0].forDate : null,
      tagIds: [...g.tagIds],
    }));
    return {
      items: items.slice(pageIndex * pageSize, (pageIndex + 1) * pageSize), totalCount: items.length,
      totalAmountBase: period.measure === 'balance' ? magnitude : sum(list, period.measure), baseCurrencyCode: base.code,
      measure: period.measure, netAmountBase: round(sumOf(list, (x) => x.base)),
    };
  });

  // A subject's history is a plain list of its events, so it may reach back as far as the
  // caller asks ("everything since 2000" is the inspector's widest range).
  route('GET', '/groups/:groupId/reporting/events/grouped/items', async (ctx, p) => {
    const { base, list } = await grouped(ctx, p.groupId, { unbounded: true });
    const subject = ctx.query.get('subject');
    if (!subject) throw badRequest('invalid_subject', 'The query value "subject" is required.');
    return list.filter((x) => x.e.subject === subject).sort((a, b) => b.e.forDate.localeCompare(a.e.forDate)).map((x) => ({
      id: x.e.id, subject: x.e.subject, forDate: x.e.forDate, amount: x.e.amount, currencyCode: base.currencyOf(x.e),
      accountId: x.e.transactionAccountId, amountBase: Math.abs(x.base), notes: x.e.notes || null, tagIds: [...x.e.tags], quantity: x.e.measures?.quantity ?? null,
    }));
  });
}

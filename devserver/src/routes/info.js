// The item information reports: one account, one tag or one event subject over a window and over
// its whole life, in the caller's base currency (an account's lifetime figures also in its own).
import { badRequest, notFound } from '../http.js';
import {
  readPeriod, baseOf, measured, counts, round, dayNumber, dayText, tagShare, Sum, sumAt, sumOf,
} from '../reporting.js';
import { isTransferLeg } from '../rules.js';

export default function register(route, h) {
  const { member, inGroup, tagsOf, s, balance, currencyOf } = h;

  // Membership first, then the window: from, to and measure are all required here.
  function windowOf(ctx, groupId) {
    member(ctx, groupId);
    for (const key of ['from', 'to', 'measure']) {
      if (ctx.query.get(key) === null) throw badRequest(`invalid_${key}`, `The query value "${key}" is required.`);
    }
    return readPeriod(h, groupId, ctx.query, ctx.me.id);
  }

  // The item's events that the caller may see; `part` is the share of an event's amount that
  // belongs to the item (a tag's is split between the event's tags, as in the tag report).
  function report(ctx, groupId, period, kind, title, keep, part = () => 1) {
    const base = baseOf(h, ctx.me.id);
    const all = h.eventsSeenBy(ctx.me.id, groupId).filter((e) => !isTransferLeg(e) && keep(e))
      .map((e) => ({ e, base: base.convert(e) * part(e) }));
    const inWindow = all.filter((x) => x.e.forDate >= period.from && x.e.forDate <= period.to && counts(period.measure, x.base));
    const days = new Map();
    for (let n = dayNumber(period.from); n <= dayNumber(period.to); n += 1) days.set(dayText(n), new Sum());
    for (const x of inWindow) sumAt(days, x.e.forDate).add(measured(period.measure, x.base));
    const dates = all.map((x) => x.e.forDate).sort();
    const lifetime = all.filter((x) => counts(period.measure, x.base));
    return {
      kind, title,
      firstEventDate: dates[0] ?? null, lastEventDate: dates[dates.length - 1] ?? null,
      lifetimeTotalBase: round(sumOf(lifetime, (x) => measured(period.measure, x.base))),
      lifetimeEventCount: all.length,
      periodTotalBase: round(sumOf(inWindow, (x) => measured(period.measure, x.base))),
      periodEventCount: inWindow.length,
      dailySpend: [...days].map(([date, { value }]) => ({ date, amount: round(value) })),
      baseCurrencyCode: base.code, measure: period.measure,
      _all: all,
    };
  }
  const done = (r) => { delete r._all; return r; };

  route('GET', '/groups/:groupId/reporting/accounts/:accountId/info', (ctx, p) => {
    const period = windowOf(ctx, p.groupId);
    const account = inGroup(s.accounts, p.groupId, p.accountId);
    if (!account) throw notFound('No such account in this group.');
    const r = report(ctx, p.groupId, period, 'account', account.name, (e) => e.transactionAccountId === account.id);
    r.lifetimeBalance = balance(account, ctx.me.id);
    r.lifetimeBalanceCurrencyCode = currencyOf(account)?.code ?? null;
    r.lifetimeTotal = round(sumOf(r._all.filter((x) => counts(period.measure, x.e.amount)), (x) => measured(period.measure, x.e.amount)));
    return done(r);
  });

  route('GET', '/groups/:groupId/reporting/tags/:tagId/info', (ctx, p) => {
    const period = windowOf(ctx, p.groupId);
    const tag = tagsOf(p.groupId).find((t) => t.id === p.tagId);
    if (!tag) throw notFound('No such tag in this group.');
    return done(report(ctx, p.groupId, period, 'tag', tag.name, (e) => e.tags.includes(tag.id), tagShare));
  });

  route('GET', '/groups/:groupId/reporting/events/info', (ctx, p) => {
    const period = windowOf(ctx, p.groupId);
    const subject = ctx.query.get('subject');
    if (subject === null) throw badRequest('invalid_subject', 'The query value "subject" is required.');
    return done(report(ctx, p.groupId, period, 'event', subject, (e) => e.subject === subject));
  });
}

// The PDF reports of a group: events day by day, insights, and one tag's story. The routes check
// the query and choose the events the reader may see; the report itself is grouped and drawn in a
// worker (fileMaker.js, pdfReports.js), as one of the few files a member may have made at once.
import { ValidationError, notFound } from '../http.js';
import { isDay } from '../check.js';
import { isolated, reportLocale } from '../reportFormats.js';
import { chooseSoon } from '../slices.js';
import { packEvents } from '../pdfReports.js';
import { baseCurrencyOf, dayNumber } from '../reporting.js';
import { visibleTo } from '../rules.js';

export default function register(route, h) {
  const { s, accountsOf, currencyOf, fileFor, inGroup, member, store, tagsOf } = h;

  // The range, the hidden switch, the locale and the account filter, checked; failures listed.
  function reportQuery(ctx, groupId, { accountKey }) {
    const q = ctx.query;
    const failures = [];
    const from = q.get('from');
    const to = q.get('to');
    if (!isDay(from)) failures.push(['invalid_from', '"from" must be a day written yyyy-MM-dd.']);
    if (!isDay(to)) failures.push(['invalid_to', '"to" must be a day written yyyy-MM-dd.']);
    if (isDay(from) && isDay(to) && from > to) failures.push(['invalid_range', '"from" must not come after "to".']);
    const hidden = q.get('includeHidden');
    if (hidden !== null && hidden !== 'true' && hidden !== 'false') failures.push(['invalid_includeHidden', '"includeHidden" must be true or false.']);
    const accountIds = accountKey === 'accountId' ? (q.get('accountId') ? [q.get('accountId')] : []) : q.getAll('accountIds');
    if (accountIds.some((id) => !inGroup(s.accounts, groupId, id))) failures.push([`invalid_${accountKey}`, `"${accountKey}" names no account of this group.`]);
    if (failures.length) throw new ValidationError(failures.map(([errorCode, errorMessage]) => ({ errorCode, errorMessage })));
    return { from, to, includeHidden: hidden === 'true', accountIds, locale: reportLocale(q.get('locale')) };
  }

  // The range's events that the reader may see and `alsoKeep` keeps, in the order they are stored
  // (the worker puts them by day and then as made); hidden ones (the reader's own) only when
  // asked. Chosen a slice at a time, letting other requests in between.
  function eventsIn(ctx, groupId, { from, to, includeHidden, accountIds }, alsoKeep = () => true) {
    const seen = visibleTo(ctx.me.id);
    return chooseSoon(h.eventsOf(groupId), (e) => e.forDate >= from && e.forDate <= to && (includeHidden || !e.isHidden)
      && (!accountIds.length || accountIds.includes(e.transactionAccountId)) && seen(e) && alsoKeep(e));
  }

  // What every report needs besides its events: the reader's base currency, the group's accounts
  // (name and currency code) and the service's rates (the first one given for each code).
  async function reportInput(ctx, groupId, q, title, events) {
    const rates = new Map();
    for (const r of s.rates.rates) if (!rates.has(r.currencyCode)) rates.set(r.currencyCode, r.rateToUsd);
    const accounts = new Map();
    for (const a of accountsOf(groupId)) if (!accounts.has(a.id)) accounts.set(a.id, { name: a.name, code: currencyOf(a)?.code });
    return {
      title, locale: q.locale, from: q.from, to: q.to, base: baseCurrencyOf(s, ctx.me.id), accounts, rates,
      events: await packEvents(events),
    };
  }

  // A member's name, or the address when the name is empty.
  const userName = (id) => { const u = h.user(id); return u?.name || u?.email || ''; };

  // The report `kind` over what `inputOf()` gives, chosen only once the member may have another file made.
  function sendPdf(ctx, kind, inputOf) {
    return fileFor(ctx, async (files) => {
      const bytes = await files.report(kind, await inputOf());
      ctx.res.writeHead(200, { 'content-type': 'application/pdf', 'content-length': bytes.length });
      ctx.res.end(bytes);
      return ctx.answered;
    });
  }

  route('GET', '/groups/:groupId/reporting/events/pdf', (ctx, p) => {
    member(ctx, p.groupId);
    const q = reportQuery(ctx, p.groupId, { accountKey: 'accountId' });
    const group = store.group(p.groupId);
    return sendPdf(ctx, 'events', async () => reportInput(ctx, p.groupId, q, `Events report — ${isolated(group.name)}`, await eventsIn(ctx, p.groupId, q)));
  });

  route('GET', '/groups/:groupId/reporting/insights/pdf', (ctx, p) => {
    member(ctx, p.groupId);
    const q = reportQuery(ctx, p.groupId, { accountKey: 'accountId' });
    const group = store.group(p.groupId);
    return sendPdf(ctx, 'insights', async () => {
      const input = await reportInput(ctx, p.groupId, q, `Insights report — ${isolated(group.name)}`, await eventsIn(ctx, p.groupId, q));
      input.tagNames = new Map();
      for (const t of tagsOf(p.groupId)) if (!input.tagNames.has(t.id)) input.tagNames.set(t.id, t.name);
      return input;
    });
  });

  route('GET', '/groups/:groupId/reporting/tags/:tagId/pdf', (ctx, p) => {
    member(ctx, p.groupId);
    const tag = inGroup(s.tags, p.groupId, p.tagId);
    if (!tag) throw notFound('No such tag.');
    const q = reportQuery(ctx, p.groupId, { accountKey: 'accountIds' });
    const group = store.group(p.groupId);
    return sendPdf(ctx, 'tag', async () => {
      const events = await eventsIn(ctx, p.groupId, q, (e) => e.tags.includes(tag.id));
      const input = await reportInput(ctx, p.groupId, q, `Tag report — ${isolated(tag.name)} — ${isolated(group.name)}`, events);
      input.tagName = tag.name;
      input.days = dayNumber(q.to) - dayNumber(q.from) + 1;
      input.memberNames = new Map([...new Set(events.map((e) => e.userId))].map((id) => [id, userName(id)]));
      return input;
    });
  });
}

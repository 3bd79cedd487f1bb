// The PDF reports of a group: events day by day, insights, and one tag's story.
import { ValidationError, notFound } from '../http.js';
import { isDay } from '../check.js';
import { Formats, renderPdf, reportLocale } from '../pdf.js';
import { tagShare } from '../reporting.js';

export default function register(route, h) {
  const { s, currencyOf, eventsSeenBy, inGroup, member, store } = h;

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

  // The range's events that the reader may see; hidden ones (the reader's own) only when asked.
  function eventsIn(ctx, groupId, { from, to, includeHidden, accountIds }) {
    return eventsSeenBy(ctx.me.id, groupId)
      .filter((e) => e.forDate >= from && e.forDate <= to && (includeHidden || !e.isHidden))
      .filter((e) => !accountIds.length || accountIds.includes(e.transactionAccountId))
      .sort((a, b) => a.forDate.localeCompare(b.forDate) || a.createdOn.localeCompare(b.createdOn));
  }

  // Conversion into the reader's base currency; an amount without a rate is left out and the total marked.
  function converter(ctx, groupId) {
    const base = s.preferences[ctx.me.id]?.baseCurrency || 'USD';
    const rate = (code) => s.rates.rates.find((r) => r.currencyCode === code)?.rateToUsd;
    const codeOf = (e) => currencyOf(inGroup(s.accounts, groupId, e.transactionAccountId))?.code;
    return {
      base,
      codeOf,
      toBase(e) {
        const code = codeOf(e);
        if (code === base) return e.amount;
        const from = rate(code);
        const to = rate(base);
        return from > 0 && to > 0 ? (e.amount / from) * to : undefined;
      },
    };
  }

  // `part` is the share of an event's amount that the total takes (a tag's: split between the
  // event's tags, as in the tag report).
  function total(events, money, part = () => 1) {
    let sum = 0;
    let partial = false;
    for (const e of events) {
      const v = money.toBase(e);
      if (v === undefined) partial = true;
      else sum += v * part(e);
    }
    return { sum, partial };
  }
  const totalText = (f, t, base) => f.amount(t.sum, base) + (t.partial ? ' *' : '');
  const accountName = (groupId, id) => inGroup(s.accounts, groupId, id)?.name ?? '';
  const memberName = (id) => store.userById(id)?.name || store.userById(id)?.email || '';
  const rangeText = (f, q) => `${f.day(q.from)} – ${f.day(q.to)}`;

  function sendPdf(ctx, bytes) {
    ctx.res.writeHead(200, { 'content-type': 'application/pdf', 'content-length': bytes.length });
    ctx.res.end(bytes);
    return ctx.answered;
  }

  function partialNote(page, totals) {
    if (totals.some((t) => t.partial)) page.note('* Some amounts have no exchange rate and are not in this total.');
  }

  route('GET', '/groups/:groupId/reporting/events/pdf', async (ctx, p) => {
    member(ctx, p.groupId);
    const q = reportQuery(ctx, p.groupId, { accountKey: 'accountId' });
    const group = store.group(p.groupId);
    const f = new Formats(q.locale);
    const money = converter(ctx, p.groupId);
    const events = eventsIn(ctx, p.groupId, q);
    const bytes = await renderPdf({ title: `Events report — ${group.name}`, subtitle: rangeText(f, q) }, (page) => {
      if (!events.length) { page.heading('No events'); return; }
      const days = [...new Set(events.map((e) => e.forDate))];
      const totals = [];
      for (const day of days) {
        const ofDay = events.filter((e) => e.forDate === day);
        const t = total(ofDay, money);
        totals.push(t);
        page.heading(`${f.day(day)} — ${totalText(f, t, money.base)}`);
        for (const e of ofDay) {
          page.line(`${e.subject} · ${accountName(p.groupId, e.transactionAccountId)}${e.isHidden ? ' (hidden)' : ''}`, f.amount(e.amount, money.codeOf(e)));
        }
      }
      const out = total(events.filter((e) => e.amount < 0), money);
      const inc = total(events.filter((e) => e.amount > 0), money);
      page.heading(`Totals in ${money.base}`);
      page.line('Spending', totalText(f, out, money.base));
      page.line('Income', totalText(f, inc, money.base));
      page.line('Balance', totalText(f, { sum: out.sum + inc.sum, partial: out.partial || inc.partial }, money.base));
      partialNote(page, [...totals, out, inc]);
    });
    return sendPdf(ctx, bytes);
  });

  route('GET', '/groups/:groupId/reporting/insights/pdf', async (ctx, p) => {
    member(ctx, p.groupId);
    const q = reportQuery(ctx, p.groupId, { accountKey: 'accountId' });
    const group = store.group(p.groupId);
    const f = new Formats(q.locale);
    const money = converter(ctx, p.groupId);
    const events = eventsIn(ctx, p.groupId, q);
    const bytes = await renderPdf({ title: `Insights report — ${group.name}`, subtitle: rangeText(f, q) }, (page) => {
      if (!events.length) { page.heading('No events'); return; }
      const sums = [];
      const section = (title, keyOf, nameOf, part) => {
        page.heading(title);
        const keys = [...new Set(events.flatMap(keyOf))];
        for (const key of keys) {
          const t = total(events.filter((e) => keyOf(e).includes(key)), money, part);
          sums.push(t);
          page.line(nameOf(key), totalText(f, t, money.base));
        }
      };
      section('By tag', (e) => (e.tags.length ? e.tags : ['']), (id) => inGroup(s.tags, p.groupId, id)?.name || 'Untagged', tagShare);
      section('By week', (e) => [weekStart(e.forDate)], (day) => `Week of ${f.day(day)}`);
      section('By account', (e) => [e.transactionAccountId], (id) => accountName(p.groupId, id));
      partialNote(page, sums);
    });
    return sendPdf(ctx, bytes);
  });

  route('GET', '/groups/:groupId/reporting/tags/:tagId/pdf', async (ctx, p) => {
    member(ctx, p.groupId);
    const tag = inGroup(s.tags, p.groupId, p.tagId);
    if (!tag) throw notFound('No such tag.');
    const q = reportQuery(ctx, p.groupId, { accountKey: 'accountIds' });
    const group = store.group(p.groupId);
    const f = new Formats(q.locale);
    const money = converter(ctx, p.groupId);
    const events = eventsIn(ctx, p.groupId, q).filter((e) => e.tags.includes(tag.id));
    const bytes = await renderPdf({ title: `Tag report — ${tag.name} — ${group.name}`, subtitle: rangeText(f, q) }, (page) => {
      if (!events.length) { page.heading('No events'); return; }
      const all = total(events, money, tagShare);
      page.heading('Total');
      page.line(tag.name, totalText(f, all, money.base));
      const spending = events.filter((e) => e.amount < 0);
      const days = Math.round((Date.parse(q.to) - Date.parse(q.from)) / 86400000) + 1;
      const spent = total(spending, money, tagShare);
      page.line('Daily spend', totalText(f, { sum: spent.sum / days, partial: spent.partial }, money.base));
      page.heading("Members' shares");
      for (const userId of [...new Set(spending.map((e) => e.userId))]) {
        const t = total(spending.filter((e) => e.userId === userId), money, tagShare);
        page.line(memberName(userId), `${totalText(f, t, money.base)} · ${f.percent(spent.sum ? t.sum / spent.sum : 0)}`);
      }
      page.heading('Top events');
      const top = [...events].sort((a, b) => Math.abs(money.toBase(b) ?? 0) - Math.abs(money.toBase(a) ?? 0)).slice(0, 10);
      for (const e of top) page.line(`${f.day(e.forDate)} · ${e.subject}`, f.amount(e.amount, money.codeOf(e)));
      partialNote(page, [all, spent]);
    });
    return sendPdf(ctx, bytes);
  });

  // Monday of the day's week, as a wire day.
  function weekStart(day) {
    const d = new Date(`${day}T00:00:00Z`);
    d.setUTCDate(d.getUTCDate() - ((d.getUTCDay() + 6) % 7));
    return d.toISOString().slice(0, 10);
  }
}

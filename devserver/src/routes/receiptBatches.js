// The events saved from one scanned receipt, read back and deleted together. A batch is
// the set of events carrying the scan's id; it lives in one group.
import { notFound } from '../http.js';
import { A, visibleTo } from '../rules.js';

export default function register(route, h) {
  const {
    s, currencyOf, eventsOfScan, eventsOut, eventsChanged, inGroup, isMember, mayModify, removeEvents,
  } = h;

  // The batch's events that the caller may see, in the service's order, its group, and whether
  // they are all of the batch (another member's hidden events are not). An unknown scan is 404,
  // and so is one of a group the caller is not in: nobody outside a group can tell which of its
  // receipts exist.
  function batch(ctx, scanId) {
    const all = eventsOfScan(scanId);
    const groupId = all[0]?.groupId;
    // Every event of one scan was saved into one group; anything else is not shown.
    if (!all.length || all.some((e) => e.groupId !== groupId) || !isMember(ctx, groupId)) throw notFound('No such receipt scan.');
    const events = all.filter(visibleTo(ctx.me.id));
    if (!events.length) throw notFound('No such receipt scan.');
    return { groupId, events, whole: events.length === all.length };
  }

  // The receipt's currency: the one stored with the scan, else the one currency its events'
  // accounts share. Per-event receipt amounts are the stored ones, else the event's own amount,
  // signed as it is (an expense below zero), when its account is in the receipt's currency. The
  // total is the one printed on the receipt as it was read, stored with the scan; when none was
  // read, none is given, since a sum of the events is not what the receipt says. It goes only to
  // a caller who sees the whole batch: with lines hidden from them, the total less what they see
  // would tell what the hidden lines cost.
  function receipt(events, whole) {
    const codeOf = (e) => currencyOf(inGroup(s.accounts, e.groupId, e.transactionAccountId))?.code;
    const stored = events.find((e) => typeof e.receiptCurrencyCode === 'string')?.receiptCurrencyCode;
    const codes = new Set(events.map(codeOf));
    const currencyCode = stored ?? (codes.size === 1 ? [...codes][0] : undefined);
    const receiptAmounts = {};
    for (const e of events) {
      if (typeof e.receiptAmount === 'number') receiptAmounts[e.id] = e.receiptAmount;
      else if (currencyCode && codeOf(e) === currencyCode) receiptAmounts[e.id] = e.amount;
    }
    if (!whole) return { currencyCode, receiptAmounts };
    const receiptTotal = events.find((e) => typeof e.receiptTotal === 'number')?.receiptTotal;
    return { currencyCode, receiptTotal, receiptAmounts };
  }

  route('GET', '/receipt-scans/:scanId/events', (ctx, p) => {
    const { groupId, events, whole } = batch(ctx, p.scanId);
    const { currencyCode, receiptTotal, receiptAmounts } = receipt(events, whole);
    const out = { scanId: p.scanId, groupId, events: eventsOut(events) };
    if (currencyCode !== undefined) out.currencyCode = currencyCode;
    if (receiptTotal !== undefined) out.receiptTotal = receiptTotal;
    out.receiptAmounts = receiptAmounts;
    return out;
  });

  // All or nothing: one event the caller may not change keeps the whole batch.
  route('DELETE', '/receipt-scans/:scanId/events', (ctx, p) => {
    const { groupId, events } = batch(ctx, p.scanId);
    for (const e of events) mayModify(ctx, groupId, e.userId);
    removeEvents(events);
    eventsChanged(ctx, groupId, A.eventsDeleted, events, (count) => ({ count }));
    return { scanId: p.scanId, deletedEventIds: events.map((e) => e.id) };
  });
}

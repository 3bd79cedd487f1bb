// The benchmarks' data: the demo seed with Household's events repeated up to a count (fresh ids,
// the same days) and, when asked, more accounts in Household and subjects and notes of their own.
import { randomUUID } from 'node:crypto';
import { seed, demoUser, ANNA, BEN } from '../test/helpers.js';

export const home = seed.groups.find((g) => g.name === 'Household');
export const homeEvents = seed.events.filter((e) => e.groupId === home.id);
export const homeDays = homeEvents.map((e) => e.forDate).sort();
// The widest range a chart may ask for: ten years up to the demo data's last day (a query).
export const tenYears = (() => {
  const last = homeDays[homeDays.length - 1];
  const d = new Date(`${last}T00:00:00Z`);
  d.setUTCFullYear(d.getUTCFullYear() - 10);
  d.setUTCDate(d.getUTCDate() + 1);
  return `from=${d.toISOString().slice(0, 10)}&to=${last}`;
})();

// The seed with `events` Household events (at least the demo ones) and `accounts` more accounts,
// each a copy of one of Household's own (its currency) under a new name. The repeated events are
// shared out among all of Household's accounts, each keeping the currency of the one it copies.
// With `distinct`, each repeated event has a subject and notes of its own, as a member's own
// records mostly have, rather than one of the demo's few; with `notes`, notes of its own that
// many characters long (words of a shopping diary, some with accents).
export function seedWith({
  events: count, accounts: extra = 0, distinct = false, notes = 0,
}) {
  const own = seed.accounts.filter((a) => a.groupId === home.id);
  const added = Array.from({ length: extra }, (_, i) => ({ ...own[i % own.length], id: randomUUID(), name: `Account ${i + 1}` }));
  const sameCurrency = new Map(own.map((a) => [a.id, [a, ...added.filter((x) => x.currencyId === a.currencyId)]]));
  const events = seed.events.filter((e) => e.groupId !== home.id);
  for (let i = 0; i < Math.max(count, homeEvents.length); i += 1) {
    const e = homeEvents[i % homeEvents.length];
    if (i < homeEvents.length) {
      events.push(e);
      continue;
    }
    const choices = sameCurrency.get(e.transactionAccountId) ?? [{ id: e.transactionAccountId }];
    const own = distinct ? { subject: `${e.subject} ${i}`, notes: `Note ${i} on ${e.subject}` } : {};
    if (notes) own.notes = longNotes(i, notes);
    events.push({
      ...e, id: randomUUID(), tags: [...e.tags], transactionAccountId: choices[i % choices.length].id, ...own,
    });
  }
  return { ...seed, accounts: [...seed.accounts, ...added], events };
}

const DIARY = ('Bought bread, milk and apples at the market; the café on the corner had Größe L cups. '
  + 'Split with the flatmates, paid by card, receipt kept in the drawer. Crème fraîche was on offer, '
  + 'so two of those; the bakery was closed on Sunday. ').repeat(4);

// Notes of their own for the i-th event, `length` characters long.
function longNotes(i, length) {
  let text = `Note ${i}: `;
  while (text.length < length) text += DIARY.slice((i * 7) % 97);
  return text.slice(0, length);
}

// Household's budgets topped up to 100: two in three over the whole history, the rest monthly;
// some individual (Anna's or Ben's), some narrowed to an account or to one or two tags. None
// near its warning level, so that no save notifies.
export function hundredBudgets() {
  const annaId = demoUser(ANNA).id;
  const benId = demoUser(BEN).id;
  const accounts = seed.accounts.filter((a) => a.groupId === home.id && !a.archived);
  const homeTags = seed.tags.filter((t) => t.groupId === home.id);
  const own = seed.limits.filter((l) => l.groupId === home.id);
  const more = Array.from({ length: 100 - own.length }, (_, i) => {
    const variant = i % 6;
    const monthly = variant === 3 || variant === 5;
    return {
      id: randomUUID(), groupId: home.id, createdByUserId: i % 2 ? benId : annaId, createdOn: '2016-01-01T00:00:00Z', name: `Budget ${i + 1}`,
      amountLimit: 1e12, triggerPercentage: 80, startDate: monthly ? `2016-01-${String(1 + (i % 28)).padStart(2, '0')}` : '2016-01-01',
      endDate: monthly ? `2016-01-${String(1 + (i % 28)).padStart(2, '0')}` : '2030-12-31', scope: variant >= 4 ? 'individual' : 'group',
      type: monthly ? 'monthly' : 'fixed',
      transactionAccountIds: variant === 1 ? [accounts[i % accounts.length].id] : [],
      tagIds: variant === 2 || variant === 5 ? homeTags.slice(i % homeTags.length, (i % homeTags.length) + 1 + (i % 2)).map((t) => t.id) : [],
    };
  });
  return [...seed.limits, ...more];
}

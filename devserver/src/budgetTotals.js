// Each budget's spending in its current window, kept as a total per account of what the
// group's events spend in it (the rules are limits.js budgetTally's), so that reading the
// budgets costs budgets × accounts rather than a pass over the events. A budget is counted
// afresh, in one pass over the events of its window's days, when what its totals were counted
// for (its window, group and filters) is no longer what it is: a budget made or edited, a
// monthly window moved on (every read looks); and every budget when the lists are put back (the
// indexes are built afresh). Every add, edit and removal of an event adjusts the totals of the
// budgets it falls in, as it was and as it is. The figures are made from the totals at each
// read, at the accounts' currencies and the rates of that moment, so that a change of either
// needs no recount.
import {
  budgetTally, countBudgets, limitWindow, today,
} from './limits.js';
import { cents, sumAt } from './reporting.js';

// What a budget's totals are counted for: its group, its window on `on` and what its rules read.
function definitionOf(limit, on) {
  const { start, end } = limitWindow(limit, on);
  return JSON.stringify([limit.groupId, start, end, limit.scope, limit.createdByUserId, limit.transactionAccountIds, limit.tagIds]);
}

// How far a kept total may be from a fresh one: what adding and taking away in another order
// may round differently, relative to the total (and to one unit near zero).
const TOLERANCE = 1e-9;
const near = (a, b) => Math.abs(a - b) <= TOLERANCE * Math.max(1, Math.abs(b));

// The records of `list` by group.
function byGroup(list) {
  const out = new Map();
  for (const x of list) {
    const theirs = out.get(x.groupId);
    if (theirs) theirs.push(x); else out.set(x.groupId, [x]);
  }
  return out;
}

export class BudgetTotals {
  // `eventsOfDays(groupId, from, to)`: the group's events of those days and maybe others, in
  // stored order (indexes.js).
  constructor(state, eventsOfDays) {
    this.state = state;
    this.eventsOfDays = eventsOfDays;
    this.kept = new WeakMap(); // budget record -> { definition, sums: account id -> Sum }
    const on = today();
    for (const [groupId, limits] of byGroup(this.limits())) this.count(groupId, limits, on);
  }

  limits() { return this.state.limits ?? []; }

  limitsOf(groupId) { return this.limits().filter((l) => l.groupId === groupId); }

  // Counts the budgets `limits` (of the group) afresh, in one pass over their days' events.
  count(groupId, limits, on) {
    if (!limits.length) return;
    const { tally, sums } = countBudgets(this.state, limits, on, (from, to) => this.eventsOfDays(groupId, from, to));
    for (const b of tally.budgets) this.kept.set(b.limit, { definition: definitionOf(b.limit, on), sums: sums.get(b) });
  }

  // The totals of the budgets `limits` (of the group) as of `on`, those not counted for what
  // they are now counted afresh first: a map from budget to its totals per account.
  current(groupId, limits, on = today()) {
    const stale = limits.filter((l) => this.kept.get(l)?.definition !== definitionOf(l, on));
    this.count(groupId, stale, on);
    return new Map(limits.map((l) => [l, this.kept.get(l).sums]));
  }

  // The figures of the budgets `limits` (all of the group): a map from budget id to figures.
  figures(groupId, limits) {
    const on = today();
    const sums = this.current(groupId, limits, on);
    const tally = budgetTally(this.state, limits, on);
    return new Map(tally.budgets.map((b) => [b.limit.id, tally.figures(b, sums.get(b.limit))]));
  }

  // A copy of the totals of each of the group's budgets as of `on`, as they are now: a map from
  // budget to its totals per account.
  copy(groupId, on = today()) {
    const out = new Map();
    for (const [limit, sums] of this.current(groupId, this.limitsOf(groupId), on)) {
      out.set(limit, new Map([...sums].map(([account, sum]) => [account, sum.copy()])));
    }
    return out;
  }

  // The kept budgets of the group that are counted for what they are today, ready to take
  // events: the tally over them and each one's totals; undefined when there is none. Totals
  // counted for something else are let go, to be counted afresh when next read.
  keptOf(groupId) {
    const on = today();
    const limits = [];
    for (const l of this.limitsOf(groupId)) {
      const kept = this.kept.get(l);
      if (!kept) continue;
      if (kept.definition === definitionOf(l, on)) limits.push(l);
      else this.kept.delete(l);
    }
    if (!limits.length) return undefined;
    const tally = budgetTally(this.state, limits, on);
    const sumsOf = new Map(tally.budgets.map((b) => [b, this.kept.get(b.limit).sums]));
    return { tally, sumsOf };
  }

  // Adds what `events` spend to the totals of the budgets they fall in (`sign` -1: takes it away).
  // The budgets are those of the moment `parts` (from `partsOf`) were made.
  static adjust(parts, sign) {
    for (const { kept: { tally, sumsOf }, events } of parts) {
      tally.addAll(events, (b, account, spent) => {
        const sum = sumAt(sumsOf.get(b), account);
        if (sign > 0) sum.addSum(spent); else sum.add(-spent.high).add(-spent.low);
      });
    }
  }

  // `events` by group, each with its group's kept budgets (groups without any left out).
  partsOf(events) {
    const parts = [];
    for (const [groupId, theirs] of byGroup(events)) {
      const kept = this.keptOf(groupId);
      if (kept) parts.push({ kept, events: theirs });
    }
    return parts;
  }

  // Events just stored.
  added(events) { BudgetTotals.adjust(this.partsOf(events), 1); }

  // Stored events just taken out.
  removed(events) { BudgetTotals.adjust(this.partsOf(events), -1); }

  // Before stored events' fields change in place: what they spend is taken out of the totals at
  // once, and what they spend once changed is added by the function returned, to be called right
  // after the change (before anything else reads the totals).
  changing(events) {
    const parts = this.partsOf(events);
    BudgetTotals.adjust(parts, -1);
    return () => BudgetTotals.adjust(parts, 1);
  }

  // ---- the tests' check ----

  // What differs between these totals and `fresh` ones (counted afresh from the same state), in
  // words. Only totals counted for what their budget is today are compared (the others are
  // counted afresh when next read): each total per account within TOLERANCE, and the figures
  // exactly, but for a spending whose fresh value sits on a half cent (or beyond the cents).
  differences(fresh) {
    const out = [];
    const on = today();
    for (const limit of this.limits()) {
      const kept = this.kept.get(limit);
      const anew = fresh.kept.get(limit);
      const definition = definitionOf(limit, on);
      if (kept?.definition !== definition || anew?.definition !== definition) continue;
      const what = `budget ${limit.id}`;
      for (const account of new Set([...kept.sums.keys(), ...anew.sums.keys()])) {
        const k = kept.sums.get(account)?.value ?? 0;
        const f = anew.sums.get(account)?.value ?? 0;
        if (!near(k, f)) out.push(`${what}, account ${account}: ${k} kept, ${f} fresh`);
      }
      const tally = budgetTally(this.state, [limit], on);
      const [b] = tally.budgets;
      const a = tally.figures(b, kept.sums);
      const z = tally.figures(b, anew.sums);
      const spent = tally.spentOf(b, anew.sums);
      const leeway = TOLERANCE * Math.max(1, Math.abs(spent));
      const onHalfCent = cents(spent - leeway) !== cents(spent + leeway);
      if (a.currentSpending !== z.currentSpending ? !onHalfCent : JSON.stringify(a) !== JSON.stringify(z)) {
        out.push(`${what}: figures ${JSON.stringify(a)} kept, ${JSON.stringify(z)} fresh`);
      }
    }
    return out;
  }
}

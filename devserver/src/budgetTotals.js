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
import { EventKinds } from './eventKinds.js';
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
  const first = list[0]?.groupId;
  let one = true;
  for (let i = 1; one && i < list.length; i += 1) one = list[i].groupId === first;
  if (one) return new Map(list.length ? [[first, list]] : []);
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
    this.kept = new WeakMap(); // budget record -> { limit, definition, sums: account id -> Sum }
    this.kinds = new EventKinds();
    this.toldGroups = new Set(); // the groups some of whose events' kinds were told
    this.ready = new Map(); // group id -> its kept budgets made ready to take events (keptOf)
    const on = today();
    for (const [groupId, limits] of byGroup(this.limits())) this.count(groupId, limits, on);
  }

  limits() { return this.state.limits ?? []; }

  limitsOf(groupId) { return this.limits().filter((l) => l.groupId === groupId); }

  // Counts the budgets `limits` (of the group) afresh, in one pass over their days' events.
  count(groupId, limits, on) {
    if (!limits.length) return;
    this.toldGroups.add(groupId);
    const { tally, sums } = countBudgets(this.state, limits, on, (from, to) => this.eventsOfDays(groupId, from, to), this.kinds);
    for (const b of tally.budgets) this.kept.set(b.limit, { limit: b.limit, definition: definitionOf(b.limit, on), sums: sums.get(b) });
  }

  // The totals of the budgets `limits` (of the group) as of `on`, those not counted for what
  // they are now counted afresh first: a map from budget to its totals per account.
  current(groupId, limits, on = today()) {
    const stale = limits.filter((l) => this.kept.get(l)?.definition !== definitionOf(l, on));
    this.count(groupId, stale, on);
    return new Map(limits.map((l) => [l, this.kept.get(l).sums]));
  }

  // The figures of the budgets `limits` (all of the group), their amounts in the currency `code`
  // (each budget's own when left out): a map from budget id to figures.
  figures(groupId, limits, code = undefined) {
    const on = today();
    const sums = this.current(groupId, limits, on);
    const tally = budgetTally(this.state, limits, on);
    return new Map(tally.budgets.map((b) => [b.limit.id, tally.figures(b, sums.get(b.limit), code)]));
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
  // events: the tally over them, and for each kind of event (eventKinds.js) the totals its
  // events add to (found when first needed, and kept while these budgets are); undefined when
  // there is none. Totals counted for something else are let go, to be counted afresh when next
  // read.
  keptOf(groupId) {
    const on = today();
    const entries = [];
    for (const l of this.limitsOf(groupId)) {
      const kept = this.kept.get(l);
      if (!kept) continue;
      if (kept.definition === definitionOf(l, on)) entries.push(kept); else this.kept.delete(l);
    }
    if (!entries.length) return undefined;
    const was = this.ready.get(groupId);
    if (was?.on === on && was.entries.length === entries.length && was.entries.every((x, i) => x === entries[i])) return was;
    const tally = budgetTally(this.state, entries.map((x) => x.limit), on);
    const sumsOf = new Map(tally.budgets.map((b, i) => [b, entries[i].sums]));
    const numberOf = new Map(tally.budgets.map((b, i) => [b, i]));
    const targets = new WeakMap(); // kind -> the totals its events add to (a kind let go goes)
    // Kinds whose events add to the same totals share one list of them, so that a change of many
    // events adds to each total once (adjust): under budgets as long as the history, the kinds of
    // one member, account and tags on thousands of days fall in the same ones.
    const shared = new Map();
    const ready = {
      on,
      entries,
      tally,
      targetsOf: (k) => {
        let theirs = targets.get(k);
        if (!theirs) {
          const falling = tally.falling(k);
          const key = `${k.account}\u0000${falling.map((b) => numberOf.get(b)).join(',')}`;
          theirs = shared.get(key);
          if (!theirs) shared.set(key, theirs = falling.map((b) => sumAt(sumsOf.get(b), k.account)));
          targets.set(k, theirs);
        }
        return theirs;
      },
    };
    this.ready.set(groupId, ready);
    return ready;
  }

  // Adds what `events` spend as they are now to the totals of the budgets they fall in, or with
  // `sign` -1 takes away what they spent as they were last told (the same, unless they were
  // changed in place since). The budgets are those of the moment `parts` (partsOf) were made.
  // Events of days outside every window are passed over (most of a large change, where the
  // budgets are monthly): their kinds are not needed, and one kept from before a change is let go.
  adjust({ parts }, sign, kindOf = sign > 0 ? (e) => this.kinds.tell(e) : (e) => this.kinds.kindOf(e)) {
    for (const { groupId, kept, events } of parts) {
      this.toldGroups.add(groupId);
      const { within } = kept.tally;
      const counted = events.filter((e) => within(e.forDate));
      if (sign > 0 && counted.length < events.length) {
        for (const e of events) if (!within(e.forDate)) this.kinds.forget(e);
      }
      const byTargets = new Map(); // the totals some kinds add to -> what those kinds spend
      for (const [k, spent] of kept.tally.spentByKind(counted, kindOf)) {
        const targets = kept.targetsOf(k);
        if (!targets.length) continue;
        const total = byTargets.get(targets);
        if (total) total.addSum(spent); else byTargets.set(targets, spent);
      }
      for (const [targets, spent] of byTargets) {
        for (const sum of targets) {
          if (sign > 0) sum.addSum(spent); else sum.add(-spent.high).add(-spent.low);
        }
      }
    }
  }

  // `events` by group, each with its group's kept budgets; those of groups without any apart.
  partsOf(events) {
    const parts = [];
    const others = [];
    for (const [groupId, theirs] of byGroup(events)) {
      const kept = this.keptOf(groupId);
      if (kept) parts.push({ groupId, kept, events: theirs }); else others.push({ groupId, events: theirs });
    }
    return { parts, others };
  }

  // Events just stored.
  added(events) { this.adjust(this.partsOf(events), 1); }

  // Stored events just taken out. Their kinds are let go apart (forget), by whoever lets go of the
  // events (indexes.js unmap): after a large removal, a slice at a time.
  removed(events) { this.adjust(this.partsOf(events), -1); }

  // Lets go of the kind of an event no longer stored.
  forget(e) { this.kinds.forget(e); }

  // Stored events given back their stored fields in place (a failed write taken back), each with
  // a copy of it as it was (`before`): what the copies spent is taken away. A copy is of the kind
  // its event was last told to be of, when their fields agree: no kind is kept for a copy (else
  // one is found for it and let go at once).
  refilled(pairs) {
    const eventOf = new Map(pairs.map(({ record, before }) => [before, record]));
    const kindOf = (copy) => {
      const k = this.kinds.toldOf(eventOf.get(copy));
      return k && EventKinds.isOf(copy, k) ? k : this.kinds.kindOf(copy);
    };
    const copies = pairs.map((x) => x.before);
    this.adjust(this.partsOf(copies), -1, kindOf);
    for (const copy of copies) this.kinds.forget(copy);
  }

  // Before stored events' fields change in place: what they spend is taken out of the totals at
  // once, and what they spend once changed is added by the function returned, to be called right
  // after the change (before anything else reads the totals). The kinds of events of groups
  // without kept totals are let go: they are found afresh when next needed.
  changing(events) {
    const parts = this.partsOf(events);
    this.adjust(parts, -1);
    return () => {
      this.adjust(parts, 1);
      for (const { groupId, events: theirs } of parts.others) {
        if (this.toldGroups.has(groupId)) for (const e of theirs) this.kinds.forget(e);
      }
    };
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

// Each group's account balances and count of events (transfer legs left out), as each member
// sees them, kept as totals that every add, edit and removal of an event adjusts (indexes.js), so
// that the dashboard and the account list read them rather than go over every event. They are
// kept apart for the events hidden from no one and for each member's hidden ones: what a member
// sees is the first and their own added up.
import { round, Sum, sumAt } from './reporting.js';
import { isTransferLeg } from './rules.js';

// How far a kept total may be from a fresh one: what adding and taking away in another order
// may round differently, relative to the total (and to one unit near zero).
const TOLERANCE = 1e-9;
const near = (a, b) => Math.abs(a - b) <= TOLERANCE * Math.max(1, Math.abs(b));

// The totals of one set of events: account id -> Sum of their amounts, and how many are not
// transfer legs.
class Part {
  constructor() {
    this.balances = new Map();
    this.count = 0;
  }
}

export class SeenTotals {
  // `events`: every stored event.
  constructor(events) {
    this.groups = new Map(); // group id -> { shown: Part, hiddenBy: owner -> Part }
    this.adjust(events, 1);
  }

  // The part the event `e` counts in (made when `make`).
  partOf(e, make = false) {
    let group = this.groups.get(e.groupId);
    if (!group) {
      if (!make) return undefined;
      this.groups.set(e.groupId, group = { shown: new Part(), hiddenBy: new Map() });
    }
    if (!e.isHidden) return group.shown;
    let own = group.hiddenBy.get(e.userId);
    if (!own && make) group.hiddenBy.set(e.userId, own = new Part());
    return own;
  }

  // Adds what `events` hold as they are now (`sign` 1) or takes it away (-1).
  adjust(events, sign) {
    for (const e of events) {
      const part = this.partOf(e, true);
      sumAt(part.balances, e.transactionAccountId).add(sign * e.amount);
      if (!isTransferLeg(e)) part.count += sign;
    }
  }

  // Events just stored.
  added(events) { this.adjust(events, 1); }

  // Stored events just taken out.
  removed(events) { this.adjust(events, -1); }

  // Before stored events' fields change in place: what they hold is taken away at once, and what
  // they hold once changed is added by the function returned, to be called right after the change.
  // An event named twice is changed once.
  changing(events) {
    const those = [...new Set(events)];
    this.adjust(those, -1);
    return () => this.adjust(those, 1);
  }

  // The parts `viewer` sees of the group: those hidden from no one, and their own hidden ones.
  seenParts(groupId, viewer) {
    const group = this.groups.get(groupId);
    return [group?.shown, group?.hiddenBy.get(viewer)].filter(Boolean);
  }

  // The balances of the group's accounts as `viewer` sees them: a function of an account.
  balances(groupId, viewer) {
    const parts = this.seenParts(groupId, viewer);
    return (account) => {
      const sum = new Sum();
      for (const part of parts) {
        const own = part.balances.get(account.id);
        if (own) sum.addSum(own);
      }
      return round(sum.value);
    };
  }

  // How many of the group's events `viewer` sees, transfer legs left out.
  count(groupId, viewer) {
    return this.seenParts(groupId, viewer).reduce((n, part) => n + part.count, 0);
  }

  // ---- the tests' check ----

  // What differs between these totals and `fresh` ones (made afresh from the same events), in
  // words: each count exactly, each balance within TOLERANCE (a missing one is zero).
  differences(fresh) {
    const out = [];
    const partsOf = (totals) => {
      const parts = new Map();
      for (const [groupId, { shown, hiddenBy }] of totals.groups) {
        parts.set(`group ${groupId}`, shown);
        for (const [owner, part] of hiddenBy) parts.set(`group ${groupId}, hidden by ${owner}`, part);
      }
      return parts;
    };
    const kept = partsOf(this);
    const anew = partsOf(fresh);
    const none = new Part();
    for (const what of new Set([...kept.keys(), ...anew.keys()])) {
      const a = kept.get(what) ?? none;
      const b = anew.get(what) ?? none;
      if (a.count !== b.count) out.push(`${what}: ${a.count} events kept, ${b.count} fresh`);
      for (const account of new Set([...a.balances.keys(), ...b.balances.keys()])) {
        const x = a.balances.get(account)?.value ?? 0;
        const y = b.balances.get(account)?.value ?? 0;
        if (!near(x, y)) out.push(`${what}, account ${account}: balance ${x} kept, ${y} fresh`);
      }
    }
    return out;
  }
}

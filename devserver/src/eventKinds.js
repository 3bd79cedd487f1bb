// Kinds of events for counting budgets. A rule of budgetTally that reads more of an event than
// these values must have its kind made of that too.

// Where a kind is kept in the tree of EventKinds.
const KIND = Symbol('kind');

// What the rules of budgetTally (limits.js) read of an event, but for its amount: its group,
// day, member, hidden flag, whether it is a transfer leg, its account and its tags. Events alike
// in all of these are of one kind, one object shared by all of them, so that the rules look at a
// kind once however many events are of it: a hundred thousand events of a few hundred days,
// members, accounts and tags are of a few thousand kinds. A kind is found in a tree of these
// values, one level a value. Each event's kind is kept, so that its kind as it was before a
// change costs one look-up by the event; and each kind remembers the kind one of its events last
// became, which events changed alike (moved to one account, given one tag) become too. A kind
// counts the events kept as of it, and leaves the tree once none is: the days, tags and accounts
// that events leave behind (deleted, edited, or copies of events taken back after a failed write)
// are not kept for good.
export class EventKinds {
  constructor() {
    this.root = new Map();
    this.ofEvent = new WeakMap();
    this.size = 0; // the kinds in the tree
  }

  // Whether `e` is of kind k as it is now. What a change may well have changed is looked at
  // first: two ids that differ are told apart at their first character, two alike only at
  // their last.
  static isOf(e, k) {
    const tags = Array.isArray(e.tags) ? e.tags : [];
    if (tags.length !== k.tags.length || e.transactionAccountId !== k.account || e.forDate !== k.forDate
      || Boolean(e.isHidden) !== k.isHidden || Boolean(e.transferId || e.transferFromAccountId || e.transferToAccountId) !== k.transfer) return false;
    for (let i = 0; i < tags.length; i += 1) if (tags[i] !== k.tags[i]) return false;
    return e.groupId === k.groupId && e.userId === k.userId;
  }

  // The kind of `e` as it is now, kept as its kind.
  tell(e) {
    const was = this.ofEvent.get(e);
    if (was && EventKinds.isOf(e, was)) return was;
    let kind = was?.next;
    if (!kind || kind.gone || !EventKinds.isOf(e, kind)) {
      kind = this.find(valuesOf(e));
      if (was) was.next = kind;
    }
    this.ofEvent.set(e, kind);
    kind.events += 1;
    if (was) this.leave(was);
    return kind;
  }

  // The kind of these values (valuesOf, an array it keeps), made when it is the first.
  find(values) {
    let node = this.root;
    for (const value of values) {
      let next = node.get(value);
      if (!next) node.set(value, next = new Map());
      node = next;
    }
    let kind = node.get(KIND);
    if (!kind) {
      const [groupId, forDate, userId, isHidden, transfer, account, ...tags] = values;
      // `events`: how many events are kept as of it; `values`: where it is in the tree.
      kind = {
        groupId, forDate, userId, isHidden, transfer, account, tags, events: 0, values,
      };
      node.set(KIND, kind);
      this.size += 1;
    }
    return kind;
  }

  // The kind `e` was last told to be of (told now when it never was).
  kindOf(e) { return this.ofEvent.get(e) ?? this.tell(e); }

  // The kind `e` was last told to be of, if any (none is told now).
  toldOf(e) { return this.ofEvent.get(e); }

  // Lets go of the kind `e` was told to be of: it changed unseen, or it is stored no more.
  forget(e) {
    const was = this.ofEvent.get(e);
    if (!was) return;
    this.ofEvent.delete(e);
    this.leave(was);
  }

  // One event fewer of kind k: a kind of none leaves the tree, with the branches it alone held.
  leave(k) {
    k.events -= 1;
    if (k.events > 0) return;
    const { values } = k;
    const nodes = [this.root];
    for (const value of values) nodes.push(nodes[nodes.length - 1].get(value));
    nodes[values.length].delete(KIND);
    for (let i = values.length; i > 0 && !nodes[i].size; i -= 1) nodes[i - 1].delete(values[i - 1]);
    k.gone = true;
    k.next = undefined;
    this.size -= 1;
  }
}

// The values that make the kind of `e`, one level of the tree each.
function valuesOf(e) {
  return [
    e.groupId, e.forDate, e.userId, Boolean(e.isHidden), Boolean(e.transferId || e.transferFromAccountId || e.transferToAccountId),
    e.transactionAccountId, ...(Array.isArray(e.tags) ? e.tags : []),
  ];
}

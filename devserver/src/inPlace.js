// Which records of the long lists each change request may have changed in place (see the top of
// store.js). Records added to a list or taken out of it, and lists replaced whole, need no entry:
// every commit sees those by itself. An entry's `after` is looked at once the route's handler is
// done (also when it failed), so it finds the records as the handler left them; its `before`, for
// records that the change makes hard to find again, before the handler runs.
//
// A change route without an entry, or whose entry fails, marks every record of the long lists:
// the next write compares them all. A GET changes no record of a long list in place (it may add
// or drop records); the tests' check of every write against memory holds all of this to account.

// The lists that grow with use; every other part of the state is compared whole at each write.
export const LONG_LISTS = ['events', 'attachments', 'notifications', 'receiptScans'];
export const ALL = Symbol('all records of the long lists');
// The maps whose entries are looked at only when marked by key, by whoever changes one (the
// identity provider's records: adapter.js), however many there are.
export const KEYED_MAPS = ['identity'];

const NONE = {};
const after = (find) => ({ after: find });
const before = (find) => ({ before: find });
const where = (list, test) => (list ?? []).filter(test);
const body = (q) => (q.ctx.body && typeof q.ctx.body === 'object' ? q.ctx.body : {});
const ids = (list) => new Set(Array.isArray(list) ? list : []);

// Found through the store's indexes (indexes.js), not by a pass over every event or notification.
const eventsWithIds = (q, groupId, wanted) => [...wanted].flatMap((id) => q.indexes.eventsWithId(id)).filter((e) => e.groupId === groupId);
const groupEventsWhere = (q, test) => q.indexes.eventsOf(q.p.groupId).filter(test);
const myNotifications = (q) => q.indexes.notificationsOf(q.ctx.me.id);
const myScans = (q) => where(q.s.receiptScans, (x) => x.userId === q.ctx.me.id);
// The legs of every transfer that an event `id` of the group is a leg of: an older data file may
// hold two events of one id, and the route edits the one its caller sees, whichever that is.
function transfersOf(q, groupId, id) {
  const transfers = new Set(eventsWithIds(q, groupId, new Set([id])).map((e) => e.transferId).filter(Boolean));
  return [...transfers].flatMap((t) => q.indexes.legsOf(t).filter((e) => e.groupId === groupId));
}

const CHANGES = {
  'POST /transactions': NONE,
  'PUT /transactions': after((q) => eventsWithIds(q, body(q).groupId, new Set([body(q).id]))),
  'POST /groups/:groupId/transactions/bulkActions': after((q) => eventsWithIds(q, q.p.groupId, ids(body(q).transactionIds))),
  'DELETE /transactions/:id': NONE,
  'POST /transactions/transfer': NONE,
  'PUT /transactions/transfer': after((q) => transfersOf(q, body(q).groupId, body(q).debitId)),
  'POST /groups/:groupId/transactions/:eventId/attachments': NONE,
  'DELETE /groups/:groupId/transactions/:eventId/attachments/:attachmentId': NONE,
  'POST /users/me/export': NONE,
  'POST /groups': NONE,
  'PUT /groups/:groupId': NONE,
  'POST /groups/:groupId/leave': NONE,
  'DELETE /groups/:groupId/users/:userId': NONE,
  'PUT /groups/:groupId/users/:userId/role': NONE,
  'POST /groups/:groupId/invitations': NONE,
  // Withdrawing an invitation dismisses the invitee's notifications of it.
  'DELETE /groups/:groupId/invitations/:invitationId': after((q) => where(q.s.notifications, (n) => n.subjectEntityId === q.p.invitationId)),
  // A block withdraws the inviter's other invitations to the caller: the caller's notifications.
  'POST /invitations/:id/respond': after(myNotifications),
  'POST /groups/:groupId/tags': NONE,
  'PUT /groups/:groupId/tags': NONE,
  // The tag leaves every event of the group that has it; its only-tag events may get another (or
  // go: then they need no mark).
  'DELETE /groups/:groupId/tags/:tagId': before((q) => groupEventsWhere(q, (e) => e.tags?.includes(q.p.tagId)
    && (body(q).orphanStrategy !== 'delete' || e.tags.length > 1))),
  'POST /groups/:groupId/transactionAccounts': NONE,
  'PUT /groups/:groupId/transactionAccounts': NONE,
  'PUT /groups/:groupId/transactionAccounts/:accountId/archive': NONE,
  // The account's events may move to another account (or go: then they need no mark).
  'DELETE /groups/:groupId/transactionAccounts/:accountId': before((q) => (body(q).eventStrategy === 'delete' ? []
    : groupEventsWhere(q, (e) => e.transactionAccountId === q.p.accountId))),
  'POST /groups/:groupId/limits': NONE,
  'PUT /groups/:groupId/limits': NONE,
  'DELETE /groups/:groupId/limits/:limitId': NONE,
  'PATCH /notifications/:id/markSeen': after(myNotifications),
  'POST /notifications/:id/dismiss': after(myNotifications),
  'POST /notifications/dismissAll': after(myNotifications),
  'DELETE /receipt-scans/:scanId/events': NONE,
  'POST /receipt-scans/terms-accept': NONE,
  'POST /receipt-scans': after(myScans),
  'POST /receipt-scans/:scanId/commit': after(myScans),
  'PUT /receipt-scans/:scanId/events': after((q) => [
    ...q.indexes.eventsOfScan(q.p.scanId), ...where(q.s.receiptScans, (x) => x.id === q.p.scanId),
  ]),
  'DELETE /receipt-scans/:scanId': NONE,
  'POST /support/inquiry': NONE,
  'DELETE /users/me': NONE,
  'PUT /users/:userId/preferences': NONE,
  'POST /users/me/hints/:key/:action': NONE,
  'POST /users/me/accept-terms': NONE,
  'POST /users/me/initial-setup/currency': NONE,
  'POST /users/me/initial-setup/tags-complete': NONE,
};

// The routes ("METHOD /pattern") this file names.
export const ROUTES_WITH_CHANGES = Object.keys(CHANGES);

// Called as the request `ctx` of route `key` ("METHOD /pattern") with path parameters `p` starts,
// on the state of `store`; the function it returns, called once the handler is done, gives the records of
// the long lists the request may have changed in place, or ALL.
export function changesInPlace(key, ctx, p, store) {
  const entry = CHANGES[key];
  if (!entry) return () => ALL;
  const q = {
    ctx, p, s: store.state,
    get indexes() { return store.indexes; }, // rebuilt when a failed write puts memory back
  };
  let early;
  try {
    early = entry.before?.(q) ?? [];
  } catch {
    return () => ALL;
  }
  return () => {
    try {
      return [...early, ...(entry.after?.(q) ?? [])];
    } catch {
      return ALL;
    }
  };
}

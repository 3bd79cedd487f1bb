// The signed-in user's notifications.
import { notFound } from '../http.js';
import { limitSeenBy } from '../limits.js';
import { notificationDTO } from '../records.js';
import {
  MAX_PAGE_SIZE, A, intParam, newestFirst, visibleTo,
} from '../rules.js';

const isBudgetAction = (action) => action >= A.limitWarning && action <= A.limitDeleted;

export default function register(route, h) {
  const {
    hub, s, tell, eventsWithId, notificationsOf,
  } = h;

  // The user's notifications, less those about an event the user may not see (another
  // member's event that was hidden after the notice was made) or about another member's
  // individual budget (a shared budget made individual since).
  function myNotifications(ctx) {
    const seen = visibleTo(ctx.me.id);
    const hidden = (n) => eventsWithId(String(n.subjectEntityId), n.groupId).some((e) => !seen(e));
    const budgets = new Set(s.limits.filter((l) => !limitSeenBy(ctx.me.id)(l)).map((l) => `${l.groupId}/${l.id}`));
    return notificationsOf(ctx.me.id).filter((n) => !hidden(n)
      && !(isBudgetAction(n.action) && budgets.has(`${n.groupId}/${n.subjectEntityId}`)));
  }
  route('GET', '/notifications/paged', (ctx) => {
    const pageIndex = intParam(ctx.query, 'pageIndex');
    const pageSize = intParam(ctx.query, 'pageSize', { min: 1, max: MAX_PAGE_SIZE });
    return newestFirst(myNotifications(ctx).filter((n) => !n.isDismissed))
      .slice(pageIndex * pageSize, (pageIndex + 1) * pageSize).map(notificationDTO);
  });
  route('GET', '/notifications/count', (ctx) => ({ count: myNotifications(ctx).filter((n) => !n.seen && !n.isDismissed).length }));
  function ownNotification(ctx, id) {
    const n = myNotifications(ctx).find((x) => x.id === id);
    if (!n) throw notFound('No such notification.');
    return n;
  }
  route('PATCH', '/notifications/:id/markSeen', (ctx, p) => {
    const upto = ownNotification(ctx, p.id);
    const ordered = newestFirst(myNotifications(ctx));
    for (const n of ordered.slice(ordered.indexOf(upto))) n.seen = true;
    const notice = { action: A.notificationSeen, subjectEntityId: upto.id, groupId: '', actorUserId: ctx.me.id };
    tell(ctx, () => hub.publishToUser(ctx.me.id, 'change', notice, ctx.connectionId));
    return undefined;
  });
  route('POST', '/notifications/:id/dismiss', (ctx, p) => {
    const n = ownNotification(ctx, p.id);
    n.isDismissed = true;
    const notice = { action: A.notificationDismissed, subjectEntityId: n.id, groupId: n.groupId, actorUserId: ctx.me.id };
    tell(ctx, () => hub.publishToUser(ctx.me.id, 'change', notice, ctx.connectionId));
    return undefined;
  });
  route('POST', '/notifications/dismissAll', (ctx) => {
    for (const n of myNotifications(ctx)) n.isDismissed = true;
    const notice = { action: A.notificationDismissed, subjectEntityId: '', groupId: '', actorUserId: ctx.me.id };
    tell(ctx, () => hub.publishToUser(ctx.me.id, 'change', notice, ctx.connectionId));
    return undefined;
  });
}

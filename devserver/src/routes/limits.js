// A group's budgets: listed with the figures of their current window, created, changed and
// deleted as the member's role allows; an event save that lifts a budget over its warning
// level tells every member who may see the budget. An individual budget is its creator's alone.
import { HttpError, badRequest, notFound } from '../http.js';
import { Check, withinCharacters } from '../check.js';
import {
  A, MAX_ACCOUNTS_PER_GROUP, MAX_TAGS_PER_GROUP, now,
} from '../rules.js';
import {
  budgetTally, limitAudience, limitDTO, limitSeenBy, MAX_INDIVIDUAL_LIMITS_PER_GROUP, MAX_INDIVIDUAL_LIMITS_PER_MEMBER, MAX_LIMITS_PER_GROUP, today,
} from '../limits.js';
import { EventKinds } from '../eventKinds.js';
import { baseCurrencyOf } from '../reporting.js';

export const MIN_AMOUNT_LIMIT = 0.01;
const MAX_NAME_CHARACTERS = 100;

// A budget's name, kept trimmed and so counted trimmed, as the app counts the name it lets a
// member type.
function nameOf(c) {
  const name = c.value('name', false, (x) => typeof x === 'string', 'text')?.trim();
  if (name === '') return c.fail('name', '"name" must not be empty.');
  if (name !== undefined && !withinCharacters(name, MAX_NAME_CHARACTERS)) {
    return c.fail('name', `"name" must be at most ${MAX_NAME_CHARACTERS} characters.`);
  }
  return name;
}

export default function register(route, h) {
  const {
    s, changed, checkTags, editor, freshId, hub, inGroup, mayModify, member, store, tell,
  } = h;
  const limitsOf = (g) => s.limits.filter((l) => l.groupId === g);
  // A budget of the group that this member may see; another member's individual one is not found.
  function seenLimit(ctx, groupId, id) {
    const limit = inGroup(s.limits, groupId, id);
    if (!limit || !limitSeenBy(ctx.me.id)(limit)) throw notFound('No such budget.');
    return limit;
  }
  const notice = (limit) => ({ limitName: limit.name });
  // Checked before a budget of `scope` by `creatorId` is made, or before `budget` becomes one of
  // that scope: the room it goes into is not full (limits.js), else a 400 naming that room.
  function roomFor(ctx, groupId, scope, creatorId, budget) {
    const full = (message) => badRequest('too_many_limits', message);
    const others = limitsOf(groupId).filter((l) => l !== budget);
    if (others.length >= MAX_LIMITS_PER_GROUP) {
      // Members' individual budgets take room too, though no one else sees them.
      throw full(`A group can have at most ${MAX_LIMITS_PER_GROUP} budgets, counting the individual budgets that members keep for themselves.`);
    }
    if (scope !== 'individual') return;
    const individual = others.filter((l) => l.scope === 'individual');
    if (individual.filter((l) => l.createdByUserId === creatorId).length >= MAX_INDIVIDUAL_LIMITS_PER_MEMBER) {
      const whose = creatorId === ctx.me.id ? 'You have' : 'Its creator has';
      throw full(`${whose} ${MAX_INDIVIDUAL_LIMITS_PER_MEMBER} individual budgets in this group, as many as one member can have.`);
    }
    if (individual.length >= MAX_INDIVIDUAL_LIMITS_PER_GROUP) {
      throw full(`A group can have at most ${MAX_INDIVIDUAL_LIMITS_PER_GROUP} individual budgets; the rest of its ${MAX_LIMITS_PER_GROUP} are kept for shared budgets.`);
    }
  }
  // A budget made or edited is counted at once, in the request that changed it.
  const counted = (limit) => store.indexes.budgets.current(limit.groupId, [limit]);

  function limitRequest(ctx, groupId) {
    const c = new Check(ctx.body);
    const r = {
      id: c.text('id', { max: 64 }),
      groupId: c.text('groupId', { max: 64 }),
      name: nameOf(c),
      amountLimit: c.money('amountLimit', { positive: true }),
      triggerPercentage: c.number('triggerPercentage'),
      startDate: c.day('startDate'),
      endDate: c.day('endDate'),
      scope: c.oneOf('scope', ['group', 'individual']),
      type: c.oneOf('type', ['monthly', 'fixed']),
      transactionAccountIds: c.textList('transactionAccountIds', { max: MAX_ACCOUNTS_PER_GROUP }),
      tagIds: c.textList('tagIds', { max: MAX_TAGS_PER_GROUP }),
    };
    // A limit below a cent makes the share of it spent meaningless (or not a number at all).
    if (r.amountLimit !== undefined && r.amountLimit < MIN_AMOUNT_LIMIT) c.fail('amountLimit', `"amountLimit" must be at least ${MIN_AMOUNT_LIMIT}.`);
    if (r.triggerPercentage !== undefined && !(r.triggerPercentage >= 0 && r.triggerPercentage <= 100)) {
      c.fail('triggerPercentage', '"triggerPercentage" must be from 0 to 100.');
    }
    if (r.type === 'fixed' && r.startDate && r.endDate && r.endDate < r.startDate) {
      c.fail('endDate', '"endDate" must not be before "startDate".');
    }
    if (Array.isArray(r.transactionAccountIds) && r.transactionAccountIds.some((id) => !inGroup(s.accounts, groupId, id))) {
      c.fail('transactionAccountIds', '"transactionAccountIds" names accounts that are not in this group.');
    }
    if (Array.isArray(r.tagIds)) {
      try { checkTags(groupId, r.tagIds, 'tagIds'); } catch { c.fail('tagIds', '"tagIds" names tags that are not in this group.'); }
    }
    c.done();
    if (r.groupId !== groupId) throw badRequest('invalid_groupId', '"groupId" must be the group of the path.');
    if (r.type === 'monthly') r.endDate = r.startDate;
    r.transactionAccountIds = [...new Set(r.transactionAccountIds)];
    r.tagIds = [...new Set(r.tagIds)];
    return r;
  }
  // What a budget is made of; its amount is in the saver's base currency.
  const fields = (ctx, r) => ({
    currency: baseCurrencyOf(s, ctx.me.id), name: r.name, amountLimit: r.amountLimit, triggerPercentage: r.triggerPercentage, startDate: r.startDate, endDate: r.endDate,
    scope: r.scope, type: r.type, transactionAccountIds: r.transactionAccountIds, tagIds: r.tagIds,
  });

  route('GET', '/groups/:groupId/limits', (ctx, p) => {
    member(ctx, p.groupId);
    const limits = limitsOf(p.groupId).filter(limitSeenBy(ctx.me.id));
    const figures = h.limitFigures(p.groupId, limits, baseCurrencyOf(s, ctx.me.id));
    return limits.map((l) => limitDTO(l, figures.get(l.id)));
  });
  route('POST', '/groups/:groupId/limits', (ctx, p) => {
    editor(ctx, p.groupId);
    const r = limitRequest(ctx, p.groupId);
    roomFor(ctx, p.groupId, r.scope, ctx.me.id);
    const id = freshId(r.id);
    if (s.limits.some((l) => String(l.id).toLowerCase() === id)) throw new HttpError(409, 'conflict', 'A record with this id already exists.');
    const limit = { id, groupId: p.groupId, createdByUserId: ctx.me.id, createdOn: now(), ...fields(ctx, r) };
    s.limits.push(limit);
    counted(limit);
    changed(ctx, p.groupId, A.limitCreated, limit.id, notice(limit), { audience: limitAudience(limit) });
    return limit.id;
  });
  route('PUT', '/groups/:groupId/limits', (ctx, p) => {
    member(ctx, p.groupId);
    const id = ctx.body && typeof ctx.body === 'object' ? ctx.body.id : undefined;
    const limit = seenLimit(ctx, p.groupId, id);
    mayModify(ctx, p.groupId, limit.createdByUserId);
    const wasShared = !limitAudience(limit);
    const r = limitRequest(ctx, p.groupId);
    if (r.scope !== limit.scope) roomFor(ctx, p.groupId, r.scope, limit.createdByUserId, limit);
    Object.assign(limit, fields(ctx, r));
    counted(limit);
    const audience = limitAudience(limit);
    changed(ctx, p.groupId, A.limitUpdated, limit.id, notice(limit), { audience });
    if (wasShared && audience) {
      // Made individual: the others' lists drop it, as if it were deleted; nothing is notified.
      const others = store.memberIds(p.groupId).filter((userId) => !audience.includes(userId));
      const gone = { action: A.limitDeleted, subjectEntityId: limit.id, actorUserId: ctx.me.id };
      tell(ctx, () => hub.publishChange(p.groupId, gone, undefined, others));
    }
    return undefined;
  });
  route('DELETE', '/groups/:groupId/limits/:limitId', (ctx, p) => {
    member(ctx, p.groupId);
    const limit = seenLimit(ctx, p.groupId, p.limitId);
    mayModify(ctx, p.groupId, limit.createdByUserId);
    s.limits = s.limits.filter((l) => l !== limit);
    changed(ctx, p.groupId, A.limitDeleted, limit.id, notice(limit), { audience: limitAudience(limit) });
    return undefined;
  });

  // A member's individual budgets in the group (in every group, without `groupId`) go when the
  // member leaves it: nobody else could see, change or delete them, and they would keep room of
  // the group's.
  h.dropIndividualLimits = (userId, groupId) => {
    s.limits = s.limits.filter((l) => l.scope !== 'individual' || l.createdByUserId !== userId || (groupId !== undefined && l.groupId !== groupId));
  };

  // The figures of the budgets `limits` (all of the group), by budget id, from their kept totals,
  // their amounts in the viewer's base currency `code`.
  h.limitFigures = (groupId, limits, code) => store.indexes.budgets.figures(groupId, limits, code);

  // Called before an event change with the stored events it will edit or remove; what it gives
  // is called after the change with the events made or edited. A budget that crosses its warning
  // level notifies every member who may see it. Only a budget that one of these events falls in,
  // as it was or as it is, can cross: its figures before the change come from a copy of the kept
  // totals taken here, those after from the kept totals then.
  h.watchLimits = (ctx, groupId, changing = []) => {
    const on = today();
    const was = changing.map((e) => ({ ...e, tags: Array.isArray(e.tags) ? [...e.tags] : e.tags }));
    const before = store.indexes.budgets.copy(groupId, on);
    return (edited = []) => {
      const limits = limitsOf(groupId).filter((l) => before.has(l));
      if (!limits.length) return;
      const tally = budgetTally(s, limits, on);
      const touched = new Set();
      const kinds = new EventKinds();
      tally.addAll([...was, ...edited], (e) => kinds.kindOf(e), (b) => { touched.add(b); });
      if (!touched.size) return;
      const after = store.indexes.budgets.current(groupId, [...touched].map((b) => b.limit), on);
      for (const b of tally.budgets.filter((x) => touched.has(x))) {
        const l = b.limit;
        const old = tally.figures(b, before.get(l));
        const is = tally.figures(b, after.get(l));
        if (!is.isTriggered || (old.isTriggered && (old.currentPercentage >= 100 || is.currentPercentage < 100))) continue;
        const reached = is.currentPercentage >= 100;
        changed(ctx, groupId, reached ? A.limitReached : A.limitWarning, l.id, {
          limitName: l.name, percentage: String(Math.floor(is.currentPercentage)), currentSpending: is.currentSpending,
          amountLimit: l.amountLimit, currency: is.currency,
        }, { recipients: store.memberIds(groupId), audience: limitAudience(l) });
      }
    };
  };
}

// A group's tags and accounts, and the currencies.
import { badRequest, forbidden, notFound } from '../http.js';
import { Check } from '../check.js';
import { tagDTO, accountDTO, currencyDTO } from '../records.js';
import {
  TAG_KINDS, A, MAX_ACCOUNTS_PER_GROUP, MAX_TAGS_PER_GROUP, TOO_MANY_ACCOUNTS, TOO_MANY_TAGS, now,
} from '../rules.js';

export default function register(route, h) {
  const {
    accountsOf, admin, changed, editor, eventsOf, eventsOnAccount, freshId, groupAccount, isLastActiveAccount, mayModify, member, removeEvents, s, tagsOf,
  } = h;

  route('GET', '/groups/:groupId/tags', (ctx, p) => { member(ctx, p.groupId); return tagsOf(p.groupId).map(tagDTO); });
  function tagRequest(ctx, groupId) {
    const c = new Check(ctx.body);
    const id = c.text('id', { max: 64 });
    const bodyGroup = c.text('groupId', { max: 64 });
    const name = c.text('name', { nonEmpty: true, max: 100 });
    const icon = c.text('icon', { optional: true, max: 64 });
    const isPriorityIcon = c.bool('isPriorityIcon', { optional: true });
    const kind = c.oneOf('kind', TAG_KINDS, { optional: true });
    c.done();
    if (bodyGroup !== groupId) throw badRequest('invalid_groupId', '"groupId" must be the group of the path.');
    return { id, name: name.trim(), icon, isPriorityIcon, kind };
  }
  route('POST', '/groups/:groupId/tags', (ctx, p) => {
    editor(ctx, p.groupId);
    const r = tagRequest(ctx, p.groupId);
    if (tagsOf(p.groupId).length >= MAX_TAGS_PER_GROUP) throw badRequest('too_many_tags', TOO_MANY_TAGS);
    const tag = {
      id: freshId(r.id), groupId: p.groupId, name: r.name, createdOn: now(), createdByUserId: ctx.me.id,
      icon: r.icon, isPriorityIcon: r.isPriorityIcon ?? false, kind: r.kind ?? 'category',
    };
    if (tag.icon === undefined) delete tag.icon;
    s.tags.push(tag);
    changed(ctx, p.groupId, A.tagCreated, tag.id, { tagName: tag.name });
    return tag.id;
  });
  route('PUT', '/groups/:groupId/tags', (ctx, p) => {
    member(ctx, p.groupId);
    const r = tagRequest(ctx, p.groupId);
    const tag = tagsOf(p.groupId).find((t) => t.id === r.id);
    if (!tag) throw notFound('No such tag.');
    mayModify(ctx, p.groupId, tag.createdByUserId);
    tag.name = r.name;
    if (r.icon === undefined) delete tag.icon; else tag.icon = r.icon;
    if (r.isPriorityIcon !== undefined) tag.isPriorityIcon = r.isPriorityIcon;
    if (r.kind !== undefined) tag.kind = r.kind;
    changed(ctx, p.groupId, A.tagUpdated, tag.id, { tagName: tag.name });
    return undefined;
  });
  function groupTag(groupId, id) {
    const tag = tagsOf(groupId).find((t) => t.id === id);
    if (!tag) throw notFound('No such tag.');
    return tag;
  }
  const orphansOf = (tag) => eventsOf(tag.groupId).filter((e) => e.tags.length === 1 && e.tags[0] === tag.id);
  route('GET', '/groups/:groupId/tags/:tagId/deletePreCheck', (ctx, p) => {
    member(ctx, p.groupId);
    const n = orphansOf(groupTag(p.groupId, p.tagId)).length;
    return { orphanedEventCount: n, hasOrphanedEvents: n > 0 };
  });
  route('DELETE', '/groups/:groupId/tags/:tagId', (ctx, p) => {
    const r = member(ctx, p.groupId);
    const tag = groupTag(p.groupId, p.tagId);
    mayModify(ctx, p.groupId, tag.createdByUserId);
    const c = new Check(ctx.body);
    const id = c.text('id', { max: 64 });
    const bodyGroup = c.text('groupId', { max: 64 });
    const strategy = c.oneOf('orphanStrategy', ['move', 'delete']);
    const target = c.text('moveToTagId', { optional: true, max: 64 });
    c.done();
    if (id !== tag.id || bodyGroup !== p.groupId) throw badRequest('invalid_id', '"id" and "groupId" must match the path.');
    // One pass over the group's events: those with the tag, and of them those it is the only tag of.
    const tagged = eventsOf(p.groupId).filter((e) => e.tags.includes(tag.id));
    const orphans = tagged.filter((e) => e.tags.length === 1);
    // Deleting or re-tagging other members' events is an admin's decision, as for accounts.
    if (r !== 'admin' && orphans.some((e) => e.userId !== ctx.me.id)) {
      throw forbidden('Only a group admin can delete a tag that is the only tag of other members\u2019 events.');
    }
    const moving = orphans.length && strategy === 'move';
    if (moving) {
      if (!target || target === tag.id || !tagsOf(p.groupId).some((t) => t.id === target)) {
        throw badRequest('invalid_moveToTagId', '"moveToTagId" must name another tag of this group.');
      }
    } else if (orphans.length) {
      removeEvents(orphans);
    }
    // The tag leaves every event that has it (and is left); one it was the only tag of gets the
    // other one.
    const edited = moving || !orphans.length ? tagged : tagged.filter((e) => e.tags.length > 1);
    h.editEvents(edited, () => {
      for (const e of edited) e.tags = moving && e.tags.length === 1 ? [target] : e.tags.filter((t) => t !== tag.id);
    }, { stayPut: true });
    s.tags = s.tags.filter((t) => t !== tag);
    changed(ctx, p.groupId, A.tagDeleted, tag.id, { tagName: tag.name });
    return undefined;
  });


  route('GET', '/groups/:groupId/transactionAccounts', (ctx, p) => {
    member(ctx, p.groupId);
    const balanceOf = h.balancesOf(p.groupId, ctx.me.id);
    return accountsOf(p.groupId).map((a) => accountDTO(a, balanceOf(a)));
  });
  function accountRequest(ctx, groupId) {
    const c = new Check(ctx.body);
    const id = c.text('id', { max: 64 });
    const bodyGroup = c.text('groupId', { max: 64 });
    const currencyId = c.text('currencyId', { optional: true, max: 64 });
    const name = c.text('name', { nonEmpty: true, max: 100 });
    const description = c.text('description', { max: 1000 });
    c.done();
    if (bodyGroup !== groupId) throw badRequest('invalid_groupId', '"groupId" must be the group of the path.');
    if (currencyId !== undefined && !s.currencies.some((x) => x.id === currencyId)) throw badRequest('invalid_currencyId', 'Unknown currency.');
    return { id, currencyId, name: name.trim(), description };
  }
  function groupAccountOr404(groupId, id) {
    const a = accountsOf(groupId).find((x) => x.id === id);
    if (!a) throw notFound('No such account.');
    return a;
  }
  function mayEditAccount(ctx, a) {
    mayModify(ctx, a.groupId, a.createdByUserId);
  }
  route('POST', '/groups/:groupId/transactionAccounts', (ctx, p) => {
    editor(ctx, p.groupId);
    const r = accountRequest(ctx, p.groupId);
    if (accountsOf(p.groupId).length >= MAX_ACCOUNTS_PER_GROUP) throw badRequest('too_many_accounts', TOO_MANY_ACCOUNTS);
    const a = {
      id: freshId(r.id), groupId: p.groupId, currencyId: r.currencyId, name: r.name, description: r.description,
      createdOn: now(), createdByUserId: ctx.me.id, rating: 0, archived: false,
    };
    if (a.currencyId === undefined) delete a.currencyId;
    s.accounts.push(a);
    changed(ctx, p.groupId, A.accountCreated, a.id, { accountName: a.name });
    return a.id;
  });
  route('PUT', '/groups/:groupId/transactionAccounts', (ctx, p) => {
    member(ctx, p.groupId);
    const r = accountRequest(ctx, p.groupId);
    const a = groupAccountOr404(p.groupId, r.id);
    mayEditAccount(ctx, a);
    Object.assign(a, { name: r.name, description: r.description });
    if (r.currencyId === undefined) delete a.currencyId; else a.currencyId = r.currencyId;
    changed(ctx, p.groupId, A.accountUpdated, a.id, { accountName: a.name });
    return undefined;
  });
  route('PUT', '/groups/:groupId/transactionAccounts/:accountId/archive', (ctx, p) => {
    member(ctx, p.groupId);
    const a = groupAccountOr404(p.groupId, p.accountId);
    mayEditAccount(ctx, a);
    const c = new Check(ctx.body);
    const id = c.text('id', { max: 64 });
    const bodyGroup = c.text('groupId', { max: 64 });
    const archived = c.bool('archived');
    c.done();
    if (id !== a.id || bodyGroup !== p.groupId) throw badRequest('invalid_id', '"id" and "groupId" must match the path.');
    if (archived && isLastActiveAccount(a)) throw badRequest('last_active_account', 'A group must keep at least one active account.');
    a.archived = archived;
    changed(ctx, p.groupId, A.accountUpdated, a.id, { accountName: a.name });
    return undefined;
  });
  // Another member's events need an admin to delete their account; an admin
  // needs nobody, so the flag is only set for the others.
  function accountPreCheck(ctx, a, callerRole, events = eventsOnAccount(a)) {
    const foreign = events.filter((e) => e.userId !== ctx.me.id).length;
    return {
      eventCount: events.length, foreignEventCount: foreign, requiresAdmin: foreign > 0 && callerRole !== 'admin',
      hasEvents: events.length > 0, isLastActiveAccount: isLastActiveAccount(a),
    };
  }
  route('GET', '/groups/:groupId/transactionAccounts/:accountId/deletePreCheck', (ctx, p) => {
    const r = member(ctx, p.groupId);
    return accountPreCheck(ctx, groupAccountOr404(p.groupId, p.accountId), r);
  });
  route('DELETE', '/groups/:groupId/transactionAccounts/:accountId', (ctx, p) => {
    const r = member(ctx, p.groupId);
    const a = groupAccountOr404(p.groupId, p.accountId);
    mayEditAccount(ctx, a);
    const c = new Check(ctx.body);
    const id = c.text('id', { max: 64 });
    const bodyGroup = c.text('groupId', { max: 64 });
    const strategy = c.oneOf('eventStrategy', ['move', 'delete']);
    const target = c.text('moveToAccountId', { optional: true, max: 64 });
    c.done();
    if (id !== a.id || bodyGroup !== p.groupId) throw badRequest('invalid_id', '"id" and "groupId" must match the path.');
    const events = eventsOnAccount(a);
    const pre = accountPreCheck(ctx, a, r, events);
    if (pre.isLastActiveAccount) throw badRequest('last_active_account', 'A group must keep at least one active account.');
    if (pre.requiresAdmin) throw forbidden('Only a group admin can delete an account holding other members\u2019 events.');
    if (events.length && strategy === 'move') {
      // Any currency will do, but it must be another active account of this group.
      const to = accountsOf(p.groupId).find((x) => x.id === target);
      if (!target || target === a.id || !to || to.archived) {
        throw badRequest('invalid_moveToAccountId', '"moveToAccountId" must name another active account of this group.');
      }
      h.editEvents(events, () => { for (const e of events) e.transactionAccountId = target; }, { stayPut: true });
    } else if (events.length) {
      removeEvents(events);
    }
    s.accounts = s.accounts.filter((x) => x !== a);
    changed(ctx, p.groupId, A.accountDeleted, a.id, { accountName: a.name });
    return undefined;
  });


  route('GET', '/currencies', () => s.currencies.map(currencyDTO));
  route('GET', '/currencies/currentRates', () => ({
    fetchedOn: s.rates.fetchedOn, rates: s.rates.rates.map((r) => ({ currencyCode: r.currencyCode, rateToUsd: r.rateToUsd })),
  }));
}

// The REST API: every request needs a valid access token; group paths check membership
// and the member's role (admin, contributor, observer) on every call.
import { randomUUID } from 'node:crypto';
import {
  HttpError, ValidationError, badRequest, forbidden, notFound, sendJSON, sendEmpty, sendError,
  readJSON, readBody, parseMultipart, bearerToken, MAX_UPLOAD_BYTES,
} from './http.js';
import { Check, isDay } from './check.js';
import {
  userDTO, groupDTO, groupUserDTO, tagDTO, accountDTO, currencyDTO, eventDTO, attachmentDTO, transactionFullDTO,
  invitationDTO, notificationDTO, preferencesDTO, PREFERENCE_FIELDS,
} from './records.js';

const ROLES = ['admin', 'contributor', 'observer'];
const TAG_KINDS = ['category', 'shop', 'place'];
const HINT_ACTIONS = ['seen', 'expanded', 'dismiss'];
const MAX_PAGE_SIZE = 500;
const PHOTO_TYPES = ['image/jpeg', 'image/png', 'image/heic', 'image/webp'];

// Action codes of change notices and notifications.
const A = {
  eventCreated: 100, eventUpdated: 101, eventDeleted: 102,
  tagCreated: 200, tagUpdated: 201, tagDeleted: 202,
  accountCreated: 300, accountUpdated: 301, accountDeleted: 302,
  invited: 400, invitationAccepted: 401, invitationDeclined: 402, memberJoined: 404, roleChanged: 405,
  groupRenamed: 406, memberRemoved: 407, memberLeft: 408,
  notificationDismissed: 600, notificationSeen: 602, notificationsWithdrawn: 603,
};

// Paths of features that come later: answered 501.
const NOT_YET = [
  /^\/users\/[^/]+\/dashboard$/, /^\/users\/me\/export(\/groups)?$/, /^\/support\/inquiry$/,
  /^\/groups\/[^/]+\/reporting(\/.*)?$/, /^\/groups\/[^/]+\/calendar$/, /^\/groups\/[^/]+\/limits(\/[^/]+)?$/,
  /^\/groups\/[^/]+\/transactions\/predictions\/today$/, /^\/groups\/[^/]+\/transactions\/bulkActions$/,
  /^\/groups\/[^/]+\/subjectSuggestions$/, /^\/groups\/[^/]+\/tagFlavours$/, /^\/receipt-scans(\/.*)?$/,
];

const now = () => new Date().toISOString().replace(/\.\d{3}Z$/, 'Z');
// Oldest first; the sort is stable, so records of the same moment keep the order they were made in.
const byDate = (a, b) => a.forDate.localeCompare(b.forDate) || a.createdOn.localeCompare(b.createdOn);

function intParam(query, key, { min = 0, max = Number.MAX_SAFE_INTEGER, fallback } = {}) {
  const raw = query.get(key);
  if (raw === null) {
    if (fallback !== undefined) return fallback;
    throw badRequest(`invalid_${key}`, `The query value "${key}" is required.`);
  }
  if (!/^\d+$/.test(raw) || Number(raw) < min || Number(raw) > max) {
    throw badRequest(`invalid_${key}`, `The query value "${key}" must be a whole number from ${min} to ${max}.`);
  }
  return Number(raw);
}

export function createApi({ store, hub, authenticate, log = () => {} }) {
  const s = store.state;
  const routes = [];
  const route = (method, pattern, handler, { rawBody = false } = {}) => {
    const names = [];
    const re = new RegExp(`^${pattern.replace(/:(\w+)/g, (_, n) => { names.push(n); return '([^/]+)'; })}$`);
    routes.push({ method, re, names, handler, rawBody });
  };

  // ---- lookups and rules ----
  const user = (id) => store.userById(id);
  const accountsOf = (g) => s.accounts.filter((a) => a.groupId === g);
  const tagsOf = (g) => s.tags.filter((t) => t.groupId === g);
  const eventsOf = (g) => s.events.filter((e) => e.groupId === g);
  const attachmentsOf = (eventId) => s.attachments.filter((a) => a.eventId === eventId);
  const eventOut = (e) => eventDTO(e, attachmentsOf(e.id));
  const currencyOf = (account) => s.currencies.find((c) => c.id === account?.currencyId);

  function role(groupId, userId) {
    return store.membership(groupId, userId)?.role;
  }

  // Membership of the group named in the path; a stranger gets 403 whether or not it exists.
  function member(ctx, groupId) {
    const r = role(groupId, ctx.me.id);
    if (!ROLES.includes(r) || !store.group(groupId)) throw forbidden('You are not a member of this group.');
    return r;
  }
  function editor(ctx, groupId) {
    const r = member(ctx, groupId);
    if (r === 'observer') throw forbidden("You're an observer in this group — viewing only.");
    return r;
  }
  function admin(ctx, groupId) {
    const r = member(ctx, groupId);
    if (r !== 'admin') throw forbidden('Only a group admin can do this.');
    return r;
  }
  // Admins change anything; contributors only what they created.
  function mayModify(ctx, groupId, ownerId) {
    const r = editor(ctx, groupId);
    if (r === 'admin') return;
    if (!ownerId || ownerId !== ctx.me.id) throw forbidden(ownerId ? 'Only its creator or a group admin can change this.' : 'Only a group admin can do this.');
  }
  const isLastActiveAccount = (a) => !a.archived && !accountsOf(a.groupId).some((o) => o.id !== a.id && !o.archived);
  const balance = (accountId) => Math.round(s.events.filter((e) => e.transactionAccountId === accountId)
    .reduce((sum, e) => sum + e.amount, 0) * 1e6) / 1e6;

  function groupAccount(groupId, id, key) {
    const a = s.accounts.find((x) => x.id === id && x.groupId === groupId);
    if (!a) throw badRequest(`invalid_${key}`, `"${key}" names no account of this group.`);
    return a;
  }
  function checkTags(groupId, ids, key = 'tags') {
    const known = new Set(tagsOf(groupId).map((t) => t.id));
    const bad = ids.filter((id) => !known.has(id));
    if (bad.length) throw badRequest(`invalid_${key}`, `"${key}" names tags that are not in this group.`);
    return [...ids];
  }
  function freshId(id, key = 'id') {
    if (typeof id !== 'string' || !/^[0-9A-Za-z-]{1,64}$/.test(id)) throw badRequest(`invalid_${key}`, `"${key}" must be an identifier.`);
    const taken = s.events.some((e) => e.id === id) || s.tags.some((t) => t.id === id) || s.accounts.some((a) => a.id === id)
      || s.groups.some((g) => g.id === id);
    if (taken) throw new HttpError(409, 'conflict', 'A record with this id already exists.');
    return id.toLowerCase();
  }

  // ---- change notices and notifications ----
  function changed(ctx, groupId, action, subjectEntityId, payload, { notify = true, recipients } = {}) {
    const actorUserId = ctx.me.id;
    hub.publishChange(groupId, { action, subjectEntityId, actorUserId }, ctx.connectionId);
    if (!notify) return;
    const to = recipients ?? store.memberIds(groupId).filter((id) => id !== actorUserId);
    for (const userId of to) notifyUser(ctx, userId, groupId, action, subjectEntityId, payload);
  }
  function notifyUser(ctx, userId, groupId, action, subjectEntityId, payload) {
    const n = {
      id: randomUUID(), userId, groupId, actorUserId: ctx.me.id, action, subjectEntityId,
      payload: JSON.stringify({ actorName: ctx.me.name, ...payload }), isDismissed: false, seen: false, createdOn: now(),
    };
    s.notifications.push(n);
    hub.publishToUser(userId, 'notification', { action, subjectEntityId, groupId, actorUserId: ctx.me.id });
  }
  const eventPayload = (e) => ({
    subject: e.subject, amount: e.amount, currency: currencyOf(s.accounts.find((a) => a.id === e.transactionAccountId))?.code ?? '', forDate: e.forDate,
  });

  // ---- users ----
  route('GET', '/users/me', (ctx) => userDTO(ctx.me));
  route('DELETE', '/users/me', (ctx) => {
    const id = ctx.me.id;
    s.memberships = s.memberships.filter((m) => m.userId !== id);
    s.notifications = s.notifications.filter((n) => n.userId !== id);
    s.users = s.users.filter((u) => u.id !== id);
    delete s.preferences[id];
    delete s.userState[id];
    hub.drop(id);
    return undefined;
  });
  function ownUser(ctx, id) {
    if (id !== ctx.me.id) throw forbidden('You can only see your own preferences.');
  }
  route('GET', '/users/:userId/preferences', (ctx, p) => { ownUser(ctx, p.userId); return preferencesDTO(s.preferences[ctx.me.id]); });
  route('PUT', '/users/:userId/preferences', (ctx, p) => {
    ownUser(ctx, p.userId);
    const c = new Check(ctx.body);
    const next = {};
    for (const [key, kind, always] of PREFERENCE_FIELDS) {
      const optional = !always;
      const v = kind === 'bool' ? c.bool(key, { optional }) : kind === 'text' ? c.text(key, { optional, max: 100 }) : c.textList(key, { optional, max: 50 });
      if (v !== undefined) next[key] = v;
    }
    c.done();
    s.preferences[ctx.me.id] = next;
    return undefined;
  });
  route('GET', '/users/me/hints', (ctx) => {
    const actions = store.userState(ctx.me.id).hintActions;
    return {
      showHints: Boolean(s.preferences[ctx.me.id]?.showHints),
      hints: s.hints.filter((h) => !actions[h.id]?.dismiss).map((h) => ({ id: h.id, priority: h.priority })),
    };
  });
  route('POST', '/users/me/hints/:key/:action', (ctx, p) => {
    if (!HINT_ACTIONS.includes(p.action)) throw badRequest('invalid_action', 'The hint action must be "seen", "expanded" or "dismiss".');
    if (!s.hints.some((h) => h.id === p.key)) throw notFound('No such hint.');
    const actions = store.userState(ctx.me.id).hintActions;
    actions[p.key] = { ...actions[p.key], [p.action]: now() };
    return undefined;
  });
  route('GET', '/users/me/terms-accepted', (ctx) => {
    const st = store.userState(ctx.me.id);
    return {
      acceptedPrivacyPolicy: st.acceptedPrivacyPolicy, acceptedTermsOfUse: st.acceptedTermsOfUse,
      isAccepted: st.acceptedPrivacyPolicy && st.acceptedTermsOfUse,
    };
  });
  route('POST', '/users/me/accept-terms', (ctx) => {
    Object.assign(store.userState(ctx.me.id), { acceptedPrivacyPolicy: true, acceptedTermsOfUse: true });
    return undefined;
  });
  route('GET', '/users/me/initial-setup', (ctx) => {
    const st = store.userState(ctx.me.id);
    return { currencyCompleted: st.currencyCompleted, tagsCompleted: st.tagsCompleted, isCompleted: st.currencyCompleted && st.tagsCompleted };
  });
  route('POST', '/users/me/initial-setup/currency', (ctx) => {
    const c = new Check(ctx.body);
    const code = c.text('currencyCode', { max: 10 });
    c.done();
    if (!s.currencies.some((x) => x.code === code)) throw badRequest('invalid_currencyCode', 'Unknown currency code.');
    s.preferences[ctx.me.id] = { ...preferencesDTO(s.preferences[ctx.me.id]), ...s.preferences[ctx.me.id], baseCurrency: code };
    store.userState(ctx.me.id).currencyCompleted = true;
    return undefined;
  });
  route('POST', '/users/me/initial-setup/tags-complete', (ctx) => {
    store.userState(ctx.me.id).tagsCompleted = true;
    return undefined;
  });

  // ---- groups and members ----
  route('GET', '/groups/my', (ctx) => s.groups.filter((g) => ROLES.includes(role(g.id, ctx.me.id))).map(groupDTO));
  function groupName(c) {
    const name = c.text('name', { nonEmpty: true, max: 100 });
    c.done();
    return name.replace(/^[ \t]+|[ \t]+$/g, '');
  }
  route('POST', '/groups', (ctx) => {
    const name = groupName(new Check(ctx.body));
    const g = { id: randomUUID(), name, createdOn: now() };
    s.groups.push(g);
    s.memberships.push({ id: randomUUID(), userId: ctx.me.id, groupId: g.id, role: 'admin', addedOn: g.createdOn });
    return groupDTO(g);
  });
  route('PUT', '/groups/:groupId', (ctx, p) => {
    admin(ctx, p.groupId);
    const name = groupName(new Check(ctx.body));
    const g = store.group(p.groupId);
    const oldName = g.name;
    g.name = name;
    changed(ctx, g.id, A.groupRenamed, g.id, { oldName, newName: name });
    return groupDTO(g);
  });
  const admins = (groupId) => s.memberships.filter((m) => m.groupId === groupId && m.role === 'admin');
  route('POST', '/groups/:groupId/leave', (ctx, p) => {
    const r = member(ctx, p.groupId);
    const others = s.memberships.filter((m) => m.groupId === p.groupId && m.userId !== ctx.me.id);
    if (r === 'admin' && admins(p.groupId).length === 1 && others.length) {
      throw badRequest('last_admin', 'Make another member an admin before you leave the group.');
    }
    s.memberships = s.memberships.filter((m) => !(m.groupId === p.groupId && m.userId === ctx.me.id));
    changed(ctx, p.groupId, A.memberLeft, ctx.me.id, { groupName: store.group(p.groupId).name });
    return undefined;
  });
  route('GET', '/groups/:groupId/users', (ctx, p) => {
    member(ctx, p.groupId);
    return s.memberships.filter((m) => m.groupId === p.groupId && user(m.userId)).map((m) => groupUserDTO(m, user(m.userId)));
  });
  route('DELETE', '/groups/:groupId/users/:userId', (ctx, p) => {
    admin(ctx, p.groupId);
    if (p.userId === ctx.me.id) throw badRequest('invalid_userId', 'Leave the group instead of removing yourself.');
    const m = store.membership(p.groupId, p.userId);
    if (!m) throw notFound('No such member.');
    s.memberships = s.memberships.filter((x) => x !== m);
    changed(ctx, p.groupId, A.memberRemoved, p.userId, {}, { notify: false });
    notifyUser(ctx, p.userId, p.groupId, A.memberRemoved, p.userId, { groupName: store.group(p.groupId).name });
    return undefined;
  });
  route('PUT', '/groups/:groupId/users/:userId/role', (ctx, p) => {
    admin(ctx, p.groupId);
    const c = new Check(ctx.body);
    const newRole = c.oneOf('role', ROLES);
    c.done();
    const m = store.membership(p.groupId, p.userId);
    if (!m) throw notFound('No such member.');
    if (m.role === 'admin' && newRole !== 'admin' && admins(p.groupId).length === 1) {
      throw badRequest('last_admin', 'A group needs at least one admin.');
    }
    const oldRole = m.role;
    m.role = newRole;
    changed(ctx, p.groupId, A.roleChanged, p.userId, {}, { notify: false });
    if (p.userId !== ctx.me.id) notifyUser(ctx, p.userId, p.groupId, A.roleChanged, p.userId, { groupName: store.group(p.groupId).name, oldRole, newRole });
    return undefined;
  });

  // ---- invitations ----
  const invitationOut = (i) => invitationDTO(i, {
    groupName: store.group(i.groupId)?.name ?? '', invitedBy: user(i.invitedByUserId), inviteeRegistered: Boolean(store.userByEmail(i.inviteeEmail)),
  });
  route('GET', '/groups/:groupId/invitations', (ctx, p) => {
    admin(ctx, p.groupId);
    return s.invitations.filter((i) => i.groupId === p.groupId).map(invitationOut);
  });
  route('POST', '/groups/:groupId/invitations', (ctx, p) => {
    admin(ctx, p.groupId);
    const c = new Check(ctx.body);
    const email = c.text('email', { nonEmpty: true, max: 254 });
    const newRole = c.oneOf('role', ROLES);
    c.done();
    const address = email.trim();
    if (!/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(address)) throw badRequest('invalid_email', 'Enter a valid e-mail address.');
    const invitee = store.userByEmail(address);
    if (invitee && store.membership(p.groupId, invitee.id)) throw badRequest('already_member', 'This person is already a member of the group.');
    if (s.invitations.some((i) => i.groupId === p.groupId && i.status === 'pending' && i.inviteeEmail.toLowerCase() === address.toLowerCase())) {
      throw badRequest('already_invited', 'This person already has a pending invitation.');
    }
    const inv = { id: randomUUID(), groupId: p.groupId, invitedByUserId: ctx.me.id, inviteeEmail: address, role: newRole, status: 'pending', createdOn: now() };
    s.invitations.push(inv);
    changed(ctx, p.groupId, A.invited, inv.id, {}, { notify: false });
    if (invitee) notifyUser(ctx, invitee.id, p.groupId, A.invited, inv.id, { groupName: store.group(p.groupId).name, role: newRole });
    return invitationOut(inv);
  });
  route('DELETE', '/groups/:groupId/invitations/:invitationId', (ctx, p) => {
    admin(ctx, p.groupId);
    const inv = s.invitations.find((i) => i.id === p.invitationId && i.groupId === p.groupId);
    if (!inv) throw notFound('No such invitation.');
    s.invitations = s.invitations.filter((i) => i !== inv);
    changed(ctx, p.groupId, A.invited, inv.id, {}, { notify: false });
    // The invitee's notice about it is withdrawn.
    const invitee = store.userByEmail(inv.inviteeEmail);
    if (invitee) {
      for (const n of s.notifications) if (n.userId === invitee.id && n.subjectEntityId === inv.id) n.isDismissed = true;
      hub.publishToUser(invitee.id, 'change', { action: A.notificationsWithdrawn, subjectEntityId: inv.id, groupId: p.groupId, actorUserId: ctx.me.id });
    }
    return undefined;
  });
  const mine = (ctx, i) => i.inviteeEmail.toLowerCase() === ctx.me.email.toLowerCase();
  route('GET', '/invitations/pending', (ctx) => s.invitations.filter((i) => mine(ctx, i) && i.status === 'pending').map(invitationOut));
  route('POST', '/invitations/:id/respond', (ctx, p) => {
    const c = new Check(ctx.body);
    const accept = c.bool('accept');
    const block = c.bool('block');
    c.done();
    const inv = s.invitations.find((i) => i.id === p.id && mine(ctx, i));
    if (!inv) throw notFound('No such invitation.');
    if (inv.status !== 'pending' || !store.group(inv.groupId)) throw badRequest('invitation_closed', 'That invitation is no longer valid.');
    inv.status = accept ? 'accepted' : block ? 'blocked' : 'declined';
    inv.respondedOn = now();
    const g = store.group(inv.groupId);
    if (accept && !store.membership(g.id, ctx.me.id)) {
      s.memberships.push({ id: randomUUID(), userId: ctx.me.id, groupId: g.id, addedByUserId: inv.invitedByUserId, role: inv.role, addedOn: now() });
      changed(ctx, g.id, A.memberJoined, ctx.me.id, { groupName: g.name, role: inv.role },
        { recipients: store.memberIds(g.id).filter((id) => id !== ctx.me.id && id !== inv.invitedByUserId) });
    } else {
      changed(ctx, g.id, A.invitationDeclined, inv.id, {}, { notify: false });
    }
    if (user(inv.invitedByUserId)) {
      notifyUser(ctx, inv.invitedByUserId, g.id, accept ? A.invitationAccepted : A.invitationDeclined, inv.id, { groupName: g.name, role: inv.role });
    }
    return undefined;
  });

  // ---- tags ----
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
    member(ctx, p.groupId);
    const tag = groupTag(p.groupId, p.tagId);
    mayModify(ctx, p.groupId, tag.createdByUserId);
    const c = new Check(ctx.body);
    const id = c.text('id', { max: 64 });
    const bodyGroup = c.text('groupId', { max: 64 });
    const strategy = c.oneOf('orphanStrategy', ['move', 'delete']);
    const target = c.text('moveToTagId', { optional: true, max: 64 });
    c.done();
    if (id !== tag.id || bodyGroup !== p.groupId) throw badRequest('invalid_id', '"id" and "groupId" must match the path.');
    const orphans = orphansOf(tag);
    if (orphans.length && strategy === 'move') {
      if (!target || target === tag.id || !tagsOf(p.groupId).some((t) => t.id === target)) {
        throw badRequest('invalid_moveToTagId', '"moveToTagId" must name another tag of this group.');
      }
      for (const e of orphans) e.tags = [target];
    } else if (orphans.length) {
      const gone = new Set(orphans.map((e) => e.id));
      s.events = s.events.filter((e) => !gone.has(e.id));
      s.attachments = s.attachments.filter((a) => !gone.has(a.eventId));
    }
    for (const e of eventsOf(p.groupId)) if (e.tags.includes(tag.id)) e.tags = e.tags.filter((t) => t !== tag.id);
    s.tags = s.tags.filter((t) => t !== tag);
    changed(ctx, p.groupId, A.tagDeleted, tag.id, { tagName: tag.name });
    return undefined;
  });

  // ---- accounts ----
  route('GET', '/groups/:groupId/transactionAccounts', (ctx, p) => {
    member(ctx, p.groupId);
    return accountsOf(p.groupId).map((a) => accountDTO(a, balance(a.id)));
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
  function accountPreCheck(ctx, a) {
    const events = s.events.filter((e) => e.transactionAccountId === a.id);
    const foreign = events.filter((e) => e.userId !== ctx.me.id).length;
    return {
      eventCount: events.length, foreignEventCount: foreign, requiresAdmin: foreign > 0, hasEvents: events.length > 0,
      isLastActiveAccount: isLastActiveAccount(a),
    };
  }
  route('GET', '/groups/:groupId/transactionAccounts/:accountId/deletePreCheck', (ctx, p) => {
    member(ctx, p.groupId);
    return accountPreCheck(ctx, groupAccountOr404(p.groupId, p.accountId));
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
    const pre = accountPreCheck(ctx, a);
    if (pre.isLastActiveAccount) throw badRequest('last_active_account', 'A group must keep at least one active account.');
    if (pre.requiresAdmin && r !== 'admin') throw forbidden('Only a group admin can delete an account holding other members\u2019 events.');
    const events = s.events.filter((e) => e.transactionAccountId === a.id);
    if (events.length && strategy === 'move') {
      if (!target || target === a.id) throw badRequest('invalid_moveToAccountId', '"moveToAccountId" must name another account of this group.');
      groupAccount(p.groupId, target, 'moveToAccountId');
      for (const e of events) e.transactionAccountId = target;
    } else if (events.length) {
      const gone = new Set(events.map((e) => e.id));
      s.events = s.events.filter((e) => !gone.has(e.id));
      s.attachments = s.attachments.filter((x) => !gone.has(x.eventId));
    }
    s.accounts = s.accounts.filter((x) => x !== a);
    changed(ctx, p.groupId, A.accountDeleted, a.id, { accountName: a.name });
    return undefined;
  });

  // ---- currencies ----
  route('GET', '/currencies', () => s.currencies.map(currencyDTO));
  route('GET', '/currencies/currentRates', () => ({
    fetchedOn: s.rates.fetchedOn, rates: s.rates.rates.map((r) => ({ currencyCode: r.currencyCode, rateToUsd: r.rateToUsd })),
  }));

  // ---- events ----
  function filtered(groupId, query) {
    const accountIds = query.getAll('accountIds');
    const userIds = query.getAll('userIds');
    const tagIds = query.getAll('tagIds');
    return eventsOf(groupId).filter((e) => (!accountIds.length || accountIds.includes(e.transactionAccountId))
      && (!userIds.length || userIds.includes(e.userId))
      && (!tagIds.length || e.tags.some((t) => tagIds.includes(t)))).sort(byDate);
  }
  route('GET', '/groups/:groupId/transactions/paged', (ctx, p) => {
    member(ctx, p.groupId);
    const pageIndex = intParam(ctx.query, 'pageIndex');
    const pageSize = intParam(ctx.query, 'pageSize', { min: 1, max: MAX_PAGE_SIZE });
    const items = filtered(p.groupId, ctx.query).slice(pageIndex * pageSize, (pageIndex + 1) * pageSize);
    return { items: items.map(eventOut), page: pageIndex, size: pageSize };
  });
  route('GET', '/groups/:groupId/transactions/count', (ctx, p) => {
    member(ctx, p.groupId);
    return filtered(p.groupId, ctx.query).length;
  });
  route('GET', '/groups/:groupId/transactions/page-index-by-date', (ctx, p) => {
    member(ctx, p.groupId);
    const date = ctx.query.get('date');
    if (!date || !isDay(date)) throw badRequest('invalid_date', 'The query value "date" must be a day written yyyy-MM-dd.');
    const pageSize = intParam(ctx.query, 'pageSize', { min: 1, max: MAX_PAGE_SIZE });
    const list = filtered(p.groupId, ctx.query);
    let index = list.findIndex((e) => e.forDate >= date);
    if (index < 0) index = Math.max(0, list.length - 1);
    return Math.floor(index / pageSize);
  });
  route('GET', '/groups/:groupId/transactions/search', (ctx, p) => {
    member(ctx, p.groupId);
    const text = (ctx.query.get('query') ?? '').trim().toLowerCase();
    const limit = intParam(ctx.query, 'limit', { min: 1, max: 200, fallback: 30 });
    const pageIndex = intParam(ctx.query, 'pageIndex', { fallback: 0 });
    if (!text) return [];
    const hits = filtered(p.groupId, ctx.query)
      .filter((e) => e.subject.toLowerCase().includes(text) || e.notes.toLowerCase().includes(text))
      .reverse();
    return hits.slice(pageIndex * limit, (pageIndex + 1) * limit).map(eventOut);
  });
  route('GET', '/groups/:groupId/transactions/:eventId/page-index', (ctx, p) => {
    member(ctx, p.groupId);
    const pageSize = intParam(ctx.query, 'pageSize', { min: 1, max: MAX_PAGE_SIZE });
    const index = filtered(p.groupId, ctx.query).findIndex((e) => e.id === p.eventId);
    if (index < 0) throw notFound('No such event in this list.');
    return Math.floor(index / pageSize);
  });
  function eventOr404(ctx, id) {
    const e = s.events.find((x) => x.id === id);
    if (!e) throw notFound('No such event.');
    member(ctx, e.groupId);
    return e;
  }
  route('GET', '/transactions/:id', (ctx, p) => {
    const e = eventOr404(ctx, p.id);
    return transactionFullDTO(e, attachmentsOf(e.id), (id) => s.tags.find((t) => t.id === id));
  });

  // Reads the optional measures, discount and location of an event request: absent means
  // unchanged, a record of nulls means removed.
  function extras(c, amount) {
    const out = {};
    const m = c.object('measures');
    if (m !== undefined) {
      const q = m.quantity; const w = m.weightGrams; const v = m.volumeMl;
      const okQ = q === undefined || q === null || (Number.isSafeInteger(q) && q >= 1 && q <= 1_000_000);
      const okN = (x) => x === undefined || x === null || (typeof x === 'number' && x > 0 && x <= 10_000_000);
      if (!okQ || !okN(w) || !okN(v)) c.fail('measures', '"measures" holds a value out of range.');
      else out.measures = (q ?? w ?? v) == null ? null : { quantity: q ?? null, weightGrams: w ?? null, volumeMl: v ?? null };
    }
    const d = c.object('discount');
    if (d !== undefined) {
      const pct = d.percent; const amt = d.amount;
      const okP = pct === undefined || pct === null || (typeof pct === 'number' && pct > 0 && pct < 100);
      const okA = amt === undefined || amt === null || (typeof amt === 'number' && Number.isFinite(amt) && amt > 0);
      if (!okP || !okA) c.fail('discount', '"discount" holds a value out of range.');
      else if (pct != null) out.discountPercent = Math.round(pct * 1e4) / 1e4;
      else if (amt != null) {
        const full = Math.abs(amount ?? 0) + amt;
        const p = full > 0 ? Math.round((amt / full) * 100 * 1e4) / 1e4 : 0;
        out.discountPercent = p > 0 && p < 100 ? p : null;
      } else out.discountPercent = null;
    }
    const l = c.object('location');
    if (l !== undefined) {
      const ok = typeof l.latitude === 'number' && typeof l.longitude === 'number' && Math.abs(l.latitude) <= 90 && Math.abs(l.longitude) <= 180;
      if (!ok) c.fail('location', '"location" must hold a latitude and a longitude.');
      else out.location = { latitude: l.latitude, longitude: l.longitude };
    }
    return out;
  }
  function applyExtras(e, x) {
    for (const key of ['measures', 'discountPercent', 'location']) {
      if (!(key in x)) continue;
      if (x[key] === null) delete e[key]; else e[key] = x[key];
    }
  }
  function eventRequest(ctx) {
    const c = new Check(ctx.body);
    const r = {
      id: c.text('id', { max: 64 }),
      groupId: c.text('groupId', { max: 64 }),
      transactionAccountId: c.text('transactionAccountId', { max: 64 }),
      forDate: c.day('forDate'),
      subject: c.text('subject', { max: 500 }),
      amount: c.number('amount'),
      notes: c.text('notes', { max: 5000 }),
      isHidden: c.bool('isHidden'),
      tags: c.textList('tags'),
      transferFromAccountId: c.text('transferFromAccountId', { optional: true, max: 64 }),
      transferToAccountId: c.text('transferToAccountId', { optional: true, max: 64 }),
    };
    r.extras = extras(c, r.amount);
    c.done();
    editor(ctx, r.groupId);
    groupAccount(r.groupId, r.transactionAccountId, 'transactionAccountId');
    if (r.transferFromAccountId) groupAccount(r.groupId, r.transferFromAccountId, 'transferFromAccountId');
    if (r.transferToAccountId) groupAccount(r.groupId, r.transferToAccountId, 'transferToAccountId');
    r.tags = checkTags(r.groupId, r.tags);
    return r;
  }
  route('POST', '/transactions', (ctx) => {
    const r = eventRequest(ctx);
    const e = {
      id: freshId(r.id), userId: ctx.me.id, groupId: r.groupId, transactionAccountId: r.transactionAccountId, forDate: r.forDate,
      createdOn: now(), subject: r.subject, amount: r.amount, notes: r.notes, tags: r.tags, isHidden: r.isHidden,
    };
    if (r.transferFromAccountId) e.transferFromAccountId = r.transferFromAccountId;
    if (r.transferToAccountId) e.transferToAccountId = r.transferToAccountId;
    applyExtras(e, r.extras);
    s.events.push(e);
    changed(ctx, e.groupId, A.eventCreated, e.id, eventPayload(e));
    return e.id;
  });
  route('PUT', '/transactions', (ctx) => {
    const id = ctx.body && typeof ctx.body === 'object' ? ctx.body.id : undefined;
    const r = eventRequest(ctx);
    const e = eventOr404(ctx, id);
    if (e.groupId !== r.groupId) throw badRequest('invalid_groupId', 'An event cannot move to another group.');
    mayModify(ctx, e.groupId, e.userId);
    Object.assign(e, {
      transactionAccountId: r.transactionAccountId, forDate: r.forDate, subject: r.subject, amount: r.amount,
      notes: r.notes, tags: r.tags, isHidden: r.isHidden,
    });
    if (!e.transferId) {
      if (r.transferFromAccountId) e.transferFromAccountId = r.transferFromAccountId; else delete e.transferFromAccountId;
      if (r.transferToAccountId) e.transferToAccountId = r.transferToAccountId; else delete e.transferToAccountId;
    }
    applyExtras(e, r.extras);
    changed(ctx, e.groupId, A.eventUpdated, e.id, eventPayload(e));
    return undefined;
  });
  route('DELETE', '/transactions/:id', (ctx, p) => {
    const e = eventOr404(ctx, p.id);
    mayModify(ctx, e.groupId, e.userId);
    // Both legs of a transfer go together.
    const gone = e.transferId ? s.events.filter((x) => x.transferId === e.transferId) : [e];
    const ids = new Set(gone.map((x) => x.id));
    s.events = s.events.filter((x) => !ids.has(x.id));
    s.attachments = s.attachments.filter((a) => !ids.has(a.eventId));
    for (const x of gone) changed(ctx, x.groupId, A.eventDeleted, x.id, eventPayload(x));
    return undefined;
  });

  // ---- transfers ----
  function transferRequest(ctx, idKey) {
    const c = new Check(ctx.body);
    const r = {
      id: c.text(idKey, { max: 64 }),
      groupId: c.text('groupId', { max: 64 }),
      sourceAccountId: c.text('sourceAccountId', { max: 64 }),
      destinationAccountId: c.text('destinationAccountId', { max: 64 }),
      amount: c.number('amount', { positive: true }),
      destinationAmount: c.number('destinationAmount', { optional: true, positive: true }),
      forDate: c.day('forDate'),
      notes: c.text('notes', { max: 5000 }),
      isHidden: c.bool('isHidden'),
      tags: c.textList('tags'),
    };
    c.done();
    editor(ctx, r.groupId);
    groupAccount(r.groupId, r.sourceAccountId, 'sourceAccountId');
    groupAccount(r.groupId, r.destinationAccountId, 'destinationAccountId');
    if (r.sourceAccountId === r.destinationAccountId) throw badRequest('invalid_destinationAccountId', 'A transfer needs two different accounts.');
    r.tags = checkTags(r.groupId, r.tags);
    return r;
  }
  function legs(r) {
    const common = {
      groupId: r.groupId, forDate: r.forDate, subject: 'Transfer', notes: r.notes, isHidden: r.isHidden,
      transferFromAccountId: r.sourceAccountId, transferToAccountId: r.destinationAccountId,
    };
    return [
      { ...common, transactionAccountId: r.sourceAccountId, amount: -r.amount, tags: [...r.tags] },
      { ...common, transactionAccountId: r.destinationAccountId, amount: r.destinationAmount ?? r.amount, tags: [...r.tags] },
    ];
  }
  route('POST', '/transactions/transfer', (ctx) => {
    const r = transferRequest(ctx, 'id');
    const debitId = freshId(r.id);
    const creditId = randomUUID();
    const transferId = randomUUID();
    const [debit, credit] = legs(r);
    const created = now();
    s.events.push({ id: debitId, userId: ctx.me.id, createdOn: created, transferId, ...debit });
    s.events.push({ id: creditId, userId: ctx.me.id, createdOn: created, transferId, ...credit });
    for (const id of [debitId, creditId]) changed(ctx, r.groupId, A.eventCreated, id, eventPayload(s.events.find((e) => e.id === id)));
    return { debitId, creditId };
  });
  route('PUT', '/transactions/transfer', (ctx) => {
    const r = transferRequest(ctx, 'debitId');
    const leg = eventOr404(ctx, r.id);
    if (!leg.transferId || leg.groupId !== r.groupId) throw badRequest('invalid_debitId', '"debitId" names no transfer of this group.');
    mayModify(ctx, leg.groupId, leg.userId);
    const pair = s.events.filter((e) => e.transferId === leg.transferId).sort((a, b) => a.amount - b.amount);
    const [debit, credit] = legs(r);
    Object.assign(pair[0], debit);
    if (pair[1]) Object.assign(pair[1], credit);
    for (const e of pair) changed(ctx, e.groupId, A.eventUpdated, e.id, eventPayload(e));
    return undefined;
  });

  // ---- attachments ----
  function groupEvent(ctx, groupId, eventId) {
    member(ctx, groupId);
    const e = eventsOf(groupId).find((x) => x.id === eventId);
    if (!e) throw notFound('No such event.');
    return e;
  }
  route('POST', '/groups/:groupId/transactions/:eventId/attachments', async (ctx, p) => {
    const e = groupEvent(ctx, p.groupId, p.eventId);
    mayModify(ctx, e.groupId, e.userId);
    const parts = parseMultipart(ctx.req.headers['content-type'], await readBody(ctx.req, MAX_UPLOAD_BYTES));
    const file = parts.find((x) => x.name === 'file' && x.filename !== undefined);
    if (!file || !file.data.length) throw badRequest('invalid_file', 'The upload needs one non-empty file part named "file".');
    const contentType = String(file.contentType || '').toLowerCase();
    if (!PHOTO_TYPES.includes(contentType)) throw badRequest('invalid_file', 'The file must be a JPEG, PNG, HEIC or WebP photo.');
    const a = { id: randomUUID(), eventId: e.id, groupId: e.groupId, contentType, data: file.data.toString('base64') };
    s.attachments.push(a);
    changed(ctx, e.groupId, A.eventUpdated, e.id, eventPayload(e), { notify: false });
    return attachmentDTO(a);
  }, { rawBody: true });
  function attachment(ctx, p) {
    const e = groupEvent(ctx, p.groupId, p.eventId);
    const a = s.attachments.find((x) => x.id === p.attachmentId && x.eventId === e.id);
    if (!a) throw notFound('No such attachment.');
    return { e, a };
  }
  route('GET', '/groups/:groupId/transactions/:eventId/attachments/:attachmentId', (ctx, p) => {
    const { a } = attachment(ctx, p);
    const data = Buffer.from(a.data, 'base64');
    ctx.res.writeHead(200, {
      'Content-Type': a.contentType, 'Content-Length': data.length, 'Cache-Control': 'private, max-age=3600', 'X-Content-Type-Options': 'nosniff',
    });
    ctx.res.end(data);
    return ctx.answered;
  });
  route('DELETE', '/groups/:groupId/transactions/:eventId/attachments/:attachmentId', (ctx, p) => {
    const { e, a } = attachment(ctx, p);
    mayModify(ctx, e.groupId, e.userId);
    s.attachments = s.attachments.filter((x) => x !== a);
    changed(ctx, e.groupId, A.eventUpdated, e.id, eventPayload(e), { notify: false });
    return undefined;
  });

  // ---- notifications ----
  const myNotifications = (ctx) => s.notifications.filter((n) => n.userId === ctx.me.id);
  const newestFirst = (list) => [...list].reverse().sort((a, b) => b.createdOn.localeCompare(a.createdOn));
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
    hub.publishToUser(ctx.me.id, 'change', { action: A.notificationSeen, subjectEntityId: upto.id, groupId: '', actorUserId: ctx.me.id }, ctx.connectionId);
    return undefined;
  });
  route('POST', '/notifications/:id/dismiss', (ctx, p) => {
    const n = ownNotification(ctx, p.id);
    n.isDismissed = true;
    hub.publishToUser(ctx.me.id, 'change', { action: A.notificationDismissed, subjectEntityId: n.id, groupId: n.groupId, actorUserId: ctx.me.id }, ctx.connectionId);
    return undefined;
  });
  route('POST', '/notifications/dismissAll', (ctx) => {
    for (const n of myNotifications(ctx)) n.isDismissed = true;
    hub.publishToUser(ctx.me.id, 'change', { action: A.notificationDismissed, subjectEntityId: '', groupId: '', actorUserId: ctx.me.id }, ctx.connectionId);
    return undefined;
  });

  // ---- dispatch ----
  const answered = Symbol('answered');
  return async function handle(req, res) {
    try {
      const url = new URL(req.url, 'http://127.0.0.1');
      let path = url.pathname;
      if (path.length > 1 && path.endsWith('/')) path = path.slice(0, -1);
      const me = user(await authenticate(bearerToken(req)));
      if (!me) throw new HttpError(401, 'unauthorized', 'A valid access token is required.');
      const candidates = routes.map((r) => ({ r, m: r.re.exec(path) })).filter((x) => x.m);
      const hit = candidates.find((x) => x.r.method === req.method);
      if (!hit) {
        if (NOT_YET.some((re) => re.test(path))) throw new HttpError(501, 'not_implemented', 'This part of the service is not available yet.');
        if (candidates.length) throw new HttpError(405, 'method_not_allowed', 'This path does not take that method.');
        throw notFound('No such endpoint.');
      }
      const params = {};
      hit.r.names.forEach((n, i) => {
        try { params[n] = decodeURIComponent(hit.m[i + 1]); } catch { throw badRequest('invalid_path', 'The path is not well encoded.'); }
      });
      const ctx = {
        req, res, me, query: url.searchParams, answered,
        connectionId: typeof req.headers['x-signalr-connection-id'] === 'string' ? req.headers['x-signalr-connection-id'] : undefined,
      };
      const takesBody = ['POST', 'PUT', 'DELETE'].includes(req.method) && !hit.r.rawBody;
      if (takesBody) {
        const hasBody = Number(req.headers['content-length'] || 0) > 0 || req.headers['transfer-encoding'];
        ctx.body = hasBody ? await readJSON(req) : undefined;
      }
      const result = await hit.r.handler(ctx, params);
      if (req.method !== 'GET') store.save();
      if (result === answered) return;
      if (result === undefined) sendEmpty(res, 204);
      else sendJSON(res, 200, result);
    } catch (err) {
      if (!(err instanceof HttpError) && !(err instanceof ValidationError)) log(`request failed: ${err?.stack || err}`);
      if (!res.headersSent) sendError(res, err);
      else res.destroy();
    }
  };
}

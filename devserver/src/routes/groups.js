// Groups, members, roles and invitations.
import { randomUUID } from 'node:crypto';
import { badRequest, forbidden, listError, notFound } from '../http.js';
import { Check } from '../check.js';
import { groupDTO, groupUserDTO, invitationDTO } from '../records.js';
import {
  ROLES, A, MAX_GROUPS_PER_MEMBER, MAX_PENDING_INVITATIONS_PER_INVITEE, MAX_PENDING_INVITATIONS_PER_INVITER,
  MAX_PENDING_INVITATIONS_PER_INVITER_AND_INVITEE, TOO_MANY_GROUPS, TOO_MANY_INVITATIONS_FOR_INVITEE, TOO_MANY_INVITATIONS_SENT,
  TOO_MANY_INVITATIONS_TO_INVITEE, now,
} from '../rules.js';

export default function register(route, h) {
  const { admin, changed, hub, member, notifyUser, role, s, store, tell, user } = h;

  route('GET', '/groups/my', (ctx) => s.groups.filter((g) => ROLES.includes(role(g.id, ctx.me.id))).map(groupDTO));
  // Checked before anything is stored: one more group for this member, by creating or joining one.
  function roomForAnotherGroup(userId) {
    const held = s.memberships.filter((m) => m.userId === userId && store.group(m.groupId)).length;
    if (held >= MAX_GROUPS_PER_MEMBER) throw listError(409, 'too_many_groups', TOO_MANY_GROUPS);
  }
  function groupName(c) {
    const name = c.text('name', { nonEmpty: true, max: 100 });
    c.done();
    return name.replace(/^[ \t]+|[ \t]+$/g, '');
  }
  route('POST', '/groups', (ctx) => {
    const name = groupName(new Check(ctx.body));
    roomForAnotherGroup(ctx.me.id);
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
    h.dropIndividualLimits(ctx.me.id, p.groupId);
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
    h.dropIndividualLimits(p.userId, p.groupId);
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
    const toThem = s.invitations.filter((i) => i.inviteeEmail.toLowerCase() === address.toLowerCase());
    // "Block" stops the inviter from inviting that person again, to any group.
    if (toThem.some((i) => i.status === 'blocked' && i.invitedByUserId === ctx.me.id)) {
      throw forbidden('This person does not accept invitations from you.');
    }
    if (toThem.some((i) => i.groupId === p.groupId && i.status === 'pending')) {
      throw badRequest('already_invited', 'This person already has a pending invitation.');
    }
    const pending = (i) => i.status === 'pending';
    if (s.invitations.filter((i) => pending(i) && i.invitedByUserId === ctx.me.id).length >= MAX_PENDING_INVITATIONS_PER_INVITER) {
      throw listError(409, 'too_many_invitations_sent', TOO_MANY_INVITATIONS_SENT);
    }
    if (toThem.filter((i) => pending(i) && i.invitedByUserId === ctx.me.id).length >= MAX_PENDING_INVITATIONS_PER_INVITER_AND_INVITEE) {
      throw listError(409, 'too_many_invitations_to_invitee', TOO_MANY_INVITATIONS_TO_INVITEE);
    }
    if (toThem.filter(pending).length >= MAX_PENDING_INVITATIONS_PER_INVITEE) {
      throw listError(409, 'too_many_invitations_for_invitee', TOO_MANY_INVITATIONS_FOR_INVITEE);
    }
    const inv = { id: randomUUID(), groupId: p.groupId, invitedByUserId: ctx.me.id, inviteeEmail: address, role: newRole, status: 'pending', createdOn: now() };
    s.invitations.push(inv);
    changed(ctx, p.groupId, A.invited, inv.id, {}, { notify: false });
    if (invitee) notifyUser(ctx, invitee.id, p.groupId, A.invited, inv.id, { groupName: store.group(p.groupId).name, role: newRole });
    return invitationOut(inv);
  });
  // Takes an invitation back: it leaves the group's list (the members' apps are told), and the
  // invitee's notice about it is dismissed and withdrawn from their apps, which drop it.
  function withdraw(ctx, inv) {
    s.invitations = s.invitations.filter((i) => i !== inv);
    changed(ctx, inv.groupId, A.invited, inv.id, {}, { notify: false });
    const invitee = store.userByEmail(inv.inviteeEmail);
    if (invitee) {
      for (const n of s.notifications) if (n.userId === invitee.id && n.subjectEntityId === inv.id) n.isDismissed = true;
      const notice = { action: A.notificationsWithdrawn, subjectEntityId: inv.id, groupId: inv.groupId, actorUserId: ctx.me.id };
      tell(ctx, () => hub.publishToUser(invitee.id, 'change', notice));
    }
  }
  route('DELETE', '/groups/:groupId/invitations/:invitationId', (ctx, p) => {
    admin(ctx, p.groupId);
    const inv = s.invitations.find((i) => i.id === p.invitationId && i.groupId === p.groupId);
    if (!inv) throw notFound('No such invitation.');
    withdraw(ctx, inv);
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
    // Refused as a conflict, the invitation stays open: the member can leave a group and accept it then.
    if (accept && !store.membership(inv.groupId, ctx.me.id)) roomForAnotherGroup(ctx.me.id);
    inv.status = accept ? 'accepted' : block ? 'blocked' : 'declined';
    inv.respondedOn = now();
    // A blocked inviter may not invite this person again: their other open invitations to them go too.
    if (!accept && block) {
      const sameInviter = (i) => i !== inv && i.status === 'pending' && i.invitedByUserId === inv.invitedByUserId && mine(ctx, i);
      for (const other of s.invitations.filter(sameInviter)) withdraw(ctx, other);
    }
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
}

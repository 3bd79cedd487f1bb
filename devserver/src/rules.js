// Shared vocabulary and small helpers of the REST routes.
import { badRequest } from './http.js';

export const ROLES = ['admin', 'contributor', 'observer'];
export const TAG_KINDS = ['category', 'shop', 'place'];
export const HINT_ACTIONS = ['seen', 'expanded', 'dismiss'];
// The most records one request lists or saves: a page, the events of one receipt. Each event a
// receipt's save makes or changes is told to every other member's app, so one request's notices
// stay a page's worth. (A bulk move is told in one notice, and takes any number.)
export const MAX_PAGE_SIZE = 500;
// A member's texts, in characters as the app counts them (check.js): the notes its editor keeps,
// the name it lets a tag made while reviewing a receipt have (trimmed), and a subject.
export const MAX_NOTES_CHARACTERS = 10_000;
export const MAX_QUICK_TAG_CHARACTERS = 80;
export const MAX_SUBJECT_CHARACTERS = 500;
export const PHOTO_TYPES = ['image/jpeg', 'image/png', 'image/heic', 'image/webp'];

// A group's tags and accounts are capped far above what a household uses (tens of tags, a few
// hundred with shops and places; a handful of accounts): every list of them, the dashboard and
// the reports go over all of them, and each one made is told to every member's app.
export const MAX_TAGS_PER_GROUP = 1000;
export const MAX_ACCOUNTS_PER_GROUP = 200;
export const TOO_MANY_TAGS = `A group can have at most ${MAX_TAGS_PER_GROUP.toLocaleString('en')} tags. Delete one to make room.`;
export const TOO_MANY_ACCOUNTS = `A group can have at most ${MAX_ACCOUNTS_PER_GROUP.toLocaleString('en')} accounts, archived ones included. Delete one to make room.`;

// What one member can make others carry is capped far above what a household or a team uses
// (a few groups each, a handful of open invitations): every app lists a member's groups and the
// invitations waiting for them, and one member inviting from thousands of groups would fill
// another's screens. A refusal is a conflict (409), never a 400: the app reads a 400 on an
// answer as "no longer valid" and drops the invitation, while it keeps one refused as a conflict.
export const MAX_GROUPS_PER_MEMBER = 100;
export const MAX_PENDING_INVITATIONS_PER_INVITEE = 50;
export const MAX_PENDING_INVITATIONS_PER_INVITER = 200;
// One inviter's share of the invitations waiting for one person: an admin of several groups asks
// someone to join a few of them, while the share keeps one member from filling all of the
// person's room for invitations, which would leave no one else able to invite them.
export const MAX_PENDING_INVITATIONS_PER_INVITER_AND_INVITEE = 10;
export const TOO_MANY_GROUPS = `You can belong to at most ${MAX_GROUPS_PER_MEMBER.toLocaleString('en')} groups. Leave one to make room.`;
export const TOO_MANY_INVITATIONS_FOR_INVITEE = `This person already has ${MAX_PENDING_INVITATIONS_PER_INVITEE.toLocaleString('en')} invitations waiting for an answer. Try again once they have answered some.`;
export const TOO_MANY_INVITATIONS_SENT = `You have ${MAX_PENDING_INVITATIONS_PER_INVITER.toLocaleString('en')} invitations waiting for an answer. Withdraw some before inviting anyone else.`;
export const TOO_MANY_INVITATIONS_TO_INVITEE = `You have ${MAX_PENDING_INVITATIONS_PER_INVITER_AND_INVITEE.toLocaleString('en')} invitations waiting for this person's answer. Wait for their answer or withdraw one before inviting them to another group.`;

// Each member keeps this many of the newest notifications, read or not, two full pages; older
// ones go, so the state stays bounded however many changes are made, and every unread one that
// is counted can be paged to.
export const MAX_NOTIFICATIONS_PER_MEMBER = 1000;
// Notifications newest first; of one moment, the one made last first.
export const newestFirst = (list) => [...list].reverse().sort((a, b) => b.createdOn.localeCompare(a.createdOn));

// Action codes of change notices and notifications.
export const A = {
  eventCreated: 100, eventUpdated: 101, eventDeleted: 102, eventsDeleted: 103, eventsMoved: 104,
  tagCreated: 200, tagUpdated: 201, tagDeleted: 202,
  accountCreated: 300, accountUpdated: 301, accountDeleted: 302,
  invited: 400, invitationAccepted: 401, invitationDeclined: 402, memberJoined: 404, roleChanged: 405,
  groupRenamed: 406, memberRemoved: 407, memberLeft: 408,
  limitWarning: 500, limitReached: 501, limitCreated: 502, limitUpdated: 503, limitDeleted: 504,
  notificationDismissed: 600, notificationSeen: 602, notificationsWithdrawn: 603,
};

// A transfer leg moves money between two accounts of the group: totals leave it out.
export const isTransferLeg = (e) => Boolean(e.transferId || e.transferFromAccountId || e.transferToAccountId);
// The one visibility rule: a group's members see its events, except that a hidden event is
// seen by its owner alone.
export const visibleTo = (userId) => (e) => !e.isHidden || e.userId === userId;

export const now = () => new Date().toISOString().replace(/\.\d{3}Z$/, 'Z');
// Oldest first; the sort is stable, so records of the same moment keep the order they were made in.
export const byDate = (a, b) => a.forDate.localeCompare(b.forDate) || a.createdOn.localeCompare(b.createdOn);

export function intParam(query, key, { min = 0, max = Number.MAX_SAFE_INTEGER, fallback } = {}) {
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

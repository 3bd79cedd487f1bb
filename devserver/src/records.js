// Writers of the service's answers: every record with its keys in the documented order,
// optional keys left out when absent.

const put = (out, key, value) => { if (value !== undefined && value !== null) out[key] = value; };

export function userDTO(u) {
  return { id: u.id, email: u.email, name: u.name, createdOn: u.createdOn, storeReviewDone: Boolean(u.storeReviewDone) };
}

export function groupDTO(g) {
  return { id: g.id, name: g.name, createdOn: g.createdOn };
}

export function groupUserDTO(m, user) {
  const out = { id: m.id, userId: m.userId, groupId: m.groupId };
  put(out, 'addedByUserId', m.addedByUserId);
  out.role = m.role;
  out.addedOn = m.addedOn;
  out.user = userDTO(user);
  return out;
}

export function tagDTO(t) {
  const out = { id: t.id, groupId: t.groupId, name: t.name, createdOn: t.createdOn };
  put(out, 'createdByUserId', t.createdByUserId);
  put(out, 'icon', t.icon);
  out.isPriorityIcon = Boolean(t.isPriorityIcon);
  out.kind = t.kind || 'category';
  return out;
}

export function accountDTO(a, lifetimeBalance) {
  const out = { id: a.id, groupId: a.groupId };
  put(out, 'currencyId', a.currencyId);
  out.name = a.name;
  out.description = a.description ?? '';
  out.createdOn = a.createdOn;
  put(out, 'createdByUserId', a.createdByUserId);
  out.rating = a.rating ?? 0;
  out.lifetimeBalance = lifetimeBalance;
  out.archived = Boolean(a.archived);
  return out;
}

export function currencyDTO(c) {
  const out = { id: c.id, code: c.code, description: c.description };
  put(out, 'decimalDigits', c.decimalDigits);
  return out;
}

export function attachmentDTO(a) {
  return { id: a.id, url: `/groups/${a.groupId}/transactions/${a.eventId}/attachments/${a.id}` };
}

export function eventDTO(e, attachments) {
  const out = {
    id: e.id,
    userId: e.userId,
    groupId: e.groupId,
    transactionAccountId: e.transactionAccountId,
    forDate: e.forDate,
    createdOn: e.createdOn,
    subject: e.subject,
    amount: e.amount,
    notes: e.notes,
    tags: [...e.tags],
    isHidden: e.isHidden,
  };
  put(out, 'transferFromAccountId', e.transferFromAccountId);
  put(out, 'transferToAccountId', e.transferToAccountId);
  if (attachments.length) out.attachments = attachments.map(attachmentDTO);
  put(out, 'receiptScanId', e.receiptScanId);
  if (e.measures) out.measures = measuresDTO(e.measures);
  if (e.location) out.location = { latitude: e.location.latitude, longitude: e.location.longitude };
  put(out, 'discountPercent', e.discountPercent);
  return out;
}

function measuresDTO(m) {
  return { quantity: m.quantity ?? null, weightGrams: m.weightGrams ?? null, volumeMl: m.volumeMl ?? null };
}

// The single-event answer: member, group, accounts and tags as nested references.
export function transactionFullDTO(e, attachments, tagById) {
  const out = {
    id: e.id,
    user: { id: e.userId },
    group: { id: e.groupId },
    transactionAccount: { id: e.transactionAccountId },
    forDate: e.forDate,
    createdOn: e.createdOn,
    subject: e.subject,
    amount: e.amount,
    notes: e.notes,
    tags: e.tags.map((id) => ({ id, name: tagById(id)?.name ?? '' })),
    isHidden: e.isHidden,
  };
  if (e.transferFromAccountId) out.transferFromAccount = { id: e.transferFromAccountId };
  if (e.transferToAccountId) out.transferToAccount = { id: e.transferToAccountId };
  if (attachments.length) out.attachments = attachments.map(attachmentDTO);
  put(out, 'receiptScanId', e.receiptScanId);
  if (e.measures) out.measures = measuresDTO(e.measures);
  if (e.location) out.location = { latitude: e.location.latitude, longitude: e.location.longitude };
  put(out, 'discountPercent', e.discountPercent);
  return out;
}

export function invitationDTO(i, { groupName, invitedBy, inviteeRegistered }) {
  const out = { id: i.id, groupId: i.groupId, groupName };
  if (invitedBy) out.invitedByUser = userDTO(invitedBy);
  out.inviteeEmail = i.inviteeEmail;
  out.inviteeRegistered = inviteeRegistered;
  out.role = i.role;
  out.status = i.status;
  out.createdOn = i.createdOn;
  put(out, 'respondedOn', i.respondedOn);
  return out;
}

export function notificationDTO(n) {
  const out = { id: n.id, groupId: n.groupId ?? '', actorUserId: n.actorUserId ?? '', action: n.action };
  put(out, 'subjectEntityId', n.subjectEntityId);
  out.payload = n.payload ?? '';
  out.isDismissed = Boolean(n.isDismissed);
  out.createdOn = n.createdOn;
  return out;
}

const PREFERENCE_FIELDS = [
  ['preferredCurrencies', 'textList', true], ['baseCurrency', 'text', false], ['dailyReminderEnabled', 'bool', true],
  ['dailyReminderTime', 'text', true], ['predictionsEnabled', 'bool', true], ['showDaysWithoutEvents', 'bool', true],
  ['pushNotifyEvents', 'bool', true], ['pushNotifyTags', 'bool', true], ['pushNotifyAccounts', 'bool', true],
  ['pushNotifyGroup', 'bool', true], ['pushNotifyLimits', 'bool', true], ['showHints', 'bool', true],
  ['tagFlavoursEnabled', 'bool', false], ['showTagIcons', 'bool', false], ['receiptParseNouns', 'bool', false],
  ['receiptDetailsToNotes', 'bool', false], ['receiptLanguage', 'text', false], ['measurementSystem', 'text', false],
];
export { PREFERENCE_FIELDS };

export function preferencesDTO(p = {}) {
  const zero = { textList: [], text: '', bool: false };
  const out = {};
  for (const [key, kind, always] of PREFERENCE_FIELDS) {
    if (always) out[key] = p[key] ?? zero[kind];
    else put(out, key, p[key]);
  }
  return out;
}

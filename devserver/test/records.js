// Checks answers against the client's record tables: key names, value types and key order.
import assert from 'node:assert/strict';

const kinds = {
  text: (v) => typeof v === 'string',
  number: (v) => typeof v === 'number' && Number.isFinite(v),
  integer: (v) => Number.isSafeInteger(v),
  bool: (v) => typeof v === 'boolean',
  textList: (v) => Array.isArray(v) && v.every((x) => typeof x === 'string'),
};

// fields: [key, kind (name or function), 'required' | 'optional']. The answer must hold
// exactly these keys (optional ones may be missing), in this order, with these types.
export function assertRecord(value, fields, name) {
  assert.ok(value && typeof value === 'object' && !Array.isArray(value), `${name} is an object`);
  const known = fields.map(([k]) => k);
  const keys = Object.keys(value);
  for (const k of keys) assert.ok(known.includes(k), `${name} has no key "${k}"`);
  assert.deepEqual(keys, known.filter((k) => k in value), `${name} keys are in record order`);
  for (const [key, kind, rule] of fields) {
    if (!(key in value)) {
      assert.equal(rule, 'optional', `${name}.${key} is present`);
      continue;
    }
    const check = typeof kind === 'function' ? kind : kinds[kind];
    if (typeof kind === 'function') kind(value[key], `${name}.${key}`);
    else assert.ok(check(value[key]), `${name}.${key} is ${kind}: ${JSON.stringify(value[key])}`);
  }
}

const list = (checker) => (v, name) => { assert.ok(Array.isArray(v), `${name} is a list`); v.forEach((x, i) => checker(x, `${name}[${i}]`)); };

export const assertAttachment = (v, name = 'AttachmentDTO') => assertRecord(v, [['id', 'text', 'required'], ['url', 'text', 'required']], name);
const measures = (v, name) => assertRecord(v, [
  ['quantity', (x, n) => assert.ok(x === null || Number.isSafeInteger(x), n), 'required'],
  ['weightGrams', (x, n) => assert.ok(x === null || typeof x === 'number', n), 'required'],
  ['volumeMl', (x, n) => assert.ok(x === null || typeof x === 'number', n), 'required'],
], name);
const geo = (v, name) => assertRecord(v, [['latitude', 'number', 'required'], ['longitude', 'number', 'required']], name);

export function assertEvent(v, name = 'EventDTO') {
  assertRecord(v, [
    ['id', 'text', 'required'], ['userId', 'text', 'required'], ['groupId', 'text', 'required'],
    ['transactionAccountId', 'text', 'required'], ['forDate', (x, n) => assert.match(x, /^\d{4}-\d{2}-\d{2}$/, n), 'required'],
    ['createdOn', 'text', 'required'], ['subject', 'text', 'required'], ['amount', 'number', 'required'],
    ['notes', 'text', 'required'], ['tags', 'textList', 'required'], ['isHidden', 'bool', 'required'],
    ['transferFromAccountId', 'text', 'optional'], ['transferToAccountId', 'text', 'optional'],
    ['attachments', list(assertAttachment), 'optional'], ['receiptScanId', 'text', 'optional'],
    ['measures', measures, 'optional'], ['location', geo, 'optional'], ['discountPercent', 'number', 'optional'],
  ], name);
}

export function assertEventPage(v) {
  assertRecord(v, [['items', list(assertEvent), 'required'], ['page', 'integer', 'required'], ['size', 'integer', 'required']], 'PageDTO');
}

const ref = (v, name) => assertRecord(v, [['id', 'text', 'required']], name);
const tagRef = (v, name) => assertRecord(v, [['id', 'text', 'required'], ['name', 'text', 'required'], ['color', 'text', 'optional']], name);
export function assertTransactionFull(v) {
  assertRecord(v, [
    ['id', 'text', 'required'], ['user', ref, 'required'], ['group', ref, 'required'], ['transactionAccount', ref, 'required'],
    ['forDate', 'text', 'required'], ['createdOn', 'text', 'required'], ['subject', 'text', 'required'], ['amount', 'number', 'required'],
    ['notes', 'text', 'required'], ['tags', list(tagRef), 'required'], ['isHidden', 'bool', 'required'],
    ['transferFromAccount', ref, 'optional'], ['transferToAccount', ref, 'optional'], ['attachments', list(assertAttachment), 'optional'],
    ['receiptScanId', 'text', 'optional'], ['measures', measures, 'optional'], ['location', geo, 'optional'], ['discountPercent', 'number', 'optional'],
  ], 'TransactionFullDTO');
}

export const assertUser = (v, name = 'UserDTO') => assertRecord(v, [
  ['id', 'text', 'required'], ['email', 'text', 'required'], ['name', 'text', 'required'], ['createdOn', 'text', 'required'], ['storeReviewDone', 'bool', 'required'],
], name);
export const assertGroup = (v, name = 'GroupDTO') => assertRecord(v, [['id', 'text', 'required'], ['name', 'text', 'required'], ['createdOn', 'text', 'required']], name);
export const assertMember = (v, name = 'GroupUserDTO') => assertRecord(v, [
  ['id', 'text', 'required'], ['userId', 'text', 'required'], ['groupId', 'text', 'required'], ['addedByUserId', 'text', 'optional'],
  ['role', (x, n) => assert.ok(['admin', 'contributor', 'observer'].includes(x), n), 'required'], ['addedOn', 'text', 'required'], ['user', assertUser, 'required'],
], name);
export const assertTag = (v, name = 'TagDTO') => assertRecord(v, [
  ['id', 'text', 'required'], ['groupId', 'text', 'required'], ['name', 'text', 'required'], ['createdOn', 'text', 'required'],
  ['createdByUserId', 'text', 'optional'], ['icon', 'text', 'optional'], ['isPriorityIcon', 'bool', 'required'],
  ['kind', (x, n) => assert.ok(['category', 'shop', 'place'].includes(x), n), 'required'],
], name);
export const assertAccount = (v, name = 'TransactionAccountDTO') => assertRecord(v, [
  ['id', 'text', 'required'], ['groupId', 'text', 'required'], ['currencyId', 'text', 'optional'], ['name', 'text', 'required'],
  ['description', 'text', 'required'], ['createdOn', 'text', 'required'], ['createdByUserId', 'text', 'optional'], ['rating', 'integer', 'required'],
  ['lifetimeBalance', 'number', 'required'], ['archived', 'bool', 'required'],
], name);
export const assertCurrency = (v, name = 'CurrencyDTO') => assertRecord(v, [
  ['id', 'text', 'required'], ['code', 'text', 'required'], ['description', 'text', 'required'], ['decimalDigits', 'integer', 'optional'],
], name);
export const assertInvitation = (v, name = 'InvitationDTO') => assertRecord(v, [
  ['id', 'text', 'required'], ['groupId', 'text', 'required'], ['groupName', 'text', 'required'], ['invitedByUser', assertUser, 'optional'],
  ['inviteeEmail', 'text', 'required'], ['inviteeRegistered', 'bool', 'optional'], ['role', 'text', 'required'], ['status', 'text', 'required'],
  ['createdOn', 'text', 'required'], ['respondedOn', 'text', 'optional'],
], name);
export const assertNotification = (v, name = 'NotificationDTO') => assertRecord(v, [
  ['id', 'text', 'required'], ['groupId', 'text', 'required'], ['actorUserId', 'text', 'required'], ['action', 'integer', 'required'],
  ['subjectEntityId', 'text', 'optional'], ['payload', (x, n) => { assert.equal(typeof x, 'string', n); JSON.parse(x); }, 'required'],
  ['isDismissed', 'bool', 'required'], ['createdOn', 'text', 'required'],
], name);

// The error body forms the client reads.
export function assertListError(body) {
  assert.ok(Array.isArray(body) && body.length > 0, 'list error form');
  for (const f of body) assertRecord(f, [['errorCode', 'text', 'required'], ['errorMessage', 'text', 'required']], 'Failure');
}
export function assertObjectError(body) {
  assertRecord(body, [['error', 'text', 'required'], ['message', 'text', 'required']], 'error body');
}
export { list };

// Builds data/seed.json: the demo data the stand-in service starts from.
// Deterministic (fixed pseudo-random seed), so re-running it gives the same file.
// Run: node tools/make-seed.js
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { limitFigures } from '../src/limits.js';

let state = 20261212;
function rand() {
  // mulberry32
  state = (state + 0x6d2b79f5) | 0;
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const pick = (list) => list[Math.floor(rand() * list.length)];
const between = (lo, hi) => lo + rand() * (hi - lo);
const chance = (p) => rand() < p;
function uuid() {
  const hex = [];
  for (let i = 0; i < 32; i += 1) hex.push(Math.floor(rand() * 16).toString(16));
  hex[12] = '4';
  hex[16] = ((parseInt(hex[16], 16) & 0x3) | 0x8).toString(16);
  const h = hex.join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}
const round2 = (v) => Math.round(v * 100) / 100;
const day = (d) => d.toISOString().slice(0, 10);
function stamp(d, hour = 12, minute = 0) {
  const t = new Date(d);
  t.setUTCHours(hour, minute, Math.floor(rand() * 60), 0);
  return t.toISOString().replace(/\.\d{3}Z$/, 'Z');
}

const currencies = [
  ['EUR', 'Euro', 2], ['USD', 'US Dollar', 2], ['GBP', 'British Pound', 2], ['CHF', 'Swiss Franc', 2],
  ['JPY', 'Japanese Yen', 0], ['PLN', 'Polish Zloty', 2], ['CZK', 'Czech Koruna', 2], ['SEK', 'Swedish Krona', 2],
  ['NOK', 'Norwegian Krone', 2], ['DKK', 'Danish Krone', 2], ['CAD', 'Canadian Dollar', 2], ['HUF', 'Hungarian Forint', 2],
].map(([code, description, decimalDigits]) => ({ id: uuid(), code, description, decimalDigits }));
const currencyByCode = Object.fromEntries(currencies.map((c) => [c.code, c]));
const rateToUsd = {
  EUR: 0.92, USD: 1, GBP: 0.79, CHF: 0.88, JPY: 151.2, PLN: 3.98, CZK: 23.1, SEK: 10.6, NOK: 10.8, DKK: 6.87, CAD: 1.37, HUF: 362.5,
};

const created = '2025-11-02T09:14:00Z';
const users = [
  { id: uuid(), email: 'anna@pennafor.test', name: 'Anna Weber', createdOn: created, storeReviewDone: false, identityProvider: 'google' },
  { id: uuid(), email: 'ben@pennafor.test', name: 'Ben Kovac', createdOn: '2025-11-03T18:40:00Z', storeReviewDone: true, identityProvider: 'apple' },
  { id: uuid(), email: 'clara@pennafor.test', name: 'Clara Nowak', createdOn: '2025-11-20T07:05:00Z', storeReviewDone: false },
];
const [anna, ben, clara] = users;

const home = { id: uuid(), name: 'Household', createdOn: '2025-11-02T09:20:00Z' };
const personal = { id: uuid(), name: 'Anna personal', createdOn: '2025-11-02T09:25:00Z' };
const trip = { id: uuid(), name: 'Lake trip 2027', createdOn: '2026-11-28T16:00:00Z' };
const groups = [home, personal, trip];

const memberships = [
  { id: uuid(), userId: anna.id, groupId: home.id, role: 'admin', addedOn: home.createdOn },
  { id: uuid(), userId: ben.id, groupId: home.id, addedByUserId: anna.id, role: 'contributor', addedOn: '2025-11-03T19:00:00Z' },
  { id: uuid(), userId: clara.id, groupId: home.id, addedByUserId: anna.id, role: 'observer', addedOn: '2025-11-20T07:10:00Z' },
  { id: uuid(), userId: anna.id, groupId: personal.id, role: 'admin', addedOn: personal.createdOn },
  { id: uuid(), userId: ben.id, groupId: trip.id, role: 'admin', addedOn: trip.createdOn },
];

function account(group, name, code, by, description = '') {
  return {
    id: uuid(), groupId: group.id, currencyId: currencyByCode[code].id, name, description,
    createdOn: group.createdOn, createdByUserId: by.id, rating: 0, archived: false,
  };
}
const checking = account(home, 'Joint checking', 'EUR', anna, 'Shared household account');
const cash = account(home, 'Cash', 'EUR', ben, 'Wallet money');
const travel = account(home, 'Travel card', 'USD', anna, 'Card for trips abroad');
checking.rating = 3; cash.rating = 2; travel.rating = 1;
const savings = account(personal, 'Savings', 'EUR', anna, '');
const tripCash = account(trip, 'Trip kitty', 'EUR', ben, '');
const accounts = [checking, cash, travel, savings, tripCash];

const tagSpecs = [
  ['Groceries', 'groceries', 'category', true], ['Restaurants', 'dining', 'category', true], ['Coffee', 'cafe', 'category', false],
  ['Rent', 'housing', 'category', true], ['Utilities', 'utilities', 'category', false], ['Internet', 'internet', 'category', false],
  ['Fuel', 'fuel', 'category', true], ['Public transport', 'public-transport', 'category', false], ['Pharmacy', 'pharmacy', 'category', false],
  ['Fitness', 'fitness', 'category', false], ['Clothing', 'clothing', 'category', false], ['Gifts', 'gifts', 'category', false],
  ['Streaming', 'subscriptions', 'category', false], ['Salary', 'salary', 'category', true], ['Pets', 'pets', 'category', false],
  ['Travel', 'travel', 'category', false], ['FreshMart', 'groceries', 'shop', false], ['Corner Bakery', 'food-drinks', 'shop', false],
  ['City centre', null, 'place', false], ['Lakeside', 'trees', 'place', false], ['Household goods', 'cleaning-supplies', 'category', false],
];
const tags = tagSpecs.map(([name, icon, kind, isPriorityIcon], i) => {
  const t = { id: uuid(), groupId: home.id, name, createdOn: home.createdOn, createdByUserId: i % 3 === 1 ? ben.id : anna.id };
  if (icon) t.icon = icon;
  t.isPriorityIcon = isPriorityIcon;
  t.kind = kind;
  return t;
});
const tag = Object.fromEntries(tags.map((t) => [t.name, t.id]));
const personalTags = [['Savings', 'savings'], ['Books', 'books'], ['Hobbies', 'hobbies']].map(([name, icon]) => ({
  id: uuid(), groupId: personal.id, name, createdOn: personal.createdOn, createdByUserId: anna.id, icon, isPriorityIcon: false, kind: 'category',
}));
const tripTags = [{ id: uuid(), groupId: trip.id, name: 'Camping', createdOn: trip.createdOn, createdByUserId: ben.id, icon: 'travel', isPriorityIcon: false, kind: 'category' }];
tags.push(...personalTags, ...tripTags);

const events = [];
const first = new Date('2025-12-11T00:00:00Z');
const last = new Date('2026-12-10T00:00:00Z');
function addEvent(d, fields) {
  const e = {
    id: uuid(), userId: fields.userId ?? pick([anna.id, anna.id, ben.id]), groupId: fields.groupId ?? home.id,
    transactionAccountId: fields.account ?? checking.id, forDate: day(d), createdOn: stamp(d, 8 + Math.floor(rand() * 12), Math.floor(rand() * 60)),
    subject: fields.subject, amount: round2(fields.amount), notes: fields.notes ?? '', tags: fields.tags ?? [], isHidden: fields.isHidden ?? false,
  };
  for (const key of ['transferFromAccountId', 'transferToAccountId', 'receiptScanId', 'measures', 'location', 'discountPercent', 'transferId']) {
    if (fields[key] !== undefined) e[key] = fields[key];
  }
  events.push(e);
  return e;
}

const shops = [
  ['FreshMart', [tag.Groceries, tag.FreshMart], 25, 120, { latitude: 48.2082, longitude: 16.3738 }],
  ['Corner Bakery', [tag.Groceries, tag['Corner Bakery']], 3, 14, { latitude: 48.2101, longitude: 16.3695 }],
  ['Farmers market', [tag.Groceries, tag['City centre']], 8, 40, null],
  ['Discount grocer', [tag.Groceries], 15, 70, null],
];
const restaurants = ['Trattoria Sole', 'Noodle Bar', 'Burger Yard', 'Sushi Ko', 'Cafe Linde', 'Pizza Napoli'];
const coffees = ['Espresso bar', 'Cafe Linde', 'Coffee to go'];
for (let d = new Date(first); d <= last; d = new Date(d.getTime() + 86400000)) {
  const dom = d.getUTCDate();
  const dow = d.getUTCDay();
  if (dom === 1) {
    addEvent(d, { subject: 'Rent', amount: -1150, tags: [tag.Rent], userId: anna.id, notes: 'Monthly rent' });
    addEvent(d, { subject: 'Streaming service', amount: -12.99, tags: [tag.Streaming], userId: ben.id });
  }
  if (dom === 5) addEvent(d, { subject: 'Electricity and heating', amount: -between(70, 160), tags: [tag.Utilities], userId: anna.id });
  if (dom === 8) addEvent(d, { subject: 'Internet', amount: -39.9, tags: [tag.Internet], userId: ben.id });
  if (dom === 25) {
    addEvent(d, { subject: 'Salary Anna', amount: 3420, tags: [tag.Salary], userId: anna.id });
    addEvent(d, { subject: 'Salary Ben', amount: 2980, tags: [tag.Salary], userId: ben.id });
  }
  if (dom === 15) addEvent(d, { subject: 'Gym membership', amount: -34.5, tags: [tag.Fitness], userId: ben.id, account: cash.id });
  if (dom === 2) {
    // Monthly cash withdrawal: two legs of one transfer, made at one moment as the service's
    // transfer route makes them (the app pairs the legs by it). The second leg draws its own
    // time all the same and drops it, so every later draw stays as it was.
    const transferId = uuid();
    const amount = pick([200, 250, 300]);
    const debit = addEvent(d, { subject: 'Transfer', amount: -amount, account: checking.id, transferFromAccountId: checking.id, transferToAccountId: cash.id, transferId, userId: anna.id });
    const credit = addEvent(d, { subject: 'Transfer', amount, account: cash.id, transferFromAccountId: checking.id, transferToAccountId: cash.id, transferId, userId: anna.id });
    credit.createdOn = debit.createdOn;
  }
  const shopping = (dow === 6 ? 2 : chance(0.85) ? 1 : 0) + (chance(0.45) ? 1 : 0);
  for (let i = 0; i < shopping; i += 1) {
    const [subject, t, lo, hi, loc] = pick(shops);
    const fields = { subject, amount: -between(lo, hi), tags: t, account: chance(0.8) ? checking.id : cash.id };
    if (loc && chance(0.4)) fields.location = loc;
    if (chance(0.06)) fields.discountPercent = pick([5, 10, 15, 20]);
    if (chance(0.08)) fields.measures = { quantity: null, weightGrams: Math.round(between(400, 4000)), volumeMl: null };
    addEvent(d, fields);
  }
  const coffeeRounds = chance(0.9) ? (chance(0.4) ? 2 : 1) : 0;
  for (let i = 0; i < coffeeRounds; i += 1) addEvent(d, { subject: pick(coffees), amount: -between(2.5, 6.5), tags: [tag.Coffee], account: cash.id });
  if (chance(0.3)) addEvent(d, { subject: pick(restaurants), amount: -between(18, 85), tags: [tag.Restaurants], notes: chance(0.2) ? 'With friends' : '' });
  if (dow === 1 && chance(0.7)) {
    addEvent(d, {
      subject: 'Fuel', amount: -between(45, 80), tags: [tag.Fuel], userId: ben.id,
      measures: { quantity: null, weightGrams: null, volumeMl: Math.round(between(28000, 48000)) },
    });
  }
  if (dow >= 1 && dow <= 5 && chance(0.6)) addEvent(d, { subject: 'Lunch', amount: -between(8, 16), tags: [tag.Restaurants], userId: pick([anna.id, ben.id]) });
  if (chance(0.6)) addEvent(d, { subject: pick(['Bakery', 'Snacks', 'Newspaper', 'Ice cream']), amount: -between(1.5, 6), tags: [tag['Corner Bakery']], account: cash.id });
  if (chance(0.35)) addEvent(d, { subject: 'Transit ticket', amount: -pick([2.4, 2.4, 17.1]), tags: [tag['Public transport']], account: cash.id });
  if (chance(0.05)) addEvent(d, { subject: 'Pharmacy', amount: -between(6, 35), tags: [tag.Pharmacy] });
  if (chance(0.04)) addEvent(d, { subject: pick(['Winter jacket', 'Running shoes', 'T-shirts', 'Jeans']), amount: -between(25, 160), tags: [tag.Clothing], discountPercent: chance(0.3) ? 25 : undefined });
  if (chance(0.04)) addEvent(d, { subject: 'Cat food', amount: -between(12, 30), tags: [tag.Pets], measures: { quantity: pick([6, 12, 24]), weightGrams: null, volumeMl: null } });
  if (chance(0.03)) addEvent(d, { subject: 'Birthday present', amount: -between(20, 90), tags: [tag.Gifts], isHidden: chance(0.5), notes: 'Keep it a secret' });
  if (chance(0.03)) addEvent(d, { subject: 'Cleaning supplies', amount: -between(8, 30), tags: [tag['Household goods']] });
  if (dom === 20 && chance(0.5)) addEvent(d, { subject: 'Card payment abroad', amount: -between(20, 140), tags: [tag.Travel], account: travel.id, userId: anna.id });
  if (chance(0.02)) addEvent(d, { subject: 'Lakeside kiosk', amount: -between(4, 15), tags: [tag.Lakeside, tag.Coffee], account: cash.id });
  // Personal group.
  if (dom === 26) addEvent(d, { subject: 'Monthly saving', amount: 300, tags: [personalTags[0].id], groupId: personal.id, account: savings.id, userId: anna.id });
  if (chance(0.12)) addEvent(d, { subject: pick(['Book shop', 'Hobby supplies', 'Concert ticket']), tags: [chance(0.5) ? personalTags[1].id : personalTags[2].id], groupId: personal.id, account: savings.id, userId: anna.id, amount: -between(9, 45) });
}

// A receipt run: one scanned receipt saved as several events of the same day.
const receiptDay = new Date('2026-11-21T00:00:00Z');
const receiptScanId = uuid();
const receiptLines = [['Apples', -3.49, 1500], ['Milk', -1.29, null], ['Bread', -2.9, null], ['Coffee beans', -11.99, 1000], ['Dish soap', -2.49, null]];
for (const [subject, amount, weightGrams] of receiptLines) {
  addEvent(receiptDay, {
    subject, amount, account: checking.id, userId: anna.id, receiptScanId,
    tags: subject === 'Dish soap' ? [tag['Household goods'], tag.FreshMart] : [tag.Groceries, tag.FreshMart],
    measures: weightGrams ? { quantity: null, weightGrams, volumeMl: null } : undefined,
  });
}
events.sort((a, b) => (a.forDate === b.forDate ? a.createdOn.localeCompare(b.createdOn) : a.forDate.localeCompare(b.forDate)));

const dora = 'dora@pennafor.test';
const invitations = [
  { id: uuid(), groupId: trip.id, invitedByUserId: ben.id, inviteeEmail: anna.email, role: 'contributor', status: 'pending', createdOn: '2026-11-28T16:05:00Z' },
  { id: uuid(), groupId: home.id, invitedByUserId: anna.id, inviteeEmail: dora, role: 'observer', status: 'pending', createdOn: '2026-12-01T10:00:00Z' },
];

// Notifications of Ben's latest changes for Anna and Clara, and the invitation for Anna.
const notifications = [];
const recentBen = events.filter((e) => e.userId === ben.id && e.groupId === home.id).slice(-6);
for (const e of recentBen) {
  for (const recipient of [anna, clara]) {
    notifications.push({
      id: uuid(), userId: recipient.id, groupId: home.id, actorUserId: ben.id, action: 100, subjectEntityId: e.id,
      payload: JSON.stringify({ actorName: ben.name, subject: e.subject, amount: e.amount, currency: 'EUR', forDate: e.forDate }),
      isDismissed: false, seen: recipient === clara, createdOn: e.createdOn,
    });
  }
}
notifications.push({
  id: uuid(), userId: anna.id, groupId: trip.id, actorUserId: ben.id, action: 400, subjectEntityId: invitations[0].id,
  payload: JSON.stringify({ actorName: ben.name, groupName: trip.name, role: 'contributor' }), isDismissed: false, seen: false,
  createdOn: invitations[0].createdOn,
});
notifications.push({
  id: uuid(), userId: anna.id, groupId: home.id, actorUserId: ben.id, action: 200, subjectEntityId: tag.Pets,
  payload: JSON.stringify({ actorName: ben.name, tagName: 'Pets' }), isDismissed: false, seen: true, createdOn: '2025-12-20T12:00:00Z',
});

// A longer history for Anna (two pages, every kind of notice), and a few for Ben and Clara.
// Drawn after everything above, so the earlier ids and values stay as they were.
const homeEvents = events.filter((e) => e.groupId === home.id && e.userId !== anna.id);
const budgetId = uuid();
const history = [
  [100, { subject: 'Farmers market', amount: -23.4, currency: 'EUR', dailyTotal: 41.9, dailyTotalCurrency: 'EUR' }],
  [100, { subject: 'Sold the old bike', amount: 120, currency: 'EUR', dailyTotal: 0, dailyTotalCurrency: 'EUR' }],
  [101, { subject: 'Groceries', amount: -54.1, dailyTotal: 62.3, dailyTotalCurrency: 'EUR' }],
  [101, { subject: 'Fuel' }],
  [102, { subject: 'Cinema' }],
  [103, { count: 3 }],
  [103, { count: 1 }],
  [104, { count: 2 }],
  [200, { tagName: 'Garden' }],
  [201, { tagName: 'Garden & balcony' }],
  [202, { tagName: 'Old stuff' }],
  [300, { accountName: 'Holiday fund' }],
  [301, { accountName: 'Joint checking' }],
  [302, { accountName: 'Old card' }],
  [400, { groupName: 'Book club', role: 'observer' }],
  [401, {}],
  [402, {}],
  [403, {}],
  [404, { groupName: home.name, role: 'contributor' }],
  [405, { groupName: home.name, oldRole: 'contributor', newRole: 'admin' }],
  [406, { oldName: 'Home', newName: home.name }],
  [407, { groupName: 'Old flat' }],
  [408, { groupName: trip.name }],
  [500, { limitName: 'Food', percentage: 80, currentSpending: 400, amountLimit: 500, currency: 'EUR' }],
  [501, { limitName: 'Restaurants', currentSpending: 210.5, amountLimit: 200, currency: 'EUR' }],
  [502, { limitName: 'Holidays' }],
  [503, { limitName: 'Food' }],
  [504, { limitName: 'Gadgets' }],
  [505, { limitName: 'Food', currentSpending: 468.2, amountLimit: 500, currency: 'EUR' }],
  [601, {}],
];
while (history.length < 46) {
  const e = pick(homeEvents);
  const total = chance(0.5) ? { dailyTotal: round2(-e.amount + between(5, 40)), dailyTotalCurrency: 'EUR' } : {};
  history.push([pick([100, 100, 101]), { subject: e.subject, amount: e.amount, currency: 'EUR', ...total, eventId: e.id, forDate: e.forDate }]);
}
const historyStart = Date.parse('2026-11-25T08:00:00Z');
history.forEach(([action, values], i) => {
  const { eventId, ...rest } = values;
  const forDate = rest.forDate ?? (action <= 101 ? day(new Date(historyStart + i * 3 * 3600e3)) : undefined);
  const subjectEntityId = eventId ?? (action >= 600 ? undefined : (action >= 500 ? budgetId : uuid()));
  const actorName = action === 405 || action === 500 || action === 501 || action === 505 ? undefined : pick([ben.name, clara.name]);
  notifications.push({
    id: uuid(), userId: anna.id, groupId: home.id, actorUserId: ben.id, action, subjectEntityId,
    payload: JSON.stringify({ ...(actorName ? { actorName } : {}), ...rest, ...(forDate ? { forDate } : {}) }),
    isDismissed: i === 45, seen: i < 20,
    createdOn: new Date(historyStart + i * 3 * 3600e3 + Math.floor(rand() * 3600) * 1000).toISOString().replace(/\.\d{3}Z$/, 'Z'),
  });
});
for (const [recipient, action, values] of [
  [ben, 200, { actorName: anna.name, tagName: 'Garden' }],
  [ben, 503, { actorName: anna.name, limitName: 'Food' }],
  [ben, 100, { actorName: anna.name, subject: 'Farmers market', amount: -23.4, currency: 'EUR', forDate: '2026-12-05' }],
  [clara, 300, { actorName: anna.name, accountName: 'Holiday fund' }],
  [clara, 405, { groupName: home.name, oldRole: 'contributor', newRole: 'observer' }],
]) {
  notifications.push({
    id: uuid(), userId: recipient.id, groupId: home.id, actorUserId: anna.id, action, subjectEntityId: uuid(),
    payload: JSON.stringify(values), isDismissed: false, seen: false,
    createdOn: new Date(Date.parse('2026-12-04T09:00:00Z') + Math.floor(rand() * 86400) * 1000).toISOString().replace(/\.\d{3}Z$/, 'Z'),
  });
}
notifications.sort((a, b) => a.createdOn.localeCompare(b.createdOn));

// An archived account without events, drawn after everything above so every
// earlier id stays as it was.
const oldWallet = account(home, 'Old wallet', 'EUR', anna, 'Before the joint account');
oldWallet.archived = true;
accounts.push(oldWallet);

// Budgets, sized against the last seeded day so that the current month shows one over its
// limit, one past its warning level, a calm one and Ben's own with filters.
const seededToday = day(last);
const limitState = { events, accounts, currencies, rates: { rates: Object.entries(rateToUsd).map(([currencyCode, r]) => ({ currencyCode, rateToUsd: r })) }, preferences: {} };
function budget(group, by, name, fields, share) {
  const l = {
    id: uuid(), groupId: group.id, createdByUserId: by.id, createdOn: '2026-11-30T08:00:00Z', name, amountLimit: 100, triggerPercentage: 80,
    startDate: '2026-01-01', endDate: '2026-01-01', scope: 'group', type: 'monthly', transactionAccountIds: [], tagIds: [], ...fields,
  };
  if (share) {
    const spent = limitFigures(limitState, l, seededToday).currentSpending;
    l.amountLimit = Math.max(10, Math.round(spent / share / 10) * 10);
  }
  return l;
}
const limits = [
  budget(home, anna, 'Groceries', { tagIds: [tag.Groceries] }, 1.25),
  budget(home, anna, 'Eating out', { tagIds: [tag.Restaurants, tag.Coffee], triggerPercentage: 75 }, 0.85),
  budget(home, ben, 'Household goods', { tagIds: [tag['Household goods'], tag.Pharmacy] }, 0.3),
  budget(home, ben, 'My fuel and transit', {
    scope: 'individual', startDate: '2026-01-15', endDate: '2026-01-15', transactionAccountIds: [checking.id, cash.id],
    tagIds: [tag.Fuel, tag['Public transport']], triggerPercentage: 90,
  }, 0.6),
  budget(trip, ben, 'Lake trip', { type: 'fixed', startDate: '2027-06-01', endDate: '2027-06-14', amountLimit: 1500, triggerPercentage: 85 }),
];

function preferences(baseCurrency, extra = {}) {
  return {
    preferredCurrencies: ['USD', 'GBP'], baseCurrency, dailyReminderEnabled: false, dailyReminderTime: '20:00', predictionsEnabled: false,
    showDaysWithoutEvents: false, pushNotifyEvents: true, pushNotifyTags: true, pushNotifyAccounts: true, pushNotifyGroup: true,
    pushNotifyLimits: true, showHints: true, tagFlavoursEnabled: true, showTagIcons: true, measurementSystem: 'metric', ...extra,
  };
}

const seed = {
  comment: 'Demo data of the stand-in service. Every demo user signs in with demoPassword.',
  demoPassword: 'pennafor-demo',
  currencies,
  rates: { fetchedOn: '2026-12-10T06:00:00Z', rates: Object.entries(rateToUsd).map(([currencyCode, r]) => ({ currencyCode, rateToUsd: r })) },
  users,
  groups,
  memberships,
  accounts,
  tags,
  events,
  attachments: [],
  invitations,
  notifications,
  preferences: { [anna.id]: preferences('EUR'), [ben.id]: preferences('EUR', { showHints: false }), [clara.id]: preferences('EUR') },
  limits,
  // Keys the app knows ("insights" …) beside ones it does not, which it skips.
  hints: [{ id: 'quick-add', priority: 3 }, { id: 'receipt-scan', priority: 2 }, { id: 'budgets', priority: 1 },
    { id: 'insights', priority: 5 }, { id: 'calendar', priority: 5 }, { id: 'limits', priority: 3 }, { id: 'share_wallet', priority: 2 }],
  userState: Object.fromEntries(users.map((u) => [u.id, {
    acceptedPrivacyPolicy: true, acceptedTermsOfUse: true, currencyCompleted: true, tagsCompleted: true, hintActions: {},
    receiptScanTermsAccepted: u.id === anna.id,
  }])),
};

// First-run demo users, drawn after everything above so the earlier ids and values stay:
// Dora has no group yet and the pending invitation to "Household"; Emil set up "Flat share"
// with a CHF account and two tags but has not finished the tags step.
const doraUser = { id: uuid(), email: dora, name: 'Dora Lind', createdOn: '2026-12-01T09:00:00Z', storeReviewDone: false };
const emil = { id: uuid(), email: 'emil@pennafor.test', name: 'Emil Brandt', createdOn: '2026-12-02T18:30:00Z', storeReviewDone: false };
const flat = { id: uuid(), name: 'Flat share', createdOn: '2026-12-02T18:35:00Z' };
seed.users.push(doraUser, emil);
seed.groups.push(flat);
seed.memberships.push({ id: uuid(), userId: emil.id, groupId: flat.id, role: 'admin', addedOn: flat.createdOn });
seed.accounts.push(account(flat, 'Flat kitty', 'CHF', emil, 'Shared flat expenses'));
for (const [name, icon] of [['Rent', 'housing'], ['Cleaning', 'cleaning-supplies']]) {
  seed.tags.push({ id: uuid(), groupId: flat.id, name, createdOn: flat.createdOn, createdByUserId: emil.id, icon, isPriorityIcon: false, kind: 'category' });
}
const { baseCurrency: _none, ...noBase } = preferences(undefined);
seed.preferences[doraUser.id] = noBase;
seed.preferences[emil.id] = preferences('CHF');
seed.userState[doraUser.id] = { acceptedPrivacyPolicy: true, acceptedTermsOfUse: true, currencyCompleted: false, tagsCompleted: false, hintActions: {} };
seed.userState[emil.id] = { acceptedPrivacyPolicy: true, acceptedTermsOfUse: true, currencyCompleted: true, tagsCompleted: false, hintActions: {} };

// The receipt run is saved by one commit, so its events were made one right after the
// other (no other event falls between them). Done after every draw above.
const lineOrder = receiptLines.map(([subject]) => subject);
const runEvents = seed.events.filter((e) => e.receiptScanId === receiptScanId)
  .sort((a, b) => lineOrder.indexOf(a.subject) - lineOrder.indexOf(b.subject));
const runStart = Date.parse(runEvents.map((e) => e.createdOn).sort()[0]);
runEvents.forEach((e, i) => { e.createdOn = new Date(runStart + i * 1000).toISOString().replace(/\.\d{3}Z$/, 'Z'); });
seed.events.sort((a, b) => (a.forDate === b.forDate ? a.createdOn.localeCompare(b.createdOn) : a.forDate.localeCompare(b.forDate)));

// Small generated photos (PNG) on a few recent shopping and restaurant events, drawn last.
function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k += 1) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}
function png(width, height, pixel) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'ascii');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8-bit RGB
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) rows.set(pixel(x, y), y * (width * 3 + 1) + 1 + x * 3);
  }
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header), chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}
// A receipt-like picture: paper with printed lines on a coloured background.
function photo(hue) {
  const [r, g, b] = hue;
  return png(64, 48, (x, y) => {
    const paper = x > 18 && x < 46 && y > 4 && y < 44;
    if (!paper) return [r, g, b];
    const line = y % 5 === 0 && x > 21 && x < (y % 10 === 0 ? 36 : 43);
    return line ? [70, 70, 78] : [246, 244, 238];
  });
}
const photoEvents = seed.events.filter((e) => e.groupId === home.id && !e.receiptScanId && !e.transferId && e.forDate >= '2026-12-03'
  && (e.tags.includes(tag.FreshMart) || e.tags.includes(tag.Restaurants)));
const hues = [[91, 141, 239], [230, 126, 80], [96, 178, 120], [186, 104, 200]];
for (const [i, e] of photoEvents.slice(-4).entries()) {
  const count = i === 0 ? 2 : 1;
  for (let k = 0; k < count; k += 1) {
    seed.attachments.push({
      id: uuid(), eventId: e.id, groupId: e.groupId, contentType: 'image/png', data: photo(hues[(i + k + Math.floor(rand() * 4)) % 4]).toString('base64'),
    });
  }
}

// Nobody is told of another member's hidden event. Left out after every draw, so nothing
// else changes.
seed.notifications = seed.notifications.filter((n) => !seed.events.some((e) => e.id === n.subjectEntityId && e.groupId === n.groupId
  && e.isHidden && e.userId !== n.userId));

const out = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'data', 'seed.json');
writeFileSync(out, `${JSON.stringify(seed, null, 1)}\n`);
console.log(`wrote ${out}: ${events.length} events, ${tags.length} tags, ${seed.notifications.length} notifications`);

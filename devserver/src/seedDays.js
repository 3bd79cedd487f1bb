// Moves demo data in time: every day ("yyyy-MM-dd") and time ("yyyy-MM-ddTHH:mm:ssZ") in it,
// those inside the notifications' payloads included, by one whole number of days, so that the
// demo stays current however long after its making it is started.

const DAY_MS = 86_400_000;
const DAY = /^\d{4}-\d{2}-\d{2}$/;
const TIME = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{3})?Z$/;
// What members typed is left as typed, even when it reads like a day.
const TYPED = new Set(['subject', 'notes', 'name', 'description', 'comment', 'email', 'inviteeEmail', 'demoPassword',
  'actorName', 'tagName', 'accountName', 'groupName', 'limitName', 'oldName', 'newName']);

const pad = (n) => String(n).padStart(2, '0');
const dayOf = (date) => `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;

// Yesterday in the local time zone of the machine, as "yyyy-MM-dd".
export function localYesterday(now = new Date()) {
  return dayOf(new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1));
}

// How many days the state must move for its last event to fall on `day`.
export function daysUntil(state, day) {
  const last = state.events.reduce((latest, e) => (e.forDate > latest ? e.forDate : latest), '');
  if (!last) return 0;
  return Math.round((Date.parse(`${day}T00:00:00Z`) - Date.parse(`${last}T00:00:00Z`)) / DAY_MS);
}

function moved(text, days) {
  const day = DAY.test(text);
  const ms = Date.parse(day ? `${text}T00:00:00Z` : text);
  if (Number.isNaN(ms)) return text;
  const iso = new Date(ms + days * DAY_MS).toISOString();
  if (day) return iso.slice(0, 10);
  return TIME.exec(text)[1] ? iso : iso.replace(/\.\d{3}Z$/, 'Z');
}

// The value with every day and time in it moved by `days`; the value itself is left as it is.
export function shiftDays(value, days, key = '') {
  if (typeof value === 'string') {
    if (TYPED.has(key)) return value;
    if (key === 'payload' && value.startsWith('{')) {
      try { return JSON.stringify(shiftDays(JSON.parse(value), days)); } catch { return value; }
    }
    return DAY.test(value) || TIME.test(value) ? moved(value, days) : value;
  }
  if (Array.isArray(value)) return value.map((x) => shiftDays(x, days, key));
  if (value && typeof value === 'object') {
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, shiftDays(v, days, k)]));
  }
  return value;
}

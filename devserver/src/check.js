// Checks a request body field by field and collects every failure, so that a bad body
// is answered with one 400 listing all of them.
import { ValidationError, badRequest } from './http.js';

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

export function isDay(text) {
  const m = DAY.exec(text);
  if (!m) return false;
  const d = new Date(Date.UTC(+m[1], +m[2] - 1, +m[3]));
  return d.getUTCFullYear() === +m[1] && d.getUTCMonth() === +m[2] - 1 && d.getUTCDate() === +m[3];
}

const count = (n) => n.toLocaleString('en');

// Characters as a reader counts them (grapheme clusters): a letter with its marks, a flag, an emoji
// with its skin tone or the emoji joined to it, each one, as the app counts what it lets a member
// type. Against a maximum a character also counts by its size, as in the app: one of more than
// UNITS_PER_CHARACTER UTF-16 units counts as ⌈units / UNITS_PER_CHARACTER⌉, so that a letter
// carrying thousands of marks cannot make a 500-character subject fill a whole body, while the
// longest clusters real writing makes (a kiss of two people with their skin tones, 15 units) still
// count one. A minimum counts every character once.
const segmenter = new Intl.Segmenter('en', { granularity: 'grapheme' });
const UNITS_PER_CHARACTER = 16;

// The clusters of `text`, in order. Node 20's segmenter copies the whole text at every step, so
// that a long text would cost its length squared (seconds for a body's worth): it is segmented a
// window at a time. Whether a cluster ends between two code points depends on them and on what
// comes before, never on what comes after, so every cluster of a window is whole but one that
// reaches the window's end short of the text's, which may go on past it; the next window starts
// where that one does. A window never ends inside a code point. One that holds no whole cluster
// grows until it does, and gives that long cluster alone, so that what follows is segmented in
// windows of the usual size again.
const WINDOW_UNITS = 256;
export function* clusters(text) {
  let start = 0;
  let size = WINDOW_UNITS;
  while (start < text.length) {
    let end = Math.min(start + size, text.length);
    if ((text.charCodeAt(end - 1) & 0xfc00) === 0xd800 && (text.charCodeAt(end) & 0xfc00) === 0xdc00) end += 1;
    let whole = 0; // the units of the clusters given
    for (const { segment, index } of segmenter.segment(text.slice(start, end))) {
      if (end < text.length && start + index + segment.length === end) break;
      yield segment;
      whole += segment.length;
      if (size > WINDOW_UNITS) break;
    }
    if (whole) {
      start += whole;
      size = WINDOW_UNITS;
    } else {
      size *= 2;
    }
  }
}

// The characters of `text`, each `weight(cluster)` of them, counted no further than past `upTo`.
function counted(text, upTo, weight) {
  let n = 0;
  for (const cluster of clusters(text)) {
    n += weight(cluster);
    if (n > upTo) break;
  }
  return n;
}

// The characters of `text`, each once, counted no further than one past `upTo`: for a minimum.
export const characters = (text, upTo = Infinity) => counted(text, upTo, () => 1);

// Whether `text` holds at most `max` characters, a long one counted by its size. No character
// counts more than its UTF-16 units, so a text of no more units is within; a longer one is
// counted only as far as its bound.
export const withinCharacters = (text, max) => text.length <= max
  || counted(text, max, (cluster) => Math.max(1, Math.ceil(cluster.length / UNITS_PER_CHARACTER))) <= max;

export const MONEY_LIMIT = 1e15;
export const isMoney = (x) => typeof x === 'number' && Number.isFinite(x) && Math.abs(x) < MONEY_LIMIT;

export class Check {
  constructor(body) {
    if (body === null || typeof body !== 'object' || Array.isArray(body)) {
      throw badRequest('invalid_body', 'The request body must be a JSON object.');
    }
    this.body = body;
    this.failures = [];
  }

  fail(key, message) {
    this.failures.push({ errorCode: `invalid_${key}`, errorMessage: message });
    return undefined;
  }

  value(key, optional, test, what) {
    const v = this.body[key];
    if (v === undefined || v === null) {
      return optional ? undefined : this.fail(key, `"${key}" is required.`);
    }
    return test(v) ? v : this.fail(key, `"${key}" must be ${what}.`);
  }

  text(key, { optional = false, nonEmpty = false, max = 2000 } = {}) {
    const v = this.value(key, optional, (x) => typeof x === 'string' && withinCharacters(x, max), `text of at most ${count(max)} characters`);
    if (v !== undefined && nonEmpty && !v.trim()) return this.fail(key, `"${key}" must not be empty.`);
    return v;
  }

  bool(key, { optional = false } = {}) {
    return this.value(key, optional, (x) => typeof x === 'boolean', 'true or false');
  }

  number(key, { optional = false, positive = false } = {}) {
    const v = this.value(key, optional, (x) => typeof x === 'number' && Number.isFinite(x), 'a number');
    if (v !== undefined && positive && !(v > 0)) return this.fail(key, `"${key}" must be above zero.`);
    return v;
  }

  // An amount of money as the app enters it: below 10^15 in magnitude (larger ones overflow the
  // reports' arithmetic); `positive` ones above zero.
  money(key, { optional = false, positive = false } = {}) {
    const v = this.value(key, optional, isMoney, 'an amount below 1,000,000,000,000,000 in magnitude');
    if (v !== undefined && positive && !(v > 0)) return this.fail(key, `"${key}" must be above zero.`);
    return v;
  }

  integer(key, { optional = false } = {}) {
    return this.value(key, optional, (x) => Number.isSafeInteger(x), 'a whole number');
  }

  // A list of texts, of at most `max` entries: a refusal names the bound it broke.
  textList(key, { optional = false, max = Infinity } = {}) {
    const v = this.value(key, optional, (x) => Array.isArray(x) && x.every((s) => typeof s === 'string'), 'a list of texts');
    if (v !== undefined && v.length > max) {
      return this.fail(key, `"${key}" must be a list of at most ${count(max)} texts; this one has ${count(v.length)}.`);
    }
    return v;
  }

  day(key) {
    return this.value(key, false, (x) => typeof x === 'string' && isDay(x), 'a day written yyyy-MM-dd');
  }

  oneOf(key, choices, { optional = false } = {}) {
    return this.value(key, optional, (x) => choices.includes(x), `one of ${choices.map((c) => `"${c}"`).join(', ')}`);
  }

  object(key) {
    return this.value(key, true, (x) => typeof x === 'object' && !Array.isArray(x), 'an object');
  }

  // Throws the collected failures, if any.
  done() {
    if (this.failures.length) throw new ValidationError(this.failures);
    return this;
  }
}

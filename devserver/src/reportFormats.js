// How a report writes days, amounts and shares for the asked locale. Apart from pdf.js, so that
// the service's main thread, which only reads the locale, does not load pdfkit at start-up.

// The locale as Intl knows it; an unknown or malformed one falls back to English.
export function reportLocale(text) {
  try {
    return Intl.DateTimeFormat.supportedLocalesOf([String(text || 'en')])[0] || 'en';
  } catch {
    return 'en';
  }
}

// The marks of direction that open an embedding or override (closed by U+202C) and those that
// open an isolate (closed by U+2069, which also closes the embeddings opened inside it).
const OPENS_EMBEDDING = /[\u202A\u202B\u202D\u202E]/u;
const OPENS_ISOLATE = /[\u2066\u2067\u2068]/u;
const CLOSES_EMBEDDING = '\u202C';
const CLOSES_ISOLATE = '\u2069';
// Where a paragraph ends: every embedding and isolate ends there too.
const PARAGRAPH_END = /[\n\r\u001C-\u001E\u0085\u2029]/u;

// A member's text (a subject, a name) as a report writes it among its own words: isolated, so
// that it reads in its own direction and moves nothing around it, whatever marks it holds. The
// text's own marks of direction stay inside: a closer that closes nothing the text opened is
// dropped (it would close the isolation), and what the text leaves open is closed before the
// isolation ends. Each paragraph of a text of several is isolated on its own.
export function isolated(text) {
  let out = '\u2068';
  const open = []; // what the text opened and has not closed, innermost last: true for an isolate
  const closeAll = () => { while (open.length) out += open.pop() ? CLOSES_ISOLATE : CLOSES_EMBEDDING; };
  for (const c of String(text)) {
    if (OPENS_ISOLATE.test(c) || OPENS_EMBEDDING.test(c)) {
      open.push(OPENS_ISOLATE.test(c));
      out += c;
    } else if (c === CLOSES_EMBEDDING) {
      if (open.length && !open[open.length - 1]) { open.pop(); out += c; }
    } else if (c === CLOSES_ISOLATE) {
      const at = open.lastIndexOf(true);
      if (at >= 0) { open.length = at; out += c; }
    } else if (PARAGRAPH_END.test(c)) {
      closeAll();
      out += `\u2069${c}\u2068`;
    } else {
      out += c;
    }
  }
  closeAll();
  return `${out}\u2069`;
}
export const ISOLATES = /[\u2068\u2069]/gu;
// Every mark of direction: a document's metadata, which no reader lays out as a line, holds none.
export const DIRECTION_MARKS = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/gu;

// What a report writes when the font cannot draw the locale's own writing: English, as its
// headings are, with Gregorian days and Latin digits whatever the asked locale's tag says.
const FALLBACK = 'en-u-ca-gregory-nu-latn';

// Days are Gregorian in every locale: a report's range and weeks are Gregorian days.
const DAY = { weekday: 'short', day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC', calendar: 'gregory' };
const PERCENT = { style: 'percent', maximumFractionDigits: 1 };

// Every day of a year: each month and weekday name, and every digit, that a day can be written with.
const SAMPLE_DAYS = Array.from({ length: 365 }, (_, i) => new Date(Date.UTC(2026, 0, 1 + i)));
// Every digit, the grouping and the decimal separator, the symbol.
const SAMPLE_AMOUNT = 1234567890.12;
const SAMPLE_SHARE = 12345678.905;

// `drawable(text)` tells whether the document's font has a glyph for every character of a text
// (pdf.js asks the font; left out, every text counts as drawable). Each format (days; shares; the
// amounts of one currency) is the locale's when the font draws every text it can write, else
// English as a whole: deciding text by text would write some days of one report in the locale
// and others in English where the font has the letters of only some month names.
export class Formats {
  constructor(locale, drawable = () => true) {
    this.locale = locale;
    this.drawable = drawable;
    const ownDays = new Intl.DateTimeFormat(locale, DAY);
    this.days = SAMPLE_DAYS.every((d) => drawable(ownDays.format(d))) ? ownDays : new Intl.DateTimeFormat(FALLBACK, DAY);
    this.currencies = new Map(); // a currency's format, chosen once: a report may print thousands of amounts
    this.percents = this.drawn(locale, PERCENT, SAMPLE_SHARE);
  }

  // The locale's number format when the font draws the sample written with it, else English's.
  drawn(locale, options, sample) {
    const own = new Intl.NumberFormat(locale, options);
    return this.drawable(own.format(sample)) ? own : new Intl.NumberFormat(FALLBACK, options);
  }

  day(wireDay) { return this.days.format(new Date(`${wireDay}T00:00:00Z`)); }

  // A true minus sign, whatever the locale writes.
  amount(value, currency) {
    if (!this.currencies.has(currency)) {
      let format = null; // a code Intl does not take
      try {
        format = this.drawn(this.locale, { style: 'currency', currency: currency || 'USD' }, SAMPLE_AMOUNT);
      } catch { /* written by hand below */ }
      this.currencies.set(currency, format);
    }
    const format = this.currencies.get(currency);
    const text = format ? format.format(Math.abs(value)) : `${currency} ${Math.abs(value).toFixed(2)}`;
    return value < 0 ? `−${text}` : text;
  }

  percent(share) { return this.percents.format(share); }
}

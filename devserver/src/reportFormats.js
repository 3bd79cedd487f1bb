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

export class Formats {
  constructor(locale) {
    this.locale = locale;
    this.days = new Intl.DateTimeFormat(locale, { weekday: 'short', day: 'numeric', month: 'long', year: 'numeric', timeZone: 'UTC' });
    this.currencies = new Map(); // a currency's format, made once: a report may print thousands of amounts
    this.percents = new Intl.NumberFormat(locale, { style: 'percent', maximumFractionDigits: 1 });
  }

  day(wireDay) { return this.days.format(new Date(`${wireDay}T00:00:00Z`)); }

  // A true minus sign, whatever the locale writes.
  amount(value, currency) {
    if (!this.currencies.has(currency)) {
      let format = null; // a code Intl does not take
      try {
        format = new Intl.NumberFormat(this.locale, { style: 'currency', currency: currency || 'USD' });
      } catch { /* written by hand below */ }
      this.currencies.set(currency, format);
    }
    const format = this.currencies.get(currency);
    const text = format ? format.format(Math.abs(value)) : `${currency} ${Math.abs(value).toFixed(2)}`;
    return value < 0 ? `−${text}` : text;
  }

  percent(share) { return this.percents.format(share); }
}

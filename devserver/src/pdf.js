// PDF documents of the reports, drawn with pdfkit in the committed IBM Plex Sans so that
// "−", "€" and accented names print. Numbers and days are formatted for the asked locale.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import PDFDocument from 'pdfkit';

const FONTS = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'src', 'design', 'fonts');
const REGULAR = path.join(FONTS, 'IBMPlexSans_400Regular.ttf');
const MEDIUM = path.join(FONTS, 'IBMPlexSans_500Medium.ttf');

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

// Renders one document: a title, a subtitle and whatever `draw` adds; resolves to its bytes.
export function renderPdf({ title, subtitle }, draw) {
  return new Promise((resolve, reject) => {
    const doc = new PDFDocument({ size: 'A4', margin: 50, info: { Title: title, Producer: 'Pennafor² stand-in' } });
    const chunks = [];
    doc.on('data', (c) => chunks.push(c));
    doc.on('end', () => resolve(Buffer.concat(chunks)));
    doc.on('error', reject);
    doc.registerFont('Plex', REGULAR);
    doc.registerFont('Plex-Medium', MEDIUM);
    doc.font('Plex-Medium').fontSize(18).text(title);
    doc.font('Plex').fontSize(10).fillColor('#555555').text(subtitle).moveDown();
    doc.fillColor('#000000');
    const page = {
      heading(text) { doc.moveDown(0.5).font('Plex-Medium').fontSize(12).fillColor('#000000').text(text).font('Plex').fontSize(10); },
      line(left, right) {
        const y = doc.y;
        const width = doc.page.width - doc.page.margins.left - doc.page.margins.right;
        doc.text(left, doc.page.margins.left, y, { width: width - 130 });
        const after = doc.y;
        doc.text(right, doc.page.margins.left + width - 130, y, { width: 130, align: 'right' });
        doc.y = Math.max(after, doc.y);
        doc.x = doc.page.margins.left;
      },
      note(text) { doc.fillColor('#555555').text(text).fillColor('#000000'); },
    };
    try {
      draw(page, doc);
      doc.end();
    } catch (err) {
      reject(err);
    }
  });
}

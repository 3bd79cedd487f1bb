// PDF documents of the reports, drawn with pdfkit in the committed IBM Plex Sans so that
// "−", "€" and accented names print. Only the report workers load it.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as fontkit from 'fontkit';
import PDFDocument from 'pdfkit';
import { REPORTS, reportHeader, reportTools } from './pdfReports.js';

const FONTS = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'src', 'design', 'fonts');
const REGULAR = path.join(FONTS, 'IBMPlexSans_400Regular.ttf');
const MEDIUM = path.join(FONTS, 'IBMPlexSans_500Medium.ttf');

// Between a line's text and its amount.
const GAP = 12;

// Whether both weights of the font have a glyph for every character of a text, asked of the
// fonts themselves (opened when first asked; each character's answer kept).
let fonts = null;
const drawableCharacters = new Map();
export function drawable(text) {
  fonts ??= [REGULAR, MEDIUM].map((file) => fontkit.openSync(file));
  for (const character of text) {
    let known = drawableCharacters.get(character);
    if (known === undefined) {
      const code = character.codePointAt(0);
      known = fonts.every((font) => font.hasGlyphForCodePoint(code));
      drawableCharacters.set(character, known);
    }
    if (!known) return false;
  }
  return true;
}

// One report of `kind` (pdfReports.js) over events already chosen and in order, as PDF bytes,
// its days, amounts and shares written as the font can draw them.
export function renderReport(kind, input, events) {
  const tools = reportTools(input, drawable);
  return renderPdf(reportHeader(input, tools.f), (page) => REPORTS[kind](input, events, page, tools));
}

// Renders one document: a title, a subtitle and the headings, lines and notes `draw` gives the
// page; resolves to its bytes. A line is a text with an amount at the right: the amounts' column
// is as wide as the widest amount of the document, measured with the font, so that no amount is
// ever broken over two lines; the text takes the rest and wraps.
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
    // Gathered first, drawn once the amounts' column is known.
    const items = [];
    const page = {
      heading(text) { items.push({ heading: text }); },
      line(left, right) { items.push({ left, right }); },
      note(text) { items.push({ note: text }); },
    };
    try {
      draw(page);
      let widest = 0;
      for (const { right } of items) if (right !== undefined) widest = Math.max(widest, doc.widthOfString(right));
      // A point over the measure: the text is laid out in pieces whose widths add up to it.
      const amounts = Math.ceil(widest) + 1;
      const width = doc.page.width - doc.page.margins.left - doc.page.margins.right;
      for (const item of items) {
        if (item.heading !== undefined) {
          doc.moveDown(0.5).font('Plex-Medium').fontSize(12).fillColor('#000000').text(item.heading).font('Plex').fontSize(10);
        } else if (item.note !== undefined) {
          doc.fillColor('#555555').text(item.note).fillColor('#000000');
        } else {
          const { left } = doc.page.margins;
          const y = doc.y;
          doc.text(item.left, left, y, { width: width - amounts - GAP });
          const after = doc.y;
          doc.text(item.right, left + width - amounts, y, { width: amounts, align: 'right' });
          doc.y = Math.max(after, doc.y);
          doc.x = left;
        }
      }
      doc.end();
    } catch (err) {
      reject(err);
    }
  });
}

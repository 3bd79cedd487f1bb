// PDF documents of the reports, drawn with pdfkit in the committed IBM Plex Sans so that
// "−", "€" and accented names print; a member's text in a script Plex lacks is drawn in the
// system's font for that script (typefaces.js), laid out by the service itself (lineLayout.js).
// Only the report workers load it.
import PDFDocument from 'pdfkit';
import { REPORTS, reportHeader, reportTools } from './pdfReports.js';
import { Typefaces } from './typefaces.js';
import { TextWriter, withFewMarks } from './textWriter.js';
import { DIRECTION_MARKS } from './reportFormats.js';

// Between a line's text and its amount.
const GAP = 12;

const TITLE = { weight: 'medium', size: 18 };
const HEADING = { weight: 'medium', size: 12 };
const BODY = { weight: 'regular', size: 10 };

// The system's typefaces, Plex opened when first asked, a fallback font when first needed.
let systemTypefaces = null;
const typefacesOfSystem = () => (systemTypefaces ??= new Typefaces());

// One report of `kind` (pdfReports.js) over events already chosen and in order, as PDF bytes,
// its days, amounts and shares written as Plex can draw them.
export function renderReport(kind, input, events, typefaces = typefacesOfSystem()) {
  const tools = reportTools(input, (text) => typefaces.drawable(text));
  return renderPdf(reportHeader(input, tools.f), (page) => REPORTS[kind](input, events, page, tools), typefaces);
}

// Renders one document: a title, a subtitle and the headings, lines and notes `draw` gives the
// page; resolves to its bytes. A line is a text with an amount at the right: the amounts' column
// is as wide as the widest amount of the document, measured with the font, so that no amount is
// ever broken over two lines; the text takes the rest and wraps. A member's text comes isolated
// (reportFormats.js): its direction is its own and sets no other text's place.
export function renderPdf({ title, subtitle }, draw, typefaces = typefacesOfSystem()) {
  return new Promise((resolve, reject) => {
    // The metadata's title is the drawn one: without marks of direction (no reader orders by them
    // there), and with as many combining marks as the page draws.
    const info = { Title: withFewMarks(title.replace(DIRECTION_MARKS, '')), Producer: 'Pennafor² stand-in' };
    const doc = new PDFDocument({ size: 'A4', margin: 50, info });
    const chunks = [];
    doc.on('data', (c) => chunks.push(c));
    doc.on('end', () => resolve(Buffer.concat(chunks)));
    doc.on('error', reject);
    const writer = new TextWriter(doc, typefaces);
    writer.write(title, TITLE);
    doc.fillColor('#555555');
    writer.write(subtitle, BODY);
    doc.moveDown();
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
          doc.moveDown(0.5).fillColor('#000000');
          // A heading at a page's foot starts the next page, with its first line.
          if (doc.y + writer.lineHeight(HEADING) + writer.lineHeight(BODY) > doc.page.maxY()) doc.addPage();
          writer.write(item.heading, HEADING);
          doc.font('Plex').fontSize(10);
        } else if (item.note !== undefined) {
          doc.fillColor('#555555');
          writer.write(item.note, BODY);
          doc.fillColor('#000000');
        } else {
          // A line that does not fit starts the next page, its amount with it; the amount is drawn
          // first, beside the text's first line, wherever a long text then wraps.
          if (doc.y + doc.currentLineHeight(true) > doc.page.maxY()) doc.addPage();
          const { left } = doc.page.margins;
          const y = doc.y;
          doc.text(item.right, left + width - amounts, y, { width: amounts, align: 'right' });
          const below = doc.y;
          const { page: first } = doc;
          writer.write(item.left, BODY, { x: left, y, width: width - amounts - GAP });
          if (doc.page === first) doc.y = Math.max(below, doc.y);
          doc.x = left;
        }
      }
      doc.end();
    } catch (err) {
      reject(err);
    }
  });
}

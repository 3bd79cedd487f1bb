// PDF documents of the reports, drawn with pdfkit in the committed IBM Plex Sans so that
// "−", "€" and accented names print. Only the report workers load it.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import PDFDocument from 'pdfkit';

const FONTS = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'src', 'design', 'fonts');
const REGULAR = path.join(FONTS, 'IBMPlexSans_400Regular.ttf');
const MEDIUM = path.join(FONTS, 'IBMPlexSans_500Medium.ttf');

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

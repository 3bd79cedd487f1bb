// What pdfkit draws of a report's text, as it draws it: every piece, in the order drawn (a line's
// left to right), with the font it is drawn in.
import PDFDocument from 'pdfkit';

// The pieces drawn until the test `t` ends: { text, font }.
export function recordDrawing(t) {
  const drawn = [];
  const { _fragment: fragment } = PDFDocument.prototype;
  PDFDocument.prototype._fragment = function recorded(text, ...rest) {
    drawn.push({ text: String(text), font: this._font.font });
    return fragment.call(this, text, ...rest);
  };
  t.after(() => { PDFDocument.prototype._fragment = fragment; });
  return drawn;
}

// The pieces drawn with glyph 0 (a box: the font has no glyph for a character), named.
export const glyphZero = (drawn) => drawn.filter(({ text, font }) => font.layout(text).glyphs.some((g) => g.id === 0))
  .map(({ text, font }) => `"${text}" in ${font.postscriptName}`);

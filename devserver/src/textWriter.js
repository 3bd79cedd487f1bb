// Writes a report's texts on a pdfkit document. A text IBM Plex draws as it is, pdfkit lays out
// and wraps itself; any other (a script Plex lacks, or writing from right to left) is laid out
// here (lineLayout.js), in lines of runs, each run in its typeface (typefaces.js), every line as
// high as Plex's and its runs on Plex's baseline.
import { layOutLines, writtenRightToLeft } from './lineLayout.js';
import { ISOLATES } from './reportFormats.js';

// Each character's answer to whether it is written left to right (or has no direction).
const leftToRight = new Map();

// How many combining marks one character carries at most; more are left out. A mark is drawn
// over (or under) the one before it, so a long run of them rises as a column over the lines
// above, up and off the page. Real writing stacks a few and keeps them all: accents, tone marks
// and cantillation (a Vietnamese vowel's two, a Thai tone and cancel mark, Hebrew accents) up to
// MARKS_PER_CHARACTER, and the parts of a letter a script builds its stacks of, its subjoined
// letters, vowel signs and points (Unicode's alphabetic marks), up to LETTER_MARKS_PER_CHARACTER:
// Tibetan's tallest stack, the Kalachakra monogram "ཧྐྵྨླྺྼྻྂ", has eight. A stack of hundreds
// is cut to those.
export const MARKS_PER_CHARACTER = 5;
export const LETTER_MARKS_PER_CHARACTER = 10;
const MANY_MARKS = new RegExp(`\\p{M}{${Math.min(MARKS_PER_CHARACTER, LETTER_MARKS_PER_CHARACTER) + 1}}`, 'u');
const MARK = /^\p{M}$/u;
const LETTER_MARK = /^\p{Alphabetic}$/u;
export function withFewMarks(text) {
  if (!MANY_MARKS.test(text)) return text;
  let kept = '';
  let marks = 0;
  let letterMarks = 0;
  for (const c of text) {
    if (!MARK.test(c)) {
      marks = 0;
      letterMarks = 0;
      kept += c;
    } else if (LETTER_MARK.test(c)) {
      letterMarks += 1;
      if (letterMarks <= LETTER_MARKS_PER_CHARACTER) kept += c;
    } else {
      marks += 1;
      if (marks <= MARKS_PER_CHARACTER) kept += c;
    }
  }
  return kept;
}

export class TextWriter {
  constructor(doc, typefaces) {
    this.doc = doc;
    this.typefaces = typefaces;
    this.registered = new Set();
    this.#register(typefaces.plex.regular);
    this.#register(typefaces.plex.medium);
  }

  // The height of a line of Plex in a style ({ weight, size }), its font made the document's.
  lineHeight(style) {
    return this.#use(this.typefaces.plex[style.weight], style.size).currentLineHeight(true);
  }

  // Writes `text` in a style at a place (the document's own by default), wrapped to a width,
  // and leaves the document's place below it; a line that does not fit starts the next page.
  write(given, { weight, size }, { x = this.doc.x, y = this.doc.y, width = this.doc.page.width - x - this.doc.page.margins.right } = {}) {
    const { doc } = this;
    const text = withFewMarks(given);
    const plex = this.typefaces.plex[weight];
    this.#use(plex, size);
    const plain = text.replace(ISOLATES, '');
    if (this.#drawnAsItIs(plain)) {
      doc.text(plain, x, y, { width });
      return;
    }
    const lines = layOutLines(text, width, this.typefaces.facesOf(text, weight), (face, piece) => this.#use(face, size).widthOfString(piece));
    const height = this.lineHeight({ weight, size });
    const baseline = (plex.font.ascent / plex.font.unitsPerEm) * size;
    let top = y;
    for (const runs of lines) {
      if (top + height > doc.page.maxY()) {
        doc.addPage();
        top = doc.page.margins.top;
      }
      let at = x;
      for (const run of runs) {
        this.#use(run.face, size).text(run.text, at, top + baseline, { lineBreak: false, baseline: 'alphabetic' });
        at += run.width;
      }
      top += height;
    }
    this.#use(plex, size);
    doc.x = x;
    doc.y = top;
  }

  // Whether pdfkit draws a text as it is: Plex has every character and none is written right to left.
  #drawnAsItIs(text) {
    if (!this.typefaces.drawable(text)) return false;
    for (const character of text) {
      let known = leftToRight.get(character);
      if (known === undefined) {
        known = !writtenRightToLeft(character);
        leftToRight.set(character, known);
      }
      if (!known) return false;
    }
    return true;
  }

  // The document's font made `face` at `size`, registered with the document when first used.
  #use(face, size) {
    this.#register(face);
    return this.doc.font(face.name).fontSize(size);
  }

  // The document's own copy of a face, whose layout of a member's text never fails (sureLayout.js).
  #register(face) {
    if (this.registered.has(face.name)) return;
    this.doc.registerFont(face.name, face.forDocument());
    this.registered.add(face.name);
  }
}

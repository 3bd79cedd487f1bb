// A text that pdfkit cannot draw as it is (a script IBM Plex lacks, or writing from right to left),
// laid out by the service itself: broken into lines that fit a width first, then each line's runs
// put in the order they are drawn, left to right, by the Unicode bidirectional algorithm
// (bidi-js). pdfkit lays a text out a word at a time and fontkit turns a right-to-left word round
// itself, shaping its letters as it goes: so each right-to-left run is handed over a word at a
// time, in the order it is written.
import bidiFactory from 'bidi-js';
import LineBreaker from 'linebreak';

const bidi = bidiFactory();
const WORDS = new Intl.Segmenter('und', { granularity: 'word' });
const GRAPHEMES = new Intl.Segmenter('und', { granularity: 'grapheme' });
// Scripts written without spaces between words, whose breaks UAX #14 leaves to a dictionary.
const UNSPACED = /[\p{Script=Thai}\p{Script=Lao}\p{Script=Khmer}\p{Script=Myanmar}]/u;
// Where pdfkit splits a text into words, each laid out on its own.
const WORD_GAPS = /([ \t]+)/u;
const BLANK = /\s/u;

// Whether a character is written right to left: a letter of such a script, or a mark that sets
// the text after it so.
const RIGHT_TO_LEFT_TYPES = new Set(['R', 'AL', 'RLE', 'RLO', 'RLI']);
export const writtenRightToLeft = (character) => RIGHT_TO_LEFT_TYPES.has(bidi.getBidiCharTypeName(character));

// Where a line may end, in order ({ at, required }): UAX #14's breaks, and between two words of a
// script written without spaces (Intl's word boundaries, which know their dictionaries).
function breaks(text) {
  const ends = [];
  const breaker = new LineBreaker(text);
  let from = 0;
  for (let bk = breaker.nextBreak(); bk; bk = breaker.nextBreak()) {
    const piece = text.slice(from, bk.position);
    if (UNSPACED.test(piece)) {
      for (const { index } of WORDS.segment(piece)) {
        if (index > 0 && UNSPACED.test(piece[index - 1]) && UNSPACED.test(piece[index])) ends.push({ at: from + index, required: false });
      }
    }
    ends.push({ at: bk.position, required: bk.required });
    from = bk.position;
  }
  return ends;
}

// The lines of `text` that fit `width`, each a list of runs in the order they are drawn from left
// to right: { face, text, width }, a run's text in the order it is written (fontkit turns a
// right-to-left word round). `faces` has the face of each UTF-16 unit of the text (null: a mark
// of direction, not drawn); `measure(face, text)` is a text's width in that face. A word wider
// than a line is broken between its characters.
export function layOutLines(text, width, faces, measure) {
  const widthOf = (start, end) => {
    let sum = 0;
    for (let from = start, i = start; i <= end; i += 1) {
      if (i === end || faces[i] !== faces[from]) {
        if (faces[from] && from < i) sum += measure(faces[from], text.slice(from, i));
        from = i;
      }
    }
    return sum;
  };
  // The end of a line's text without the blanks and marks it ends with.
  const shown = (start, end) => {
    while (end > start && (BLANK.test(text[end - 1]) || !faces[end - 1])) end -= 1;
    return end;
  };

  const lines = [];
  let start = 0;
  let used = 0;
  let from = 0;
  const endLine = (at) => { lines.push([start, shown(start, at)]); start = at; used = 0; };
  for (const { at, required } of breaks(text)) {
    const needed = widthOf(from, shown(from, at));
    if (used > 0 && used + needed > width) endLine(from);
    if (needed > width) {
      for (const { segment, index } of GRAPHEMES.segment(text.slice(from, at))) {
        const character = widthOf(from + index, from + index + segment.length);
        if (used > 0 && used + character > width) endLine(from + index);
        used += character;
      }
    } else {
      used += widthOf(from, at);
    }
    from = at;
    if (required) endLine(at);
  }
  if (start < text.length || !lines.length) endLine(text.length);

  const levels = bidi.getEmbeddingLevels(text, 'ltr');
  return lines.map(([lineStart, lineEnd]) => runsInOrder(text, levels, faces, lineStart, lineEnd, measure));
}

// One line's runs, left to right: the line's characters put in the order they are shown, then
// gathered into runs of one face and one direction whose characters follow each other as written.
function runsInOrder(text, levels, faces, start, end, measure) {
  if (end <= start) return [];
  const order = Array.from({ length: end - start }, (_, k) => start + k);
  for (const [a, b] of bidi.getReorderSegments(text, levels, start, end - 1)) {
    const flipped = order.slice(a - start, b - start + 1).reverse();
    order.splice(a - start, flipped.length, ...flipped);
  }
  const runs = [];
  let run = null;
  for (const i of order) {
    if (!faces[i]) continue;
    const rightToLeft = levels.levels[i] % 2 === 1;
    if (run && run.face === faces[i] && run.rightToLeft === rightToLeft && follows(faces, run.last, i, rightToLeft)) {
      run.units.push(i);
    } else {
      run = { face: faces[i], rightToLeft, units: [i] };
      runs.push(run);
    }
    run.last = i;
  }
  return runs.flatMap(({ face, rightToLeft, units }) => {
    const written = units.sort((x, y) => x - y).map((i) => text[i]).join('');
    return piecesAsDrawn(written, rightToLeft).map((piece) => ({ face, text: piece, width: measure(face, piece) }));
  });
}

// Whether unit `i` is the next one as written after `last` (before it, right to left), with only
// marks of direction between them.
function follows(faces, last, i, backwards) {
  const [from, to] = backwards ? [i, last] : [last, i];
  if (to <= from) return false;
  for (let k = from + 1; k < to; k += 1) if (faces[k]) return false;
  return true;
}

// The scripts that fontkit lays out right to left: it turns a word round when the first character
// that is not punctuation, a digit of all scripts or a mark is of one of them.
const RIGHT_TO_LEFT_SCRIPTS = ['Arabic', 'Hebrew', 'Syriac', 'Thaana', 'Cypriot', 'Kharoshthi', 'Phoenician', 'Nko', 'Lydian',
  'Avestan', 'Imperial_Aramaic', 'Inscriptional_Pahlavi', 'Inscriptional_Parthian', 'Old_South_Arabian', 'Old_Turkic',
  'Samaritan', 'Mandaic', 'Meroitic_Cursive', 'Meroitic_Hieroglyphs', 'Manichaean', 'Mende_Kikakui', 'Nabataean',
  'Old_North_Arabian', 'Palmyrene', 'Psalter_Pahlavi'].map((script) => `\\p{Script=${script}}`).join('');
const HAS_RIGHT_TO_LEFT = new RegExp(`[${RIGHT_TO_LEFT_SCRIPTS}]`, 'u');
export const TURNED_BY_FONTKIT = new RegExp(`^[\\p{Script=Common}\\p{Script=Inherited}\\p{Script=Unknown}]*[${RIGHT_TO_LEFT_SCRIPTS}]`, 'u');

// A run of one direction as pdfkit is to draw it, in pieces left to right. A left-to-right run is
// drawn as written unless it holds a word fontkit would turn round (Persian digits); a
// right-to-left one a word or gap at a time, last first, each with its mirrored characters ("("
// for ")"). A word fontkit turns the wrong way round is handed over turned already.
function piecesAsDrawn(written, rightToLeft) {
  if (!rightToLeft && !HAS_RIGHT_TO_LEFT.test(written)) return [written];
  const shown = rightToLeft ? [...written].map((c) => bidi.getMirroredCharacter(c) ?? c).join('') : written;
  const pieces = shown.split(WORD_GAPS).filter(Boolean);
  if (rightToLeft) pieces.reverse();
  return pieces.map((piece) => (TURNED_BY_FONTKIT.test(piece) === rightToLeft ? piece
    : [...GRAPHEMES.segment(piece)].map((g) => g.segment).reverse().join('')));
}

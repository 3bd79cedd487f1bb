// Which typeface draws each character of a report's text: IBM Plex Sans (committed with the app)
// wherever it has the glyph, else the font of the character's script from the system's Debian
// font packages (fonts-noto-core, fonts-wqy-microhei: scripts/setup installs them). A fallback
// font is opened only when a text first needs it, once per worker; one that is not installed is
// passed over, and a character no font draws is left to Plex, which prints it as a box.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as fontkit from 'fontkit';

const PLEX = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'src', 'design', 'theme', 'fonts');
export const DEBIAN_FONTS = '/usr/share/fonts/truetype';

const noto = (name, style = 'Sans') => ({ file: `noto/Noto${style}${name}-Regular.ttf` });
const CJK = { file: 'wqy/wqy-microhei.ttc', family: 'WenQuanYiMicroHei' };

// The fonts of scripts, each with the scripts it is for (a character counts with every script it
// is written in): [the script's name in Unicode, the font's]. One weight each, for text and
// headings alike: the packages have no medium weight, and their bold ones outweigh Plex's medium.
const SCRIPT_FONTS = [
  ...[
    'Arabic', 'Hebrew', 'Thai', 'Bengali', 'Devanagari', 'Armenian', 'Georgian', 'Ethiopic', 'Gujarati', 'Gurmukhi',
    'Kannada', 'Khmer', 'Lao', 'Malayalam', 'Myanmar', 'Oriya', 'Sinhala', 'Tamil', 'Telugu', 'Syriac', 'Thaana',
    'Mongolian', 'Cherokee', ['Canadian_Aboriginal', 'CanadianAboriginal'], 'Tifinagh', 'Yi', ['Ol_Chiki', 'OlChiki'],
    ['Meetei_Mayek', 'MeeteiMayek'], 'Javanese', 'Adlam', ['Nko', 'NKo'], 'Sundanese', 'Lisu', 'Vai',
  ].map((names) => {
    const [script, name] = Array.isArray(names) ? names : [names, names];
    return [[script], noto(name)];
  }),
  // Tibetan's face in the package is a serif one: there is no Noto Sans Tibetan.
  [['Tibetan'], noto('Tibetan', 'Serif')],
  [['Han', 'Hiragana', 'Katakana', 'Hangul', 'Bopomofo'], CJK],
].map(([scripts, font]) => ({ ...font, test: new RegExp(`[${scripts.map((s) => `\\p{Script_Extensions=${s}}`).join('')}]`, 'u') }));
// Then, for a character of none of those scripts: Latin, Greek and Cyrillic letters Plex lacks;
// symbols, signs of mathematics; the full-width forms of the Chinese font.
const GENERAL_FONTS = [noto(''), noto('Symbols'), noto('Symbols2'), noto('Math'), CJK];

// Characters of all scripts (punctuation, digits) are Plex's where it has them; where it lacks
// one, it stays in the font of the text before it when that font has it ("、" after Chinese, "،"
// after Arabic). A space stays in the font before it, so that a phrase is one run.
const SHARED = /^[\p{Script=Common}\p{Script=Inherited}]+$/u;
const SPACE = /^\p{Zs}$/u;
// Marks of direction: they order the text and are not drawn.
const DIRECTION_MARKS = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/u;

// What stays with the character before it: a mark, a joiner, a variation selector.
const JOINS = /[\p{M}\u200C\u200D\uFE00-\uFE0F\u{E0100}-\u{E01EF}]/u;

// Where the character at `start` ends with what stays with it (and, after a joiner, the
// character joined; a mark of direction stands alone). Intl.Segmenter finds much the same
// clusters, at many times the cost.
function clusterEnd(text, start) {
  let end = start + (text.codePointAt(start) > 0xffff ? 2 : 1);
  while (end < text.length) {
    const next = String.fromCodePoint(text.codePointAt(end));
    if (DIRECTION_MARKS.test(next) || (!JOINS.test(next) && text[end - 1] !== '\u200D')) break;
    end += next.length;
  }
  return end;
}

// A typeface: the name a document registers it under, the font itself, and where a document
// opens its own copy (a file, or a file's bytes read once and the font's name in a collection).
// A copy each: pdfkit maps a glyph to the first text seen drawn with it, and two letters may share
// a glyph (Persian and Arabic final yeh): a report's text reads back as that report writes it.
class Face {
  constructor(name, font, source, family) {
    this.name = name;
    this.font = font;
    this.source = source;
    this.family = family;
  }

  hasAll(codePoints) { return codePoints.every((c) => this.font.hasGlyphForCodePoint(c)); }
}

export class Typefaces {
  // `directory` holds the Debian font packages' files (noto/…, wqy/…).
  constructor(directory = DEBIAN_FONTS) {
    this.directory = directory;
    const plex = (name, file) => new Face(name, fontkit.openSync(path.join(PLEX, file)), path.join(PLEX, file));
    this.plex = { regular: plex('Plex', 'IBMPlexSans_400Regular.ttf'), medium: plex('Plex-Medium', 'IBMPlexSans_500Medium.ttf') };
    this.fallbacks = new Map(); // file → Face, or null where it could not be opened
    this.chosen = { regular: new Map(), medium: new Map() }; // a lone character's own face
    this.drawableCharacters = new Map();
  }

  // Whether both weights of Plex have a glyph for every character of a text (each character's
  // answer kept).
  drawable(text) {
    for (const character of text) {
      let known = this.drawableCharacters.get(character);
      if (known === undefined) {
        known = this.plex.regular.hasAll([character.codePointAt(0)]) && this.plex.medium.hasAll([character.codePointAt(0)]);
        this.drawableCharacters.set(character, known);
      }
      if (!known) return false;
    }
    return true;
  }

  // The fallback fonts' files opened so far.
  get opened() { return [...this.fallbacks].filter(([, face]) => face).map(([file]) => file); }

  // The face that draws each UTF-16 unit of `text` in a weight of Plex ('regular', 'medium'): a
  // character's marks, joiners and variation selectors with it; null for a mark of direction.
  facesOf(text, weight) {
    const faces = new Array(text.length).fill(null);
    let previous = null;
    for (let start = 0, end = 0; start < text.length; start = end) {
      end = clusterEnd(text, start);
      const cluster = text.slice(start, end);
      if (DIRECTION_MARKS.test(cluster)) continue;
      const codePoints = [...cluster].map((c) => c.codePointAt(0));
      const stays = previous && previous !== this.plex[weight] && previous.hasAll(codePoints)
        && (SPACE.test(cluster) || (SHARED.test(cluster) && !this.plex[weight].hasAll(codePoints)));
      const face = stays ? previous : this.#own(cluster, codePoints, weight);
      faces.fill(face, start, end);
      previous = face;
    }
    return faces;
  }

  // The face for a character on its own: Plex, its script's font, a general one. Where no font has
  // all of its marks, the first that has the letter itself; Plex if none has that either.
  #own(segment, codePoints, weight) {
    const kept = codePoints.length === 1 ? this.chosen[weight] : null;
    let face = kept?.get(segment);
    if (!face) {
      face = this.#first(segment, codePoints, weight) ?? this.#first(segment, codePoints.slice(0, 1), weight) ?? this.plex[weight];
      kept?.set(segment, face);
    }
    return face;
  }

  #first(segment, codePoints, weight) {
    if (this.plex[weight].hasAll(codePoints)) return this.plex[weight];
    for (const font of [...SCRIPT_FONTS.filter(({ test }) => test.test(segment)), ...GENERAL_FONTS]) {
      const face = this.#open(font);
      if (face?.hasAll(codePoints)) return face;
    }
    return null;
  }

  #open({ file, family }) {
    const where = path.join(this.directory, file);
    if (!this.fallbacks.has(where)) {
      let face = null;
      try {
        const bytes = readFileSync(where);
        const font = fontkit.create(bytes, family);
        face = new Face(font.postscriptName, font, bytes, family);
      } catch {
        // Not installed (or unreadable): its characters go to the next font, at worst to Plex's boxes.
      }
      this.fallbacks.set(where, face);
    }
    return this.fallbacks.get(where);
  }
}

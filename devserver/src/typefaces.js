// Which typeface draws each character of a report's text: IBM Plex Sans (committed with the app)
// wherever it has the glyph, else the font of the character's script from the system's Debian
// font packages (fonts-noto-core, fonts-wqy-microhei: scripts/setup installs them), and an emoji
// in Noto Emoji's monochrome face (the npm package @fontsource/noto-emoji). A fallback font is
// opened only when a text first needs it, once per worker; one that is not installed is passed
// over, and a character no font draws is left to Plex, which prints it as a box.
import { readFileSync, readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as fontkit from 'fontkit';
import { withSureLayout } from './sureLayout.js';

const PLEX = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'src', 'design', 'theme', 'fonts');
export const DEBIAN_FONTS = '/usr/share/fonts/truetype';

const CJK = { file: 'wqy/wqy-microhei.ttc', family: 'WenQuanYiMicroHei' };

// Noto Emoji, monochrome: its outlines embed in a PDF as any TrueType face's do (a colour face's
// bitmaps and layers would not), one glyph for each sequence it knows (a skin tone, a joined
// family, a flag, a keycap). The package's "emoji" slice of it in WOFF 1.0 holds every emoji
// (its other slices split digits and flags apart, and WOFF2 is beyond the PDF writer); one weight,
// for text and headings alike.
export const EMOJI_FONT = path.join(path.dirname(createRequire(import.meta.url).resolve('@fontsource/noto-emoji')),
  'files', 'noto-emoji-emoji-400-normal.woff');
// A cluster shown as an emoji: one of emoji presentation, or one asked to be (a variation
// selector, a keycap, a skin tone, a flag's letters). Those of text presentation alone (❤, ☺)
// stay text, in the symbol faces.
const EMOJI = /[\p{Emoji_Presentation}\uFE0F\u20E3\p{Emoji_Modifier}\p{Regional_Indicator}]/u;
const CJK_SCRIPTS = ['Han', 'Hiragana', 'Katakana', 'Hangul', 'Bopomofo'];

// The Noto faces of the package, one file a face and style: NotoSans<Name>-Regular.ttf and
// NotoSerif<Name>-Regular.ttf. One weight each, for text and headings alike: the package has no
// medium weight, and its bold faces outweigh Plex's medium.
const NOTO_FILE = /^Noto(Sans|Serif)([A-Za-z0-9]*)-Regular\.ttf$/u;
// The faces named for no script: the general face's own styles and faces of symbols, signs of
// mathematics and numerals of all scripts. Tried, in this order, for a character of no script
// face, after the general face itself (NotoSans).
const GENERAL = ['Symbols', 'Symbols2', 'Math', 'MayanNumerals', 'IndicSiyaqNumbers', 'Mono', 'Music'];
const STYLES_OF_GENERAL = new Set(['', 'Display']);
// The musical symbols' face, the one face of the package named for neither style.
const MUSIC = 'noto/NotoMusic-Regular.ttf';
// Face names that are not their script's name in Unicode made of its words (NewTaiLue: New_Tai_Lue).
const SCRIPTS_OF_NAME = { NKo: ['Nko'], Meroitic: ['Meroitic_Cursive', 'Meroitic_Hieroglyphs'] };

const isScript = (name) => {
  try {
    return new RegExp(`\\p{Script=${name}}`, 'u') && true;
  } catch {
    return false;
  }
};
const wordsOf = (name) => name.match(/[A-Z][a-z]*|[0-9]+/gu) ?? [];
// The scripts a face's name is for, in Unicode's names: [] when it names none.
function scriptsOfName(name) {
  if (SCRIPTS_OF_NAME[name]) return SCRIPTS_OF_NAME[name];
  for (const script of [name, wordsOf(name).join('_')]) if (isScript(script)) return [script];
  return [];
}

// The fonts of scripts from the Noto files in `directory` (noto/…) and the Chinese font, each
// with the scripts it is for (a character counts with every script it is written in), in the
// order they are tried: for each script its Sans face, the Sans faces of its variants (Tifinagh's
// regional forms, Tamil's supplement), then its Serif faces (Tibetan has only a Serif one). And
// the general fonts, tried for a character of none of those scripts.
export function fontsIn(directory) {
  let names = [];
  try {
    names = readdirSync(path.join(directory, 'noto'));
  } catch {
    // Not installed: every character is Plex's, or a box.
  }
  const faces = names.map((file) => NOTO_FILE.exec(file)).filter(Boolean)
    .map(([file, style, name]) => ({ file: `noto/${file}`, style, name }));
  const byName = new Map(); // a script face's own name -> its scripts
  for (const { name } of faces) {
    const scripts = scriptsOfName(name);
    if (scripts.length && !GENERAL.includes(name)) byName.set(name, scripts);
  }
  // A face whose name begins with a script face's name and words of its own is a variant of it.
  const scriptOf = (name) => {
    if (byName.has(name)) return name;
    const words = wordsOf(name);
    for (let n = words.length - 1; n > 0; n -= 1) {
      const base = words.slice(0, n).join('');
      if (byName.has(base)) return base;
    }
    return undefined;
  };
  const groups = new Map(); // script face name -> its files in the order tried
  const general = [];
  const rank = ({ style, name }, base) => (style === 'Sans' ? 0 : 2) + (name === base ? 0 : 1);
  for (const face of faces) {
    const base = GENERAL.includes(face.name) ? undefined : scriptOf(face.name);
    if (base) {
      if (!groups.has(base)) groups.set(base, []);
      groups.get(base).push({ ...face, rank: rank(face, base) });
    } else if (!STYLES_OF_GENERAL.has(face.name)) {
      general.push(face);
    }
  }
  const scriptFonts = [...groups].sort(([a], [b]) => a.localeCompare(b)).flatMap(([base, files]) => files
    .sort((a, b) => a.rank - b.rank || a.name.localeCompare(b.name))
    .map(({ file }) => ({ file, scripts: byName.get(base) })));
  scriptFonts.push({ ...CJK, scripts: CJK_SCRIPTS });
  const order = (name) => (GENERAL.includes(name) ? GENERAL.indexOf(name) : GENERAL.length);
  const generalFonts = [
    ...faces.filter(({ name, style }) => name === '' && style === 'Sans'),
    ...general.sort((a, b) => order(a.name) - order(b.name) || a.name.localeCompare(b.name) || a.style.localeCompare(b.style)),
    ...(names.includes(path.basename(MUSIC)) ? [{ file: MUSIC }] : []),
    CJK,
  ].map(({ file, family }) => ({ file, family }));
  return {
    scriptFonts: scriptFonts.map((font, order) => ({
      ...font, order, test: new RegExp(`[${font.scripts.map((s) => `\\p{Script_Extensions=${s}}`).join('')}]`, 'u'),
    })),
    generalFonts,
  };
}

// Characters of all scripts (punctuation, digits) are Plex's where it has them; where it lacks
// one, it stays in the font of the text before it when that font has it ("、" after Chinese, "،"
// after Arabic). A space stays in the font before it, so that a phrase is one run.
const SHARED = /^[\p{Script=Common}\p{Script=Inherited}]+$/u;
const SPACE = /^\p{Zs}$/u;
// Marks of direction: they order the text and are not drawn.
const DIRECTION_MARKS = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/u;

// What stays with the character before it: a mark, a joiner, a variation selector, a skin tone,
// the tags of a flag of a country's part (🏴󠁧󠁢󠁳󠁣󠁴󠁿).
const JOINS = /[\p{M}\u200C\u200D\uFE00-\uFE0F\p{Emoji_Modifier}\u{E0020}-\u{E007F}\u{E0100}-\u{E01EF}]/u;
const FLAG_LETTER = /\p{Regional_Indicator}/u;

// Where the character at `start` ends with what stays with it (and, after a joiner, the
// character joined; two flag letters together; a mark of direction stands alone).
// Intl.Segmenter finds much the same clusters, at many times the cost.
function clusterEnd(text, start) {
  let end = start + (text.codePointAt(start) > 0xffff ? 2 : 1);
  // A mark after it (first in a text, after the isolate's opener) is a cluster of its own, drawn.
  if (DIRECTION_MARKS.test(text.slice(start, end))) return end;
  if (FLAG_LETTER.test(text.slice(start, end)) && FLAG_LETTER.test(text.slice(end, end + 2))) end += 2;
  while (end < text.length) {
    const next = String.fromCodePoint(text.codePointAt(end));
    if (DIRECTION_MARKS.test(next) || (!JOINS.test(next) && text[end - 1] !== '\u200D')) break;
    end += next.length;
  }
  return end;
}

// A typeface: the name a document registers it under, the font itself, and what a document opens
// its own copy from (the file's bytes, read once, and the font's name in a collection). A copy
// each: fontkit keeps with a glyph the first text seen drawn with it, and two letters may share a
// glyph (Persian and Arabic final yeh): a report's text reads back as that report writes it.
class Face {
  constructor(name, font, bytes, family) {
    this.name = name;
    this.font = font;
    this.bytes = bytes;
    this.family = family;
  }

  hasAll(codePoints) { return codePoints.every((c) => this.font.hasGlyphForCodePoint(c)); }

  // A document's own copy, whose layout of any text works (sureLayout.js).
  forDocument() { return withSureLayout(fontkit.create(this.bytes, this.family), () => fontkit.create(this.bytes, this.family)); }
}

export class Typefaces {
  // `directory` holds the Debian font packages' files (noto/…, wqy/…).
  constructor(directory = DEBIAN_FONTS) {
    this.directory = directory;
    const plex = (name, file) => {
      const bytes = readFileSync(path.join(PLEX, file));
      return new Face(name, fontkit.create(bytes), bytes);
    };
    this.plex = { regular: plex('Plex', 'IBMPlexSans_400Regular.ttf'), medium: plex('Plex-Medium', 'IBMPlexSans_500Medium.ttf') };
    this.fallbacks = new Map(); // file → Face, or null where it could not be opened
    this.fonts = undefined; // the installed fonts of scripts and the general ones (fontsIn), once needed
    this.scriptFontsOfCharacter = new Map(); // code point → the fonts of its scripts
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
  // character's marks, joiners, variation selectors and skin tone with it; null for a mark of
  // direction. A joined sequence no face has whole is drawn as its parts, each in a face of its own.
  facesOf(text, weight) {
    const faces = new Array(text.length).fill(null);
    let previous = null;
    for (let start = 0, end = 0; start < text.length; start = end) {
      end = clusterEnd(text, start);
      const cluster = text.slice(start, end);
      if (DIRECTION_MARKS.test(cluster)) continue;
      const codePoints = [...cluster].map((c) => c.codePointAt(0));
      // An emoji is drawn in its own face, and what follows one (a space, a comma) in Plex.
      const stays = previous && previous !== this.plex[weight] && previous !== this.fallbacks.get(EMOJI_FONT) && !EMOJI.test(cluster)
        && previous.hasAll(codePoints) && (SPACE.test(cluster) || (SHARED.test(cluster) && !this.plex[weight].hasAll(codePoints)));
      const face = stays ? previous : this.#own(cluster, codePoints, weight);
      if (face.hasAll(codePoints) || !cluster.includes('\u200D')) {
        faces.fill(face, start, end);
      } else {
        // Each part with the joiner after it.
        let from = start;
        for (const part of cluster.split(/(?<=\u200D)/u)) {
          faces.fill(this.#own(part, [...part].map((c) => c.codePointAt(0)), weight), from, from + part.length);
          from += part.length;
        }
      }
      previous = faces[end - 1];
    }
    return faces;
  }

  // The face for a character on its own: Plex, its script's font, the emoji face for an emoji, a
  // general one. Where no font has all of its marks, the first that has the letter itself; Plex if
  // none has that either.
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
    if (EMOJI.test(segment)) {
      const emoji = this.#open({ file: EMOJI_FONT });
      if (emoji?.hasAll(codePoints)) return emoji;
    }
    this.fonts ??= fontsIn(this.directory);
    for (const font of [...this.#scriptFontsOf(codePoints), ...this.fonts.generalFonts]) {
      const face = this.#open(font);
      if (face?.hasAll(codePoints)) return face;
    }
    return null;
  }

  // The fonts of the scripts a cluster's characters are written in, in the order they are tried:
  // each character's found once.
  #scriptFontsOf(codePoints) {
    const found = new Set();
    for (const c of codePoints) {
      let fonts = this.scriptFontsOfCharacter.get(c);
      if (!fonts) {
        const character = String.fromCodePoint(c);
        fonts = this.fonts.scriptFonts.filter(({ test }) => test.test(character));
        this.scriptFontsOfCharacter.set(c, fonts);
      }
      for (const font of fonts) found.add(font);
    }
    return [...found].sort((a, b) => a.order - b.order);
  }

  // A font of the Debian packages by its path there, or one of the service's own by its whole path.
  #open({ file, family }) {
    const where = path.isAbsolute(file) ? file : path.join(this.directory, file);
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

// A font whose layout of a text never fails. fontkit throws on some texts of some faces: an
// overlay mark after "x" in Noto Sans (its marks cannot be placed there), any text of Noto Sans
// Coptic (its composition feature breaks), Brahmi's jihvamuliya (its syllables cannot be told
// apart). A member's text is one of them now and then, and its report must still be made: a
// text whose layout throws is laid out again, a step plainer each time, until one works.
//
// pdfkit lays a text out through its font's `layout(text, features)` (measuring as drawing), and
// takes a font object of its own for a registered font: each document gets one of these.

// Every feature fontkit's shapers turn on by themselves.
const FEATURES = [
  'rvrn', 'ltra', 'ltrm', 'rtla', 'rtlm', 'frac', 'numr', 'dnom', 'ccmp', 'locl', 'rlig', 'mark', 'mkmk', 'calt', 'clig',
  'liga', 'rclt', 'curs', 'kern', 'vert', 'isol', 'fina', 'fin2', 'fin3', 'medi', 'med2', 'init', 'ljmo', 'vjmo', 'tjmo',
  'nukt', 'akhn', 'rphf', 'rkrf', 'pref', 'blwf', 'half', 'abvf', 'pstf', 'cfar', 'vatu', 'cjct', 'pres', 'abvs', 'blws',
  'psts', 'haln', 'dist', 'abvm', 'blwm',
];
// fontkit fills in the features it adds to the object it is given: a fresh one each time.
const asObject = (features) => (Array.isArray(features) ? Object.fromEntries(features.map((f) => [f, true])) : { ...features });
const allOff = () => Object.fromEntries(FEATURES.map((f) => [f, false]));
// No script's own shaping: each character its glyph, as the character map says. Asked of a copy of
// the font that has never shaped a script: fontkit keeps the last script it found in a font for
// any text it is asked to lay out in a script the font does not name.
const NO_SCRIPT = 'zyyy';
const MARKS = /\p{M}/gu;

// The ways a text is laid out, in order: as the font says; with mark positioning off (each mark
// where its glyph puts it, over a letter of common width much where it belongs); with every
// feature off; without its script's shaping either; and last its marks left out.
// [name, the font's copy to ask (shaped, plain), its arguments]
export const WAYS = [
  ['as the font says', 'shaped', (text, features) => [text, features]],
  ['marks unplaced', 'shaped', (text, features) => [text, { ...asObject(features), mark: false }]],
  ['features off', 'shaped', (text) => [text, allOff()]],
  ['unshaped', 'plain', (text) => [text, allOff(), NO_SCRIPT]],
  ['marks left out', 'plain', (text) => [text.replace(MARKS, ''), allOff(), NO_SCRIPT]],
];

// `font` (a fontkit font of its own) laying out every text in the first way that works, the last
// ones through `plainCopy()` (another copy of it, made when first needed); `tried` is told of each
// text laid out otherwise than as the font says (for the tests).
export function withSureLayout(font, plainCopy, tried = () => {}) {
  const sure = Object.create(font);
  let plain;
  sure.layout = (text, features) => {
    for (const [i, [way, copy, args]] of WAYS.entries()) {
      try {
        const run = copy === 'shaped' ? font.layout(...args(text, features)) : (plain ??= plainCopy()).layout(...args(text, features));
        if (i > 0) tried(text, way);
        return run;
      } catch (err) {
        if (i === WAYS.length - 1) throw err;
      }
    }
    return undefined; // not reached: the last way throws
  };
  return sure;
}

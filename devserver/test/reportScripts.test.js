// A PDF report prints every script a member writes (subjects, accounts, tags, names, the group's
// name in the title): each run of their text in a font that has its glyphs, IBM Plex where it has
// them and else the system's font for the script, and right-to-left text in the order it is read.
import { test, before, describe } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import path from 'node:path';
import bidiFactory from 'bidi-js';
import * as fontkit from 'fontkit';
import { renderReport } from '../src/pdf.js';
import { DEBIAN_FONTS, Typefaces } from '../src/typefaces.js';
import { TURNED_BY_FONTKIT, layOutLines } from '../src/lineLayout.js';
import { pdfFonts, pdfText } from './pdfText.js';
import { recordDrawing, glyphZero } from './drawing.js';
import {
  start, signIn, api, ANNA, seed, newId,
} from './helpers.js';

const bidi = bidiFactory();

before(() => {
  for (const [file, pkg] of [['noto/NotoSansThai-Regular.ttf', 'fonts-noto-core'], ['wqy/wqy-microhei.ttc', 'fonts-wqy-microhei']]) {
    assert.ok(existsSync(path.join(DEBIAN_FONTS, file)), `${pkg} is not installed: run scripts/setup`);
  }
});

const accounts = new Map([['cash', { name: 'Cash', code: 'EUR' }]]);
const eventsReport = (subjects, typefaces) => renderReport('events', {
  title: 'Events report — Home', locale: 'en', from: '2026-03-01', to: '2026-03-01', base: 'EUR', rates: new Map([['EUR', 1]]), accounts,
}, subjects.map((subject, i) => ({
  forDate: '2026-03-01', createdOn: `2026-03-01T09:00:0${i}Z`, subject, transactionAccountId: 'cash', userId: 'u', amount: -3, isHidden: false, tags: [],
})), typefaces);

// The marks of direction pdftotext puts around right-to-left text.
const unmarked = (text) => text.replace(/[\u202A-\u202E]/gu, '');
// Whether `runs` were drawn one after the other.
const drawnInOrder = (drawn, runs) => drawn.some((_, i) => runs.every((run, k) => drawn[i + k]?.text === run));

// [script, subject, the font it is drawn in, the runs the layout draws its line in (left to right,
// each as written, the account after it), the words pdftotext reads back]. pdftotext returns a line's right-to-left runs
// where they stand and Indic vowel signs written before their letter where they are drawn, so a
// mixed line and Indic words are read back word by word, and only words without such signs.
const SCRIPTS = [
  ['Thai', 'ร้านกาแฟ', 'NotoSansThai-Regular', ['ร้านกาแฟ ', '· Cash'], 'whole'],
  ['Han', '咖啡店', 'WenQuanYiMicroHei', ['咖啡店 ', '· Cash'], 'whole'],
  ['kana', 'コーヒーショップ', 'WenQuanYiMicroHei', ['コーヒーショップ ', '· Cash'], 'whole'],
  ['Hangul', '커피숍', 'WenQuanYiMicroHei', ['커피숍 ', '· Cash'], 'whole'],
  ['Arabic', 'قهوة', 'NotoSansArabic-Regular', ['قهوة', ' ', '· Cash'], 'whole'],
  ['Persian', 'قهوه فارسی', 'NotoSansArabic-Regular', ['فارسی', ' ', 'قهوه', ' ', '· Cash'], 'whole'],
  ['Hebrew', 'בית קפה', 'NotoSansHebrew-Regular', ['קפה', ' ', 'בית', ' ', '· Cash'], 'whole'],
  ['Bengali', 'কফি আর চা', 'NotoSansBengali-Regular', ['কফি আর চা ', '· Cash'], ['আর', 'চা']],
  ['Devanagari', 'कॉफ़ी की दुकान', 'NotoSansDevanagari-Regular', ['कॉफ़ी की दुकान ', '· Cash'], ['कॉफ़ी', 'की', 'दुकान']],
  ['Latin and Arabic', 'Coffee at مقهى النجمة today', 'NotoSansArabic-Regular', ['Coffee at ', 'النجمة', ' ', 'مقهى', ' ', 'today · Cash'],
    ['Coffee', 'at', 'مقهى', 'النجمة', 'today']],
];

describe('a subject in any script', () => {
  for (const [script, subject, font, runs, readBack] of SCRIPTS) {
    test(script, async (t) => {
      const drawn = recordDrawing(t);
      const bytes = await eventsReport([subject]);
      assert.deepEqual(glyphZero(drawn), [], 'drawn with glyph 0');
      assert.ok(pdfFonts(bytes).includes(font), `${font} in ${pdfFonts(bytes)}`);
      assert.ok(drawnInOrder(drawn, runs), `drawn: ${JSON.stringify(drawn.map((d) => d.text))}`);
      const text = unmarked(pdfText(bytes));
      for (const words of readBack === 'whole' ? [subject] : readBack) assert.ok(text.includes(`${words}`), `"${words}" in ${text}`);
    });
  }
});

// Every face of the Noto package prints its characters: one subject of a few of each installed
// face's characters, from its own character map and spread over it, that Plex lacks: those no
// other face has where it has any (which it then draws itself), else its letters,
// else its symbols and numbers. Each is drawn with a glyph of a face that has it, never Plex's box.
const NOTO = path.join(DEBIAN_FONTS, 'noto');
const NOTO_FILES = readdirSync(NOTO).filter((file) => /^Noto(Sans|Serif)[A-Za-z0-9]*-Regular\.ttf$|^NotoMusic-Regular\.ttf$/u.test(file)).sort();
const PRINTED = /^[\p{L}\p{N}\p{S}\p{P}]$/u;

// file -> { font, characters: the characters it prints that Plex lacks }, and how many faces have each.
function notoFaces() {
  const plexOnly = new Typefaces();
  const faces = new Map();
  const facesWith = new Map();
  for (const file of NOTO_FILES) {
    const font = fontkit.openSync(path.join(NOTO, file));
    const characters = font.characterSet.map((c) => String.fromCodePoint(c)).filter((c) => PRINTED.test(c) && !plexOnly.drawable(c));
    faces.set(file, { font, characters });
    for (const c of characters) facesWith.set(c, (facesWith.get(c) ?? 0) + 1);
  }
  // The Chinese font's characters are another face's too.
  for (const c of fontkit.openSync(path.join(DEBIAN_FONTS, 'wqy/wqy-microhei.ttc'), 'WenQuanYiMicroHei').characterSet) {
    const character = String.fromCodePoint(c);
    if (facesWith.has(character)) facesWith.set(character, facesWith.get(character) + 1);
  }
  return { faces, facesWith };
}

const spread = (list) => [...new Set([list[0], list[Math.floor(list.length / 2)], list.at(-1)])].filter(Boolean);

describe('every face of the installed Noto package prints', () => {
  let noto;
  before(() => { noto = notoFaces(); });
  test('the package is there (scripts/setup installs it)', () => assert.ok(NOTO_FILES.length > 150, `${NOTO_FILES.length} faces`));
  for (const file of NOTO_FILES) {
    test(file, async (t) => {
      const { font, characters } = noto.faces.get(file);
      const onlyHere = characters.filter((c) => noto.facesWith.get(c) === 1);
      const letters = characters.filter((c) => /^\p{L}$/u.test(c));
      const samples = spread(onlyHere.length ? onlyHere : letters.length ? letters : characters);
      if (!samples.length) return; // a face of nothing Plex lacks
      const drawn = recordDrawing(t);
      const bytes = await eventsReport([samples.join(' ')]);
      assert.deepEqual(glyphZero(drawn), [], 'drawn with glyph 0');
      const faceOf = (c) => drawn.find(({ text }) => text.includes(c))?.font.postscriptName;
      const named = (c) => `U+${c.codePointAt(0).toString(16).toUpperCase()}`;
      for (const c of samples) assert.ok(!['IBMPlexSans', 'IBMPlexSans-Medm', undefined].includes(faceOf(c)), `${named(c)} drawn in ${faceOf(c)}`);
      if (onlyHere.length) {
        for (const c of samples) assert.equal(faceOf(c), font.postscriptName, `${named(c)}, which only this face has`);
        assert.ok(pdfFonts(bytes).includes(font.postscriptName), `${font.postscriptName} in ${pdfFonts(bytes)}`);
      }
      // pdftotext reads each back.
      const text = pdfText(bytes);
      for (const c of samples) assert.ok(text.includes(c), `${named(c)} read back from ${text}`);
    });
  }
});

// The faces whose names say their scripts otherwise, or which stand beside another face of their
// script: [what, subject, the face that draws every character of it].
const NAMED_FACES = [
  ["N'Ko (Unicode's Nko)", 'ߒߞߏ', 'NotoSansNKo-Regular'],
  ['Canadian Aboriginal syllabics (Canadian_Aboriginal)', 'ᑲᐱ', 'NotoSansCanadianAboriginal-Regular'],
  ['Meroitic cursive, of the Meroitic face', '𐦠𐦡', 'NotoSansMeroitic-Regular'],
  ['Meroitic hieroglyphs, of the same face', '𐦀𐦁', 'NotoSansMeroitic-Regular'],
  ['Tibetan, with the tallest stack it writes, in its Serif face (there is no Sans one)', 'ཇ་ཁང་ ཧྐྵྨླྺྼྻྂ', 'NotoSerifTibetan-Regular'],
  ['Balinese in its Sans face rather than its Serif one', 'ᬓᬧᬶ', 'NotoSansBalinese-Regular'],
  ['Tifinagh in its own face rather than a regional one', 'ⴰⵎⴰⵏ', 'NotoSansTifinagh-Regular'],
  ["Tamil's supplement, which only its own face has", '\u{11FC0}\u{11FC1}', 'NotoSansTamilSupplement-Regular'],
  ['musical symbols, of no script', '\u{1D11E}\u{1D122}', 'NotoMusic-Regular'],
  ['Sutton SignWriting', '\u{1D800}\u{1D801}', 'NotoSansSignWriting-Regular'],
  ['Han', '咖啡', 'WenQuanYiMicroHei'],
];

test('faces whose names are not their scripts\', and scripts of several faces, print in the face meant', async (t) => {
  for (const [what, subject, face] of NAMED_FACES) {
    const drawn = recordDrawing(t);
    const bytes = await eventsReport([subject]);
    assert.deepEqual(glyphZero(drawn), [], `${what}: drawn with glyph 0`);
    const own = drawn.filter(({ font }) => font.postscriptName === face).map(({ text }) => text).join('');
    for (const character of subject.replace(/ /gu, '')) assert.ok(own.includes(character), `${what}: "${character}" drawn in ${face}: ${JSON.stringify(drawn.map((d) => [d.text, d.font.postscriptName]))}`);
    assert.ok(pdfFonts(bytes).includes(face), `${what}: ${face} in ${pdfFonts(bytes)}`);
  }
});

// Emoji a member writes: [what, the emoji, how many glyphs it is drawn as, each drawn].
const EMOJI = [
  ['one emoji', '😀', 1],
  ['one with a skin tone', '👍🏽', 1],
  ['one of text presentation with a skin tone', '✌🏽', 1],
  ['a joined family', '👩‍👩‍👧', 1],
  ['a flag', '🇩🇪', 1],
  ['a keycap', '1️⃣', 1],
  ['a flag of a country\'s part', '🏴󠁧󠁢󠁳󠁣󠁴󠁿', 1],
  ['one of text presentation asked to be one', '❤️', 1],
  ['a joined sequence the face does not have, as its parts', '🐈‍🎉', 2],
];

test('an emoji prints as its glyph, a sequence the emoji face has as one', async (t) => {
  const drawn = recordDrawing(t);
  const input = {
    title: 'Events report — Home 🏡', locale: 'en', from: '2026-03-01', to: '2026-03-01', base: 'EUR', rates: new Map([['EUR', 1]]), accounts,
  };
  // An emoji joined to a letter no face has with it: each part in its own face.
  const joinedToLetter = 'x\u200D🎈';
  const bytes = await renderReport('events', input, [...EMOJI.map(([, emoji]) => emoji), joinedToLetter].map((emoji, i) => ({
    forDate: '2026-03-01', createdOn: `2026-03-01T09:00:${String(i).padStart(2, '0')}Z`, subject: `Party ${emoji}, at home`, transactionAccountId: 'cash', userId: 'u',
    amount: -3, isHidden: false, tags: [],
  })));
  assert.deepEqual(glyphZero(drawn), [], 'drawn with glyph 0');
  assert.ok(pdfFonts(bytes).includes('NotoEmoji-Regular'), `NotoEmoji-Regular in ${pdfFonts(bytes)}`);
  const pieces = drawn.map(({ text, font }) => [text, font.postscriptName]);
  for (const [what, emoji, glyphs] of [...EMOJI, ['in the title\'s heading', '🏡', 1]]) {
    const piece = drawn.find(({ text }) => text === emoji);
    assert.equal(piece?.font.postscriptName, 'NotoEmoji-Regular', `${what}: ${JSON.stringify(pieces)}`);
    const shown = piece.font.layout(emoji).positions.filter((p) => p.xAdvance > 0);
    assert.equal(shown.length, glyphs, `${what}: its glyphs`);
  }
  assert.ok(drawn.some(({ text, font }) => text === '🎈' && font.postscriptName === 'NotoEmoji-Regular'), `${joinedToLetter}: ${JSON.stringify(pieces)}`);
  // What follows an emoji is Plex's again.
  assert.ok(drawn.some(({ text, font }) => text.startsWith(', at home') && font.postscriptName === 'IBMPlexSans'), JSON.stringify(pieces));
});

test('a Latin report opens no other font', async () => {
  const typefaces = new Typefaces();
  const bytes = await eventsReport(['Café au lait', 'Crème fraîche', 'Квас', 'Καφές'], typefaces);
  assert.deepEqual(typefaces.opened, []);
  assert.deepEqual(pdfFonts(bytes).sort(), ['IBMPlexSans', 'IBMPlexSans-Medm']);
});

test('without the system fonts a report still prints, its other scripts as boxes', async (t) => {
  const drawn = recordDrawing(t);
  const typefaces = new Typefaces(path.join(DEBIAN_FONTS, 'absent'));
  const bytes = await eventsReport(SCRIPTS.map(([, subject]) => subject), typefaces);
  assert.deepEqual(typefaces.opened, []);
  assert.deepEqual(pdfFonts(bytes).sort(), ['IBMPlexSans', 'IBMPlexSans-Medm']);
  assert.ok(drawn.some(({ text }) => text === 'قهوة'), 'drawn in Plex');
  const text = pdfText(bytes);
  for (const words of ['Coffee at', 'today · Cash', 'Balance −€30.00']) assert.ok(text.includes(words), `"${words}" in ${text}`);
});

// What a reader sees of a line, left to right, as the bidirectional algorithm orders it: its
// characters reordered, the mirrored ones swapped, marks of direction left out.
function readByTheAlgorithm(text) {
  const levels = bidi.getEmbeddingLevels(text, 'ltr');
  const characters = [...text].length === text.length ? text.split('') : assert.fail('BMP text only');
  for (const [i, mirrored] of bidi.getMirroredCharactersMap(text, levels.levels)) characters[i] = mirrored;
  for (const [a, b] of bidi.getReorderSegments(text, levels)) characters.splice(a, b - a + 1, ...characters.slice(a, b + 1).reverse());
  return characters.join('').replace(/[\u200E\u200F\u202A-\u202E\u2066-\u2069]/gu, '');
}

// What is drawn, left to right: each run's glyphs as fontkit lays them out (a right-to-left
// glyph of two letters, a ligature, shows them last first).
const drawnLeftToRight = (runs) => runs.map(({ face, text }) => {
  const laid = face.font.layout(text);
  return laid.glyphs.map((g) => String.fromCodePoint(...(laid.direction === 'rtl' ? [...g.codePoints].reverse() : g.codePoints))).join('');
}).join('');

const typefaces = new Typefaces();
const byCharacters = (face, text) => text.length;
const lines = (text, width = Infinity) => layOutLines(text, width, typefaces.facesOf(text, 'regular'), byCharacters);

test('a line is drawn in the order the bidirectional algorithm reads it', () => {
  // [what the line holds, its text]
  const cases = [
    ['Arabic with its own digits and brackets', 'الغداء (١٢ شخصاً) في المطعم'],
    ['Persian with Persian digits', 'قهوه ۱۲ فنجان در سال ۱۴۰۳'],
    ['Hebrew with Latin digits and a Latin word', 'בית קפה 24/7 עם Wi-Fi!'],
    ['Latin with an Arabic phrase and a number', 'Paid 12.50 at مقهى النجمة 2 today'],
    ['a subject isolated beside the report\'s own words', '\u2068قهوة 3\u2069 · \u2068Cash\u2069 (hidden)'],
    ['a member\'s override, kept inside its isolate', '\u2068\u202Eabc (1)\u2069 · Cash'],
  ];
  for (const [what, text] of cases) {
    const [line, ...more] = lines(text);
    assert.equal(more.length, 0, what);
    assert.equal(drawnLeftToRight(line), readByTheAlgorithm(text), what);
  }
});

test('a text is broken into lines before each line is ordered', () => {
  // [what, text, width in characters, the runs of each line, left to right, each as written]
  const cases = [
    ['an Arabic sentence: its first words on the first line, read from the right', 'واحد اثنان ثلاثة أربعة', 12,
      [['اثنان', ' ', 'واحد'], ['أربعة', ' ', 'ثلاثة']]],
    ['an Arabic phrase in Latin text, broken inside the phrase', 'Coffee at مقهى النجمة today', 16,
      [['Coffee at ', 'مقهى'], ['النجمة', ' ', 'today']]],
    ['Thai, between its words', 'ร้านกาแฟอร่อยมาก', 10, [['ร้านกาแฟ'], ['อร่อยมาก']]],
    ['Chinese, between its characters', '咖啡店和面包店', 4, [['咖啡店和'], ['面包店']]],
    ['a word wider than a line, between its letters', 'קפהקפהקפה', 4, [['קפהק'], ['פהקפ'], ['ה']]],
    ['a line a member ended', 'ร้าน\nCafé', 40, [['ร้าน'], ['Café']]],
  ];
  for (const [what, text, width, expected] of cases) {
    assert.deepEqual(lines(text, width).map((line) => line.map((run) => run.text)), expected, what);
  }
});

test('fontkit turns round exactly the words the layout expects it to', () => {
  const arabic = fontkit.openSync(path.join(DEBIAN_FONTS, 'noto/NotoSansArabic-Regular.ttf'));
  for (const word of ['قهوة', '۱۲', '١٢', '(قهوة)', '12', '(', 'Cash', '2قهوة', 'קפה', 'ร้าน']) {
    assert.equal(TURNED_BY_FONTKIT.test(word), arabic.layout(word).direction === 'rtl', word);
  }
});

test('reports through the service print a group, account, tag and subjects in other scripts', async (t) => {
  const server = await start();
  t.after(() => server.close());
  const anna = api(server.origin, (await signIn(server.origin, ANNA)).body.access_token);
  const group = (await anna('POST', '/groups', { name: 'บ้านของเรา' })).body;
  const account = newId();
  const tag = newId();
  const eur = seed.currencies.find((c) => c.code === 'EUR').id;
  const made = [
    await anna('POST', `/groups/${group.id}/transactionAccounts`, { id: account, groupId: group.id, currencyId: eur, name: 'حساب البيت', description: '' }),
    await anna('POST', `/groups/${group.id}/tags`, { id: tag, groupId: group.id, name: 'בית קפה' }),
    ...await Promise.all(['コーヒー', 'قهوه فارسی'].map((subject) => anna('POST', '/transactions', {
      id: newId(), groupId: group.id, transactionAccountId: account, forDate: '2026-03-01', subject, amount: -4, notes: '', isHidden: false, tags: [tag],
    }))),
  ];
  for (const r of made) assert.equal(r.status, 200, r.text);
  const range = 'from=2026-03-01&to=2026-03-01';
  // [report, what it reads]
  const cases = [
    [`/groups/${group.id}/reporting/events/pdf?${range}`, ['Events report — บ้านของเรา', 'コーヒー', 'قهوه فارسی', 'حساب البيت']],
    [`/groups/${group.id}/reporting/insights/pdf?${range}`, ['Insights report — บ้านของเรา', 'בית קפה', 'حساب البيت']],
    [`/groups/${group.id}/reporting/tags/${tag}/pdf?${range}`, ['Tag report —', 'בית קפה', 'บ้านของเรา', 'コーヒー', 'قهوه فارسی']],
  ];
  for (const [report, words] of cases) {
    const r = await anna('GET', report);
    assert.equal(r.status, 200, report);
    const text = unmarked(pdfText(r.bytes));
    for (const piece of words) assert.ok(text.includes(piece), `${report}: "${piece}" in ${text}`);
    assert.ok(pdfFonts(r.bytes).includes('NotoSansThai-Regular'), report);
  }
});

// A member's text cannot spoil a PDF report around it: a stack of combining marks stays on its
// line, any mark prints and fails no report, and the marks of direction a text holds move nothing
// outside it (the account after a subject, the words of a title), read back word by word with
// their boxes by pdftotext.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import * as fontkit from 'fontkit';
import { renderReport } from '../src/pdf.js';
import { DEBIAN_FONTS } from '../src/typefaces.js';
import { withSureLayout } from '../src/sureLayout.js';
import { isolated } from '../src/reportFormats.js';
import { LETTER_MARKS_PER_CHARACTER, MARKS_PER_CHARACTER, withFewMarks } from '../src/textWriter.js';
import { pdfFirstPageGray, pdfTitle, pdfWords } from './pdfText.js';
import { recordDrawing } from './drawing.js';
import {
  start, signIn, api, ANNA, seed, newId,
} from './helpers.js';

const ACCOUNT = 'Visa card';
const AMOUNT = '−€3.00';
const input = (title) => ({
  title, locale: 'en', from: '2026-03-01', to: '2026-03-01', base: 'EUR', rates: new Map([['EUR', 1]]),
  accounts: new Map([['visa', { name: ACCOUNT, code: 'EUR' }]]), tagName: 'Food', tagNames: new Map(), memberNames: new Map(), days: 1,
});
const event = (subject) => ({
  forDate: '2026-03-01', createdOn: '2026-03-01T09:00:00Z', subject, transactionAccountId: 'visa', userId: 'u', amount: -3, isHidden: false, tags: [],
});
const eventsReport = (subject) => renderReport('events', input('Events report — Home'), [subject].flat().map(event));

const MARKS = Array.from({ length: 480 }, (_, i) => String.fromCodePoint(0x300 + (i % 9))).join('');
const HEBREW = 'קפה'; // drawn right to left: read back as its letters left to right
const HEBREW_DRAWN = [...HEBREW].reverse().join('');

// Every word lies on its page.
function assertOnPages(words, what) {
  for (const w of words) {
    assert.ok(w.xMin >= 0 && w.xMax <= w.pageWidth && w.yMin >= 0 && w.yMax <= w.pageHeight, `${what}: "${w.text}" off its page`);
  }
}

// The words of the line of `right` (the amount at its end), left to right: those whose middle
// lies within its height, every one of them within that line's height give or take its marks.
function lineOf(words, right, what) {
  const end = words.filter((w) => w.text === right).sort((a, b) => b.xMax - a.xMax)[0];
  assert.ok(end, `${what}: "${right}" drawn`);
  const height = end.yMax - end.yMin;
  const line = words.filter((w) => w !== end && w.page === end.page && Math.abs((w.yMin + w.yMax) / 2 - (end.yMin + end.yMax) / 2) < height / 2);
  for (const w of line) assert.ok(w.yMin > end.yMin - height / 2 && w.yMax < end.yMax + height / 2, `${what}: "${w.text}" keeps to its line`);
  return line.sort((a, b) => a.xMin - b.xMin).map((w) => w.text);
}

test("a member's text keeps to itself on its line: its marks, and every case of marks of direction", async () => {
  // [what, the subject, the line's words left to right, the account after the subject]
  const cases = [
    ['a letter under a stack of 480 marks', `Z${MARKS}`, [`Z${MARKS.slice(0, MARKS_PER_CHARACTER)}`, '·', 'Visa', 'card']],
    ['Thai vowels, tone and cancel marks, kept whole', 'กิ่ง ที่ จันทร์', null],
    ['its own closer of an isolate, then an override', '\u2069\u202Eleak', ['kael', '·', 'Visa', 'card']],
    ['closers of an embedding it never opened', 'Tea\u202C\u202C', ['Tea', '·', 'Visa', 'card']],
    ['an override left open', '\u202Eabc', ['cba', '·', 'Visa', 'card']],
    ['an override closed, then a stray closer', '\u202Eabc\u202C\u202Cdef', ['cbadef', '·', 'Visa', 'card']],
    ['right-to-left text, then a left-to-right isolate left open', `${HEBREW}\u2066`, [HEBREW_DRAWN, '·', 'Visa', 'card']],
    ['right-to-left text, then a right-to-left isolate left open', `${HEBREW}\u2067`, [HEBREW_DRAWN, '·', 'Visa', 'card']],
    ['right-to-left text, then a first-strong isolate left open', `${HEBREW}\u2068`, [HEBREW_DRAWN, '·', 'Visa', 'card']],
    ['right-to-left text, then an embedding left open', `${HEBREW}\u202B`, [HEBREW_DRAWN, '·', 'Visa', 'card']],
    ['an isolate closed by the text, then its own closer again', `\u2067${HEBREW}\u2069\u2069\u202E`, [HEBREW_DRAWN, '·', 'Visa', 'card']],
  ];
  for (const [what, subject, expected] of cases) {
    const bytes = await eventsReport(subject);
    const words = pdfWords(bytes);
    assertOnPages(words, what);
    const line = lineOf(words, AMOUNT, what);
    if (expected) assert.deepEqual(line, expected, what);
    else assert.deepEqual(line, [...subject.split(' '), '·', 'Visa', 'card'], what);
    // The title keeps its words and their order whatever the line below holds.
    assert.deepEqual(words.slice(0, 4).map((w) => w.text), ['Events', 'report', '—', 'Home'], `${what}: the title`);
  }
});

test('the marks real writing stacks on one letter are all kept', () => {
  // [script, a word whose letters carry several marks each]
  const cases = [
    ['Thai, a vowel and a tone mark', 'กิ่ง'],
    ['Tibetan, a stack of subjoined letters and vowel signs', 'ཀྵྨྱཱཾ'],
    ['Hebrew, a point, a vowel and an accent', 'שָׁ֑לוֹם'],
    ['Vietnamese, two marks on a vowel', 'Vie\u0302\u0323t'],
    ['Devanagari, a nukta, a vowel sign and a nasal sign', 'क़ीँ'],
    ['Tibetan, the Kalachakra monogram: seven subjoined letters and a sign', 'ཧྐྵྨླྺྼྻྂ'],
    ['Tibetan, the monogram with a long vowel and a nasal sign', 'ཧྐྵྨླྺྼྻཱཾ'],
  ];
  for (const [what, word] of cases) assert.equal(withFewMarks(word), word, what);
});

test('a stack of hundreds of marks is cut to what a letter carries', () => {
  const SUBJOINED = 'ྐྑྒྔྕྖྗྙྚྛ'.repeat(30); // Tibetan subjoined letters
  // [what, the stack, what is kept of it]
  const cases = [
    ['accents', `Z${MARKS}!`, `Z${MARKS.slice(0, MARKS_PER_CHARACTER)}!`],
    ['subjoined letters', `ཀ${SUBJOINED}་`, `ཀ${SUBJOINED.slice(0, LETTER_MARKS_PER_CHARACTER)}་`],
    ['accents and subjoined letters, one after the other', `ཀ${SUBJOINED}${MARKS}`,
      `ཀ${SUBJOINED.slice(0, LETTER_MARKS_PER_CHARACTER)}${MARKS.slice(0, MARKS_PER_CHARACTER)}`],
    ['each letter of a word its own stack', `a${MARKS}b${MARKS}`, `a${MARKS.slice(0, 5)}b${MARKS.slice(0, 5)}`],
  ];
  for (const [what, stack, kept] of cases) assert.equal(withFewMarks(stack), kept, what);
});

test('a stack of marks draws nothing in the page\'s top margin', async () => {
  const bytes = await eventsReport(`Z${MARKS}`);
  const page = pdfFirstPageGray(bytes, 36);
  const margin = Math.floor((40 / 72) * 36); // the rows above 40 points
  for (let y = 0; y < margin; y += 1) {
    for (let x = 0; x < page.width; x += 1) assert.ok(!page.inked(x, y), `ink at (${x}, ${y})`);
  }
});

test("a name's marks of direction move nothing in the title, and the title's metadata holds none and the combining marks drawn", async () => {
  // [what, the tag's name, the title's words]
  const cases = [
    ['its own closer of an isolate, then an override', 'Food\u2069\u202E', ['Tag', 'report', '—', 'Food', '—', 'Home']],
    ['an override left open', '\u202EFood', ['Tag', 'report', '—', 'dooF', '—', 'Home']],
    ['right-to-left text with an isolate left open', `${HEBREW}\u2068`, ['Tag', 'report', '—', HEBREW_DRAWN, '—', 'Home']],
    ['a stack of 480 marks', `Z${MARKS}`, ['Tag', 'report', '—', `Z${MARKS.slice(0, MARKS_PER_CHARACTER)}`, '—', 'Home']],
  ];
  for (const [what, name, expected] of cases) {
    const title = `Tag report — ${isolated(name)} — ${isolated('Home')}`;
    const bytes = await renderReport('tag', { ...input(title), tagName: name }, [event('Lunch')]);
    const words = pdfWords(bytes);
    assertOnPages(words, what);
    assert.deepEqual(words.slice(0, expected.length).map((w) => w.text), expected, what);
    assert.doesNotMatch(pdfTitle(bytes), /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/u, `${what}: the metadata`);
    // The metadata keeps the marks the page draws, no more.
    assert.equal(pdfTitle(bytes), `Tag report — ${withFewMarks(name).replace(/[\u2066-\u2069\u202A-\u202E]/gu, '')} — Home`, `${what}: the metadata`);
  }
});

test('a text of several paragraphs is isolated paragraph by paragraph, whatever each leaves open', () => {
  assert.equal(isolated('plain'), '\u2068plain\u2069');
  assert.equal(isolated('a\u2067b\nc\u2069d'), '\u2068a\u2067b\u2069\u2069\n\u2068cd\u2069');
  assert.equal(isolated('\u202Ax\u2066y\u2069z'), '\u2068\u202Ax\u2066y\u2069z\u202C\u2069');
});

// The combining marks of Unicode's five blocks of them, each block's own.
const COMBINING_BLOCKS = [[0x0300, 0x036F], [0x1AB0, 0x1AFF], [0x1DC0, 0x1DFF], [0x20D0, 0x20FF], [0xFE20, 0xFE2F]];
const marksOf = ([first, last]) => Array.from({ length: last - first + 1 }, (_, i) => String.fromCodePoint(first + i)).filter((c) => /^\p{M}$/u.test(c));
// Where a mark stands in a subject: after letters Plex draws and letters it does not place marks
// on, after a digit, and first.
const BEFORE_A_MARK = ['a', 'x', 'A', 'é', 'o', '7', ''];

describe('every combining mark prints, and never fails its report', () => {
  for (const block of COMBINING_BLOCKS) {
    const marks = marksOf(block);
    test(`U+${block[0].toString(16).toUpperCase()}–U+${block[1].toString(16).toUpperCase()}: ${marks.length} marks, each after a letter, a digit and first in a subject`, async (t) => {
      const drawn = recordDrawing(t);
      const subjects = marks.flatMap((mark) => BEFORE_A_MARK.map((before) => `${before}${mark}`));
      await eventsReport(subjects);
      for (const subject of subjects) {
        const piece = drawn.find(({ text }) => text.startsWith(subject));
        const named = [...subject].map((c) => `U+${c.codePointAt(0).toString(16).toUpperCase()}`).join(' ');
        assert.ok(piece, `${named} drawn`);
        // Each character of it has its glyph in the layout drawn, or a box where no face has a
        // mark (an invisible one, the grapheme joiner, is laid out as nothing): its marks kept.
        const { glyphs } = piece.font.layout(subject);
        const laid = glyphs.flatMap((g) => g.codePoints);
        for (const c of subject) {
          const kept = laid.includes(c.codePointAt(0)) || (/^\p{M}$/u.test(c) && glyphs.some((g) => g.id === 0)) || /^\p{Default_Ignorable_Code_Point}$/u.test(c);
          assert.ok(kept, `${named}: U+${c.codePointAt(0).toString(16).toUpperCase()} kept`);
        }
      }
    });
  }
});

test('a text a face cannot lay out as it is, laid out a step plainer until it can', () => {
  const face = (file) => readFileSync(path.join(DEBIAN_FONTS, 'noto', file));
  // [what, the face, the text, the way it is laid out]
  const cases = [
    ['an overlay mark after x', 'NotoSans-Regular.ttf', 'x\u0338', 'marks unplaced'],
    ['the same mark after o', 'NotoSans-Regular.ttf', 'o\u0338', 'as the font says'],
    ['Coptic, whose composition feature breaks', 'NotoSansCoptic-Regular.ttf', 'ⲁⲃⲅ', 'features off'],
    ["Brahmi's jihvamuliya, whose syllable cannot be told", 'NotoSansBrahmi-Regular.ttf', '\u{11003}\u{11020}', 'unshaped'],
  ];
  for (const [what, file, text, expected] of cases) {
    const bytes = face(file);
    let way = 'as the font says';
    const font = withSureLayout(fontkit.create(bytes), () => fontkit.create(bytes), (_, tried) => { way = tried; });
    const run = font.layout(text);
    assert.equal(way, expected, what);
    assert.deepEqual(run.glyphs.flatMap((g) => g.codePoints), [...text].map((c) => c.codePointAt(0)), `${what}: every character laid out`);
    assert.ok(run.glyphs.every((g) => g.id !== 0), `${what}: with its own glyphs`);
  }
});

test('a subject of marks Plex does not draw is answered by the service as a report, 200', async (t) => {
  const server = await start();
  t.after(() => server.close());
  const anna = api(server.origin, (await signIn(server.origin, ANNA)).body.access_token);
  const group = (await anna('POST', '/groups', { name: 'Marks' })).body;
  const account = newId();
  const eur = seed.currencies.find((c) => c.code === 'EUR').id;
  assert.equal((await anna('POST', `/groups/${group.id}/transactionAccounts`, { id: account, groupId: group.id, currencyId: eur, name: 'Cash', description: '' })).status, 200);
  const subjects = ['x\u0338', 'a\u0334', 'A\u0338', 'é\u0336', '\u0338', 'x\u20D2'];
  for (const subject of subjects) {
    const r = await anna('POST', '/transactions', {
      id: newId(), groupId: group.id, transactionAccountId: account, forDate: '2026-03-01', subject, amount: -4, notes: '', isHidden: false, tags: [],
    });
    assert.equal(r.status, 200, r.text);
  }
  const report = await anna('GET', `/groups/${group.id}/reporting/events/pdf?from=2026-03-01&to=2026-03-01`);
  assert.equal(report.status, 200, report.text);
  assert.equal(pdfWords(report.bytes).filter((w) => w.text.startsWith('−€4.00')).length, subjects.length, 'every line drawn');
});

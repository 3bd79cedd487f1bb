// A member's text cannot spoil a PDF report around it: a stack of combining marks stays on its
// line, and the marks of direction a text holds move nothing outside it (the account after a
// subject, the words of a title), read back word by word with their boxes by pdftotext.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { renderReport } from '../src/pdf.js';
import { isolated } from '../src/reportFormats.js';
import { LETTER_MARKS_PER_CHARACTER, MARKS_PER_CHARACTER, withFewMarks } from '../src/textWriter.js';
import { pdfFirstPageGray, pdfTitle, pdfWords } from './pdfText.js';

const ACCOUNT = 'Visa card';
const AMOUNT = '−€3.00';
const input = (title) => ({
  title, locale: 'en', from: '2026-03-01', to: '2026-03-01', base: 'EUR', rates: new Map([['EUR', 1]]),
  accounts: new Map([['visa', { name: ACCOUNT, code: 'EUR' }]]), tagName: 'Food', tagNames: new Map(), memberNames: new Map(), days: 1,
});
const event = (subject) => ({
  forDate: '2026-03-01', createdOn: '2026-03-01T09:00:00Z', subject, transactionAccountId: 'visa', userId: 'u', amount: -3, isHidden: false, tags: [],
});
const eventsReport = (subject) => renderReport('events', input('Events report — Home'), [event(subject)]);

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

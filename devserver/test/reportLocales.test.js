// A PDF report reads right in every locale the app sends: each day, amount and share is the
// locale's where the report's font draws every text of that format, and otherwise English, as
// the report's headings are, with Gregorian days and Latin digits. Read back as a reader's tools
// extract the text: a character the font has no glyph for is not in it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { renderReport } from '../src/pdf.js';
import { pdfText } from './pdfText.js';

// A tag report over two days: a euro amount of Anna's and a yen amount of Ben's, their shares.
const input = {
  title: 'Food', from: '2026-11-02', to: '2026-11-03', base: 'EUR', rates: new Map([['EUR', 0.92], ['JPY', 151.2]]),
  accounts: new Map([['eur', { name: 'Cash', code: 'EUR' }], ['jpy', { name: 'Yen card', code: 'JPY' }]]),
  tagNames: new Map([['food', 'Food']]), tagName: 'Food', days: 2, memberNames: new Map([['anna', 'Anna'], ['ben', 'Ben']]),
};
const event = (forDate, amount, transactionAccountId, userId) => ({
  forDate, createdOn: `${forDate}T09:00:00Z`, subject: 'Market', transactionAccountId, userId, amount, isHidden: false, tags: ['food'],
});
const events = [event('2026-11-02', -1234.5, 'eur', 'anna'), event('2026-11-03', -1234567, 'jpy', 'ben')];

const ENGLISH_DAYS = ['Mon, November 2, 2026', 'Tue, November 3, 2026'];
const ENGLISH_AMOUNTS = ['−€1,234.50', '−¥1,234,567'];
const ENGLISH_SHARES = ['14.1%', '85.9%'];
const ENGLISH = { days: ENGLISH_DAYS, amounts: ENGLISH_AMOUNTS, shares: ENGLISH_SHARES };

// [locale, what the report shows, what it must not show, why]
const cases = [
  ['en', ENGLISH, [], 'the headings\' own language'],
  ['fr', { days: ['lun. 2 novembre 2026', 'mar. 3 novembre 2026'], amounts: ['−1 234,50 €', '−1 234 567 JPY'], shares: ['14,1 %', '85,9 %'] }, [],
    'Latin script with narrow no-break spaces, which the font has'],
  ['de', { days: ['Mo., 2. November 2026', 'Di., 3. November 2026'], amounts: ['−1.234,50 €', '−1.234.567 ¥'], shares: ['14,1 %', '85,9 %'] }, [], 'Latin script'],
  ['ru', { days: ['пн, 2 ноября 2026 г.', 'вт, 3 ноября 2026 г.'], amounts: ['−1 234,50 €', '−1 234 567 ¥'], shares: ['14,1 %', '85,9 %'] }, [],
    'a script other than Latin that the font has'],
  ['ar', ENGLISH, [], 'Arabic script; its Latin digits come with direction marks the font has no glyph for'],
  ['he', ENGLISH, [], 'Hebrew script; Latin digits with direction marks'],
  ['fa', ENGLISH, ['1405', 'AP'], 'Persian calendar and digits'],
  ['ps', ENGLISH, ['1405', 'AP'], 'Persian calendar and digits'],
  ['bn', ENGLISH, [], 'Bengali digits'],
  ['th', ENGLISH, ['2569'], 'Thai script, Buddhist years by default; its amounts are written as in English'],
  ['ja', ENGLISH, ['年', '￥'], 'Japanese days; its euro amounts are drawable, its full-width yen sign is not'],
  ['ko', { ...ENGLISH, amounts: ['−€1,234.50', '−JP¥1,234,567'] }, ['년'], 'Hangul days; its amounts, in Latin digits, are its own'],
  ['hi', { ...ENGLISH, amounts: ['−€1,234.50', '−JP¥12,34,567'] }, [], 'Devanagari days; its own Latin-digit amounts, grouped in lakhs'],
  ['bm', { ...ENGLISH, amounts: ['−€1,234.50', '−JP¥1,234,567'] }, ['nowanburu'],
    'Latin script with letters the font lacks in some day names: every day in English, also 3 November ("tar 3 nowanburu 2026" alone is drawable)'],
];

test('each day, amount and share of a report reads in the locale where the font draws it, else in English', async () => {
  for (const [locale, shown, absent, why] of cases) {
    const text = pdfText(Buffer.from(await renderReport('tag', { ...input, locale }, events)));
    const label = `${locale} (${why}): ${text}`;
    for (const piece of [...shown.days, ...shown.amounts, ...shown.shares]) {
      assert.ok(text.includes(piece.replace(/\s+/gu, ' ')), `${label}\nlacks "${piece}"`);
    }
    for (const piece of absent) assert.ok(!text.includes(piece), `${label}\nholds "${piece}"`);
    // No digit of another numbering system.
    assert.deepEqual(text.match(/[^\P{Nd}0-9]/gu), null, label);
  }
});

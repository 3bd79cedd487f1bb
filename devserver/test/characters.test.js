// Characters as the app counts them: grapheme clusters, each once against a minimum, and against a
// maximum one for every 16 UTF-16 units a cluster has begun; a long text counts the same whatever
// falls at the edges of the windows it is segmented in.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { characters, withinCharacters } from '../src/check.js';

const MARK = '\u0301';
const KISS = '👩🏽‍❤️‍💋‍👨🏿'; // among the longest clusters real writing makes: 15 UTF-16 units

test('against a maximum a cluster counts one for every 16 UTF-16 units begun, against a minimum once', () => {
  // [what, text, its characters against a maximum, against a minimum]
  const cases = [
    ['a letter', 'a', 1, 1],
    ['a letter with 15 marks, 16 units', `a${MARK.repeat(15)}`, 1, 1],
    ['a letter with 16 marks, 17 units', `a${MARK.repeat(16)}`, 2, 1],
    ['a letter with 31 marks, 32 units', `a${MARK.repeat(31)}`, 2, 1],
    ['a letter with 32 marks, 33 units', `a${MARK.repeat(32)}`, 3, 1],
    ['a kiss with two skin tones', KISS, 1, 1],
    ['two kisses and a flag', `${KISS}${KISS}🇩🇪`, 3, 3],
    ['a letter with 15,999 marks, then a letter', `a${MARK.repeat(15999)}b`, 1001, 2],
  ];
  for (const [what, text, atMost, atLeast] of cases) {
    assert.equal(withinCharacters(text, atMost), true, `${what}: within ${atMost}`);
    assert.equal(withinCharacters(text, atMost - 1), false, `${what}: not within ${atMost - 1}`);
    assert.equal(characters(text), atLeast, `${what}: counted once`);
  }
});

test('a long text counts the clusters of the whole text, whichever falls at the edge of a window', () => {
  const segmenter = new Intl.Segmenter('en', { granularity: 'grapheme' });
  const whole = (text) => [...segmenter.segment(text)].length;
  // Clusters that a cut would break into more: of several code points, of code points in two
  // units, and one longer than a window.
  const clusters = [
    ['a flag', '🇩🇪'], ['a kiss', KISS], ['CR LF', '\r\n'], ['a conjunct', 'क्ष'], ['Hangul jamo', '각'],
    ['a skin tone after a lone lead surrogate', '\uD83D🏽'], ['a letter with 300 marks', `a${MARK.repeat(300)}`],
  ];
  for (const [what, cluster] of clusters) {
    for (let lead = 0; lead < 600; lead += 1) {
      const text = `${'a'.repeat(lead)}${cluster.repeat(3)}${'b'.repeat(300)}`;
      assert.equal(characters(text), whole(text), `${what} after ${lead} letters`);
    }
  }
});

// Characters as the app counts them, grapheme clusters: a long text counts the same whatever falls
// at the edges of the windows it is segmented in.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { characters } from '../src/check.js';

const MARK = '\u0301';
const KISS = '👩🏽‍❤️‍💋‍👨🏿'; // among the longest clusters real writing makes: 15 UTF-16 units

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

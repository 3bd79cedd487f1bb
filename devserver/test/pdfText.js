// A PDF's text as a reader's tools extract it (pdftotext, of poppler-utils: scripts/setup
// installs it), every run of white space made one space.
import { execFileSync } from 'node:child_process';

export function pdfText(bytes) {
  let text;
  try {
    text = execFileSync('pdftotext', ['-enc', 'UTF-8', '-', '-'], { input: bytes }).toString('utf8');
  } catch (err) {
    if (err.code === 'ENOENT') throw new Error('pdftotext is not installed: run scripts/setup (it installs poppler-utils)');
    throw err;
  }
  return text.replace(/\s+/gu, ' ');
}

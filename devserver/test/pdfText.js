// A PDF's text as a reader's tools extract it, and the fonts it embeds (pdftotext and pdffonts,
// of poppler-utils: scripts/setup installs it). Both read the PDF from their input ("-").
import { execFileSync } from 'node:child_process';

function poppler(tool, args, bytes) {
  try {
    return execFileSync(tool, args, { input: bytes }).toString('utf8');
  } catch (err) {
    if (err.code === 'ENOENT') throw new Error(`${tool} is not installed: run scripts/setup (it installs poppler-utils)`);
    throw err;
  }
}

// The text, every run of white space made one space; with `layout`, line by line as on the page
// (pages apart by form feeds).
export function pdfText(bytes, { layout = false } = {}) {
  const text = poppler('pdftotext', ['-enc', 'UTF-8', ...(layout ? ['-layout'] : []), '-', '-'], bytes);
  return layout ? text : text.replace(/\s+/gu, ' ');
}

// The names of the fonts embedded, without their subset tags ("NotoSansThai-Regular").
export function pdfFonts(bytes) {
  return poppler('pdffonts', ['-'], bytes).split('\n').slice(2).filter(Boolean).map((line) => line.split(/\s+/u)[0].replace(/^[A-Z]{6}\+/u, ''));
}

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

// Every word with its box, in points from the page's top left corner, in the order pdftotext
// reads them: { page (from 1), pageWidth, pageHeight, xMin, yMin, xMax, yMax, text }.
export function pdfWords(bytes) {
  const html = poppler('pdftotext', ['-bbox', '-enc', 'UTF-8', '-', '-'], bytes);
  const unescape = (text) => text.replace(/&(lt|gt|amp|quot|apos);/gu, (_, name) => ({
    lt: '<', gt: '>', amp: '&', quot: '"', apos: "'",
  }[name]));
  const words = [];
  let page = 0;
  let size = {};
  for (const [, pageTag, wordTag, text] of html.matchAll(/(<page [^>]*>)|(<word [^>]*>)([^<]*)<\/word>/gu)) {
    const number = (tag, name) => Number(new RegExp(`${name}="([^"]*)"`, 'u').exec(tag)[1]);
    if (pageTag) {
      page += 1;
      size = { pageWidth: number(pageTag, 'width'), pageHeight: number(pageTag, 'height') };
    } else {
      words.push({
        page, ...size, xMin: number(wordTag, 'xMin'), yMin: number(wordTag, 'yMin'), xMax: number(wordTag, 'xMax'), yMax: number(wordTag, 'yMax'),
        text: unescape(text),
      });
    }
  }
  return words;
}

// The document's title as its metadata holds it.
export function pdfTitle(bytes) {
  const line = poppler('pdfinfo', ['-enc', 'UTF-8', '-'], bytes).split('\n').find((l) => l.startsWith('Title:'));
  return line === undefined ? undefined : line.replace(/^Title:\s*/u, '');
}

// The first page drawn in grey at `dpi`: { width, height, inked(x, y) } in pixels, inked(x, y)
// when the pixel is not white (pdftoppm, of poppler-utils).
export function pdfFirstPageGray(bytes, dpi = 36) {
  const pgm = execFileSync('pdftoppm', ['-gray', '-r', String(dpi), '-f', '1', '-l', '1', '-'], { input: bytes });
  // A binary PGM: "P5", width, height, the largest value, one white space, then a byte a pixel.
  const header = /^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/u.exec(pgm.subarray(0, 64).toString('latin1'));
  const [width, height, max] = header.slice(1).map(Number);
  const pixels = pgm.subarray(header[0].length);
  return { width, height, inked: (x, y) => pixels[y * width + x] < max * 0.95 };
}

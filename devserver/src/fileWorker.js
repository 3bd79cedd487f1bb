// Makes one PDF report or data export at a time off the service's main thread (see fileMaker.js).
import { parentPort } from 'node:worker_threads';
import { makeArchive } from './exportArchive.js';
import { renderReport } from './pdf.js';
import { unpackEvents } from './pdfReports.js';

async function make({ kind, input }) {
  if (kind === 'archive') return makeArchive(input);
  return renderReport(kind, input, unpackEvents(input.events));
}

parentPort.on('message', async (job) => {
  try {
    const made = await make(job);
    // Handed over rather than copied (the copy would be made on the main thread): bytes that
    // share their memory are first copied into memory of their own, here.
    const bytes = made.byteOffset === 0 && made.byteLength === made.buffer.byteLength ? made : new Uint8Array(made);
    parentPort.postMessage({ bytes }, [bytes.buffer]);
  } catch (err) {
    parentPort.postMessage({ error: String(err?.stack || err) });
  }
});

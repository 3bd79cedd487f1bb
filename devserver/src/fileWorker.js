// Makes one PDF report or data export at a time off the service's main thread (see fileMaker.js).
import { parentPort } from 'node:worker_threads';
import { makeArchive } from './exportArchive.js';
import { renderPdf } from './pdf.js';
import { REPORTS, reportHeader, reportTools, unpackEvents } from './pdfReports.js';

async function make({ kind, input }) {
  if (kind === 'archive') return makeArchive(input);
  const events = unpackEvents(input.events);
  const tools = reportTools(input);
  return renderPdf(reportHeader(input, tools.f), (page) => REPORTS[kind](input, events, page, tools));
}

parentPort.on('message', async (job) => {
  try {
    const bytes = await make(job);
    // Handed over rather than copied when the bytes have their memory to themselves.
    const whole = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength;
    parentPort.postMessage({ bytes }, whole ? [bytes.buffer] : []);
  } catch (err) {
    parentPort.postMessage({ error: String(err?.stack || err) });
  }
});

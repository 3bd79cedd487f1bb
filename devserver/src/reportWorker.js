// Draws one PDF report at a time off the service's main thread (see reportRenderer.js).
import { parentPort } from 'node:worker_threads';
import { renderPdf } from './pdf.js';
import { REPORTS, reportHeader, reportTools, unpackEvents } from './pdfReports.js';

parentPort.on('message', async ({ kind, input }) => {
  try {
    const events = unpackEvents(input.events);
    const tools = reportTools(input);
    const bytes = await renderPdf(reportHeader(input, tools.f), (page) => REPORTS[kind](input, events, page, tools));
    parentPort.postMessage({ bytes });
  } catch (err) {
    parentPort.postMessage({ error: String(err?.stack || err) });
  }
});

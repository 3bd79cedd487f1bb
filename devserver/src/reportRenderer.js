// PDF reports are drawn in worker threads: a report over a hundred thousand events takes
// seconds to lay out, and the main thread must go on answering every other request (and keep
// its idle connections) meanwhile. Reports wait in line for one of a few workers.
import { packedBuffers } from './pdfReports.js';
import { WorkerPool } from './workerPool.js';

const SCRIPT = new URL('./reportWorker.js', import.meta.url);
const REPORT_WORKERS = 2;

export class ReportRenderer {
  constructor({ workers = REPORT_WORKERS } = {}) {
    this.pool = new WorkerPool(SCRIPT, { workers, closedText: 'the report renderer is closed', stoppedText: 'the report worker stopped' });
  }

  // The bytes of the report `kind` (a key of pdfReports.js's REPORTS) for `input`, whose
  // `events` are packed (packEvents); they are handed to the worker, not copied.
  render(kind, input) {
    return new Promise((resolve, reject) => {
      this.pool.add({
        message: { kind, input },
        transfer: packedBuffers(input.events),
        // A report the worker could not draw leaves the worker fit for the next one.
        answer: ({ bytes, error }) => {
          if (error) throw new Error(`the report could not be drawn: ${error}`);
          return Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength);
        },
        resolve,
        reject,
      });
    });
  }

  close() {
    return this.pool.close();
  }
}

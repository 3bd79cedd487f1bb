// PDF reports are drawn in worker threads: a report over a hundred thousand events takes
// seconds to lay out, and the main thread must go on answering every other request (and keep
// its idle connections) meanwhile. Reports wait in line for one of a few workers.
import { Worker } from 'node:worker_threads';
import { packedBuffers } from './pdfReports.js';

const SCRIPT = new URL('./reportWorker.js', import.meta.url);
export const REPORT_WORKERS = 2;

export class ReportRenderer {
  constructor({ workers = REPORT_WORKERS } = {}) {
    this.workers = workers;
    this.idle = [];
    this.busy = new Set();
    this.queue = [];
    this.closed = false;
  }

  // The bytes of the report `kind` (a key of pdfReports.js's REPORTS) for `input`, whose
  // `events` are packed (packEvents); they are handed to the worker, not copied.
  render(kind, input) {
    if (this.closed) return Promise.reject(new Error('the report renderer is closed'));
    return new Promise((resolve, reject) => {
      this.queue.push({ kind, input, resolve, reject });
      this.next();
    });
  }

  next() {
    while (this.queue.length && (this.idle.length || this.busy.size < this.workers)) {
      const worker = this.idle.pop() ?? this.spawn();
      this.run(worker, this.queue.shift());
    }
  }

  spawn() {
    const worker = new Worker(SCRIPT);
    worker.unref();
    return worker;
  }

  run(worker, job) {
    this.busy.add(worker);
    const finish = (settle, value, healthy) => {
      worker.off('message', onMessage);
      worker.off('error', onError);
      worker.off('exit', onExit);
      this.busy.delete(worker);
      if (healthy && !this.closed) this.idle.push(worker);
      else worker.terminate().catch(() => {});
      settle(value);
      this.next();
    };
    const onMessage = ({ bytes, error }) => {
      if (error) finish(job.reject, new Error(`the report could not be drawn: ${error}`), true);
      else finish(job.resolve, Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength), true);
    };
    const onError = (err) => finish(job.reject, err, false);
    const onExit = () => finish(job.reject, new Error('the report worker stopped'), false);
    worker.on('message', onMessage);
    worker.on('error', onError);
    worker.on('exit', onExit);
    worker.postMessage({ kind: job.kind, input: job.input }, packedBuffers(job.input.events));
  }

  async close() {
    this.closed = true;
    for (const job of this.queue.splice(0)) job.reject(new Error('the report renderer is closed'));
    const all = [...this.idle, ...this.busy];
    this.idle = [];
    await Promise.all(all.map((w) => w.terminate().catch(() => {})));
  }
}

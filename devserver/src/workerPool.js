// A few worker threads running one job each at a time; jobs wait in line for a free worker. A
// worker is kept for the next job only after an answer: one that failed, exited or was stopped
// is ended, and a fresh one takes its place when a job needs it.
import { Worker } from 'node:worker_threads';

export class WorkerPool {
  // `closedText` is the message of the error for jobs refused or dropped because the pool is
  // closed, `stoppedText` that for a job whose worker exited.
  constructor(script, { workers, closedText, stoppedText }) {
    this.script = script;
    this.workers = workers;
    this.closedText = closedText;
    this.stoppedText = stoppedText;
    this.idle = [];
    this.busy = new Set();
    this.queue = [];
    this.closed = false;
  }

  // Queues `job`, started at once if a worker is free. A job is { message, transfer, answer,
  // resolve, reject }: `message` is posted to its worker (handing over the `transfer` list),
  // `answer` (optional) turns the worker's reply into the job's value and throws for a failure
  // the worker survived, and exactly one of resolve and reject is called. Once it runs,
  // `job.worker` is its worker and `job.stop(err)` ends it, with the worker, rejecting with `err`.
  add(job) {
    if (this.closed) {
      job.reject(new Error(this.closedText));
      return;
    }
    this.queue.push(job);
    this.next();
  }

  // Takes `job` out of the line; false when it is not waiting there (it has a worker already).
  withdraw(job) {
    const at = this.queue.indexOf(job);
    if (at < 0) return false;
    this.queue.splice(at, 1);
    return true;
  }

  next() {
    while (this.queue.length && (this.idle.length || this.busy.size < this.workers)) {
      const worker = this.idle.pop() ?? this.spawn();
      this.run(worker, this.queue.shift());
    }
  }

  spawn() {
    const worker = new Worker(this.script);
    worker.unref();
    return worker;
  }

  run(worker, job) {
    this.busy.add(worker);
    job.worker = worker;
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
    const onMessage = (reply) => {
      let value;
      try {
        value = job.answer ? job.answer(reply) : reply;
      } catch (err) {
        finish(job.reject, err, true);
        return;
      }
      finish(job.resolve, value, true);
    };
    const onError = (err) => finish(job.reject, err, false);
    const onExit = () => finish(job.reject, new Error(this.stoppedText), false);
    job.stop = (err) => finish(job.reject, err, false);
    worker.on('message', onMessage);
    worker.on('error', onError);
    worker.on('exit', onExit);
    worker.postMessage(job.message, job.transfer);
  }

  async close() {
    this.closed = true;
    for (const job of this.queue.splice(0)) job.reject(new Error(this.closedText));
    const all = [...this.idle, ...this.busy];
    this.idle = [];
    await Promise.all(all.map((w) => w.terminate().catch(() => {})));
  }
}

// A few worker threads running one job each at a time; jobs wait for a free worker. A worker is
// kept for the next job only after an answer: one that failed, exited or was stopped is ended,
// and a fresh one takes its place when a job needs it.
//
// Each job has an owner (a member; jobs of no one are one owner too), and each owner a line of
// its own: a free worker takes the first job of the owner with the fewest jobs running, among
// equals the one served longest ago. One member's burst therefore keeps another member's job
// waiting for at most one running job, not for the whole burst. An owner may also be held to a
// share of the workers (`perOwner`), so that another owner's job always finds one free or about
// to be: an owner's jobs past the share wait, even while workers are free.
import { Worker } from 'node:worker_threads';

export class WorkerPool {
  // `closedText` is the message of the error for jobs refused or dropped because the pool is
  // closed, `stoppedText` that for a job whose worker exited; `perOwner`: how many jobs of one
  // owner may run at once (every worker's when left out).
  constructor(script, {
    workers, closedText, stoppedText, perOwner = workers,
  }) {
    this.script = script;
    this.workers = workers;
    this.perOwner = perOwner;
    this.closedText = closedText;
    this.stoppedText = stoppedText;
    this.idle = [];
    this.busy = new Set();
    this.lines = new Map(); // owner -> its waiting jobs in the order they came; owners in turn
    this.running = new Map(); // owner -> how many of its jobs are running
    this.closed = false;
  }

  // Queues `job`, started at once if a worker is free. A job is { owner, message, transfer,
  // answer, resolve, reject }: `owner` (optional) is whose turn it takes, `message` is posted to its worker (handing over the `transfer` list),
  // `answer` (optional) turns the worker's reply into the job's value and throws for a failure
  // the worker survived, and exactly one of resolve and reject is called. Once it runs,
  // `job.worker` is its worker and `job.stop(err)` ends it, with the worker, rejecting with `err`.
  add(job) {
    if (this.closed) {
      job.reject(new Error(this.closedText));
      return;
    }
    const line = this.lines.get(job.owner);
    if (line) line.push(job); else this.lines.set(job.owner, [job]);
    this.next();
  }

  // Takes `job` out of its line; false when it is not waiting there (it has a worker already).
  withdraw(job) {
    const line = this.lines.get(job.owner);
    const at = line ? line.indexOf(job) : -1;
    if (at < 0) return false;
    line.splice(at, 1);
    if (!line.length) this.lines.delete(job.owner);
    return true;
  }

  // The next job to run (see the top), undefined when every owner waiting runs their share
  // already; its owner goes to the back of the turn.
  take() {
    const running = (owner) => this.running.get(owner) ?? 0;
    let chosen;
    for (const [owner, line] of this.lines) {
      if (running(owner) < this.perOwner && (!chosen || running(owner) < running(chosen[0]))) chosen = [owner, line];
    }
    if (!chosen) return undefined;
    const [owner, line] = chosen;
    this.lines.delete(owner);
    const job = line.shift();
    if (line.length) this.lines.set(owner, line);
    return job;
  }

  next() {
    while (this.lines.size && (this.idle.length || this.busy.size < this.workers)) {
      const job = this.take();
      if (!job) return;
      this.run(this.idle.pop() ?? this.spawn(), job);
    }
  }

  spawn() {
    const worker = new Worker(this.script);
    worker.unref();
    return worker;
  }

  run(worker, job) {
    this.busy.add(worker);
    this.running.set(job.owner, (this.running.get(job.owner) ?? 0) + 1);
    job.worker = worker;
    let finished = false;
    const finish = (settle, value, healthy) => {
      if (finished) return;
      finished = true;
      worker.off('message', onMessage);
      worker.off('error', onError);
      worker.off('exit', onExit);
      this.busy.delete(worker);
      const left = this.running.get(job.owner) - 1;
      if (left > 0) this.running.set(job.owner, left); else this.running.delete(job.owner);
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
    const waiting = [...this.lines.values()].flat();
    this.lines.clear();
    for (const job of waiting) job.reject(new Error(this.closedText));
    const all = [...this.idle, ...this.busy];
    this.idle = [];
    await Promise.all(all.map((w) => w.terminate().catch(() => {})));
  }
}

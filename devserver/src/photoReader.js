// Receipt photos are decoded in worker threads, never on the main thread: a photo that takes
// long to decode holds up no other request. Each reading has a time limit, counted from its
// arrival, and a worker still reading when it ends is stopped (a fresh one takes its place).
// Only a reading that had a worker from its arrival and used up the whole limit is too slow by
// itself; one that had to wait in line first is refused as busy, whether its limit ended while
// it waited or while it was read. A member has at most a few readings waiting or running at
// once, so that one member cannot fill the line.
import { availableParallelism } from 'node:os';
import { WorkerPool } from './workerPool.js';

const SCRIPT = new URL('./photoWorker.js', import.meta.url);
// A scan holds up to eight photos (a long receipt), read one after the other by one worker. Seven
// of the largest photos the app sends and a demo receipt take 6.8 s with jpeg-js beside one busy
// loop per core (a load of 9 on eight cores) and 12 s at a load of 17: the limit holds a long
// receipt on a machine up to about twice that busy (at a load of 35 they took 70 s, and such a
// reading is answered as unreadable), and a worker held by photos that take longer is freed for
// the next member's scan.
export const DEFAULT_TIME_LIMIT_MS = 20_000;
// The app sends one scan at a time; a second covers a retry while the first is still read.
export const MAX_READINGS_PER_MEMBER = 2;

// The reader's owner already has MAX_READINGS_PER_MEMBER readings waiting or running.
export class TooManyReadings extends Error {}
// The time limit ended for a reading that had to wait for a worker.
export class ReaderBusy extends Error {}

export class PhotoReader {
  constructor({
    workers = Math.max(2, Math.min(4, availableParallelism() - 1)), timeLimitMs = DEFAULT_TIME_LIMIT_MS,
  } = {}) {
    this.pool = new WorkerPool(SCRIPT, { workers, closedText: 'the photo reader is closed', stoppedText: 'the photo reader stopped' });
    this.timeLimitMs = timeLimitMs;
    this.owners = new Map(); // owner -> readings waiting or running
  }

  // One of `owner`'s readings, taken before its photos are even read (so that a member's
  // further scans are refused before their photos cost anything): throws TooManyReadings when the
  // owner has its share already. `read` with it as `place` gives it back once the reading is
  // done; `release()` gives it back at once (again: nothing).
  reserve(owner) {
    const held = this.owners.get(owner) ?? 0;
    if (held >= MAX_READINGS_PER_MEMBER) throw new TooManyReadings('too many readings of this member at once');
    this.owners.set(owner, held + 1);
    let released = false;
    return {
      owner,
      release: () => {
        if (released) return;
        released = true;
        const left = this.owners.get(owner) - 1;
        if (left > 0) this.owners.set(owner, left); else this.owners.delete(owner);
      },
    };
  }

  // The fingerprints of `photos` in order (null for one that cannot be decoded), stopping after
  // the first within `tolerance` of one of `known`; `match` is that one's index, else -1.
  // Counted as one of `owner`'s readings (or of `place`'s, taken with reserve()); rejects with
  // TooManyReadings when `owner` has its share of readings already, with ReaderBusy when the
  // time limit ends for a reading that had to wait for a worker, and with another error when it
  // ends for one that did not (or the worker failed).
  // The memory of `handOver` (ArrayBuffers the photos live in, of no other use) goes to the worker
  // rather than a copy of it.
  read(photos, {
    known = [], tolerance = 0, timeLimitMs = this.timeLimitMs, owner, place, handOver = [],
  } = {}) {
    if (this.pool.closed) {
      place?.release();
      return Promise.reject(new Error('the photo reader is closed'));
    }
    let held = place;
    if (!held && owner !== undefined) {
      try {
        held = this.reserve(owner);
      } catch (err) {
        return Promise.reject(err);
      }
    }
    return new Promise((resolve, reject) => {
      const job = {
        owner: held?.owner, message: { photos, known, tolerance }, transfer: handOver, worker: undefined,
      };
      job.settle = (settle, value) => {
        clearTimeout(job.timer);
        held?.release();
        settle(value);
      };
      job.resolve = (value) => job.settle(resolve, value);
      job.reject = (err) => job.settle(reject, err);
      job.timer = setTimeout(() => {
        const busy = new ReaderBusy('the time limit ended for a reading that waited for a worker');
        if (this.pool.withdraw(job)) {
          job.reject(busy);
        } else {
          job.stop(job.waited ? busy : new Error('reading the photos took too long'));
        }
      }, timeLimitMs);
      this.pool.add(job);
      job.waited = !job.worker;
    });
  }

  close() {
    return this.pool.close();
  }
}

// The writing side of the database, in a worker thread of its own (databaseWorker.js): a commit
// with better-sqlite3 runs synchronously, sync included, and on the main thread every member would
// wait for the disk. Writes are answered in the order they were sent. A worker that fails is
// replaced by a fresh one for the next write.
import { Worker } from 'node:worker_threads';
import { letOthersIn } from './slices.js';

// Rows handed to the worker in one message at most: a batch of tens of thousands (a tag deleted
// with its events) goes in pieces with other requests let in between, and is written as one.
export const ROWS_A_PIECE = 2000;
const ROW_LISTS = ['removed', 'inserted', 'updated', 'moved'];

// `changes` (storedState.js) cut into pieces of at most `size` rows, in order; the first holds the
// parts dropped and placed.
function piecesOf(changes, size) {
  const rows = ROW_LISTS.reduce((n, key) => n + changes[key].length, 0);
  if (rows <= size) return [changes];
  const pieces = [];
  let piece;
  const fresh = () => {
    piece = { droppedParts: [], parts: [], removed: [], inserted: [], updated: [], moved: [] };
    pieces.push(piece);
  };
  fresh();
  piece.droppedParts = changes.droppedParts;
  piece.parts = changes.parts;
  let room = size;
  for (const key of ROW_LISTS) {
    for (let i = 0; i < changes[key].length;) {
      if (!room) { fresh(); room = size; }
      const take = changes[key].slice(i, i + room);
      piece[key] = take;
      i += take.length;
      room -= take.length;
    }
  }
  return pieces;
}

export class DatabaseWriter {
  constructor(file) {
    this.file = file;
    this.pending = new Map(); // message id -> { resolve, reject }
    this.nextId = 1;
    this.worker = undefined;
    this.closed = false;
  }

  // Makes `changes` (storedState.js) one transaction; resolves once it is on disk. A large batch
  // goes in pieces (ROWS_A_PIECE); the worker writes nothing unless every piece reached it.
  async write(changes) {
    const pieces = piecesOf(changes, ROWS_A_PIECE);
    const batch = this.nextId;
    this.nextId += 1;
    for (const piece of pieces.slice(0, -1)) {
      if (this.closed) break;
      if (!this.worker) this.start();
      this.worker.postMessage({ op: 'piece', batch, changes: piece });
      await letOthersIn({ urgent: true }); // the store's own write: its changes' answers wait for it
    }
    return this.send({
      op: 'write', batch, pieces: pieces.length - 1, changes: pieces[pieces.length - 1],
    });
  }

  // Runs SQL on the writing connection (the tests make writes fail with it).
  exec(sql) { return this.send({ op: 'exec', sql }); }

  // Closes the connection and ends the worker.
  async close() {
    if (this.closed) return;
    this.closed = true;
    if (!this.worker) return;
    const worker = this.worker;
    try {
      await this.send({ op: 'close' }, { evenClosed: true });
    } finally {
      await worker.terminate();
    }
  }

  send(message, { evenClosed = false } = {}) {
    if (this.closed && !evenClosed) return Promise.reject(new Error('the database is closed'));
    if (!this.worker) this.start();
    const id = this.nextId;
    this.nextId += 1;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      // Kept alive only while it has work: an idle writer holds no process open.
      if (this.pending.size === 1) this.worker.ref();
      this.worker.postMessage({ ...message, id });
    });
  }

  start() {
    const worker = new Worker(new URL('./databaseWorker.js', import.meta.url), { workerData: { file: this.file } });
    this.worker = worker;
    worker.unref();
    worker.on('message', ({ id, error, ms }) => {
      const waiting = this.pending.get(id);
      if (!waiting) return;
      this.pending.delete(id);
      if (!this.pending.size) worker.unref();
      // `landed`: whether a failed write is in the database after all (databaseWorker.js).
      if (error) waiting.reject(Object.assign(new Error(error.message), { code: error.code, landed: error.landed }));
      else waiting.resolve(ms);
    });
    const stopped = (err) => {
      if (this.worker !== worker) return;
      this.worker = undefined;
      const waiting = [...this.pending.values()];
      this.pending.clear();
      for (const w of waiting) w.reject(err);
    };
    worker.on('error', stopped);
    worker.on('exit', (code) => stopped(new Error(`the database writer stopped (exit code ${code})`)));
  }
}

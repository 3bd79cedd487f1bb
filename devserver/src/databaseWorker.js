// Owns the service's connection for writing (see databaseWriter.js): each batch of changes is one
// transaction, synced to disk before its answer, so that no member waits while the disk works.
import { parentPort, workerData } from 'node:worker_threads';
import { openDatabase, writerOf } from './database.js';

const db = openDatabase(workerData.file);
const apply = writerOf(db);
const rowOf = db.prepare('SELECT pos, body FROM records WHERE row = ?');
const partOf = db.prepare('SELECT kind AS shape, pos FROM parts WHERE name = ?');

// Whether a batch whose transaction failed is in the database after all (a commit can fail after
// its pages reached the disk): true or false, or undefined when the database cannot tell. A
// transaction is whole or absent, so one of its changes tells: each row it inserts is new, and
// each row it updates, moves or removes held something else before.
function landed(changes) {
  try {
    if (db.inTransaction) return undefined;
    const {
      inserted, updated, removed, moved, parts, droppedParts,
    } = changes;
    if (inserted.length) return rowOf.get(inserted[0][0]) !== undefined;
    if (updated.length) return rowOf.get(updated[0][0])?.body === updated[0][1];
    if (removed.length) return rowOf.get(removed[0]) === undefined;
    if (moved.length) return rowOf.get(moved[0][0])?.pos === moved[0][1];
    if (droppedParts.length) return partOf.get(droppedParts[0]) === undefined;
    if (parts.length) {
      const [name, shape, pos] = parts[0];
      const part = partOf.get(name);
      return part?.shape === shape && part.pos === pos;
    }
    return false;
  } catch {
    return undefined;
  }
}

// The pieces of a batch sent ahead of its last (databaseWriter.js): { batch, pieces }.
let ahead = { batch: undefined, pieces: [] };

// The whole batch whose last piece is `changes`, or a failure when a piece of it is missing (the
// worker before this one received it).
function wholeBatch(batch, count, changes) {
  const pieces = ahead.batch === batch ? ahead.pieces : [];
  ahead = { batch: undefined, pieces: [] };
  if (pieces.length !== count) throw Object.assign(new Error('a piece of the write did not reach the database writer'), { notTried: true });
  if (!count) return changes;
  const whole = {};
  for (const key of Object.keys(changes)) whole[key] = [...pieces, changes].flatMap((piece) => piece[key]);
  return whole;
}

parentPort.on('message', ({
  id, op, batch, pieces, changes, sql,
}) => {
  if (op === 'piece') {
    if (ahead.batch !== batch) ahead = { batch, pieces: [] };
    ahead.pieces.push(changes);
    return;
  }
  let whole = changes;
  try {
    const started = performance.now();
    if (op === 'write') {
      whole = wholeBatch(batch, pieces ?? 0, changes);
      apply(whole);
    }
    else if (op === 'exec') db.exec(sql);
    else if (op === 'close') db.close();
    parentPort.postMessage({ id, ms: performance.now() - started });
    if (op === 'close') parentPort.close();
  } catch (err) {
    const wrote = op === 'write' && !err.notTried ? landed(whole) : undefined;
    parentPort.postMessage({ id, error: { message: err.message, code: err.code, landed: err.notTried ? false : wrote } });
  }
});

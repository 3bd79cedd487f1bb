// Owns the service's connection for writing (see databaseWriter.js): each batch of changes is one
// transaction, synced to disk before its answer, so that no member waits while the disk works.
import { parentPort, workerData } from 'node:worker_threads';
import { openDatabase, writerOf } from './database.js';

const db = openDatabase(workerData.file);
const apply = writerOf(db);

parentPort.on('message', ({ id, op, changes, sql }) => {
  try {
    const started = performance.now();
    if (op === 'write') apply(changes);
    else if (op === 'exec') db.exec(sql);
    else if (op === 'close') db.close();
    parentPort.postMessage({ id, ms: performance.now() - started });
    if (op === 'close') parentPort.close();
  } catch (err) {
    parentPort.postMessage({ id, error: { message: err.message, code: err.code } });
  }
});

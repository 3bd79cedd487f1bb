// The SQLite file that keeps the service's state (through better-sqlite3). Every top-level key of
// the state is a part: a list (its records), a map (its entries, by key) or a single value. Each
// record, entry or value is a row holding its JSON text, with a row id and a position of its own
// that keep the part's order (never a key made from the record's `id`: ids may repeat, and some
// records have none). A part's shape (list, map or value) is the column `kind` of its row in
// `parts`. The file and the `-wal` and `-shm` beside it are for the owner alone.
import { createHash } from 'node:crypto';
import { createRequire } from 'node:module';
import {
  closeSync, existsSync, fsyncSync, lstatSync, openSync, readdirSync, renameSync, unlinkSync,
} from 'node:fs';
import path from 'node:path';

// better-sqlite3, loaded when a database is first opened: a service without --data never needs it.
const require = createRequire(import.meta.url);
let Database;
function connect(file) {
  Database ??= require('better-sqlite3');
  return new Database(file);
}

const FORMAT = 1; // PRAGMA user_version of a complete database of this layout
const SCHEMA = `
  CREATE TABLE parts (name TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('list', 'map', 'value')), pos INTEGER NOT NULL);
  CREATE TABLE records (row INTEGER PRIMARY KEY, part TEXT NOT NULL, pos REAL NOT NULL, name TEXT, body TEXT NOT NULL);
  CREATE INDEX records_in_order ON records (part, pos);
`;
const SIDE_FILES = ['-wal', '-shm', '-journal'];

// Where the database of a data file named `--data FILE` goes: FILE with ".json" replaced by ".db"
// (state.json -> state.db), or FILE.db when FILE does not end in ".json".
export const databaseFileOf = (dataFile) => (dataFile.endsWith('.json') ? `${dataFile.slice(0, -'.json'.length)}.db` : `${dataFile}.db`);

// Where a file (a database, a photo) is made before it is renamed into place.
export const tempFileOf = (file) => `${file}.${process.pid}.tmp`;

// Flushes a file, or a folder's entries, to disk.
export function syncPath(where) {
  const fd = openSync(where, 'r');
  try { fsyncSync(fd); } finally { closeSync(fd); }
}
const syncFolderOf = (file) => syncPath(path.dirname(file));

// Removes what writes cut short by a killed process left beside `file`: the temporary files named
// `<name>.<pid>.tmp` (and a database's `-wal`, `-shm` or `-journal` of one). Only regular files of
// such a name go.
export function dropLeftoverTemporaries(file) {
  const dir = path.dirname(file);
  const prefix = `${path.basename(file)}.`;
  let names;
  try { names = readdirSync(dir); } catch { return; }
  for (const name of names) {
    if (!name.startsWith(prefix)) continue;
    const rest = name.slice(prefix.length);
    if (!/^\d+\.tmp(-wal|-shm|-journal)?$/.test(rest)) continue;
    const leftover = path.join(dir, name);
    try {
      if (lstatSync(leftover).isFile()) unlinkSync(leftover);
    } catch { /* gone already */ }
  }
}

// Opens a database file for the service: write-ahead log, each commit synced to disk before it
// returns. With `create`, the file is made first, mode 0600, so that SQLite gives its `-wal` and
// `-shm` that mode too (it makes them with the database's mode; its own default is 0644).
export function openDatabase(file, { create = false } = {}) {
  if (create) closeSync(openSync(file, 'wx', 0o600));
  else if (!existsSync(file)) throw new Error(`no database at ${file}`);
  const db = connect(file);
  try {
    db.pragma('journal_mode = WAL');
    db.pragma('synchronous = FULL');
    db.pragma('busy_timeout = 30000');
  } catch (err) {
    db.close();
    throw err;
  }
  return db;
}

// Whether the database holds a complete state of this layout.
function checkFormat(db, file) {
  const version = db.pragma('user_version', { simple: true });
  if (version !== FORMAT) throw new Error(`${file} is not a database of this service (format ${version})`);
}

// The statements that change rows, prepared once for a connection; `apply(changes)` makes one
// transaction of a batch of changes (see storedState.js), all or nothing.
export function writerOf(db) {
  const st = {
    dropPart: db.prepare('DELETE FROM parts WHERE name = ?'),
    dropRows: db.prepare('DELETE FROM records WHERE part = ?'),
    putPart: db.prepare('INSERT OR REPLACE INTO parts (name, kind, pos) VALUES (?, ?, ?)'),
    remove: db.prepare('DELETE FROM records WHERE row = ?'),
    insert: db.prepare('INSERT INTO records (row, part, pos, name, body) VALUES (?, ?, ?, ?, ?)'),
    update: db.prepare('UPDATE records SET body = ? WHERE row = ?'),
    move: db.prepare('UPDATE records SET pos = ? WHERE row = ?'),
  };
  return db.transaction((changes) => {
    for (const name of changes.droppedParts) { st.dropRows.run(name); st.dropPart.run(name); }
    for (const [name, shape, pos] of changes.parts) st.putPart.run(name, shape, pos);
    for (const row of changes.removed) st.remove.run(row);
    for (const [row, part, pos, name, body] of changes.inserted) st.insert.run(row, part, pos, name, body);
    for (const [row, body] of changes.updated) st.update.run(body, row);
    for (const [row, pos] of changes.moved) st.move.run(pos, row);
  });
}

// Every part and row of the database, parts in order and each part's rows in order:
// [{ name, shape, rows: [[row, pos, name, body], ...] }].
export function readParts(db, file) {
  checkFormat(db, file);
  const parts = db.prepare('SELECT name, kind AS shape FROM parts ORDER BY pos').all().map((p) => ({ ...p, rows: [] }));
  const byName = new Map(parts.map((p) => [p.name, p]));
  for (const [row, part, pos, name, body] of db.prepare('SELECT row, part, pos, name, body FROM records ORDER BY part, pos').raw().iterate()) {
    byName.get(part)?.rows.push([row, pos, name, body]);
  }
  return parts;
}

// The size and SHA-256 of a file's bytes: what a database made from a JSON data file records of it.
export function fingerprintOf(bytes) {
  return { size: bytes.length, sha256: createHash('sha256').update(bytes).digest('hex') };
}

// What the database records of the JSON data file it was made from (fingerprintOf), or undefined:
// made from none, or made before databases recorded it.
export function takenOverOf(db) {
  const table = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'taken_over'").get();
  return table ? db.prepare('SELECT size, sha256 FROM taken_over').get() : undefined;
}

// Makes the database `file` holding `changes` (every row of a state) whole or not at all: built in
// a temporary file beside it, synced, renamed into place, and the folder synced. `takenOver`: the
// fingerprint of the JSON data file it is made from, kept with it.
export function buildDatabase(file, changes, { takenOver } = {}) {
  const tmp = tempFileOf(file);
  for (const side of ['', ...SIDE_FILES]) { try { unlinkSync(tmp + side); } catch { /* none */ } }
  try {
    closeSync(openSync(tmp, 'wx', 0o600));
    const db = connect(tmp);
    try {
      // Nothing of a half-made file is ever read: no journal while it is filled.
      db.pragma('journal_mode = OFF');
      db.pragma('synchronous = OFF');
      db.exec(SCHEMA);
      writerOf(db)(changes);
      if (takenOver) {
        db.exec('CREATE TABLE taken_over (size INTEGER NOT NULL, sha256 TEXT NOT NULL)');
        db.prepare('INSERT INTO taken_over (size, sha256) VALUES (?, ?)').run(takenOver.size, takenOver.sha256);
      }
      db.pragma(`user_version = ${FORMAT}`);
      db.pragma('journal_mode = WAL');
    } finally {
      db.close();
    }
    syncPath(tmp);
    renameSync(tmp, file);
    syncFolderOf(file);
  } catch (err) {
    for (const side of ['', ...SIDE_FILES]) { try { unlinkSync(tmp + side); } catch { /* none */ } }
    throw err;
  }
}

// Removes a file that the database has taken over (the JSON data file of earlier versions) and
// syncs the folder, so that it is not read again.
export function removeTakenOver(file) {
  unlinkSync(file);
  syncFolderOf(file);
}

// Moves a file aside, unread, under a name that says so (beside it, with the time): the name.
export function setAside(file, now = new Date()) {
  const aside = `${file}.not-read-${now.toISOString().replace(/[:.]/g, '-')}`;
  renameSync(file, aside);
  syncFolderOf(file);
  return aside;
}

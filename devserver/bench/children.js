// The processes a benchmark runs beside itself: the service (server.js of a copy of devserver/)
// and the floods, each a process of its own so that its work takes none of the benchmark's time;
// and what the service's database holds of sign-in records.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { statSync } from 'node:fs';

const Database = createRequire(import.meta.url)('better-sqlite3');

// A child process run in `cwd`, resolved once it prints a line matching `ready`: { child, match }.
// Its later lines go to `line`.
export function child(args, cwd, ready, line = () => {}) {
  return new Promise((resolve, reject) => {
    const c = spawn(process.execPath, args, { cwd, stdio: ['ignore', 'pipe', 'ignore'] });
    let out = '';
    let started = false;
    c.stdout.on('data', (d) => {
      out += d;
      const lines = out.split('\n');
      out = lines.pop();
      for (const l of lines) {
        const m = ready.exec(l);
        if (!started && m) { started = true; resolve({ child: c, match: m }); } else line(l);
      }
    });
    c.on('exit', (code) => { if (!started) reject(new Error(`${args[0]} ended with ${code}`)); });
  });
}

const mb = (bytes) => `${(bytes / 1024 / 1024).toFixed(1)} MB`;

// The sign-in records the database `dbFile` holds, by kind, and its size with its write-ahead log.
export function signInRecordsKept(dbFile) {
  const db = new Database(dbFile, { readonly: true });
  try {
    const rows = db.prepare("SELECT name FROM records WHERE part = 'identity'").all();
    const kinds = {};
    for (const { name } of rows) kinds[name.split(':')[0]] = (kinds[name.split(':')[0]] ?? 0) + 1;
    const bytes = ['', '-wal'].reduce((t, side) => { try { return t + statSync(dbFile + side).size; } catch { return t; } }, 0);
    return `${rows.length} sign-in records (${Object.entries(kinds).map(([k, n]) => `${n} ${k}`).join(', ')}); database ${mb(bytes)}`;
  } finally {
    db.close();
  }
}

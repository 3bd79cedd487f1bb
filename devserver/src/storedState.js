// What the database holds, as the service last wrote it, and the changes that bring it to what
// memory holds now (see the top of store.js for how a change is found).
//
// Each part of the state (a top-level key) is kept as its sequence of rows in stored order: the
// records of a list (known by the record object itself), the entries of a map (known by their key)
// or the single value. Each row is { row, pos, text }: its row id, its position and the JSON text it
// holds; what that text parses to is made when a write first compares the row with memory, and
// kept (`copyOf`).
import { isDeepStrictEqual } from 'node:util';

const visible = (v) => v !== undefined && typeof v !== 'function' && typeof v !== 'symbol';
const kindOf = (v) => {
  if (Array.isArray(v)) return 'list';
  return v !== null && typeof v === 'object' && typeof v.toJSON !== 'function' ? 'map' : 'value';
};
const THE_VALUE = ''; // the one entry of a value part
const SPLICE_LIMIT = 10_000; // rows replaced in place at most; more make the part's lists anew

// The JSON text of a record as a list holds it (a list writes a missing value as null).
const textOf = (v) => JSON.stringify(v) ?? 'null';

const copyOf = (row) => {
  if (row.copy === undefined) row.copy = JSON.parse(row.text);
  return row.copy;
};

// Whether `value` would be written as the JSON text whose parse is `copy` (up to the order of
// keys). Anything JSON leaves out (undefined, functions) counts as absent, as it is written.
export function sameAsWritten(value, copy) {
  if (value === copy) return true;
  switch (typeof value) {
    case 'number': return !Number.isFinite(value) && copy === null;
    case 'undefined': case 'function': case 'symbol': return copy === null;
    case 'object': break;
    default: return false;
  }
  if (value === null || typeof copy !== 'object' || copy === null) return false;
  if (typeof value.toJSON === 'function') return JSON.stringify(value) === JSON.stringify(copy);
  if (Array.isArray(value)) {
    if (!Array.isArray(copy) || value.length !== copy.length) return false;
    for (let i = 0; i < value.length; i += 1) if (!sameAsWritten(value[i], copy[i])) return false;
    return true;
  }
  if (Array.isArray(copy)) return false;
  let keys = 0;
  for (const k of Object.keys(value)) {
    const v = value[k];
    if (!visible(v)) continue;
    if (!Object.hasOwn(copy, k) || !sameAsWritten(v, copy[k])) return false;
    keys += 1;
  }
  return keys === Object.keys(copy).length;
}

// The JSON texts of a state, part by part, as the database keeps them: part name -> { kind,
// entries: [[key or null, text], ...] }. From memory (`state`) or from the rows of a database
// (`parts`, database.js readParts).
export function textsOf(state) {
  const out = new Map();
  for (const name of Object.keys(state)) {
    const v = state[name];
    if (!visible(v)) continue;
    const kind = kindOf(v);
    let entries;
    if (kind === 'list') entries = v.map((r) => [null, textOf(r)]);
    else if (kind === 'map') entries = Object.keys(v).filter((k) => visible(v[k])).map((k) => [k, textOf(v[k])]);
    else entries = [[null, textOf(v)]];
    out.set(name, { kind, entries });
  }
  return out;
}
export const textsOfParts = (parts) => new Map(parts.map((p) => [p.name, { kind: p.kind, entries: p.rows.map(([, , key, text]) => [key, text]) }]));

// Where two states' texts (textsOf) differ, in words, or undefined when they hold the same (a
// text that differs only in the order of its keys holds the same).
export function differenceOf(expected, stored) {
  for (const name of new Set([...expected.keys(), ...stored.keys()])) {
    const a = expected.get(name);
    const b = stored.get(name);
    if (!a || !b || a.kind !== b.kind) return `"${name}" is ${a ? `a ${a.kind}` : 'missing'} in memory, ${b ? `a ${b.kind}` : 'missing'} in the database`;
    if (a.entries.length !== b.entries.length) return `"${name}" holds ${a.entries.length} in memory, ${b.entries.length} in the database`;
    for (let i = 0; i < a.entries.length; i += 1) {
      const [keyA, textA] = a.entries[i];
      const [keyB, textB] = b.entries[i];
      if (keyA === keyB && (textA === textB || isDeepStrictEqual(JSON.parse(textA), JSON.parse(textB)))) continue;
      return `"${name}" differs at ${keyA ?? i}: memory holds ${textA}, the database ${keyB ?? ''} ${textB}`;
    }
  }
  return undefined;
}

const noChanges = () => ({
  droppedParts: [], parts: [], removed: [], inserted: [], updated: [], moved: [],
});
export const isEmpty = (c) => !c.droppedParts.length && !c.parts.length && !c.removed.length && !c.inserted.length
  && !c.updated.length && !c.moved.length;

// Positions for `run` (rows in order) strictly between `a` and `b`; false when the numbers
// between them ran out.
function place(run, a, b) {
  const k = run.length;
  if (!k) return true;
  let at;
  if (a === -Infinity && b === Infinity) at = (i) => i + 1;
  else if (b === Infinity) at = (i) => a + i + 1;
  else if (a === -Infinity) at = (i) => b - k + i;
  else at = (i) => a + ((b - a) * (i + 1)) / (k + 1);
  let last = a;
  for (let i = 0; i < k; i += 1) {
    const pos = at(i);
    if (!(pos > last && pos < b)) return false;
    run[i].pos = pos;
    if (!run[i].fresh) run[i].moved = true;
    last = pos;
  }
  return true;
}

export class StoredState {
  // `longLists`: the lists whose records are compared only when marked (see store.js).
  constructor(longLists = []) {
    this.longLists = new Set(longLists);
    this.parts = new Map(); // name -> { name, kind, pos, ids, rows, rowOf, duplicates }
    this.nextRow = 1;
    this.round = 0;
  }

  // The stored view and the state itself from the rows read from a database (database.js readParts).
  static fromParts(parts, longLists) {
    const stored = new StoredState(longLists);
    const state = {};
    parts.forEach((p, pos) => {
      const part = stored.newPart(p.name, p.kind, pos);
      const rows = [];
      const values = [];
      for (const [row, at, name, text] of p.rows) {
        // Memory's own record, parsed from the text as a JSON file's would be (its fields as
        // quick to read).
        const value = JSON.parse(text);
        values.push(value);
        rows.push({
          row, pos: at, name, text,
        });
        part.ids.push(p.kind === 'map' ? name : p.kind === 'value' ? THE_VALUE : value);
        if (row >= stored.nextRow) stored.nextRow = row + 1;
      }
      part.rows = rows;
      part.ids.forEach((id, i) => part.rowOf.set(id, rows[i]));
      if (p.kind === 'list') state[p.name] = values;
      else if (p.kind === 'map') state[p.name] = Object.fromEntries(rows.map((r, i) => [r.name, values[i]]));
      else state[p.name] = values.length ? values[0] : null;
    });
    return { stored, state };
  }

  newPart(name, kind, pos) {
    const part = {
      name, kind, pos, ids: [], rows: [], rowOf: new Map(), duplicates: false,
    };
    this.parts.set(name, part);
    return part;
  }

  // The changes that make the database hold `state`, and the records or entries they remove
  // ({ part name -> [copies] }). The view takes them at once: when their write fails, the caller
  // reads the whole view again from the database. `marked`: { all, records } - the records of the
  // long lists that may have changed in place (all of them when `all`).
  changesFrom(state, marked = { all: true, records: new Set() }) {
    this.round += 1;
    const changes = noChanges();
    const removed = new Map();
    const names = Object.keys(state).filter((k) => visible(state[k]));
    const present = new Set(names);
    for (const [name, part] of this.parts) {
      if (present.has(name) && part.kind === kindOf(state[name])) continue;
      changes.droppedParts.push(name);
      removed.set(name, part.rows.map(copyOf));
      this.parts.delete(name);
    }
    names.forEach((name, pos) => {
      const value = state[name];
      let part = this.parts.get(name);
      if (!part) {
        part = this.newPart(name, kindOf(value), pos);
        changes.parts.push([name, part.kind, pos]);
      } else if (part.pos !== pos) {
        part.pos = pos;
        changes.parts.push([name, part.kind, pos]);
      }
      this.diffPart(part, value, marked, changes, removed);
    });
    return { changes, removed };
  }

  diffPart(part, value, marked, changes, removed) {
    let ids;
    let valueAt;
    if (part.kind === 'list') {
      ids = value;
      valueAt = (i) => value[i];
    } else if (part.kind === 'map') {
      ids = Object.keys(value).filter((k) => visible(value[k]));
      valueAt = (i) => value[ids[i]];
    } else {
      ids = [THE_VALUE];
      valueAt = () => value;
    }
    this.restructure(part, ids, valueAt, changes, removed);
    if (!this.longLists.has(part.name) || marked.all || part.duplicates) {
      for (let i = 0; i < part.rows.length; i += 1) this.compare(part.rows[i], valueAt(i), changes);
    } else {
      for (const record of marked.records) {
        const row = part.rowOf.get(record);
        if (row) this.compare(row, record, changes);
      }
    }
  }

  compare(row, value, changes) {
    if (row.madeIn === this.round || sameAsWritten(value, copyOf(row))) return;
    const text = textOf(value);
    changes.updated.push([row.row, text]);
    row.text = text;
    row.copy = undefined;
  }

  // Brings the part's rows in line with the sequence `ids`: rows for new records (inserted), rows
  // of records that are gone (removed), positions for records that came in another order (moved).
  // Rows that kept their place are found by one walk from each end, so that the usual change
  // (records added at the end, one taken out) looks at no more than that.
  restructure(part, ids, valueAt, changes, removed) {
    const old = part.ids;
    const rows = part.rows;
    const n = ids.length;
    const m = old.length;
    let p = 0;
    while (p < n && p < m && ids[p] === old[p]) p += 1;
    if (p === n && p === m) return;
    let q = 0;
    while (q < n - p && q < m - p && ids[n - 1 - q] === old[m - 1 - q]) q += 1;
    const oldEnd = m - q;
    const newEnd = n - q;

    const waiting = new Map(); // id -> indexes of its old rows in the middle, in order
    for (let j = p; j < oldEnd; j += 1) {
      const list = waiting.get(old[j]);
      if (list) list.push(j); else waiting.set(old[j], [j]);
    }
    const middle = [];
    let run = [];
    let before = p > 0 ? rows[p - 1].pos : -Infinity;
    const after = q > 0 ? rows[oldEnd].pos : Infinity;
    let renumber = false;
    for (let i = p; i < newEnd; i += 1) {
      const id = ids[i];
      const j = waiting.get(id)?.shift();
      let row;
      if (j !== undefined) {
        row = rows[j];
        if (row.pos > before) {
          if (!place(run, before, row.pos)) renumber = true;
          run = [];
          before = row.pos;
        } else {
          run.push(row);
        }
      } else {
        row = {
          row: this.nextRow, pos: NaN, name: part.kind === 'map' ? id : null, text: textOf(valueAt(i)), fresh: true, madeIn: this.round,
        };
        this.nextRow += 1;
        run.push(row);
        if (part.rowOf.has(id)) part.duplicates = true; else part.rowOf.set(id, row);
      }
      middle.push(row);
    }
    if (!place(run, before, after)) renumber = true;

    const gone = removed.get(part.name) ?? [];
    for (const list of waiting.values()) {
      for (const j of list) {
        changes.removed.push(rows[j].row);
        gone.push(copyOf(rows[j]));
        if (part.rowOf.get(old[j]) === rows[j]) part.rowOf.delete(old[j]);
      }
    }
    if (gone.length) removed.set(part.name, gone);

    if (part.kind !== 'list' || middle.length + (oldEnd - p) > SPLICE_LIMIT) {
      part.ids = part.kind === 'list' ? ids.slice() : ids;
      part.rows = rows.slice(0, p).concat(middle, rows.slice(oldEnd));
    } else {
      // The usual change of a long list: the few rows in the middle replaced where they are,
      // without copying the list.
      part.ids.splice(p, oldEnd - p, ...ids.slice(p, newEnd));
      rows.splice(p, oldEnd - p, ...middle);
    }
    if (renumber) {
      part.rows.forEach((row, i) => {
        if (row.pos === i + 1) return;
        row.pos = i + 1;
        if (!row.fresh) row.moved = true;
      });
    }
    for (const row of renumber ? part.rows : middle) {
      if (row.fresh) {
        changes.inserted.push([row.row, part.name, row.pos, row.name, row.text]);
        row.fresh = false;
      } else if (row.moved) {
        changes.moved.push([row.row, row.pos]);
        row.moved = false;
      }
    }
  }
}

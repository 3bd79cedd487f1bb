// What the database holds, as the service last wrote it, and the changes that bring it to what
// memory holds now (see the top of store.js for how a change is found).
//
// Each part of the state (a top-level key) is kept as its sequence of rows in stored order: the
// records of a list (known by the record object itself), the entries of a map (known by their key)
// or the single value. Each row is { row, pos, name, text }: its row id, its position and the JSON
// text it holds. A record is compared with its row by its own JSON text: the same text, nothing to
// write; another, that text is what is written. The parts named as keyed maps (the sign-in
// records) keep no order: only the entries marked as changed by key are looked at.
//
// The view takes a write's changes at once; until the write is settled it keeps what it needs to
// take them back (`rollback()`), and then memory can be brought back to it (`restoreInto()`)
// without reading the database.
import { isDeepStrictEqual } from 'node:util';

const visible = (v) => v !== undefined && typeof v !== 'function' && typeof v !== 'symbol';
// A part's shape: a list, a map (its entries by key) or a single value.
const shapeOf = (v) => {
  if (Array.isArray(v)) return 'list';
  return v !== null && typeof v === 'object' && typeof v.toJSON !== 'function' ? 'map' : 'value';
};
const THE_VALUE = ''; // the one entry of a value part
const SPLICE_LIMIT = 10_000; // rows replaced in place at most; more make the part's lists anew
const COMPARES_A_STEP = 500; // records compared between two pauses of changesSoon

// The JSON text of a record as a list holds it (a list writes a missing value as null).
const textOf = (v) => JSON.stringify(v) ?? 'null';

// Whether `value` is written as `text` already. A text that differs only in the order of its keys
// is written again: that costs a row, and the compare stays one JSON text of the record.
const writtenAs = (value, text) => textOf(value) === text;

// The records or entries a write removed, part by part, parsed from their texts only when asked for.
class Removed extends Map {
  add(name, text) {
    const texts = super.get(name);
    if (texts) texts.push(text); else super.set(name, [text]);
  }

  get(name) {
    return super.get(name)?.map((text) => JSON.parse(text));
  }
}

// The JSON texts of a state, part by part, as the database keeps them: part name -> { shape,
// entries: [[key or null, text], ...] }. From memory (`state`) or from the rows of a database
// (`parts`, database.js readParts).
export function textsOf(state) {
  const out = new Map();
  for (const name of Object.keys(state)) {
    const v = state[name];
    if (!visible(v)) continue;
    const shape = shapeOf(v);
    let entries;
    if (shape === 'list') entries = v.map((r) => [null, textOf(r)]);
    else if (shape === 'map') entries = Object.keys(v).filter((k) => visible(v[k])).map((k) => [k, textOf(v[k])]);
    else entries = [[null, textOf(v)]];
    out.set(name, { shape, entries });
  }
  return out;
}
export const textsOfParts = (parts) => new Map(parts.map((p) => [p.name, { shape: p.shape, entries: p.rows.map(([, , key, text]) => [key, text]) }]));

// Where two states' texts (textsOf) differ, in words, or undefined when they hold the same (a
// text that differs only in the order of its keys holds the same, and so does a map whose entries
// come in another order: a map's order means nothing).
export function differenceOf(expected, stored) {
  const inOrder = (part) => (part.shape === 'map' ? [...part.entries].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)) : part.entries);
  for (const name of new Set([...expected.keys(), ...stored.keys()])) {
    const a = expected.get(name);
    const b = stored.get(name);
    if (!a || !b || a.shape !== b.shape) return `"${name}" is ${a ? `a ${a.shape}` : 'missing'} in memory, ${b ? `a ${b.shape}` : 'missing'} in the database`;
    if (a.entries.length !== b.entries.length) return `"${name}" holds ${a.entries.length} in memory, ${b.entries.length} in the database`;
    const entriesA = inOrder(a);
    const entriesB = inOrder(b);
    for (let i = 0; i < entriesA.length; i += 1) {
      const [keyA, textA] = entriesA[i];
      const [keyB, textB] = entriesB[i];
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

// What a walk that pauses now and then (a generator) returns, walked without pausing.
function atOnce(steps) {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

// What marks nothing: no record of a long list, no key of a keyed map.
export const nothingMarked = () => ({ all: false, records: new Set(), keys: new Map() });
const everythingMarked = () => ({ ...nothingMarked(), all: true });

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

// How to take back one write's changes to the view, and what they touched. `steps` undo the
// changes to the view's structure in reverse order; `texts` hold, four entries for each row whose
// text a write changed, the part's name, the record or key, the row and the text before;
// `touches`, two entries for each row inserted or removed, the part's name and the record or key.
class Undo {
  constructor() {
    this.steps = [];
    this.texts = [];
    this.touches = [];
  }

  step(undo) { this.steps.push(undo); }

  text(name, id, row, was) { this.texts.push(name, id, row, was); }

  touch(name, id) { this.touches.push(name, id); }

  // Part by part, the records or keys whose rows the write inserted, updated or removed.
  get touched() {
    const out = new Map();
    const add = (name, id) => {
      const ids = out.get(name);
      if (ids) ids.add(id); else out.set(name, new Set([id]));
    };
    for (let i = 0; i < this.texts.length; i += 4) add(this.texts[i], this.texts[i + 1]);
    for (let i = 0; i < this.touches.length; i += 2) add(this.touches[i], this.touches[i + 1]);
    return out;
  }

  run() {
    for (let i = this.texts.length - 4; i >= 0; i -= 4) this.texts[i + 2].text = this.texts[i + 3];
    for (let i = this.steps.length - 1; i >= 0; i -= 1) this.steps[i]();
  }
}

export class StoredState {
  // `longLists`: the lists whose records are compared only when marked; `keyedMaps`: the maps
  // whose entries are looked at only when marked by key (see store.js).
  constructor(longLists = [], keyedMaps = []) {
    this.longLists = new Set(longLists);
    this.keyedMaps = new Set(keyedMaps);
    this.parts = new Map(); // name -> { name, shape, pos, ids, rows, rowOf, duplicates, end }
    this.nextRow = 1;
    this.round = 0;
    this.undo = new Undo(); // of the last changesFrom, until it is settled or taken back
  }

  // The stored view and the state itself from the rows read from a database (database.js readParts).
  static fromParts(parts, longLists, keyedMaps) {
    const stored = new StoredState(longLists, keyedMaps);
    const state = {};
    parts.forEach((p, pos) => {
      const part = stored.newPart(p.name, p.shape, pos);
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
        if (row >= stored.nextRow) stored.nextRow = row + 1;
        if (at > part.end) part.end = at;
      }
      const ids = rows.map((r, i) => (p.shape === 'map' ? r.name : p.shape === 'value' ? THE_VALUE : values[i]));
      ids.forEach((id, i) => part.rowOf.set(id, rows[i]));
      if (!stored.keyedMaps.has(p.name) || p.shape !== 'map') {
        part.ids = ids;
        part.rows = rows;
      }
      if (p.shape === 'list') state[p.name] = values;
      else if (p.shape === 'map') state[p.name] = Object.fromEntries(rows.map((r, i) => [r.name, values[i]]));
      else state[p.name] = values.length ? values[0] : null;
    });
    return { stored, state };
  }

  newPart(name, shape, pos) {
    const part = {
      name, shape, pos, ids: [], rows: [], rowOf: new Map(), duplicates: false, end: 0,
    };
    this.parts.set(name, part);
    return part;
  }

  isKeyed(part) { return part.shape === 'map' && this.keyedMaps.has(part.name); }

  // The rows of a part, in stored order but for a keyed map's.
  rowsOf(part) { return this.isKeyed(part) ? [...part.rowOf.values()] : part.rows; }

  // The changes that make the database hold `state`, and the records or entries they remove
  // ({ part name -> [records] }). The view takes them at once; until `settle()`, `rollback()` takes
  // them back. `marked`: { all, records, keys } - the records of the long lists that may have
  // changed in place (all of them when `all`), and for each keyed map the keys that may have.
  changesFrom(state, marked = everythingMarked()) {
    return atOnce(this.changesSoon(state, marked));
  }

  // The same, pausing (yielding) now and then in the long lists, once every other part is done:
  // whoever runs it decides whether to let other work in at a pause, and keeps the state as it
  // was meanwhile.
  * changesSoon(state, marked = everythingMarked()) {
    this.round += 1;
    const undo = new Undo();
    this.undo = undo;
    const nextRow = this.nextRow;
    undo.step(() => { this.nextRow = nextRow; });
    const changes = noChanges();
    const removed = new Removed();
    const names = Object.keys(state).filter((k) => visible(state[k]));
    const present = new Set(names);
    for (const [name, part] of this.parts) {
      if (present.has(name) && part.shape === shapeOf(state[name])) continue;
      changes.droppedParts.push(name);
      for (const row of this.rowsOf(part)) removed.add(name, row.text);
      this.parts.delete(name);
      undo.step(() => this.parts.set(name, part));
    }
    const long = [];
    names.forEach((name, pos) => {
      const value = state[name];
      let part = this.parts.get(name);
      if (!part) {
        part = this.newPart(name, shapeOf(value), pos);
        undo.step(() => this.parts.delete(name));
        changes.parts.push([name, part.shape, pos]);
        if (this.isKeyed(part)) {
          this.diffKeyed(part, value, Object.keys(value), changes, removed);
          return;
        }
      } else if (part.pos !== pos) {
        const was = part.pos;
        part.pos = pos;
        undo.step(() => { part.pos = was; });
        changes.parts.push([name, part.shape, pos]);
      }
      if (this.isKeyed(part)) this.diffKeyed(part, value, marked.keys?.get(name) ?? [], changes, removed);
      else if (this.longLists.has(name) && part.shape === 'list') long.push([part, value]);
      else atOnce(this.diffPart(part, value, marked, changes, removed));
    });
    for (const [part, value] of long) {
      yield;
      yield* this.diffPart(part, value, marked, changes, removed);
    }
    return { changes, removed };
  }

  // The write of the last changesFrom is on disk: nothing of it is to be taken back.
  settle() {
    this.undo = new Undo();
  }

  // Takes the view back to what it was before the last changesFrom (whose write failed, so the
  // database holds that): the records or keys whose rows that write touched, part by part.
  rollback() {
    const { touched } = this.undo;
    this.undo.run();
    this.undo = new Undo();
    return touched;
  }

  // Pauses (yields) every COMPARES_A_STEP records compared.
  * diffPart(part, value, marked, changes, removed) {
    let ids;
    let valueAt;
    if (part.shape === 'list') {
      ids = value;
      valueAt = (i) => value[i];
    } else if (part.shape === 'map') {
      ids = Object.keys(value).filter((k) => visible(value[k]));
      valueAt = (i) => value[ids[i]];
    } else {
      ids = [THE_VALUE];
      valueAt = () => value;
    }
    yield* this.restructure(part, ids, valueAt, changes, removed);
    if (!this.longLists.has(part.name) || marked.all || part.duplicates) {
      for (let i = 0; i < part.rows.length; i += 1) {
        this.compare(part, part.ids[i], part.rows[i], valueAt(i), changes);
        if (i % COMPARES_A_STEP === COMPARES_A_STEP - 1) yield;
      }
    } else {
      let i = 0;
      for (const record of marked.records) {
        const row = part.rowOf.get(record);
        if (row) this.compare(part, record, row, record, changes);
        i += 1;
        if (i % COMPARES_A_STEP === 0) yield;
      }
    }
  }

  // The entries `keys` of the keyed map `part`, whose memory is `value`: each compared, added or
  // removed. Entries come in at the end; their order is not kept.
  diffKeyed(part, value, keys, changes, removed) {
    const { undo } = this;
    for (const key of keys) {
      const v = value[key];
      const row = part.rowOf.get(key);
      if (visible(v) && row) {
        this.compare(part, key, row, v, changes);
      } else if (visible(v)) {
        const end = part.end;
        part.end += 1;
        const fresh = {
          row: this.nextRow, pos: part.end, name: key, text: textOf(v),
        };
        this.nextRow += 1;
        part.rowOf.set(key, fresh);
        changes.inserted.push([fresh.row, part.name, fresh.pos, key, fresh.text]);
        undo.step(() => { part.rowOf.delete(key); part.end = end; });
        undo.touch(part.name, key);
      } else if (row) {
        part.rowOf.delete(key);
        changes.removed.push(row.row);
        removed.add(part.name, row.text);
        undo.step(() => part.rowOf.set(key, row));
        undo.touch(part.name, key);
      }
    }
  }

  compare(part, id, row, value, changes) {
    if (row.madeIn === this.round) return;
    const text = textOf(value);
    if (text === row.text) return;
    changes.updated.push([row.row, text]);
    this.undo.text(part.name, id, row, row.text);
    row.text = text;
  }

  // The usual large change of a list, records taken out and none put in or moved: the rows of
  // those records removed in one walk of the middle (from `p` to `oldEnd` of the rows, to `newEnd`
  // of `ids`), pausing (yielding) every COMPARES_A_STEP rows removed. Returns false, having changed
  // nothing, when the change is another.
  * removedOnly(part, ids, p, oldEnd, newEnd, changes, removed) {
    if (part.shape !== 'list' || newEnd - p >= oldEnd - p) return false;
    const old = part.ids;
    const { rows, rowOf } = part;
    const gone = [];
    let i = p;
    for (let j = p; j < oldEnd; j += 1) {
      if (i < newEnd && ids[i] === old[j]) i += 1;
      else gone.push(j);
    }
    if (i !== newEnd) return false;
    const { undo } = this;
    const rowsGone = [];
    undo.step(() => { for (let k = 0; k < rowsGone.length; k += 2) rowOf.set(rowsGone[k], rowsGone[k + 1]); });
    for (let k = 0; k < gone.length; k += 1) {
      const j = gone[k];
      changes.removed.push(rows[j].row);
      removed.add(part.name, rows[j].text);
      undo.touch(part.name, old[j]);
      if (rowOf.get(old[j]) === rows[j]) {
        rowOf.delete(old[j]);
        rowsGone.push(old[j], rows[j]);
      }
      if (k % COMPARES_A_STEP === COMPARES_A_STEP - 1) yield;
    }
    // The rows kept: those of the middle but the ones gone (positions in ascending order).
    const kept = (from, to) => {
      const out = [];
      let k = 0;
      for (let j = from; j < to; j += 1) {
        if (gone[k] === j) k += 1;
        else out.push(rows[j]);
      }
      return out;
    };
    if (oldEnd - p > SPLICE_LIMIT) {
      part.ids = ids.slice();
      part.rows = rows.slice(0, p).concat(kept(p, oldEnd), rows.slice(oldEnd));
      undo.step(() => { part.ids = old; part.rows = rows; });
    } else {
      const oldIds = old.slice(p, oldEnd);
      const oldRows = rows.slice(p, oldEnd);
      old.splice(p, oldEnd - p, ...ids.slice(p, newEnd));
      rows.splice(p, oldEnd - p, ...kept(p, oldEnd));
      undo.step(() => {
        old.splice(p, newEnd - p, ...oldIds);
        rows.splice(p, newEnd - p, ...oldRows);
      });
    }
    return true;
  }

  // Brings the part's rows in line with the sequence `ids`: rows for new records (inserted), rows
  // of records that are gone (removed), positions for records that came in another order (moved).
  // Rows that kept their place are found by one walk from each end, so that the usual change
  // (records added at the end, one taken out) looks at no more than that.
  * restructure(part, ids, valueAt, changes, removed) {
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
    const { undo } = this;
    if (yield* this.removedOnly(part, ids, p, oldEnd, newEnd, changes, removed)) return;

    // What the rows in the middle were, to be taken back.
    const positions = [];
    for (let j = p; j < oldEnd; j += 1) positions.push([rows[j], rows[j].pos]);
    const { duplicates } = part;
    undo.step(() => {
      for (const [row, pos] of positions) row.pos = pos;
      part.duplicates = duplicates;
    });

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
    const rowsMade = [];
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
          row: this.nextRow, pos: NaN, name: part.shape === 'map' ? id : null, text: textOf(valueAt(i)), fresh: true, madeIn: this.round,
        };
        this.nextRow += 1;
        run.push(row);
        if (part.rowOf.has(id)) part.duplicates = true;
        else {
          part.rowOf.set(id, row);
          rowsMade.push(id);
        }
        undo.touch(part.name, id);
      }
      middle.push(row);
    }
    if (!place(run, before, after)) renumber = true;

    const rowsGone = [];
    for (const list of waiting.values()) {
      for (const j of list) {
        changes.removed.push(rows[j].row);
        removed.add(part.name, rows[j].text);
        undo.touch(part.name, old[j]);
        if (part.rowOf.get(old[j]) === rows[j]) {
          part.rowOf.delete(old[j]);
          rowsGone.push([old[j], rows[j]]);
        }
      }
    }
    undo.step(() => {
      for (const id of rowsMade) part.rowOf.delete(id);
      for (const [id, row] of rowsGone) part.rowOf.set(id, row);
    });

    if (part.shape !== 'list' || middle.length + (oldEnd - p) > SPLICE_LIMIT) {
      part.ids = part.shape === 'list' ? ids.slice() : ids;
      part.rows = rows.slice(0, p).concat(middle, rows.slice(oldEnd));
      undo.step(() => { part.ids = old; part.rows = rows; });
    } else {
      // The usual change of a long list: the few rows in the middle replaced where they are,
      // without copying the list.
      const oldIds = old.slice(p, oldEnd);
      const oldRows = rows.slice(p, oldEnd);
      const made = newEnd - p;
      part.ids.splice(p, oldEnd - p, ...ids.slice(p, newEnd));
      rows.splice(p, oldEnd - p, ...middle);
      undo.step(() => {
        old.splice(p, made, ...oldIds);
        rows.splice(p, made, ...oldRows);
      });
    }
    if (renumber) {
      const every = part.rows.map((row) => [row, row.pos]);
      undo.step(() => { for (const [row, pos] of every) row.pos = pos; });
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

  // Brings memory's `state` back to what this view holds, as after `rollback()`: a record or entry
  // that is still written as its row's text is kept as it is (the same object); one that is not is
  // replaced by one parsed from that text. What may differ: `marked` (changed in place since the
  // last write began) and `touched` (what the write taken back touched); the short lists, the maps
  // but the keyed ones, and the values are compared whole, and so is a long list's record that
  // comes back into it. Keyed maps are refilled in place (whoever holds one keeps it).
  // `known`: records compared already (restoreSoon); `sitsAlike(list name, record, fresh)`:
  // whether a record may take its row's fields in place (else a record parsed from the row takes
  // its place: the indexes find records by some of their fields).
  // Returns, for each list, the records that left it (`left`) and those that came into it
  // (`back`), and for each record parsed anew the one it stands in for (`standIns`); `reordered`
  // names the lists whose remaining records changed their order; `refilled`, for each list, the
  // records that took their rows' fields in place, each with a copy of it as it was (`before`).
  restoreInto(state, marked, touched, known = new Map(), sitsAlike = () => false, middles = new Map()) {
    const out = {
      left: new Map(), back: new Map(), standIns: new Map(), reordered: new Set(), refilled: new Map(),
    };
    for (const name of Object.keys(state)) {
      const part = this.parts.get(name);
      if (part && part.shape === shapeOf(state[name]) && visible(state[name])) continue;
      if (Array.isArray(state[name])) out.left.set(name, [...state[name]]);
      if (!part || !(part.shape === 'map' && shapeOf(state[name]) === 'map')) delete state[name];
    }
    for (const [name, part] of this.parts) {
      if (part.shape === 'value') {
        const row = part.rows[0];
        if (!(name in state) || !writtenAs(state[name], row.text)) state[name] = JSON.parse(row.text);
      } else if (part.shape === 'map') {
        if (!(name in state)) state[name] = {};
        const keys = this.isKeyed(part) ? new Set([...(touched.get(name) ?? []), ...(marked.keys?.get(name) ?? [])]) : undefined;
        restoreMap(state[name], part, keys);
      } else if (!(name in state)) {
        const records = part.rows.map((row) => JSON.parse(row.text));
        part.ids.forEach((id, i) => out.standIns.set(records[i], id));
        part.ids = records.slice();
        part.rowOf = new Map();
        records.forEach((r, i) => { if (!part.rowOf.has(r)) part.rowOf.set(r, part.rows[i]); });
        state[name] = records;
        out.back.set(name, records);
      } else {
        const whole = !this.longLists.has(name) || marked.all || part.duplicates;
        const suspects = whole ? undefined : new Set([...(touched.get(name) ?? []), ...marked.records]);
        this.restoreList(state, name, part, suspects, out, { known, sitsAlike, middles });
      }
    }
    inOrder(state, [...this.parts.values()].sort((a, b) => a.pos - b.pos).map((part) => part.name));
    return out;
  }

  // The same, the long lists' records that may differ compared first, a few at a time (pausing,
  // yielding, between): the state is changed only in the last step, in one go, and whatever may
  // have changed meanwhile is looked at again there.
  * restoreSoon(state, marked, touched, sitsAlike) {
    const known = new Map(); // record -> the record parsed from its row, or undefined: the same
    const middles = new Map(); // list -> what differs between it and the view (middlesOf)
    for (const name of this.longLists) {
      const part = this.parts.get(name);
      const list = state[name];
      if (!part || part.shape !== 'list' || !Array.isArray(list) || marked.all || part.duplicates) continue;
      const { cameBack } = yield* middlesSoon(list, part.ids, middles);
      let i = 0;
      for (const record of new Set([...(touched.get(name) ?? []), ...marked.records, ...cameBack])) {
        const row = part.rowOf.get(record);
        if (!row || known.has(record)) continue;
        known.set(record, writtenAs(record, row.text) ? undefined : JSON.parse(row.text));
        i += 1;
        if (i % COMPARES_A_STEP === 0) yield;
      }
    }
    return this.restoreInto(state, marked, touched, known, sitsAlike, middles);
  }

  // The list `name` of `state` made what the view's `part` holds (see restoreInto); `suspects`:
  // the records that may differ from their rows, or undefined when every record may; `known`,
  // `sitsAlike`: as for restoreInto; `middles`: what differs between lists and the view, found
  // already (middlesSoon) for lists that have not changed since.
  restoreList(state, name, part, suspects, out, { known, sitsAlike, middles }) {
    const list = state[name];
    const ids = part.ids;
    const n = list.length;
    const m = ids.length;
    const found = middles.get(list);
    const {
      left, cameBack, keptInMemory, keptInView,
    } = found?.n === n && found.m === m ? found : middlesOf(list, ids);
    if (keptInMemory.some((r, i) => r !== keptInView[i])) out.reordered.add(name);

    // A record that differs from its row takes the row's fields in place where `sitsAlike` lets
    // it (whoever holds it keeps it), else a record parsed from the row takes its place.
    const replaced = new Map();
    const checked = new Set();
    const check = (record, row) => {
      if (checked.has(record)) return;
      checked.add(record);
      const fresh = known.has(record) ? known.get(record) : !writtenAs(record, row.text) && JSON.parse(row.text);
      if (!fresh) return;
      if (sitsAlike(name, record, fresh)) {
        if (!out.refilled.has(name)) out.refilled.set(name, []);
        out.refilled.get(name).push({ record, before: { ...record } });
        refill(record, fresh);
      } else {
        replaced.set(record, fresh);
      }
    };
    if (!suspects) {
      part.rows.forEach((row, i) => check(ids[i], row));
    } else {
      for (const record of [...suspects, ...cameBack]) {
        const row = part.rowOf.get(record);
        if (row) check(record, row);
      }
    }
    if (!left.length && !cameBack.length && !replaced.size && !out.reordered.has(name) && n === m) return;
    // The view knows each record by the object itself: a record parsed anew takes its place there.
    if (replaced.size) {
      for (let i = 0; i < m; i += 1) {
        const fresh = replaced.get(ids[i]);
        if (fresh) ids[i] = fresh;
      }
      for (const [old, fresh] of replaced) {
        const row = part.rowOf.get(old);
        part.rowOf.delete(old);
        part.rowOf.set(fresh, row);
      }
    }
    state[name] = ids.slice();
    const returning = new Set(cameBack);
    const back = cameBack.filter((r) => !replaced.has(r));
    const gone = [...left];
    for (const [old, fresh] of replaced) {
      out.standIns.set(fresh, old);
      back.push(fresh);
      if (!returning.has(old)) gone.push(old);
    }
    if (gone.length) out.left.set(name, gone);
    if (back.length) out.back.set(name, back);
  }
}

// What differs between memory's `list` and the view's `ids` (the same records, by identity): the
// records that left memory's list, those that came back into the view's, and the records of both
// in between, in each one's order. Those that kept their place at each end are not looked at.
function middlesOf(list, ids) {
  return atOnce(middlesSoon(list, ids));
}

// `record` given the fields of `fresh` (a record parsed from its row), in place.
function refill(record, fresh) {
  for (const key of Object.keys(record)) if (!Object.hasOwn(fresh, key)) delete record[key];
  Object.assign(record, fresh);
}

// The same, pausing (yielding) every few thousand records; kept in `middles` (when given) under
// `list`, with the lengths it was found at.
function* middlesSoon(list, ids, middles) {
  const n = list.length;
  const m = ids.length;
  let p = 0;
  while (p < n && p < m && list[p] === ids[p]) p += 1;
  let q = 0;
  while (q < n - p && q < m - p && list[n - 1 - q] === ids[m - 1 - q]) q += 1;
  const inMemory = new Set();
  const inView = new Set();
  for (let i = p; i < n - q; i += 1) {
    inMemory.add(list[i]);
    if (i % (8 * COMPARES_A_STEP) === 0) yield;
  }
  for (let j = p; j < m - q; j += 1) {
    inView.add(ids[j]);
    if (j % (8 * COMPARES_A_STEP) === 0) yield;
  }
  const found = {
    n,
    m,
    left: [...inMemory].filter((r) => !inView.has(r)),
    cameBack: [...inView].filter((r) => !inMemory.has(r)),
    keptInMemory: list.slice(p, n - q).filter((r) => inView.has(r)),
    keptInView: ids.slice(p, m - q).filter((r) => inMemory.has(r)),
  };
  middles?.set(list, found);
  return found;
}

// The map `value` made what the map part `part` holds, in place: every entry, in the part's order,
// or only `keys` (of a keyed map, which keeps no order).
function restoreMap(value, part, keys) {
  if (!keys) {
    for (const key of Object.keys(value)) if (!part.rowOf.has(key)) delete value[key];
  }
  const rows = keys ? [...keys].map((key) => [key, part.rowOf.get(key)]) : part.rows.map((row) => [row.name, row]);
  for (const [key, row] of rows) {
    if (!row) delete value[key];
    else if (!visible(value[key]) || !writtenAs(value[key], row.text)) value[key] = JSON.parse(row.text);
  }
  if (!keys) inOrder(value, part.rows.map((row) => row.name));
}

// The keys of `object` put in the order `names` (each of its keys), in place, when they are not.
function inOrder(object, names) {
  const keys = Object.keys(object);
  if (keys.length === names.length && keys.every((key, i) => key === names[i])) return;
  for (const name of names) {
    const value = object[name];
    delete object[name];
    object[name] = value;
  }
}

// Records as they cross to a worker thread: one typed column per field and a table of the
// distinct texts, so that handing over a hundred thousand events costs the main thread one pass
// and little copying (the typed columns are handed over, not copied; the rest goes as a few long
// texts, which copy at once).
//
// `fields` names each field's kind: 'text' (a text of a few distinct values, kept once in the
// table), 'unique' (a text of its own in nearly every record, an id or a time), 'number', 'flag'
// (a boolean) or 'texts' (a list of texts of a few distinct values). A record without a value of
// that kind there has none after unpacking, unless `rest` is asked for: then every field not in
// `fields`, and every value not of its field's kind, travels as JSON beside the columns, and
// unpacking gives back each record as JSON would (its named fields first).
import { PAUSE, walkSoon } from './slices.js';

const ABSENT = -1;
const NO_FLAG = 2;

const fits = {
  text: (value) => typeof value === 'string',
  unique: (value) => typeof value === 'string',
  number: (value) => typeof value === 'number' && !Number.isNaN(value),
  flag: (value) => typeof value === 'boolean',
  texts: (value) => Array.isArray(value) && value.every((t) => typeof t === 'string'),
};

// Packs records given a slice at a time (`add`), then gives the packed table (`done`). The unique
// texts and the rest of a slice become one JSON text each.
class Packer {
  constructor(count, fields, rest) {
    this.count = count;
    this.fields = fields;
    this.names = Object.keys(fields);
    this.texts = new Map();
    this.columns = {};
    this.lists = {};
    for (const name of this.names) {
      const kind = fields[name];
      if (!fits[kind]) throw new Error(`unknown field kind ${kind}`);
      if (kind === 'text') this.columns[name] = new Int32Array(count);
      else if (kind === 'unique') this.columns[name] = []; // a JSON list of each slice's texts
      else if (kind === 'number') this.columns[name] = new Float64Array(count);
      else if (kind === 'flag') this.columns[name] = new Uint8Array(count);
      else {
        this.columns[name] = new Int32Array(count + 1); // where each record's texts start in the list
        this.lists[name] = [];
      }
    }
    this.rest = rest ? [] : undefined; // a JSON list of each slice's rests (null for none)
  }

  text(value) {
    let i = this.texts.get(value);
    if (i === undefined) {
      i = this.texts.size;
      this.texts.set(value, i);
    }
    return i;
  }

  // Packs records[from] up to records[to] (not included): the table's next slice.
  add(records, from, to) {
    const { fields, names, columns, lists } = this;
    const unique = Object.fromEntries(names.filter((name) => fields[name] === 'unique').map((name) => [name, []]));
    const rests = [];
    for (let i = from; i < to; i += 1) {
      const record = records[i];
      let left = null; // the fields that travel as JSON
      for (const name of names) {
        const kind = fields[name];
        const value = record[name];
        const ok = fits[kind](value);
        const column = columns[name];
        if (kind === 'text') column[i] = ok ? this.text(value) : ABSENT;
        else if (kind === 'unique') unique[name].push(ok ? value : null);
        else if (kind === 'number') column[i] = ok ? value : NaN;
        else if (kind === 'flag') column[i] = ok ? Number(value) : NO_FLAG;
        else {
          column[i] = ok ? lists[name].length : ABSENT;
          if (ok) for (const t of value) lists[name].push(this.text(t));
        }
        if (this.rest && !ok && name in record) (left ??= {})[name] = value;
      }
      if (!this.rest) continue;
      for (const key of Object.keys(record)) if (!(key in fields)) (left ??= {})[key] = record[key];
      rests.push(left);
    }
    for (const [name, values] of Object.entries(unique)) columns[name].push(JSON.stringify(values));
    this.rest?.push(JSON.stringify(rests));
  }

  done() {
    const { count, fields, columns } = this;
    const packed = { count, fields, texts: [...this.texts.keys()], columns, lists: {} };
    for (const name of Object.keys(this.lists)) {
      // A list's end is where the next present list starts.
      columns[name][count] = this.lists[name].length;
      packed.lists[name] = Int32Array.from(this.lists[name]);
    }
    if (this.rest) packed.rest = this.rest;
    return packed;
  }
}

export function packRecords(records, fields, { rest = false } = {}) {
  const packer = new Packer(records.length, fields, rest);
  packer.add(records, 0, records.length);
  return packer.done();
}

// What packRecords gives, packed a slice of records at a time with the event loop let go between
// slices, so that packing a hundred thousand records holds up no other request for long. A
// record changed meanwhile is packed as it is when its slice comes.
export async function packRecordsSoon(records, fields, { rest = false, slice = 5000 } = {}) {
  const packer = new Packer(records.length, fields, rest);
  function* steps() {
    for (let from = 0; from < records.length; from += slice) {
      if (from) yield PAUSE;
      packer.add(records, from, Math.min(records.length, from + slice));
    }
  }
  await walkSoon(steps());
  return packer.done();
}

// The order of events in reports and exports: by day and then as made (wire days and times
// compare as plain text).
const order = (a, b) => (a < b ? -1 : a > b ? 1 : 0);
export const byDayAndMade = (a, b) => order(a.forDate, b.forDate) || order(a.createdOn, b.createdOn);

// The buffers a packed table may hand over instead of copying.
export const packedBuffers = (packed) => [...Object.values(packed.columns), ...Object.values(packed.lists)]
  .filter(ArrayBuffer.isView).map((column) => column.buffer);

// The slices' JSON lists as one list.
const joined = (slices) => slices.flatMap((text) => JSON.parse(text));

export function unpackRecords(packed) {
  const {
    count, fields, texts, columns, lists,
  } = packed;
  const names = Object.keys(fields);
  const unique = {};
  // The end of record i's list: the start of the next record whose list is present.
  const ends = {};
  for (const name of names) {
    if (fields[name] === 'unique') unique[name] = joined(columns[name]);
    if (fields[name] !== 'texts') continue;
    const from = columns[name];
    const end = new Int32Array(count);
    let next = from[count];
    for (let i = count - 1; i >= 0; i -= 1) {
      end[i] = next;
      if (from[i] !== ABSENT) next = from[i];
    }
    ends[name] = end;
  }
  const rest = packed.rest ? joined(packed.rest) : undefined;
  const records = new Array(count);
  for (let i = 0; i < count; i += 1) {
    const record = {};
    for (const name of names) {
      const value = fields[name] === 'unique' ? unique[name][i] : columns[name][i];
      switch (fields[name]) {
        case 'text':
          if (value !== ABSENT) record[name] = texts[value];
          break;
        case 'unique':
          if (value !== null) record[name] = value;
          break;
        case 'number':
          if (!Number.isNaN(value)) record[name] = value;
          break;
        case 'flag':
          if (value !== NO_FLAG) record[name] = value === 1;
          break;
        default:
          if (value !== ABSENT) record[name] = Array.from(lists[name].subarray(value, ends[name][i]), (t) => texts[t]);
      }
    }
    if (rest?.[i]) Object.assign(record, rest[i]);
    records[i] = record;
  }
  return records;
}

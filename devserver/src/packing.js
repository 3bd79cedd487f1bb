// Records as they cross to a worker thread: a table of the distinct texts and one typed column per
// field, so that handing over a hundred thousand events costs the main thread one pass and no
// copying of objects (the columns are handed over, not copied).
//
// `fields` names each field's kind: 'text', 'number', 'flag' (a boolean) or 'texts' (a list of
// texts). A record without a value of that kind there has none after unpacking, unless `rest` is
// asked for: then every field not in `fields`, and every value not of its field's kind, travels as
// JSON text beside the columns, and unpacking gives back each record as JSON would (its named
// fields first).

const ABSENT = -1;
const NO_FLAG = 2;

export function packRecords(records, fields, { rest = false } = {}) {
  const texts = new Map();
  const text = (value) => {
    let i = texts.get(value);
    if (i === undefined) {
      i = texts.size;
      texts.set(value, i);
    }
    return i;
  };
  const n = records.length;
  const names = Object.keys(fields);
  const columns = {};
  const lists = {};
  for (const name of names) {
    const kind = fields[name];
    if (kind === 'text') columns[name] = new Int32Array(n);
    else if (kind === 'number') columns[name] = new Float64Array(n);
    else if (kind === 'flag') columns[name] = new Uint8Array(n);
    else if (kind === 'texts') {
      columns[name] = new Int32Array(n + 1); // where each record's texts start in the list
      lists[name] = [];
    } else throw new Error(`unknown field kind ${kind}`);
  }
  const others = rest ? new Int32Array(n) : undefined;
  records.forEach((record, i) => {
    const left = rest ? { ...record } : undefined;
    for (const name of names) {
      const value = record[name];
      const column = columns[name];
      let fits = true;
      switch (fields[name]) {
        case 'text':
          fits = typeof value === 'string';
          column[i] = fits ? text(value) : ABSENT;
          break;
        case 'number':
          fits = typeof value === 'number' && !Number.isNaN(value);
          column[i] = fits ? value : NaN;
          break;
        case 'flag':
          fits = typeof value === 'boolean';
          column[i] = fits ? Number(value) : NO_FLAG;
          break;
        default: {
          const list = lists[name];
          fits = Array.isArray(value) && value.every((t) => typeof t === 'string');
          column[i] = fits ? list.length : ABSENT;
          if (fits) for (const t of value) list.push(text(t));
        }
      }
      if (left && fits) delete left[name];
    }
    if (others) others[i] = Object.keys(left).length ? text(JSON.stringify(left)) : ABSENT;
  });
  const packed = { count: n, fields, texts: [...texts.keys()], columns, lists: {} };
  for (const name of Object.keys(lists)) {
    // A list's end is where the next present list starts.
    columns[name][n] = lists[name].length;
    packed.lists[name] = Int32Array.from(lists[name]);
  }
  if (others) packed.rest = others;
  return packed;
}

// The buffers a packed table may hand over instead of copying.
export const packedBuffers = (packed) => [
  ...Object.values(packed.columns), ...Object.values(packed.lists), ...(packed.rest ? [packed.rest] : []),
].map((column) => column.buffer);

export function unpackRecords(packed) {
  const {
    count, fields, texts, columns, lists, rest,
  } = packed;
  const names = Object.keys(fields);
  // The end of record i's list: the start of the next record whose list is present.
  const ends = {};
  for (const name of names) {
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
  const records = new Array(count);
  for (let i = 0; i < count; i += 1) {
    const record = {};
    for (const name of names) {
      const value = columns[name][i];
      switch (fields[name]) {
        case 'text':
          if (value !== ABSENT) record[name] = texts[value];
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
    if (rest && rest[i] !== ABSENT) Object.assign(record, JSON.parse(texts[rest[i]]));
    records[i] = record;
  }
  return records;
}

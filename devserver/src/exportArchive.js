// What a data export holds: a CSV file or a workbook per group (with the photos of its events
// when asked), or a one-group package, zipped and AES-256 encrypted when a password is given.
// Pure code, run in the workers (fileWorker.js), which read the photo files themselves and put
// the rows in order; the route only chooses the events and names the photos. The password
// reaches nothing but the zip writer.
import { readFile } from 'node:fs/promises';
import { byDayAndMade, packRecordsSoon, unpackRecords } from './packing.js';

// The writers are loaded by a worker's first export, never by the main thread, whose start-up
// they would slow by some hundred module files (the route only packs the events from here).
let writers = null;
const loadWriters = () => (writers ??= Promise.all([
  import('csv-stringify/sync'), import('write-excel-file/node'), import('@zip.js/zip.js'),
]).then(([csv, excel, zip]) => {
  zip.configure({ useWebWorkers: false });
  return { stringify: csv.stringify, writeExcelFile: excel.default, zip };
}));

export const COLUMNS = ['day', 'subject', 'amount', 'currency', 'account', 'tags', 'notes', 'hidden', 'member'];
// What a row needs of an event (with its time made, for the rows' order), and a package of every
// event whole (the fields beyond these as stored).
const ROW_FIELDS = {
  forDate: 'text', createdOn: 'unique', subject: 'text', amount: 'number', transactionAccountId: 'text', tags: 'texts', notes: 'text',
  isHidden: 'flag', userId: 'text',
};
const EVENT_FIELDS = {
  id: 'unique', userId: 'text', groupId: 'text', transactionAccountId: 'text', forDate: 'text', createdOn: 'unique', subject: 'text',
  amount: 'number', notes: 'text', tags: 'texts', isHidden: 'flag',
};
// A text cell that a spreadsheet would take for a formula is written with an apostrophe in
// front; the numbers the export writes itself stay numbers.
const FORMULA_START = /^[=+\-@\t\r]/;
const csvText = (value) => (FORMULA_START.test(value) ? `'${value}` : value);

// The events of one group as they cross to a worker, in the order they are stored: whole and as
// stored for a package, else what the rows need (the worker puts them in order). Packed a slice
// at a time, letting other requests in between.
export function packExportEvents(events, format) {
  return format === 'kvpk' ? packRecordsSoon(events, EVENT_FIELDS, { rest: true }) : packRecordsSoon(events, ROW_FIELDS);
}

// The bytes of a photo named by the route: its file (an empty photo when the file is gone), or
// the bytes themselves when the service keeps photos in memory.
async function photoBytes({ file, bytes }) {
  if (!file) return Buffer.from(bytes ?? []);
  try { return await readFile(file); } catch { return Buffer.alloc(0); }
}

// One row an event, in the events' order. `group` maps the group's accounts (id to name and
// currency code), tags (id to name) and the events' members (id to name).
function rowsOf(events, group) {
  return events
    .map((e) => {
      const account = group.accounts.get(e.transactionAccountId);
      return {
        day: e.forDate, subject: e.subject, amount: e.amount, currency: account?.code ?? '', account: account?.name ?? '',
        tags: (e.tags ?? []).map((id) => group.tagNames.get(id)).filter(Boolean).join(', '), notes: e.notes ?? '',
        hidden: Boolean(e.isHidden), member: group.memberNames.get(e.userId) ?? '',
      };
    });
}

async function workbook(rows) {
  const { writeExcelFile } = await loadWriters();
  const header = COLUMNS.map((c) => ({ value: c, fontWeight: 'bold' }));
  const data = [header, ...rows.map((r) => COLUMNS.map((c) => {
    const v = r[c];
    if (typeof v === 'number') return { type: Number, value: v };
    if (typeof v === 'boolean') return { type: Boolean, value: v };
    return { type: String, value: v };
  }))];
  return writeExcelFile(data).toBuffer();
}

// `group.package` holds what a package says of the group besides its events and photos.
async function packageOf(group, events) {
  const attachments = [];
  for (const { photo, ...record } of group.photos) attachments.push({ ...record, data: (await photoBytes(photo)).toString('base64') });
  return { ...group.package, events, attachments };
}

async function zip(entries, password) {
  const { ZipWriter, Uint8ArrayReader, Uint8ArrayWriter } = (await loadWriters()).zip;
  const writer = new ZipWriter(new Uint8ArrayWriter(), password ? { password, encryptionStrength: 3 } : {});
  for (const entry of entries) {
    const bytes = entry.photo ? await photoBytes(entry.photo) : entry.bytes;
    await writer.add(entry.name, new Uint8ArrayReader(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength)));
  }
  return writer.close();
}

// The archive of `format` ('csv', 'xlsx' or 'kvpk') over `groups`, each with its packed events
// (packExportEvents), the file name base of its entries, its lookups and its photos.
export async function makeArchive({ format, password, groups }) {
  const entries = [];
  for (const group of groups) {
    const events = unpackRecords(group.events);
    if (format === 'kvpk') {
      entries.push({ name: 'group.json', bytes: Buffer.from(JSON.stringify(await packageOf(group, events), null, 2)) });
      continue;
    }
    const rows = rowsOf(events.sort(byDayAndMade), group);
    const { stringify } = await loadWriters();
    if (format === 'csv') entries.push({ name: `${group.base}.csv`, bytes: Buffer.from(stringify(rows, { header: true, columns: COLUMNS, cast: { string: csvText } })) });
    else entries.push({ name: `${group.base}.xlsx`, bytes: await workbook(rows) });
    entries.push(...group.photos);
  }
  return zip(entries, password);
}

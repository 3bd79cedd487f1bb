// Data export: the groups a user may export, and archives (a CSV file or a workbook per
// group) or a one-group package, zipped and AES-256 encrypted when a password is given.
// The password is never logged: it reaches nothing but the zip writer.
import { badRequest, forbidden } from '../http.js';
import { Check } from '../check.js';

// The writers are loaded by the first export rather than at start-up, which they would slow by
// some hundred module files.
let writers = null;
const loadWriters = () => (writers ??= Promise.all([
  import('csv-stringify/sync'), import('write-excel-file/node'), import('@zip.js/zip.js'),
]).then(([csv, excel, zip]) => {
  zip.configure({ useWebWorkers: false });
  return { stringify: csv.stringify, writeExcelFile: excel.default, zip };
}));

const FORMATS = ['xlsx', 'csv', 'kvpk'];
const COLUMNS = ['day', 'subject', 'amount', 'currency', 'account', 'tags', 'notes', 'hidden', 'member'];
const graphemes = (text) => [...new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(text)].length;
// A text cell that a spreadsheet would take for a formula is written with an apostrophe in
// front; the numbers the export writes itself stay numbers.
const FORMULA_START = /^[=+\-@\t\r]/;
const csvText = (value) => (FORMULA_START.test(value) ? `'${value}` : value);
const fileSafe = (name) => name.replace(/[^\p{L}\p{N}]+/gu, '-').replace(/^-+|-+$/g, '') || 'group';

export default function register(route, h) {
  const { s, store, attachmentsOf, currencyOf, eventsSeenBy, inGroup, accountsOf, tagsOf } = h;
  // The group's events the user may see; with includeHidden its own hidden ones among them.
  const exported = (ctx, groupId, includeHidden) => eventsSeenBy(ctx.me.id, groupId).filter((e) => includeHidden || !e.isHidden);

  const myGroups = (ctx) => s.memberships.filter((m) => m.userId === ctx.me.id && store.group(m.groupId));

  route('GET', '/users/me/export/groups', (ctx) => myGroups(ctx).map((m) => {
    const group = store.group(m.groupId);
    return { id: group.id, name: group.name, role: m.role, canExport: m.role !== 'observer', events: eventsSeenBy(ctx.me.id, group.id).length };
  }));

  function rowsOf(events, groupId) {
    return [...events]
      .sort((a, b) => a.forDate.localeCompare(b.forDate) || a.createdOn.localeCompare(b.createdOn))
      .map((e) => {
        const account = inGroup(s.accounts, groupId, e.transactionAccountId);
        const user = store.userById(e.userId);
        return {
          day: e.forDate, subject: e.subject, amount: e.amount, currency: currencyOf(account)?.code ?? '', account: account?.name ?? '',
          tags: e.tags.map((id) => inGroup(s.tags, groupId, id)?.name).filter(Boolean).join(', '), notes: e.notes ?? '',
          hidden: Boolean(e.isHidden), member: user?.name || user?.email || '',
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

  function attachmentEntries(events, folder) {
    return events.flatMap((e) => attachmentsOf(e).map((a) => ({
      name: `${folder}attachments/${e.id}/${a.id}.${(a.contentType.split('/')[1] || 'bin').replace('jpeg', 'jpg')}`,
      bytes: store.photo(a),
    })));
  }

  function packageOf(groupId, events, includeAttachments) {
    const group = store.group(groupId);
    return {
      format: 'kvpk', version: 1, exportedOn: new Date().toISOString(),
      group: { id: group.id, name: group.name, createdOn: group.createdOn },
      members: s.memberships.filter((m) => m.groupId === groupId).map((m) => {
        const u = store.userById(m.userId);
        return { userId: m.userId, role: m.role, name: u?.name ?? '', email: u?.email ?? '' };
      }),
      accounts: accountsOf(groupId), tags: tagsOf(groupId), events,
      attachments: includeAttachments ? events.flatMap((e) => attachmentsOf(e)).map((a) => ({
        id: a.id, eventId: a.eventId, groupId: a.groupId, contentType: a.contentType, data: store.photo(a).toString('base64'),
      })) : [],
    };
  }

  async function zip(entries, password) {
    const { ZipWriter, Uint8ArrayReader, Uint8ArrayWriter } = (await loadWriters()).zip;
    const writer = new ZipWriter(new Uint8ArrayWriter(), password ? { password, encryptionStrength: 3 } : {});
    for (const entry of entries) await writer.add(entry.name, new Uint8ArrayReader(new Uint8Array(entry.bytes)));
    return Buffer.from(await writer.close());
  }

  route('POST', '/users/me/export', async (ctx) => {
    const c = new Check(ctx.body);
    const groupIds = c.textList('groupIds', { max: 100 });
    const format = c.oneOf('format', FORMATS);
    const includeAttachments = c.bool('includeAttachments', { optional: true }) ?? false;
    const includeHidden = c.bool('includeHidden', { optional: true }) ?? false;
    const password = c.text('archivePassword', { optional: true, max: 1000 });
    c.done();
    const mine = new Map(myGroups(ctx).map((m) => [m.groupId, m]));
    if (!groupIds.length || new Set(groupIds).size !== groupIds.length || groupIds.some((id) => !mine.has(id))) {
      throw badRequest('invalid_groupIds', '"groupIds" must list groups of yours, each once.');
    }
    if (format === 'kvpk') {
      if (groupIds.length !== 1) throw badRequest('invalid_groupIds', 'A package holds exactly one group.');
      if (password === undefined || graphemes(password) < 8) throw badRequest('invalid_archivePassword', 'A package needs a password of at least 8 characters.');
    }
    if (groupIds.some((id) => mine.get(id).role === 'observer')) throw forbidden('Export is a contributor privilege — you are an observer in one of these groups.');

    const entries = [];
    for (const groupId of groupIds) {
      const group = store.group(groupId);
      const base = `${fileSafe(group.name)}-${groupId.slice(0, 8)}`;
      const events = exported(ctx, groupId, includeHidden);
      if (format === 'kvpk') {
        entries.push({ name: 'group.json', bytes: Buffer.from(JSON.stringify(packageOf(groupId, events, includeAttachments), null, 2)) });
        continue;
      }
      const rows = rowsOf(events, groupId);
      const { stringify } = await loadWriters();
      if (format === 'csv') entries.push({ name: `${base}.csv`, bytes: Buffer.from(stringify(rows, { header: true, columns: COLUMNS, cast: { string: csvText } })) });
      else entries.push({ name: `${base}.xlsx`, bytes: await workbook(rows) });
      if (includeAttachments) entries.push(...attachmentEntries(events, `${base}/`));
    }
    const bytes = await zip(entries, password || undefined);
    ctx.res.writeHead(200, { 'content-type': format === 'kvpk' ? 'application/octet-stream' : 'application/zip', 'content-length': bytes.length });
    ctx.res.end(bytes);
    return ctx.answered;
  });
}

// Data export: the groups a user may export, and archives (a CSV file or a workbook per
// group) or a one-group package, zipped and AES-256 encrypted when a password is given.
// The route checks the request and chooses the events and photos; the archive is made in a
// worker (fileMaker.js, exportArchive.js), as one of the few files a member may have made at
// once. The password is never logged: it reaches nothing but the zip writer.
import { badRequest, forbidden } from '../http.js';
import { Check, characters } from '../check.js';
import { packExportEvents } from '../exportArchive.js';
import { chooseSoon } from '../slices.js';
import { MAX_GROUPS_PER_MEMBER, visibleTo } from '../rules.js';

const FORMATS = ['xlsx', 'csv', 'kvpk'];
const fileSafe = (name) => name.replace(/[^\p{L}\p{N}]+/gu, '-').replace(/^-+|-+$/g, '') || 'group';
const extensionOf = (contentType) => (contentType.split('/')[1] || 'bin').replace('jpeg', 'jpg');

export default function register(route, h) {
  const {
    s, store, photosOf, accountsOf, currencyOf, fileFor, tagsOf,
  } = h;

  const myGroups = (ctx) => s.memberships.filter((m) => m.userId === ctx.me.id && store.group(m.groupId));

  // The events of these groups that the user may see (with includeHidden its own hidden ones
  // among them), chosen a slice at a time: a map from group id to its events, in the order they
  // are stored. A package holds an event as stored, so the events of a scanned receipt with a
  // line hidden from the user go without the receipt's total, which would tell what that line cost.
  async function exported(ctx, groupIds, includeHidden) {
    const byGroup = new Map(groupIds.map((id) => [id, []]));
    const seen = visibleTo(ctx.me.id);
    const partlyHidden = new Set(); // scans with a line hidden from the user
    const keep = (e) => {
      if (seen(e)) return includeHidden || !e.isHidden;
      if (e.receiptScanId) partlyHidden.add(e.receiptScanId);
      return false;
    };
    const chosen = new Map();
    for (const groupId of byGroup.keys()) chosen.set(groupId, await chooseSoon(h.eventsOf(groupId), keep));
    const withoutTotal = ({ receiptTotal, ...rest }) => rest;
    for (const [groupId, events] of chosen) for (const e of events) byGroup.get(groupId).push(partlyHidden.has(e.receiptScanId) ? withoutTotal(e) : e);
    return byGroup;
  }

  route('GET', '/users/me/export/groups', async (ctx) => {
    const mine = myGroups(ctx);
    const counts = await exported(ctx, mine.map((m) => m.groupId), true);
    return mine.map((m) => {
      const group = store.group(m.groupId);
      return { id: group.id, name: group.name, role: m.role, canExport: m.role !== 'observer', events: counts.get(group.id).length };
    });
  });

  // A member's name, or the address when the name is empty.
  const memberName = (id) => { const u = store.userById(id); return u?.name || u?.email || ''; };

  // What the worker needs of one group besides the format and the password.
  async function groupInput(groupId, events, format, includeAttachments) {
    const group = store.group(groupId);
    const base = `${fileSafe(group.name)}-${groupId.slice(0, 8)}`;
    const photos = includeAttachments ? events.flatMap(photosOf) : [];
    const input = { events: await packExportEvents(events, format) };
    if (format === 'kvpk') {
      input.package = {
        format: 'kvpk', version: 1, exportedOn: new Date().toISOString(),
        group: { id: group.id, name: group.name, createdOn: group.createdOn },
        members: s.memberships.filter((m) => m.groupId === groupId).map((m) => {
          const u = store.userById(m.userId);
          return { userId: m.userId, role: m.role, name: u?.name ?? '', email: u?.email ?? '' };
        }),
        accounts: accountsOf(groupId), tags: tagsOf(groupId),
      };
      input.photos = photos.map((a) => ({
        id: a.id, eventId: a.eventId, groupId: a.groupId, contentType: a.contentType, photo: store.photoSource(a),
      }));
      return input;
    }
    input.base = base;
    input.accounts = new Map();
    for (const a of accountsOf(groupId)) if (!input.accounts.has(a.id)) input.accounts.set(a.id, { name: a.name, code: currencyOf(a)?.code });
    input.tagNames = new Map();
    for (const t of tagsOf(groupId)) if (!input.tagNames.has(t.id)) input.tagNames.set(t.id, t.name);
    input.memberNames = new Map([...new Set(events.map((e) => e.userId))].map((id) => [id, memberName(id)]));
    input.photos = photos.map((a) => ({ name: `${base}/attachments/${a.eventId}/${a.id}.${extensionOf(a.contentType)}`, photo: store.photoSource(a) }));
    return input;
  }

  route('POST', '/users/me/export', (ctx) => {
    const c = new Check(ctx.body);
    const groupIds = c.textList('groupIds', { max: MAX_GROUPS_PER_MEMBER });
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
      if (password === undefined || characters(password, 8) < 8) throw badRequest('invalid_archivePassword', 'A package needs a password of at least 8 characters.');
    }
    if (groupIds.some((id) => mine.get(id).role === 'observer')) throw forbidden('Export is a contributor privilege — you are an observer in one of these groups.');

    return fileFor(ctx, async (files) => {
      const events = await exported(ctx, groupIds, includeHidden);
      const groups = [];
      for (const groupId of groupIds) groups.push(await groupInput(groupId, events.get(groupId), format, includeAttachments));
      const bytes = await files.archive({ format, password: password || undefined, groups });
      ctx.res.writeHead(200, { 'content-type': format === 'kvpk' ? 'application/octet-stream' : 'application/zip', 'content-length': bytes.length });
      ctx.res.end(bytes);
      return ctx.answered;
    });
  });
}

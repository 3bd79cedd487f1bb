#!/usr/bin/env node
// One member's requests sent all at once, and what they cost another member: the longest wait of
// another member's GET /users/me sent one after another meanwhile, at a hundred thousand events.
//   node bench/members.js [--size 100000] [--rows flow,dashboard,suggestions,paged,scans,photos] [--rounds 3]
// Rows: 10 flow charts over ten years, 20 dashboards, 20 subject suggestions, 20 pages of the
// event list, 6 receipt scans of 8 photos of 5 MB each (a small picture whose scan data is 5 MB of
// stuffed bytes, the longest walk of its headers) and 6 photo uploads of 10 MB (random scan data).
// The service runs as a process of its own; the photo uploads with a data file (photos are files
// beside it), the other rows without one. Run it by hand; it is not part of `npm test`.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { randomBytes, randomUUID } from 'node:crypto';
import {
  spawnServer, stopChild, signIn, multipart, ANNA, BEN, demoUser,
} from '../test/helpers.js';
import { baseline } from '../test/jpegs.js';
import { option } from './args.js';
import { burst, client, ms } from './alongside.js';
import { home, homeDays, homeEvents, seedWith, tenYears } from './seeds.js';

const size = Number(option('size', '100000'));
const rounds = Number(option('rounds', '3'));
const chosen = option('rows', 'flow,dashboard,suggestions,paged,scans,photos').split(',');

const last = homeDays[homeDays.length - 1];
const annaId = demoUser(ANNA).id;
const [year, month] = last.split('-').map(Number);
const g = `/groups/${home.id}`;
const annasEvent = homeEvents.find((e) => e.userId === annaId && !e.transferId);

// A JPEG of `bytes` bytes: an 8 x 8 picture whose scan data is `fill` repeated, up to the end marker.
function jpegOf(bytes, fill) {
  const picture = baseline(8, 8);
  const end = picture.length - 2;
  const data = Buffer.alloc(bytes - picture.length);
  for (let i = 0; i < data.length; i += fill.length) fill.copy(data, i, 0, Math.min(fill.length, data.length - i));
  return Buffer.concat([picture.subarray(0, end), data, picture.subarray(end)]);
}
// Random scan data as a camera's: every 0xFF followed by a stuffed zero.
function cameraScan(bytes) {
  const raw = randomBytes(bytes);
  for (let i = 0; i + 1 < raw.length; i += 1) if (raw[i] === 0xff) raw[i + 1] = 0;
  if (raw[raw.length - 1] === 0xff) raw[raw.length - 1] = 0;
  return raw;
}

const SEGMENT = 5 * 1024 * 1024 - 4096;
const scanPhoto = jpegOf(SEGMENT, Buffer.from([0xff, 0x00]));
const UPLOAD = 10 * 1024 * 1024 - 1024;
const uploadPhoto = (() => {
  const picture = baseline(8, 8);
  return Buffer.concat([picture.subarray(0, picture.length - 2), cameraScan(UPLOAD - picture.length), picture.subarray(picture.length - 2)]);
})();

// Each row: [label, how many, a function giving the request's method, path, body and type].
const ROWS = {
  flow: ['10 x flow, ten years', 10, () => ['GET', `${g}/reporting/flow?${tenYears}`]],
  dashboard: ['20 x dashboard', 20, () => ['GET', `/users/${annaId}/dashboard?groupId=${home.id}&year=${year}&month=${month}&tzOffsetMinutes=0`]],
  suggestions: ['20 x subjectSuggestions', 20, () => ['GET', `${g}/subjectSuggestions`]],
  paged: ['20 x transactions/paged', 20, (i) => ['GET', `${g}/transactions/paged?pageIndex=${i * 37}&pageSize=50`]],
  scans: ['6 x receipt scan, 8 x 5 MB', 6, () => {
    const m = multipart({ scanId: randomUUID(), groupId: home.id }, Array.from({ length: 8 }, () => ['segments', scanPhoto]));
    return ['POST', '/receipt-scans', m.body, m.headers['content-type']];
  }],
  photos: ['6 x photo upload, 10 MB', 6, () => {
    const m = multipart({}, [['file', uploadPhoto]]);
    return ['POST', `${g}/transactions/${annasEvent.id}/attachments`, m.body, m.headers['content-type']];
  }],
};

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-members-'));
try {
  const seedFile = path.join(dir, 'seed.json');
  writeFileSync(seedFile, JSON.stringify(seedWith({ events: size })));
  const withData = chosen.filter((key) => key === 'photos');
  const without = chosen.filter((key) => key !== 'photos');
  for (const [keys, data] of [[without, false], [withData, true]]) {
    if (!keys.length) continue;
    const args = ['--port', '0', '--token-ttl', '7200', '--seed', seedFile, ...(data ? ['--data', path.join(dir, 'state.json')] : [])];
    const { child, origin } = await spawnServer(args, { checkWrites: false });
    try {
      const anna = client(origin, (await signIn(origin, ANNA)).body.access_token);
      const benToken = (await signIn(origin, BEN)).body.access_token;
      await anna('POST', '/receipt-scans/terms-accept', { version: 1 });
      const count = (await anna('GET', `${g}/transactions/count`)).body;
      for (const key of keys) {
        const [what, n, request] = ROWS[key];
        const runs = [];
        for (let r = 0; r < rounds; r += 1) {
          // The service closes idle connections after 5 s: a burst must not reuse one just as it goes.
          await new Promise((resolve) => { setTimeout(resolve, 6000); });
          // Anna's requests, all at once; Ben's GETs alongside.
          runs.push(await burst(anna, Array.from({ length: n }, (_, i) => request(i)), { token: benToken, path: '/users/me' }));
        }
        const statuses = [...new Set(runs.flatMap((m) => m.statuses))].sort().join('/');
        console.log(`${count} events  ${what.padEnd(28)} all answered in ${ms(median(runs.map((m) => m.ms)))} (${statuses}); `
          + `another member waited at most ${ms(median(runs.map((m) => m.slowest)))} (rounds: ${runs.map((m) => m.slowest.toFixed(0)).join(', ')} ms)`);
      }
    } finally {
      await stopChild(child);
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}

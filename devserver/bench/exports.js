#!/usr/bin/env node
// Data exports beside a PDF report: how long each takes, and how long a small GET sent meanwhile
// waits for its answer, at the demo data's size with about 95 MB of photos and at 100k events.
//   node bench/exports.js [--sizes 1800,100000] [--photos 95] [--formats csv,xlsx,kvpk] [--rounds 3]
// Each size starts the service as its own process with a data file (photos are files beside it)
// and a seed whose Household events are the demo ones repeated; the photos (random bytes, as
// large as phone photos and as incompressible) go onto the first size's events. Run it by hand;
// it is not part of `npm test`.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { randomBytes, randomUUID } from 'node:crypto';
import {
  spawnServer, stopChild, signIn, ANNA,
} from '../test/helpers.js';
import { option } from './args.js';
import { alongsideRounds, client, line } from './alongside.js';
import { home, homeDays, homeEvents, seedWith } from './seeds.js';

const rounds = Number(option('rounds', '3'));
const sizes = option('sizes', '1800,100000').split(',').map(Number);
const photoMegabytes = Number(option('photos', '95'));
const formats = option('formats', 'csv,xlsx,kvpk').split(',');
const PHOTO_BYTES = 2 * 1024 * 1024;

const range = `from=${homeDays[0]}&to=${homeDays[homeDays.length - 1]}`;
const report = `/groups/${home.id}/reporting/events/pdf?${range}&includeHidden=true&locale=en`;
const exportBody = (format, includeAttachments) => ({
  groupIds: [home.id], format, includeAttachments, includeHidden: true, ...(format === 'kvpk' ? { archivePassword: 'bench-password' } : {}),
});

async function uploadPhotos(origin, token, megabytes) {
  const count = Math.round((megabytes * 1024 * 1024) / PHOTO_BYTES);
  for (let i = 0; i < count; i += 1) {
    const boundary = `bench-${randomUUID()}`;
    const body = Buffer.concat([
      Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="photo.png"\r\nContent-Type: image/png\r\n\r\n`),
      randomBytes(PHOTO_BYTES), Buffer.from(`\r\n--${boundary}--\r\n`),
    ]);
    const res = await fetch(`${origin}/groups/${home.id}/transactions/${homeEvents[i % homeEvents.length].id}/attachments`, {
      method: 'POST', headers: { authorization: `Bearer ${token}`, 'content-type': `multipart/form-data; boundary=${boundary}` }, body,
    });
    if (res.status !== 200) throw new Error(`a photo upload answered ${res.status}: ${await res.text()}`);
    await res.arrayBuffer();
  }
  return count;
}

const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-exports-'));
try {
  for (const [index, size] of sizes.entries()) {
    const seedFile = path.join(dir, `seed-${size}.json`);
    writeFileSync(seedFile, JSON.stringify(seedWith({ events: size })));
    const dataFile = path.join(dir, `state-${size}.json`);
    const { child, origin } = await spawnServer(['--port', '0', '--token-ttl', '7200', '--seed', seedFile, '--data', dataFile], { checkWrites: false });
    try {
      const token = (await signIn(origin, ANNA)).body.access_token;
      const call = client(origin, token);
      const photos = index === 0 && photoMegabytes > 0 ? await uploadPhotos(origin, token, photoMegabytes) : 0;
      const count = (await call('GET', `/groups/${home.id}/transactions/count`)).body;
      const label = `${String(count).padStart(6)} events, ${String(photos).padStart(2)} photos`;
      // Warm-up: fonts, the workers and the code paths.
      await call('GET', report.replace(range, `from=${homeDays[0]}&to=${homeDays[0]}`));
      await call('POST', '/users/me/export', exportBody('csv', false));
      console.log(`${label}  ${line('events report (PDF)'.padEnd(24), await alongsideRounds(rounds, call, 'GET', report))}`);
      for (const format of formats) {
        for (const withPhotos of photos ? [true] : [false]) {
          const what = `${format} export${withPhotos ? ' + photos' : ''}`;
          console.log(`${label}  ${line(what.padEnd(24), await alongsideRounds(rounds, call, 'POST', '/users/me/export', exportBody(format, withPhotos)))}`);
        }
      }
    } finally {
      await stopChild(child);
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}

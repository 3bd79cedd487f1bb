// A change is answered as stored only when it is, also when another member's write fails while
// the change waits for something: each route that waits, at each of its waits, and the sign-in
// requests while they wait for their own write. The answer is success and the change is in memory
// and in the database, or 503 (500 for a sign-in request) and it is in neither.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { randomUUID } from 'node:crypto';
import {
  start, signIn, api, tokenRequest, until, multipart, ANNA, BEN, ROOT, seed, newId, deployment, WAIT_LIMIT_MS,
} from './helpers.js';
import { baseline } from './jpegs.js';

const home = seed.groups.find((g) => g.name === 'Household');
const account = seed.accounts.find((a) => a.groupId === home.id);
const receipt = readFileSync(path.join(ROOT, 'data', 'receipts', 'groceries.jpg'));

// A JPEG whose headers take a long walk: megabytes of stuffed scan data.
const longWalk = (() => {
  const picture = baseline(8, 8);
  const data = Buffer.alloc(4 * 1024 * 1024);
  for (let i = 0; i < data.length; i += 2) { data[i] = 0xff; data[i + 1] = 0; }
  return Buffer.concat([picture.subarray(0, picture.length - 2), data, picture.subarray(picture.length - 2)]);
})();

// A request whose body goes out in pieces when told: `send(bytes)`, then `end(bytes)`; `answer`
// resolves with its status and body.
function piecemeal(origin, token, where, type, length) {
  const req = http.request(`${origin}${where}`, {
    method: 'POST', headers: { authorization: `Bearer ${token}`, 'content-type': type, 'content-length': length },
  });
  const answer = new Promise((resolve, reject) => {
    const timer = setTimeout(() => { req.destroy(); reject(new Error(`no answer to POST ${where}`)); }, WAIT_LIMIT_MS);
    req.on('response', (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        clearTimeout(timer);
        const text = Buffer.concat(chunks).toString('utf8');
        resolve({ status: res.statusCode, body: text ? JSON.parse(text) : undefined });
      });
    });
    req.on('error', reject);
  });
  req.flushHeaders();
  return {
    answer,
    send: (bytes) => new Promise((resolve) => { req.write(bytes, resolve); }),
    end: (bytes) => new Promise((resolve) => { req.end(bytes, resolve); }),
  };
}

// A service keeping its state in a fresh folder, where Ben's writes of a tag named "Unstorable"
// fail inside SQLite (as on a full disk): `benFails()` makes one such write, answered 503, and
// with it every change written together with it; `benFailsThroughout(done)` makes them one after
// another until `done` settles.
async function withService(run) {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-failed-'));
  const service = await start({ dataFile: path.join(dir, 'state.json') });
  try {
    const annaTokens = (await signIn(service.origin, ANNA)).body;
    const anna = api(service.origin, annaTokens.access_token);
    const ben = api(service.origin, (await signIn(service.origin, BEN)).body.access_token);
    await service.store.writer.exec(`CREATE TEMP TRIGGER unstorable BEFORE INSERT ON main.records
      WHEN NEW.body LIKE '%Unstorable%' BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;`);
    let failures = 0;
    const benFails = async () => {
      const r = await ben('POST', `/groups/${home.id}/tags`, {
        id: newId(), groupId: home.id, name: `Unstorable ${failures}`, kind: 'category',
      });
      assert.equal(r.status, 503, 'Ben\'s write fails');
      failures += 1;
    };
    const benFailsThroughout = async (done) => {
      let over = false;
      done.finally(() => { over = true; });
      while (!over) await benFails();
    };
    await run({
      service, anna, annaTokens, benFails, benFailsThroughout, failures: () => failures,
    });
  } finally {
    await service.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

const stored = (service) => service.store.readBack();

// The photo upload: its body comes in, its headers are walked, its file is written.
async function upload(ctx, { photo = baseline(8, 8), at }) {
  const { service, anna, annaTokens } = ctx;
  const e = {
    id: newId(), groupId: home.id, transactionAccountId: account.id, forDate: '2026-12-11', subject: 'Holder', amount: -2, notes: '', isHidden: false, tags: [],
  };
  assert.equal((await anna('POST', '/transactions', e)).status, 200);
  const { body, type } = multipartOf({}, [['file', photo]]);
  const request = piecemeal(service.origin, annaTokens.access_token, `/groups/${home.id}/transactions/${e.id}/attachments`, type, body.length);
  const answer = await at(request, body);
  const photosOf = (state) => state.attachments.filter((a) => a.eventId === e.id);
  if (answer.status === 200) {
    assert.deepEqual(photosOf(service.store.state).map((a) => a.id), [answer.body.id], 'an answered photo is in memory');
    assert.deepEqual(photosOf(stored(service)).map((a) => a.id), [answer.body.id], 'and in the database');
    assert.ok(existsSync(path.join(service.store.photoFolder, answer.body.id)), 'and its file is kept');
  } else {
    assert.equal(answer.status, 503);
    assert.equal(answer.body.error, 'not_saved');
    assert.deepEqual(photosOf(service.store.state), [], 'a refused photo is not in memory');
    assert.deepEqual(photosOf(stored(service)), [], 'nor in the database');
  }
  return answer;
}

// The receipt scan: its fields come in, its photos come in, its parts are split, the reader reads.
async function receiptScan(ctx, { at }) {
  const { service, anna, annaTokens } = ctx;
  assert.equal((await anna('POST', '/receipt-scans/terms-accept', { version: 1 })).status, 204);
  const scanId = randomUUID();
  const { body, type } = multipartOf({ scanId, groupId: home.id }, [['segments', receipt]]);
  const request = piecemeal(service.origin, annaTokens.access_token, '/receipt-scans', type, body.length);
  const answer = await at(request, body);
  const scansOf = (state) => (state.receiptScans ?? []).filter((x) => x.id === scanId);
  if (answer.status === 200) {
    assert.equal(scansOf(service.store.state).length, 1, 'an answered scan is in memory');
    assert.equal(scansOf(stored(service)).length, 1, 'and in the database');
  } else {
    assert.equal(answer.status, 503);
    assert.deepEqual(scansOf(service.store.state), [], 'a refused scan is not in memory');
    assert.deepEqual(scansOf(stored(service)), [], 'nor in the database');
  }
  return answer;
}

// A multipart body of text `fields` and JPEG `files` ([name, bytes]) as bytes, with its type.
function multipartOf(fields, files) {
  const m = multipart(fields, files);
  return { body: Buffer.from(m.body), type: m.headers['content-type'] };
}

// Sends the first `share` of the body, has Ben's write fail, then sends the rest.
const failingMidBody = (share) => async (ctx, request, body) => {
  const cut = Math.floor(body.length * share);
  await request.send(body.subarray(0, cut));
  await ctx.benFails();
  await request.end(body.subarray(cut));
  return request.answer;
};

// Sends the body while Ben's writes fail one after another until the answer.
const failingThroughout = async (ctx, request, body) => {
  await request.end(body);
  await ctx.benFailsThroughout(request.answer);
  return request.answer;
};

// Has Ben's write fail each time Anna's request takes its place in line again after it gave it up
// (its body read, its file written, its photos read), before it goes on.
const failingAtEachReturn = async (ctx, request, body) => {
  const { turns } = ctx.service;
  const queue = turns.queue.bind(turns);
  const annaId = seed.users.find((u) => u.email === ANNA).id;
  let returns = 0;
  turns.queue = (member, arrival, begin) => {
    if (member !== annaId) { queue(member, arrival, begin); return; }
    returns += 1;
    ctx.benFails().then(() => queue(member, arrival, begin), (err) => { queue(member, arrival, begin); throw err; });
  };
  try {
    await request.end(body);
    return await request.answer;
  } finally {
    turns.queue = queue;
    assert.ok(returns >= 2, 'the request gave its turn up');
  }
};

const ROWS = [
  ['the photo upload, while its body comes in', (ctx) => upload(ctx, { at: (r, b) => failingMidBody(0.5)(ctx, r, b) })],
  ['the photo upload, as it comes back from each wait (its body, its file)', (ctx) => upload(ctx, { at: (r, b) => failingAtEachReturn(ctx, r, b) })],
  ['the photo upload, while its headers are walked', (ctx) => upload(ctx, { photo: longWalk, at: (r, b) => failingThroughout(ctx, r, b) })],
  ['the receipt scan, while its fields come in', (ctx) => receiptScan(ctx, { at: (r, b) => failingMidBody(0.01)(ctx, r, b) })],
  ['the receipt scan, while its photos come in', (ctx) => receiptScan(ctx, { at: (r, b) => failingMidBody(0.5)(ctx, r, b) })],
  ['the receipt scan, as it comes back from each wait (its fields, its photos, the reader)', (ctx) => receiptScan(ctx, { at: (r, b) => failingAtEachReturn(ctx, r, b) })],
  ['the receipt scan, while its parts are split and its photos checked', (ctx) => receiptScan(ctx, { at: (r, b) => failingThroughout(ctx, r, b) })],
];

for (const [what, run] of ROWS) {
  test(`a change answered is stored when another member's write fails meanwhile: ${what}`, async () => {
    await withService(async (ctx) => {
      const answers = [];
      for (let round = 0; round < 2; round += 1) answers.push((await run(ctx)).status);
      assert.ok(ctx.failures() >= 2, 'Ben\'s writes failed meanwhile');
      assert.ok(answers.every((s) => s === 200 || s === 503), answers.join(', '));
    });
  });
}

// The sign-in requests: another member's write fails together with the request's own (both are
// held back until both are waiting, and written together).
const refresh = (service, token) => tokenRequest(service.origin, { grant_type: 'refresh_token', client_id: deployment.clientID, refresh_token: token });
const endpoint = (service, name) => `${service.issuer}/protocol/openid-connect/${name}`;
const form = (fields) => ({
  method: 'POST', headers: { 'content-type': 'application/x-www-form-urlencoded' }, body: new URLSearchParams(fields).toString(),
});

const answerOf = async (res) => ({ status: res.status, body: await res.json().catch(() => undefined) });
const SIGN_IN_ROWS = [
  ['a refresh', (service, tokens) => refresh(service, tokens.refresh_token)],
  ['a sign-out', async (service, tokens) => answerOf(await fetch(endpoint(service, 'logout'), form({ client_id: deployment.clientID, refresh_token: tokens.refresh_token })))],
  ['a revocation', async (service, tokens) => answerOf(await fetch(endpoint(service, 'revoke'), form({
    client_id: deployment.clientID, token: tokens.refresh_token, token_type_hint: 'refresh_token',
  })))],
];

for (const [what, send] of SIGN_IN_ROWS) {
  test(`a sign-in request whose write fails with another member's answers the service's error and changes nothing: ${what}`, async () => {
    await withService(async ({ service, anna, benFails }) => {
      const tokens = (await signIn(service.origin, ANNA)).body;
      // The next write waits until the request's records and Ben's tag wait with it.
      const write = service.store.writeChanges.bind(service.store);
      let release;
      const held = new Promise((resolve) => { release = resolve; });
      let writes = 0;
      service.store.writeChanges = async (changes) => {
        writes += 1;
        if (writes === 1) await held;
        return write(changes);
      };
      const blocker = anna('POST', '/transactions', {
        id: newId(), groupId: home.id, transactionAccountId: account.id, forDate: '2026-12-11', subject: 'First', amount: -2, notes: '', isHidden: false, tags: [],
      });
      await until(() => writes === 1, 'the first write');
      const answer = send(service, tokens);
      const failing = benFails();
      await until(() => service.store.marked.keys.get('identity')?.size && service.store.state.tags.some((t) => t.name.startsWith('Unstorable')), 'both changes to be made');
      release();
      assert.equal((await blocker).status, 200);
      await failing;
      const r = await answer;
      assert.equal(r.status, 500, 'written with Ben\'s failing write, it fails');
      assert.equal(r.body.error, 'server_error');
      service.store.writeChanges = write;
      // Nothing of it happened: the refresh token works as before, once.
      const again = await refresh(service, tokens.refresh_token);
      assert.equal(again.status, 200);
      assert.equal((await refresh(service, tokens.refresh_token)).status, 400, 'and is spent by the refresh that was answered');
      assert.deepEqual(JSON.parse(JSON.stringify(service.store.state.identity)), stored(service).identity);
    });
  });
}

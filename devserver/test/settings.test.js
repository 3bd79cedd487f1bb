// The settings window's routes: support inquiries and account deletion.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  start, signIn, api, tokenRequest, deployment, seed, demoUser, inquiryBody, ANNA, BEN, CLARA,
} from './helpers.js';

let server;
// Long enough for four requests in a row on a busy machine, short enough to wait out.
const SUPPORT_WINDOW_MS = 2000;
before(async () => { server = await start({ supportWindowMs: SUPPORT_WINDOW_MS }); });
after(async () => { await server.close(); });

const home = seed.groups.find((g) => g.name === 'Household');
const personal = seed.groups.find((g) => g.name === 'Anna personal');
const inquiry = (email, description = 'The chart is empty.\n\nSince today.') => ({ name: 'Ben', email, description });

test('a support inquiry is accepted, checked field by field and limited to three per window', async () => {
  const ben = api(server.origin, (await signIn(server.origin, BEN)).body.access_token);
  // Refused inquiries do not count: they go first, so that the window holds only the four below.
  const bad = [
    [{ email: BEN, description: 'Long enough text' }, ['invalid_name']],
    [{ name: 'Ben', description: 'Long enough text' }, ['invalid_email']],
    [inquiry(ANNA), ['invalid_email']],
    [inquiry(BEN, inquiryBody('Hi', 'yo')), ['invalid_description']],
    [{ name: 'Ben' }, ['invalid_email', 'invalid_description']],
  ];
  for (const [body, codes] of bad) {
    const r = await ben('POST', '/support/inquiry', body);
    assert.equal(r.status, 400, JSON.stringify(body));
    assert.ok(Array.isArray(r.body));
    assert.deepEqual(r.body.map((f) => f.errorCode), codes);
  }

  assert.equal((await ben('POST', '/support/inquiry', inquiry(BEN))).status, 204);
  assert.equal((await ben('POST', '/support/inquiry', inquiry(BEN.toUpperCase()))).status, 204);
  assert.equal((await ben('POST', '/support/inquiry', inquiry(BEN))).status, 204);
  const limited = await ben('POST', '/support/inquiry', inquiry(BEN));
  assert.equal(limited.status, 429);
  assert.equal(limited.body.error, 'rate_limited');
  // Another user has a window of its own.
  const clara = api(server.origin, (await signIn(server.origin, CLARA)).body.access_token);
  assert.equal((await clara('POST', '/support/inquiry', inquiry(CLARA))).status, 204);
  // Once the window has passed, Ben may write again.
  await new Promise((resolve) => setTimeout(resolve, SUPPORT_WINDOW_MS + 50));
  assert.equal((await ben('POST', '/support/inquiry', inquiry(BEN))).status, 204);
});

test('a support inquiry needs 10 characters of the description the app builds, its two line breaks included', async (t) => {
  const own = await start({ supportWindowMs: 0 }); // as many inquiries as the rows send
  t.after(() => own.close());
  const ben = api(own.origin, (await signIn(own.origin, BEN)).body.access_token);
  // [subject, message, the characters of the description, accepted]
  const rows = [
    ['Hi', 'yoyo', 8, false],
    ['Receipts', '', 10, true],
    ['Lost', 'scan', 10, true],
    ['👍🏽👍🏽', 'abcd', 8, false], // 10 code points
    ['Receipts!', '\n', 11, true], // the message trims to nothing
  ];
  for (const [subject, message, length, accepted] of rows) {
    const description = inquiryBody(subject, message);
    const what = `${JSON.stringify(description)}, ${length} characters`;
    assert.equal([...new Intl.Segmenter('en').segment(description)].length, length, what);
    const r = await ben('POST', '/support/inquiry', inquiry(BEN, description));
    if (accepted) {
      assert.equal(r.status, 204, `${what}: ${r.text}`);
    } else {
      assert.equal(r.status, 400, what);
      assert.deepEqual(r.body, [{ errorCode: 'invalid_description', errorMessage: 'Tell us a little more: at least 10 characters.' }], what);
    }
  }
});

test('deleting an account removes its events and lone groups and passes its groups on', async () => {
  const own = await start();
  try {
    const anna = demoUser(ANNA);
    const tokens = (await signIn(own.origin, ANNA)).body;
    const call = api(own.origin, tokens.access_token);
    const benCall = api(own.origin, (await signIn(own.origin, BEN)).body.access_token);
    const before = (await benCall('GET', `/groups/${home.id}/transactions/count`)).body;
    // The ones Ben saw: her hidden events were never in his count.
    const annasInHome = seed.events.filter((e) => e.groupId === home.id && e.userId === anna.id && !e.isHidden).length;
    assert.ok(annasInHome > 0);

    assert.equal((await call('DELETE', '/users/me')).status, 204);

    const s = own.store.state;
    assert.equal(s.events.filter((e) => e.userId === anna.id).length, 0);
    assert.equal((await benCall('GET', `/groups/${home.id}/transactions/count`)).body, before - annasInHome);
    // Ben joined Household before Clara: he becomes its admin.
    const members = (await benCall('GET', `/groups/${home.id}/users`)).body;
    assert.deepEqual(members.map((m) => [m.user.email, m.role]).sort(), [[BEN, 'admin'], [CLARA, 'observer']]);
    // Anna's personal group had no other member.
    assert.equal(own.store.group(personal.id), undefined);
    assert.equal(s.accounts.filter((a) => a.groupId === personal.id).length, 0);
    assert.equal(s.tags.filter((t) => t.groupId === personal.id).length, 0);

    assert.equal((await call('GET', '/users/me')).status, 401);
    const refreshed = await tokenRequest(own.origin, {
      grant_type: 'refresh_token', client_id: deployment.clientID, refresh_token: tokens.refresh_token,
    });
    assert.equal(refreshed.status, 400);
    assert.equal(refreshed.body.error, 'invalid_grant');
  } finally {
    await own.close();
  }
});

// Nobody unsigned makes the service store anything: the sign-in page is the realm's own until a
// credential passes, so no flood of it can push a member's sign-in out; a proof of passed
// credentials signs in only the request it was earned for; and every other route of the identity
// provider, asked by anyone, stores nothing either.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import {
  start, signIn, follow, authorizeURL, tokenRequest, api, Jar, ANNA, BEN, seed, deployment, REDIRECT_URI, REALM_PATH,
} from './helpers.js';
import { SignInProofs, PROOF_COOKIE, queryOf } from '../src/signInProof.js';

const form = (fields) => ({
  method: 'POST', headers: { 'content-type': 'application/x-www-form-urlencoded' }, body: new URLSearchParams(fields).toString(),
});
const actionOf = (body, origin) => new URL(/action="([^"]+)"/.exec(body)[1].replace(/&amp;/g, '&'), origin).href;

// A member's sign-in as a browser makes it, a step at a time: the page shown first (`page`), the
// form posted later (`post(password)`), the code then exchanged (`tokens()`).
async function pageShown(origin, state = 'member') {
  const jar = new Jar();
  const challenge = 'm'.repeat(43);
  const shown = await follow(authorizeURL(origin, { challenge, state }), jar);
  assert.equal(shown.res?.status, 200, 'the page is shown');
  return {
    jar,
    async post(password = seed.demoPassword, email = ANNA) {
      return follow(actionOf(shown.body, origin), jar, form({ email, password }));
    },
  };
}

const identityKeys = (server) => Object.keys(server.store.state.identity).sort();
// The query of the app's authorisation request (`?…`).
const APP_QUERY = new URL(authorizeURL('http://127.0.0.1', { challenge: 'x'.repeat(43), state: 's' })).search;

// The floods of the sign-in page, by the requests each sends: [kind, one request of it].
const PAGE_FLOODS = [
  ['bare page GETs', async (origin, i) => {
    const r = await fetch(authorizeURL(origin, { challenge: 'f'.repeat(43), state: `flood${i}` }), { redirect: 'manual' });
    await r.arrayBuffer();
  }],
  ['GETs that follow every redirect with their cookies and fetch the page', async (origin, i) => {
    const reached = await follow(authorizeURL(origin, { challenge: 'f'.repeat(43), state: `flood${i}` }), new Jar());
    assert.match(reached.body ?? '', /<form method="post"/u, 'the flood reaches the form');
  }],
];

describe('a flood of the sign-in page past the bound of pending sign-ins', () => {
  const BOUND = 3;
  let server;
  before(async () => {
    server = await start();
    server.identity.maxInteractions = BOUND;
  });
  after(() => server.close());

  for (const [kind, request] of PAGE_FLOODS) {
    test(`${kind}: stores nothing, and a member whose page was shown before it signs in`, async () => {
      const member = await pageShown(server.origin);
      const before = identityKeys(server);
      for (let i = 0; i < 4 * BOUND; i += 1) await request(server.origin, i);
      assert.deepEqual(identityKeys(server), before, 'the flood stored nothing');
      const done = await member.post();
      assert.ok(done.callback, `signed in: ${done.res?.status} ${done.body?.slice(0, 200)}`);
      assert.equal(server.identity.interactions.size, 0, 'the pending sign-in lived until the callback');
    });
  }
});

test('a wrong password gets the form again and stores nothing; the right one then signs in', async () => {
  const server = await start();
  try {
    const member = await pageShown(server.origin);
    const before = identityKeys(server);
    const wrong = await member.post('wrong');
    assert.equal(wrong.res.status, 401);
    assert.match(wrong.body, /Unknown e-mail address or wrong password\./u);
    assert.match(wrong.body, new RegExp(`value="${ANNA}"`, 'u'), 'the e-mail address kept');
    assert.deepEqual(identityKeys(server), before);
    assert.equal(member.jar.cookies.has(PROOF_COOKIE), false, 'no proof for a wrong password');
    const again = await follow(actionOf(wrong.body, server.origin), member.jar, form({ email: ANNA, password: seed.demoPassword }));
    assert.ok(again.callback, 'the form shown again signs in');
    assert.equal(again.callback.searchParams.get('state'), 'member');
  } finally {
    await server.close();
  }
});

test('a proof signs in only the request it was earned for, unexpired and untouched', async () => {
  const server = await start();
  try {
    const earnedFor = new URL(authorizeURL(server.origin, { challenge: 'm'.repeat(43), state: 'member' }));
    // The form posted by hand: the proof and its redirect, not followed.
    const shown = await follow(earnedFor.href, new Jar());
    const posted = await fetch(actionOf(shown.body, server.origin), { ...form({ email: ANNA, password: seed.demoPassword }), redirect: 'manual' });
    assert.equal(posted.status, 303);
    const again = new URL(posted.headers.get('location'), server.origin);
    assert.equal(again.pathname, earnedFor.pathname, 'the same address again');
    assert.deepEqual([...again.searchParams].sort(), [...earnedFor.searchParams].sort(), 'with the same query');
    const cookie = posted.headers.get('set-cookie');
    assert.match(cookie, /HttpOnly/u);
    assert.match(cookie, /Max-Age=(\d+)/u);
    assert.ok(Number(/Max-Age=(\d+)/u.exec(cookie)[1]) <= 120, 'short-lived');
    const proof = cookie.split(';')[0];
    const before = identityKeys(server);
    // [what, the request, the cookie it carries]
    const refused = [
      ['another request (its own state)', authorizeURL(server.origin, { challenge: 'm'.repeat(43), state: 'other' }), proof],
      ['another request (its own challenge)', authorizeURL(server.origin, { challenge: 'o'.repeat(43), state: 'member' }), proof],
      ['a proof with its account changed', earnedFor.href, proof.replace(/=[^.]+\./u, `=${Buffer.from(seed.users.find((u) => u.email === BEN).id).toString('base64url')}.`)],
      ['a proof with its expiry moved', earnedFor.href, proof.replace(/\.(\d+)\./u, (_, t) => `.${Number(t) + 3600}.`)],
    ];
    for (const [what, url, carried] of refused) {
      const r = await fetch(url, { redirect: 'manual', headers: { cookie: carried } });
      assert.equal(r.status, 200, `${what}: the form, not the provider`);
      assert.match(await r.text(), /<form method="post"/u, what);
    }
    assert.deepEqual(identityKeys(server), before, 'nothing stored');
    const r = await fetch(earnedFor.href, { redirect: 'manual', headers: { cookie: proof } });
    assert.equal(r.status, 303, 'the request it was earned for goes to the provider');
    assert.match(r.headers.get('location'), /\/interaction\//u);
  } finally {
    await server.close();
  }
});

test('a proof read back: every part of it counts, and it ends when its time does', () => {
  let now = Date.UTC(2026, 2, 1);
  const proofs = new SignInProofs({ path: REALM_PATH, redirectUri: REDIRECT_URI, now: () => now });
  const query = queryOf(new URL(authorizeURL('http://x', { challenge: 'c'.repeat(43), state: 's' })).search.slice(1));
  const hash = proofs.requestHash(query);
  const value = (header) => header.split(';')[0].slice(PROOF_COOKIE.length + 1);
  const given = value(proofs.cookie('user-1', 'password', hash));
  const read = (v, h = hash) => proofs.read({ headers: { cookie: `other=1; ${PROOF_COOKIE}=${v}` } }, h);
  assert.deepEqual(read(given), { accountId: 'user-1', how: 'password' });
  // The provider's parameters name the redirect the query left out: the same request.
  const { redirect_uri: _, ...withoutRedirect } = query;
  assert.equal(proofs.requestHash(withoutRedirect), hash);
  const parts = given.split('.');
  const changed = (i, to) => parts.map((p, k) => (k === i ? to : p)).join('.');
  // [what, the cookie's value]
  const cases = [
    ['another account', changed(0, Buffer.from('user-2').toString('base64url'))],
    ['another way of proof', changed(1, 'hint')],
    ['a later expiry', changed(2, String(Number(parts[2]) + 60))],
    ['another signature', changed(3, `${parts[3].slice(0, -1)}${parts[3].endsWith('A') ? 'B' : 'A'}`)],
    ['no signature', parts.slice(0, 3).join('.')],
    ['nothing', ''],
  ];
  for (const [what, v] of cases) assert.equal(read(v), undefined, what);
  assert.equal(read(given, proofs.requestHash({ ...query, state: 't' })), undefined, 'another request');
  assert.equal(new SignInProofs({ path: REALM_PATH, redirectUri: REDIRECT_URI, now: () => now }).read({ headers: { cookie: `${PROOF_COOKIE}=${given}` } }, hash),
    undefined, 'another start of the service (its own key)');
  now += 119_000;
  assert.ok(read(given), 'still within its time');
  now += 1_000;
  assert.equal(read(given), undefined, 'at its end');
});

test('a signed-in browser signs in again without the form, and asked to sign in again, on the form of its pending sign-in', async () => {
  const server = await start();
  try {
    const browser = new Jar();
    assert.equal((await signIn(server.origin, ANNA, { jar: browser })).status, 200);
    // The same browser, another sign-in of the app: the provider's session answers at once.
    const again = await follow(authorizeURL(server.origin, { challenge: 'n'.repeat(43), state: 'again' }), browser);
    assert.ok(again.callback, 'straight to the callback');
    // prompt=login asks a signed-in browser for its credentials on the pending sign-in's form.
    const asked = await follow(authorizeURL(server.origin, { challenge: 'n'.repeat(43), state: 'login', prompt: 'login' }), browser);
    assert.equal(asked.res.status, 200);
    assert.match(actionOf(asked.body, server.origin), /\/interaction\/[^/]+\/login$/u);
    const done = await follow(actionOf(asked.body, server.origin), browser, form({ email: ANNA, password: seed.demoPassword }));
    assert.equal(done.callback?.searchParams.get('state'), 'login');
  } finally {
    await server.close();
  }
});

// The routes of the identity provider, asked by anyone with no cookie: [what, method, path, body
// (for a POST), the status it is refused with if it is one].
const UNSIGNED = [
  ['the sign-in page', 'GET', null],
  ['the sign-in page, asked for its head', 'HEAD', null],
  ['the sign-in page with a hint naming nobody', 'GET', 'hint'],
  ["the sign-in page with a demo provider's hint (its proof, not followed)", 'GET', 'google'],
  ['the authorisation route by form', 'POST', '/protocol/openid-connect/auth', `client_id=${deployment.clientID}&response_type=code&code_challenge=${'x'.repeat(43)}&code_challenge_method=S256&scope=openid&redirect_uri=${encodeURIComponent(REDIRECT_URI)}`],
  ['the sign-in form, wrong', 'POST', 'form', `email=${ANNA}&password=wrong`],
  ['the sign-in form by GET', 'GET', '/sign-in'],
  ['the logout page', 'GET', '/protocol/openid-connect/logout'],
  ['the logout page with a hint and a redirect', 'GET', `/protocol/openid-connect/logout?client_id=${deployment.clientID}&post_logout_redirect_uri=${encodeURIComponent(REDIRECT_URI)}`],
  ['the logout route by HEAD, PUT and DELETE', ['HEAD', 'PUT', 'DELETE'], '/protocol/openid-connect/logout'],
  ['a sign-out without a refresh token', 'POST', '/protocol/openid-connect/logout', `client_id=${deployment.clientID}`],
  ['the logout confirmation', 'POST', '/protocol/openid-connect/logout/confirm', 'xsrf=x&logout=yes'],
  ['the logout success page', 'GET', '/protocol/openid-connect/logout/success'],
  ['a pushed authorisation request', 'POST', '/request', `client_id=${deployment.clientID}&response_type=code&code_challenge=${'x'.repeat(43)}&code_challenge_method=S256&scope=openid&redirect_uri=${encodeURIComponent(REDIRECT_URI)}`],
  ['a resumed sign-in', 'GET', '/protocol/openid-connect/auth/abcDEF123'],
  ['a pending sign-in\'s page', 'GET', '/interaction/abcDEF123'],
  ['the token route', 'POST', '/protocol/openid-connect/token', `grant_type=authorization_code&client_id=${deployment.clientID}&code=x&code_verifier=${'x'.repeat(43)}&redirect_uri=${encodeURIComponent(REDIRECT_URI)}`],
  ['a revocation', 'POST', '/protocol/openid-connect/revoke', `client_id=${deployment.clientID}&token=x`],
  ['the user info', 'GET', '/protocol/openid-connect/userinfo'],
  ['the keys', 'GET', '/protocol/openid-connect/certs'],
  ['discovery', 'GET', '/.well-known/openid-configuration'],
  // Other spellings of the sign-in and logout routes, which the provider's router would take.
  ...['/protocol/openid-connect/auth/', '/protocol/openid-connect/Auth', '/protocol/openid-connect/AUTH/'].map((path) => [
    `the sign-in route spelled ${path}`, ['GET', 'HEAD', 'POST'], `${path}${APP_QUERY}`, APP_QUERY.slice(1), 404,
  ]),
  ...['/protocol/openid-connect/logout/', '/protocol/openid-connect/Logout', '/protocol/openid-connect/LOGOUT/', '/PROTOCOL/openid-connect/logout'].map((path) => [
    `the logout route spelled ${path}`, ['GET', 'HEAD', 'POST'], path, `client_id=${deployment.clientID}`, 404,
  ]),
  ['the logout route with a raw "#" in its path', 'GET', { raw: '/protocol/openid-connect/logout#' }, undefined, 404],
];

// A request sent as its bytes are written (a raw "#" stays in the path): its status.
async function rawStatus(port, method, target) {
  const socket = net.connect(port, '127.0.0.1');
  let got = '';
  socket.on('data', (d) => { got += d; });
  const closed = new Promise((resolve) => { socket.on('close', resolve); });
  socket.write(`${method} ${target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`);
  await closed;
  return Number(/^HTTP\/1\.1 (\d{3})/.exec(got)?.[1]);
}

test('no route of the identity provider stores anything for a request nobody signed, many times over', async () => {
  const server = await start();
  try {
    await signIn(server.origin, ANNA); // a member's records, which stay as they are
    const before = identityKeys(server);
    let commits = 0;
    const commit = server.store.commit.bind(server.store);
    server.store.commit = () => { commits += 1; return commit(); };
    const page = authorizeURL(server.origin, { challenge: 'x'.repeat(43), state: 's' });
    for (const [what, methods, where, given, refused] of UNSIGNED) {
      for (const method of [methods].flat()) {
        const body = ['GET', 'HEAD'].includes(method) ? undefined : given;
        let url;
        if (where === null) url = page;
        else if (where === 'hint') url = authorizeURL(server.origin, { challenge: 'x'.repeat(43), state: 's', hint: 'nobody' });
        else if (where === 'google') url = authorizeURL(server.origin, { challenge: 'x'.repeat(43), state: 's', hint: 'google' });
        else if (where === 'form') url = `${server.issuer}/sign-in${new URL(page).search}`;
        else if (where.raw === undefined) url = `${server.issuer}${where}`;
        for (let i = 0; i < 5; i += 1) {
          let status;
          if (url === undefined) {
            status = await rawStatus(server.port, method, `${REALM_PATH}${where.raw}`);
          } else {
            const r = await fetch(url, {
              method, redirect: 'manual', body, headers: body ? { 'content-type': 'application/x-www-form-urlencoded' } : {},
            });
            await r.arrayBuffer();
            status = r.status;
          }
          assert.ok(status < 500, `${what} (${method}): ${status}`);
          if (refused) assert.equal(status, refused, `${what} (${method})`);
        }
        assert.deepEqual(identityKeys(server), before, `${what} (${method}) stored nothing`);
      }
    }
    assert.equal(commits, 0, 'and waited for no write');
  } finally {
    await server.close();
  }
});

test('the logout route answers every method but POST 405, naming POST; discovery keeps it, and a sign-out by POST works', async () => {
  const server = await start();
  try {
    for (const method of ['GET', 'HEAD', 'PUT', 'DELETE', 'PATCH']) {
      const r = await fetch(`${server.issuer}/protocol/openid-connect/logout`, { method });
      assert.equal(r.status, 405, method);
      assert.equal(r.headers.get('allow'), 'POST', method);
    }
    const discovery = await (await fetch(`${server.issuer}/.well-known/openid-configuration`)).json();
    assert.equal(discovery.end_session_endpoint, `${server.issuer}/protocol/openid-connect/logout`);
    assert.equal(discovery.pushed_authorization_request_endpoint, undefined, 'no pushed authorisation requests');
    const tokens = (await signIn(server.origin, ANNA)).body;
    const out = await fetch(`${server.issuer}/protocol/openid-connect/logout`, form({ client_id: deployment.clientID, refresh_token: tokens.refresh_token }));
    assert.equal(out.status, 204);
    const refreshed = await tokenRequest(server.origin, { grant_type: 'refresh_token', client_id: deployment.clientID, refresh_token: tokens.refresh_token });
    assert.equal(refreshed.status, 400);
    assert.equal((await api(server.origin, tokens.access_token)('GET', '/users/me')).status, 401);
  } finally {
    await server.close();
  }
});

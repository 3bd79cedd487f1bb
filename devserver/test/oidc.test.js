import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import {
  start, signIn, api, tokenRequest, authorizeURL, deployment, ANNA, BEN, CLARA, REDIRECT_URI,
} from './helpers.js';

let server;
before(async () => { server = await start(); });
after(async () => { await server.close(); });

const refresh = (refreshToken) => tokenRequest(server.origin, { grant_type: 'refresh_token', client_id: deployment.clientID, refresh_token: refreshToken });

test('discovery names the realm routes the app uses', async () => {
  const res = await fetch(`${server.issuer}/.well-known/openid-configuration`);
  const d = await res.json();
  assert.equal(d.issuer, server.issuer);
  assert.equal(d.authorization_endpoint, `${server.issuer}/protocol/openid-connect/auth`);
  assert.equal(d.token_endpoint, `${server.issuer}/protocol/openid-connect/token`);
  assert.equal(d.end_session_endpoint, `${server.issuer}/protocol/openid-connect/logout`);
  assert.deepEqual(d.code_challenge_methods_supported, ['S256']);
  assert.ok(d.scopes_supported.includes(deployment.apiScope));
});

test('authorisation code with PKCE signs in, and the token opens the API', async () => {
  const signedIn = await signIn(server.origin, ANNA);
  assert.equal(signedIn.status, 200);
  const t = signedIn.body;
  assert.equal(t.token_type, 'Bearer');
  assert.ok(Number.isInteger(t.expires_in) && t.expires_in > 0);
  assert.ok(t.access_token && t.refresh_token);
  assert.equal(signedIn.callback.searchParams.get('state'), signedIn.state);
  const me = await api(server.origin, t.access_token)('GET', '/users/me');
  assert.equal(me.status, 200);
  assert.equal(me.body.email, ANNA);
});

test('a provider hint signs in as that provider\'s demo user without the form', async () => {
  const signedIn = await signIn(server.origin, '', { hint: 'apple' });
  const me = await api(server.origin, signedIn.body.access_token)('GET', '/users/me');
  assert.equal(me.body.email, BEN);
});

test('a wrong password is refused on the sign-in page', async () => {
  await assert.rejects(signIn(server.origin, ANNA, { password: 'wrong' }), /did not finish: 401/);
});

test('PKCE S256 is required', async () => {
  const verifier = randomBytes(64).toString('base64url');
  const challenge = createHash('sha256').update(verifier).digest('base64url');
  for (const url of [
    authorizeURL(server.origin, { state: 'x' }),
    authorizeURL(server.origin, { state: 'x', challenge: verifier, method: 'plain' }),
  ]) {
    const res = await fetch(url, { redirect: 'manual' });
    const location = new URL(res.headers.get('location'));
    assert.equal(`${location.protocol}//${location.host}${location.pathname}`, REDIRECT_URI);
    assert.equal(location.searchParams.get('error'), 'invalid_request');
    assert.equal(location.searchParams.get('code'), null);
  }
  // A code obtained with one challenge cannot be redeemed with another verifier.
  const wrong = await signIn(server.origin, ANNA, { exchangeVerifier: verifier });
  assert.equal(wrong.status, 400);
  assert.equal(wrong.body.error, 'invalid_grant');
  assert.equal(challenge.length, 43);
});

test('refresh rotates the refresh token; the used one is then refused', async () => {
  const first = (await signIn(server.origin, ANNA)).body;
  const second = await refresh(first.refresh_token);
  assert.equal(second.status, 200);
  assert.ok(second.body.access_token && second.body.refresh_token);
  assert.notEqual(second.body.refresh_token, first.refresh_token);
  assert.equal((await api(server.origin, second.body.access_token)('GET', '/users/me')).status, 200);
  const third = await refresh(second.body.refresh_token);
  assert.equal(third.status, 200);
  const replay = await refresh(first.refresh_token);
  assert.equal(replay.status, 400);
  assert.equal(replay.body.error, 'invalid_grant');
});

test('logout with client id and refresh token revokes the grant', async () => {
  const t = (await signIn(server.origin, ANNA)).body;
  const res = await fetch(`${server.issuer}/protocol/openid-connect/logout`, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ client_id: deployment.clientID, refresh_token: t.refresh_token }).toString(),
  });
  assert.ok(res.status >= 200 && res.status < 300);
  const after = await refresh(t.refresh_token);
  assert.equal(after.status, 400);
  assert.equal(after.body.error, 'invalid_grant');
  assert.equal((await api(server.origin, t.access_token)('GET', '/users/me')).status, 401);
});

test('a short access-token lifetime can be set', async () => {
  const short = await start({ accessTokenTtl: 7 });
  try {
    const t = (await signIn(short.origin, ANNA)).body;
    assert.equal(t.expires_in, 7);
  } finally {
    await short.close();
  }
});

test('a deleted account can no longer use its token or sign in', async () => {
  const t = (await signIn(server.origin, CLARA)).body;
  const call = api(server.origin, t.access_token);
  assert.equal((await call('DELETE', '/users/me')).status, 204);
  assert.equal((await call('GET', '/users/me')).status, 401);
  assert.equal((await refresh(t.refresh_token)).status, 400);
  await assert.rejects(signIn(server.origin, CLARA), /did not finish: 401/);
});

test('a malformed interaction id answers 400 and logs one line without the id or a stack', async () => {
  const lines = [];
  const logged = await start({ log: (line) => lines.push(line) });
  try {
    const ids = ['%E0%A4%A', '%', '%ZZ', '%0D%0Ainjected', 'a%2Fb', 'x'.repeat(300)];
    for (const id of ids) {
      for (const [method, suffix] of [['GET', ''], ['POST', '/login']]) {
        const before = lines.length;
        const res = await fetch(`${logged.issuer}/interaction/${id}${suffix}`, {
          method, headers: { 'content-type': 'application/x-www-form-urlencoded' }, body: method === 'POST' ? 'email=a&password=b' : undefined,
        });
        assert.equal(res.status, 400, `${method} ${id}`);
        assert.match(await res.text(), /Sign-in expired/);
        const added = lines.slice(before);
        assert.equal(added.length, 1, `${method} ${id}: ${added.join(' | ')}`);
        assert.ok(!/[\r\n]/.test(added[0]) && !/\bat /.test(added[0]), added[0]);
        assert.ok(!added[0].includes('injected') && !added[0].includes(id), added[0]);
      }
    }
    // A well-formed id without its sign-in cookie stays a quiet 400.
    const before = lines.length;
    assert.equal((await fetch(`${logged.issuer}/interaction/abcDEF123_-`)).status, 400);
    assert.equal(lines.length, before);
  } finally {
    await logged.close();
  }
});

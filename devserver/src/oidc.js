// The identity provider: oidc-provider mounted under the realm path, with one public
// client (PKCE S256 only), refresh tokens with rotation, and a plain sign-in page for
// the demo users of the store.
import { generateKeyPairSync, randomBytes, timingSafeEqual, createHash } from 'node:crypto';
import Provider from 'oidc-provider';
import { readForm, sendJSON, sendEmpty, escapeHtml } from './http.js';

const REDIRECT_URI = 'pennafor2://auth/callback';
const ROUTES = {
  authorization: '/protocol/openid-connect/auth',
  token: '/protocol/openid-connect/token',
  end_session: '/protocol/openid-connect/logout',
  userinfo: '/protocol/openid-connect/userinfo',
  jwks: '/protocol/openid-connect/certs',
  revocation: '/protocol/openid-connect/revoke',
};

function signingKey() {
  const { privateKey } = generateKeyPairSync('rsa', { modulusLength: 2048 });
  return { ...privateKey.export({ format: 'jwk' }), use: 'sig', alg: 'RS256', kid: randomBytes(8).toString('hex') };
}

// Compares two passwords without leaking where they differ.
function samePassword(given, expected) {
  const a = createHash('sha256').update(String(given)).digest();
  const b = createHash('sha256').update(String(expected)).digest();
  return timingSafeEqual(a, b);
}

// `identity`: the provider's records (adapter.js IdentityRecords).
export function createIdentityProvider({
  issuer, realmPath, deployment, store, identity, accessTokenTtl, log = () => {},
}) {
  const allScopes = ['openid', 'profile', 'email', 'offline_access', deployment.apiScope];

  const provider = new Provider(issuer, {
    adapter: identity.adapter(),
    clients: [{
      client_id: deployment.clientID,
      application_type: 'native',
      token_endpoint_auth_method: 'none',
      redirect_uris: [REDIRECT_URI],
      grant_types: ['authorization_code', 'refresh_token'],
      response_types: ['code'],
    }],
    scopes: allScopes,
    claims: { openid: ['sub'], email: ['email', 'email_verified'], profile: ['name'] },
    extraParams: ['kc_idp_hint'],
    routes: ROUTES,
    pkce: { required: () => true, methods: ['S256'] },
    jwks: { keys: [signingKey()] },
    cookies: { keys: [randomBytes(32).toString('hex')] },
    features: {
      devInteractions: { enabled: false },
      revocation: { enabled: true },
      rpInitiatedLogout: { enabled: true },
    },
    ttl: {
      AccessToken: accessTokenTtl,
      AuthorizationCode: 120,
      IdToken: 3600,
      Interaction: 3600,
      Session: 14 * 24 * 3600,
      Grant: 30 * 24 * 3600,
      RefreshToken: 30 * 24 * 3600,
    },
    rotateRefreshToken: true,
    // The client asks for offline access without prompting for consent; it is a
    // first-party client, so it always gets a refresh token that outlives the browser session.
    issueRefreshToken: async (ctx, client) => client.grantTypeAllowed('refresh_token'),
    expiresWithSession: async () => false,
    interactions: {
      url: (ctx, interaction) => `${realmPath}/interaction/${interaction.uid}`,
    },
    // First-party client: consent is implicit, every supported scope is granted.
    loadExistingGrant: async (ctx) => {
      const { client, session } = ctx.oidc;
      const grantId = ctx.oidc.result?.consent?.grantId || session.grantIdFor(client.clientId);
      let grant = grantId ? await ctx.oidc.provider.Grant.find(grantId) : undefined;
      if (grant && grant.accountId !== session.accountId) grant = undefined;
      if (!grant) {
        grant = new ctx.oidc.provider.Grant({ clientId: client.clientId, accountId: session.accountId });
      }
      grant.addOIDCScope(allScopes.join(' '));
      await grant.save();
      return grant;
    },
    findAccount: async (ctx, sub) => {
      const user = store.userById(sub);
      if (!user) return undefined;
      return {
        accountId: sub,
        claims: async () => ({ sub, email: user.email, email_verified: true, name: user.name }),
      };
    },
    renderError: async (ctx, out) => {
      ctx.type = 'html';
      ctx.body = page('Sign-in problem', `<p>${escapeHtml(out.error_description || out.error)}</p>`);
    },
  });

  // The app's redirect uses the private-use scheme "pennafor2", which has no dot in it;
  // the library would otherwise insist on a reverse-domain scheme for native clients.
  const originalInvalidate = provider.Client.Schema.prototype.invalidate;
  provider.Client.Schema.prototype.invalidate = function invalidate(message, code) {
    if (typeof message === 'string' && message.includes('reverse domain name based scheme')) return;
    originalInvalidate.call(this, message, code);
  };

  // A request that changed sign-in records (a pending sign-in's aside) is answered once they are
  // stored. When they cannot be, it is answered as the service's error and nothing of it is kept:
  // the failed write takes the records back (store.js), so a refresh token spent by a refresh
  // answered so stays usable, and a sign-out answered so has not happened.
  provider.use(async (ctx, next) => {
    const before = identity.changes;
    await next();
    if (identity.changes === before) return;
    try {
      await store.commit();
    } catch (err) {
      log(`sign-in records could not be stored: ${err?.message || err}`);
      notStored(ctx);
    }
  });

  return provider;
}

const NOT_STORED = 'The service could not store this sign-in change, so nothing was changed. Try again later.';

// The answer of a provider request whose records could not be stored: JSON where the app calls
// (token, revocation), a page where a browser does.
function notStored(ctx) {
  ctx.remove('Location');
  ctx.status = 500;
  if ([ROUTES.token, ROUTES.revocation].includes(ctx.path)) {
    ctx.body = { error: 'server_error', error_description: NOT_STORED };
  } else {
    ctx.type = 'html';
    ctx.body = page('Sign-in problem', `<p>${escapeHtml(NOT_STORED)}</p>`);
  }
}

function page(title, body) {
  return `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>${escapeHtml(title)}</title>
<style>body{font-family:sans-serif;max-width:26rem;margin:4rem auto;padding:0 1rem}
label{display:block;margin:.8rem 0 .2rem}input{width:100%;padding:.4rem;box-sizing:border-box}
button{margin-top:1rem;padding:.5rem 1.2rem}.error{color:#b00020}</style></head>
<body><h1>Pennafor\u00b2</h1>${body}</body></html>`;
}

function loginPage(uid, realmPath, { email = '', error = '' } = {}) {
  const action = `${realmPath}/interaction/${encodeURIComponent(uid)}/login`;
  return page('Sign in', `<h2>Sign in</h2>
${error ? `<p class="error">${escapeHtml(error)}</p>` : ''}
<form method="post" action="${escapeHtml(action)}" autocomplete="off">
<label for="email">E-mail</label><input id="email" name="email" type="email" value="${escapeHtml(email)}" required autofocus>
<label for="password">Password</label><input id="password" name="password" type="password" required>
<button type="submit">Sign in</button></form>`);
}

// Handles the realm's own routes (sign-in page, logout form); returns false for
// everything the provider itself answers. `bodies`: what every request body holds (intake.js),
// whose bound a form's bytes count against; `bodyOptions` (its pause and time) as for readBody.
export function createRealmRoutes({
  provider, realmPath, deployment, store, log = () => {}, bodies, bodyOptions = {},
}) {
  async function formOf(req) {
    const room = bodies?.unsigned();
    try {
      return await readForm(req, { ...bodyOptions, room });
    } finally {
      room?.close();
    }
  }

  async function finishLogin(req, res, user) {
    await provider.interactionFinished(req, res, { login: { accountId: user.id } }, { mergeWithLastSubmission: false });
  }

  function expired(res) {
    res.writeHead(400, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(page('Sign-in expired', '<p>This sign-in has expired. Start it again from the app.</p>'));
  }

  async function interaction(req, res, uid, sub) {
    let details;
    try {
      details = await provider.interactionDetails(req, res);
    } catch {
      expired(res);
      return;
    }
    if (details.uid !== uid) {
      expired(res);
      return;
    }
    if (details.prompt.name !== 'login') {
      // Consent is implicit for the app; the grant is made by loadExistingGrant.
      await provider.interactionFinished(req, res, { consent: {} }, { mergeWithLastSubmission: true });
      return;
    }
    if (req.method === 'GET' && !sub) {
      const hint = details.params.kc_idp_hint;
      if (hint) {
        const user = store.userForIdentityProvider(String(hint));
        if (user) {
          await finishLogin(req, res, user);
          return;
        }
      }
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
      res.end(loginPage(uid, realmPath));
      return;
    }
    if (req.method === 'POST' && sub === 'login') {
      const form = await formOf(req);
      const email = String(form.get('email') ?? '').trim();
      const password = String(form.get('password') ?? '');
      const user = store.userByEmail(email);
      if (!user || !samePassword(password, store.demoPassword)) {
        res.writeHead(401, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
        res.end(loginPage(uid, realmPath, { email, error: 'Unknown e-mail address or wrong password.' }));
        return;
      }
      await finishLogin(req, res, user);
      return;
    }
    res.writeHead(405, { Allow: 'GET, POST' });
    res.end();
  }

  // The app's sign-out posts client_id and refresh_token; the grant behind that
  // refresh token is revoked with every token issued from it.
  async function logout(req, res) {
    const form = await formOf(req);
    const clientId = form.get('client_id');
    const value = form.get('refresh_token');
    if (clientId !== deployment.clientID || !value) {
      sendJSON(res, 400, { error: 'invalid_request', error_description: 'client_id and refresh_token are required' });
      return;
    }
    const token = await provider.RefreshToken.find(value, { ignoreExpiration: true });
    if (!token || token.clientId !== clientId) {
      sendJSON(res, 400, { error: 'invalid_grant', error_description: 'unknown refresh token' });
      return;
    }
    await revokeGrant(provider, token.grantId);
    // Answered once the sign-out is stored; when it cannot be, it has not happened.
    try {
      await store.commit();
    } catch (err) {
      log(`sign-in records could not be stored: ${err?.message || err}`);
      sendJSON(res, 500, { error: 'server_error', error_description: NOT_STORED });
      return;
    }
    sendEmpty(res, 204);
  }

  return async function handle(req, res, rest) {
    const m = /^\/interaction\/([^/]+)(?:\/(login))?$/.exec(rest);
    if (m) {
      const uid = interactionId(m[1]);
      if (!uid) {
        // Whatever the path holds stays out of the log: it is outside input.
        log('sign-in: a malformed interaction id was refused');
        expired(res);
        return true;
      }
      await interaction(req, res, uid, m[2]);
      return true;
    }
    if (rest === ROUTES.end_session && req.method === 'POST') {
      await logout(req, res);
      return true;
    }
    return false;
  };
}

// The provider's interaction ids are short url-safe tokens; anything else names no sign-in.
function interactionId(encoded) {
  let uid;
  try { uid = decodeURIComponent(encoded); } catch { return undefined; }
  return /^[A-Za-z0-9_-]{1,64}$/.test(uid) ? uid : undefined;
}

export async function revokeGrant(provider, grantId) {
  if (!grantId) return;
  await Promise.all([
    provider.AccessToken.revokeByGrantId(grantId),
    provider.RefreshToken.revokeByGrantId(grantId),
    provider.AuthorizationCode.revokeByGrantId(grantId),
  ]);
  const grant = await provider.Grant.find(grantId);
  if (grant) await grant.destroy();
  // Told as the provider's own revocations are, so listeners see every way a grant ends.
  provider.emit('grant.revoked', undefined, grantId);
}

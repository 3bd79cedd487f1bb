// The identity provider: oidc-provider mounted under the realm path, with one public
// client (PKCE S256 only), refresh tokens with rotation, and a plain sign-in page for
// the demo users of the store.
import { generateKeyPairSync, randomBytes, timingSafeEqual, createHash } from 'node:crypto';
import Provider from 'oidc-provider';
import { readForm, sendJSON, sendEmpty, escapeHtml } from './http.js';
import { stringify as stringifyQuery } from 'node:querystring';
import { SignInProofs, queryOf } from './signInProof.js';
import { HINTED } from './adapter.js';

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
      // Its route stays in discovery; the realm answers it (createRealmRoutes), so that no request
      // of it leaves a session record behind.
      rpInitiatedLogout: { enabled: true },
      // Nothing uses them, and each request would leave a record behind.
      pushedAuthorizationRequests: { enabled: false },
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

// The sign-in form, posting to `action` (an address of the realm).
function loginPage(action, { email = '', error = '' } = {}) {
  return page('Sign in', `<h2>Sign in</h2>
${error ? `<p class="error">${escapeHtml(error)}</p>` : ''}
<form method="post" action="${escapeHtml(action)}" autocomplete="off">
<label for="email">E-mail</label><input id="email" name="email" type="email" value="${escapeHtml(email)}" required autofocus>
<label for="password">Password</label><input id="password" name="password" type="password" required>
<button type="submit">Sign in</button></form>`);
}

// Where the realm's own sign-in form posts, with the query of the authorisation request it is for.
const SIGN_IN = '/sign-in';
const WRONG_CREDENTIALS = 'Unknown e-mail address or wrong password.';

// Handles the realm's own routes (the sign-in page and form, the pending sign-in's page, the
// logout form); returns false for everything the provider itself answers. `bodies`: what every
// request body holds (intake.js), whose bound a form's bytes count against; `bodyOptions` (its
// pause and time) as for readBody.
//
// Nobody unsigned makes the service store anything. The provider stores a pending sign-in for
// every authorisation request that needs one, before the browser is shown a page; so the realm
// answers the app's authorisation request itself while the browser has neither a signed-in
// session nor a proof of passed credentials for that request: it shows the form, which posts to
// the realm with the same query, and a right password (or a demo provider's hint) earns a
// short-lived proof (signInProof.js) and a redirect to the same address. Only then does the
// provider make its pending sign-in, which the realm finishes at once on the proof: a pending
// sign-in lives from accepted credentials to the callback.
export function createRealmRoutes({
  provider, realmPath, deployment, store, log = () => {}, bodies, bodyOptions = {},
}) {
  const proofs = new SignInProofs({ path: realmPath, redirectUri: REDIRECT_URI });
  const authorizationPath = `${realmPath}${ROUTES.authorization}`;

  async function formOf(req) {
    const room = bodies?.unsigned();
    try {
      return await readForm(req, { ...bodyOptions, room });
    } finally {
      room?.close();
    }
  }

  function sendPage(res, status, html) {
    res.writeHead(status, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(html);
  }

  function refuseMethod(res, allow) {
    res.writeHead(405, { Allow: allow, 'Cache-Control': 'no-store' });
    res.end();
  }

  // The user of a right e-mail address and password, else undefined.
  function userOfCredentials(form) {
    const user = store.userByEmail(String(form.get('email') ?? '').trim());
    return user && samePassword(String(form.get('password') ?? ''), store.demoPassword) ? user : undefined;
  }

  // Whether an authorisation request's query is the app's, one the provider could take: the
  // realm answers those itself. Any other the provider refuses without storing anything (an
  // unknown client or redirect, no PKCE S256, prompt=none without a session).
  function isAppsRequest(query) {
    const one = (name) => (typeof query[name] === 'string' ? query[name] : undefined);
    return one('client_id') === deployment.clientID
      && (query.redirect_uri === undefined || one('redirect_uri') === REDIRECT_URI)
      && one('response_type') === 'code'
      && Boolean(one('code_challenge')) && one('code_challenge_method') === 'S256'
      && !(one('prompt') ?? '').split(' ').includes('none');
  }

  // Whether the browser of `req` is signed in to the provider, as an account that still exists.
  async function signedIn(req, res) {
    const session = await provider.Session.get({ req, res });
    return Boolean(session.accountId && store.userById(session.accountId));
  }

  // The user proven, answered with the proof and the authorisation request again (`query` as
  // read, written anew: whatever bytes the address came with, the header holds URL characters).
  function proven(res, user, how, query, hash) {
    res.writeHead(303, {
      Location: `${authorizationPath}?${stringifyQuery(query)}`, 'Set-Cookie': proofs.cookie(user.id, how, hash), 'Cache-Control': 'no-store', 'Content-Length': '0',
    });
    res.end();
  }

  // Where the form for the request of `query` posts.
  const formAction = (query) => `${realmPath}${SIGN_IN}?${stringifyQuery(query)}`;

  // An authorisation request: true when the realm answered it (storing nothing), false when the
  // provider is to (a proof for it, a signed-in session, or a request the provider refuses).
  async function authorization(req, res, search) {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      // The app asks by GET; a form posted here would be a pending sign-in stored for nobody.
      refuseMethod(res, 'GET');
      return true;
    }
    const query = queryOf(search);
    if (!isAppsRequest(query)) return false;
    const hash = proofs.requestHash(query);
    if (proofs.read(req, hash) || await signedIn(req, res)) return false;
    const hinted = typeof query.kc_idp_hint === 'string' && store.userForIdentityProvider(query.kc_idp_hint);
    if (hinted) {
      // The demo's providers sign their user in without a form: the hint is the credential.
      proven(res, hinted, 'hint', query, hash);
      return true;
    }
    sendPage(res, 200, loginPage(formAction(query)));
    return true;
  }

  // The realm's form posted: a wrong password gets the form again, a right one its proof.
  async function signInForm(req, res, search) {
    if (req.method !== 'POST') {
      refuseMethod(res, 'POST');
      return;
    }
    const query = queryOf(search);
    if (!isAppsRequest(query)) {
      expired(res);
      return;
    }
    const form = await formOf(req);
    const user = userOfCredentials(form);
    if (!user) {
      const email = String(form.get('email') ?? '').trim();
      sendPage(res, 401, loginPage(formAction(query), { email, error: WRONG_CREDENTIALS }));
      return;
    }
    proven(res, user, 'password', query, proofs.requestHash(query));
  }

  // `how`: 'password' or 'hint'; a hinted sign-in is marked so on its session (adapter.js bounds them).
  async function finishLogin(req, res, user, how) {
    const login = { accountId: user.id, amr: [how === 'hint' ? HINTED : 'pwd'] };
    await provider.interactionFinished(req, res, { login }, { mergeWithLastSubmission: false });
  }

  function expired(res) {
    sendPage(res, 400, page('Sign-in expired', '<p>This sign-in has expired. Start it again from the app.</p>'));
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
      // Credentials passed on the realm's page for this very request: finished at once.
      const proof = proofs.read(req, proofs.requestHash(details.params));
      const provenUser = proof && store.userById(proof.accountId);
      if (provenUser) {
        res.setHeader('Set-Cookie', proofs.cleared());
        await finishLogin(req, res, provenUser, proof.how);
        return;
      }
      // A signed-in browser asked to sign in again (prompt=login, max_age): the hint, or the form.
      const hint = details.params.kc_idp_hint;
      const hinted = hint && store.userForIdentityProvider(String(hint));
      if (hinted) {
        await finishLogin(req, res, hinted, 'hint');
        return;
      }
      sendPage(res, 200, loginPage(`${realmPath}/interaction/${encodeURIComponent(uid)}/login`));
      return;
    }
    if (req.method === 'POST' && sub === 'login') {
      const form = await formOf(req);
      const user = userOfCredentials(form);
      if (!user) {
        const email = String(form.get('email') ?? '').trim();
        sendPage(res, 401, loginPage(`${realmPath}/interaction/${encodeURIComponent(uid)}/login`, { email, error: WRONG_CREDENTIALS }));
        return;
      }
      await finishLogin(req, res, user, 'password');
      return;
    }
    refuseMethod(res, 'GET, POST');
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

  return async function handle(req, res, rest, search = '') {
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
    if (rest === ROUTES.authorization) return authorization(req, res, search);
    if (rest === SIGN_IN) {
      await signInForm(req, res, search);
      return true;
    }
    // Every method of the logout route is the realm's: the provider's own logout page would store
    // a session for each request of it.
    if (rest === ROUTES.end_session) {
      if (req.method === 'POST') await logout(req, res);
      else refuseMethod(res, 'POST');
      return true;
    }
    // The provider's router takes a path in any case, with a trailing slash, and cut at a raw "#":
    // another spelling of a route the realm guards above would reach the provider past its guard.
    // So the provider is handed its own routes by their exact paths alone.
    if (!isProviderPath(rest)) {
      res.writeHead(404, { 'Cache-Control': 'no-store', 'Content-Length': '0' });
      res.end();
      return true;
    }
    return false;
  };
}

// The paths of the provider's routes, as it names them (discovery, the logout's own pages) and
// as it resumes a pending sign-in finished by the realm.
const PROVIDER_PATHS = new Set([
  ...Object.values(ROUTES), '/.well-known/openid-configuration', `${ROUTES.end_session}/confirm`, `${ROUTES.end_session}/success`,
]);
const RESUMED = new RegExp(`^${ROUTES.authorization}/[A-Za-z0-9_-]{1,64}$`);
const isProviderPath = (rest) => PROVIDER_PATHS.has(rest) || RESUMED.test(rest);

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

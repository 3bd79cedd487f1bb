// What a browser holds between passing its credentials on the realm's sign-in page and the
// provider's finishing that sign-in: a short-lived cookie naming the account, how it was proven
// (a password, or a demo provider's hint) and the authorisation request it was proven for, signed
// with a key made at start. Nothing of it is stored: until a credential passes, a sign-in page
// costs the service no record, however many are asked for (oidc.js).
import { createHash, createHmac, randomBytes, timingSafeEqual } from 'node:crypto';
import { parse as parseQuery } from 'node:querystring';

export const PROOF_COOKIE = 'sign_in_proof';
// Long enough for the redirects between the form and the app's callback on a busy machine.
export const PROOF_SECONDS = 120;
export const HOW = ['password', 'hint'];

// The parameters of an authorisation request that a proof is bound to: those the provider keeps
// as they were asked for with its pending sign-in (an empty one counts as absent, as there). Not
// the scope: the provider keeps what it grants of it (offline_access goes unless consent is asked).
const BOUND = [
  'client_id', 'redirect_uri', 'response_type', 'response_mode', 'state', 'nonce', 'code_challenge',
  'code_challenge_method', 'prompt', 'max_age', 'login_hint', 'id_token_hint', 'ui_locales', 'claims_locales',
  'acr_values', 'display', 'kc_idp_hint',
];

// An authorisation request's query as the provider reads it (node's querystring, as koa does):
// name -> value, or an array where a name is given twice.
export const queryOf = (search) => parseQuery(search);

const b64 = (text) => Buffer.from(text).toString('base64url');
const unb64 = (text) => Buffer.from(text, 'base64url').toString();

export class SignInProofs {
  // `path`: where the browser sends the cookie (the realm, which holds the page, the provider's
  // authorisation route and the pending sign-in's); `redirectUri`: the address the provider
  // fills in for a request that names none (the client has only that one).
  constructor({ path, redirectUri, seconds = PROOF_SECONDS, now = () => Date.now() }) {
    this.key = randomBytes(32);
    this.path = path;
    this.redirectUri = redirectUri;
    this.seconds = seconds;
    this.now = now;
  }

  // The hash of a request's bound parameters, from its query (queryOf) or from the parameters the
  // provider kept with its pending sign-in: the same for both.
  requestHash(params) {
    const value = (name) => {
      const v = params[name];
      return v === undefined || v === '' ? undefined : String(v);
    };
    const entries = BOUND.map((name) => [name, name === 'redirect_uri' ? value(name) ?? this.redirectUri : value(name)]);
    return createHash('sha256').update(JSON.stringify(entries)).digest('base64url');
  }

  // The Set-Cookie header of a proof that `accountId` passed `how` for the request of `hash`.
  cookie(accountId, how, hash) {
    const expires = Math.floor(this.now() / 1000) + this.seconds;
    const value = [b64(accountId), how, expires, this.#mac(accountId, how, expires, hash)].join('.');
    return `${PROOF_COOKIE}=${value}; Path=${this.path}; Max-Age=${this.seconds}; HttpOnly; SameSite=Lax`;
  }

  // The Set-Cookie header that takes a proof away once it has been used.
  cleared() {
    return `${PROOF_COOKIE}=; Path=${this.path}; Max-Age=0; HttpOnly; SameSite=Lax`;
  }

  // The proof `req` carries for the request of `hash`, unexpired: { accountId, how }, else undefined.
  read(req, hash) {
    const now = Math.floor(this.now() / 1000);
    for (const value of cookieValues(req.headers.cookie, PROOF_COOKIE)) {
      const [account, how, expires, mac] = value.split('.');
      if (!account || !HOW.includes(how) || !/^\d{1,12}$/.test(expires ?? '') || Number(expires) <= now || !mac) continue;
      const accountId = unb64(account);
      const expected = Buffer.from(this.#mac(accountId, how, Number(expires), hash));
      const given = Buffer.from(mac);
      if (given.length === expected.length && timingSafeEqual(given, expected)) return { accountId, how };
    }
    return undefined;
  }

  #mac(accountId, how, expires, hash) {
    return createHmac('sha256', this.key).update([accountId, how, expires, hash].join('\n')).digest('base64url');
  }
}

// The values of every cookie called `name` in a Cookie header.
function cookieValues(header, name) {
  const values = [];
  for (const pair of String(header ?? '').split(';')) {
    const i = pair.indexOf('=');
    if (i > 0 && pair.slice(0, i).trim() === name) values.push(pair.slice(i + 1).trim());
  }
  return values;
}

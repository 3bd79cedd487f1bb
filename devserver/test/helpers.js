// Test helpers: start the service in-process or as a child process, and sign in over
// HTTP exactly as the app does (authorisation code with PKCE S256).
import { createHash, randomBytes, randomUUID } from 'node:crypto';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer, readDeployment, DEFAULT_SEED } from '../src/app.js';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const deployment = readDeployment();
export const seed = JSON.parse(readFileSync(DEFAULT_SEED, 'utf8'));
export const REDIRECT_URI = 'pennafor2://auth/callback';
export const REALM_PATH = new URL(deployment.issuer).pathname.replace(/\/$/, '');
export const SCOPES = ['openid', 'profile', 'email', 'offline_access', deployment.apiScope].join(' ');

export const demoUser = (email) => seed.users.find((u) => u.email === email);
export const ANNA = 'anna@pennafor.test'; // admin of the shared group
export const BEN = 'ben@pennafor.test'; // contributor
export const CLARA = 'clara@pennafor.test'; // observer

// How long a test waits for something to happen before it fails: generous, since a busy
// machine (other tests, builds) delays every answer, and a wait ends as soon as its answer comes.
export const WAIT_LIMIT_MS = 30_000;

// A service in this process. It keeps its state in a database in a fresh folder of its own
// (removed when it closes) unless the test names a data file, or none (`dataFile: null`, memory
// only); every write is checked against memory (store.js), so that a change a route makes and
// does not store fails the test that makes it.
export async function start(options = {}) {
  if (options.dataFile !== undefined) return startServer({ port: 0, checkWrites: true, ...options, dataFile: options.dataFile ?? undefined });
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-service-'));
  let service;
  try {
    service = await startServer({
      port: 0, checkWrites: true, ...options, dataFile: path.join(dir, 'state.json'),
    });
  } catch (err) {
    rmSync(dir, { recursive: true, force: true });
    throw err;
  }
  const close = service.close.bind(service);
  service.close = async () => {
    try { await close(); } finally { rmSync(dir, { recursive: true, force: true }); }
  };
  return service;
}

// Runs server.js as its own process and resolves once it prints its address. Starting takes
// longer than other waits: node reads some 660 module files, each a wait for a core on a
// busy machine (server.js logs each step of its start-up with its time to stderr). Its writes
// are checked against memory unless `checkWrites` is false (the benchmarks). Its stderr is read
// here unless `stderr` gives it a file descriptor of its own.
const START_LIMIT_MS = 3 * WAIT_LIMIT_MS;
export function spawnServer(args, { checkWrites = true, stderr = 'pipe' } = {}) {
  return new Promise((resolve, reject) => {
    const env = { ...process.env, PENNAFOR_CHECK_WRITES: checkWrites ? '1' : '' };
    const child = spawn(process.execPath, ['server.js', ...args], {
      cwd: ROOT, env, stdio: ['ignore', 'pipe', stderr],
    });
    let out = '';
    let log = '';
    child.stderr?.on('data', (d) => { log += d; });
    const timer = setTimeout(() => { child.kill(); reject(new Error(`server did not start: ${out}\n${log}`)); }, START_LIMIT_MS);
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on (http:\/\/127\.0\.0\.1:(\d+))/.exec(out);
      if (m) { clearTimeout(timer); resolve({ child, origin: m[1], port: Number(m[2]) }); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`server exited with ${code}: ${out}`)); });
  });
}

export function stopChild(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) { resolve(); return; } // it has ended already
    child.removeAllListeners('exit');
    child.once('exit', () => resolve());
    child.kill('SIGTERM');
  });
}

const b64url = (buf) => buf.toString('base64url');

// A request the service leaves unanswered fails here, naming itself, well before the
// runner's per-file limit would end the whole file without saying which call stalled.
const ANSWER_TIMEOUT_MS = WAIT_LIMIT_MS;

class NoAnswer extends Error {}

// Node's fetch may send a request on a kept-alive connection whose end the service has closed
// before fetch has read that it did (nodejs/undici issue 3492): the request fails at once,
// before any answer, "fetch failed" with the connection closed or reset. On a busy machine the
// service's close and the test's next request come close enough together for it. Browsers and
// the app's own client send such a request again on a new connection; so does this one, once.
// A service that closes the connection on the request itself closes the second one too.
const CLOSED_UNANSWERED = new Set(['UND_ERR_SOCKET', 'ECONNRESET', 'EPIPE']);

async function send(url, init = {}, answerTimeoutMs = ANSWER_TIMEOUT_MS, again = true) {
  try {
    return await fetch(url, { ...init, signal: AbortSignal.timeout(answerTimeoutMs) });
  } catch (err) {
    if (again && CLOSED_UNANSWERED.has(err?.cause?.code)) {
      const res = await send(url, init, answerTimeoutMs, false);
      process.stderr.write(`${init.method || 'GET'} ${new URL(url).pathname} answered when sent again: its connection had closed unanswered (${err.cause.code})\n`);
      return res;
    }
    if (err?.name !== 'TimeoutError') {
      if (err?.cause) err.message += ` (${err.cause.code ?? ''} ${err.cause.message})`;
      throw err;
    }
    const { pathname } = new URL(url);
    throw new NoAnswer(`${init.method || 'GET'} ${pathname} got no answer within ${answerTimeoutMs / 1000} s`);
  }
}

// A browser's cookies: those the service set, sent back with every request.
export class Jar {
  constructor() { this.cookies = new Map(); }
  take(res) {
    for (const line of res.headers.getSetCookie()) {
      const [pair] = line.split(';');
      const i = pair.indexOf('=');
      this.cookies.set(pair.slice(0, i).trim(), pair.slice(i + 1).trim());
    }
  }
  header() { return [...this.cookies].map(([k, v]) => `${k}=${v}`).join('; '); }
}

// Follows the provider's redirects with a cookie jar until it redirects to the app: { callback },
// or to a page: { res, body }.
export async function follow(url, jar, init = {}) {
  let next = url;
  let options = init;
  for (let hop = 0; hop < 10; hop += 1) {
    const res = await send(next, { ...options, redirect: 'manual', headers: { ...(options.headers || {}), cookie: jar.header() } });
    jar.take(res);
    const location = res.headers.get('location');
    if (!location) return { res, body: await res.text() };
    await res.arrayBuffer();
    if (location.startsWith('pennafor2:')) return { callback: new URL(location) };
    next = new URL(location, next).href;
    options = {};
  }
  throw new Error('too many redirects');
}

export function authorizeURL(origin, {
  challenge, state, hint, method = 'S256', prompt,
}) {
  const url = new URL(`${origin}${REALM_PATH}/protocol/openid-connect/auth`);
  const q = url.searchParams;
  q.set('client_id', deployment.clientID);
  q.set('redirect_uri', REDIRECT_URI);
  q.set('response_type', 'code');
  q.set('scope', SCOPES);
  if (challenge) q.set('code_challenge', challenge);
  if (challenge) q.set('code_challenge_method', method);
  q.set('state', state);
  q.set('ui_locales', 'en');
  if (hint) q.set('kc_idp_hint', hint);
  if (prompt) q.set('prompt', prompt);
  return url.href;
}

export async function tokenRequest(origin, fields) {
  const res = await send(`${origin}${REALM_PATH}/protocol/openid-connect/token`, {
    method: 'POST', headers: { 'content-type': 'application/x-www-form-urlencoded' }, body: new URLSearchParams(fields).toString(),
  });
  return { status: res.status, body: await res.json() };
}

const stalled = (err) => err instanceof NoAnswer || err?.name === 'TimeoutError';

// Full browser sign-in: returns the token reply plus the callback it came from (`jar`: the
// browser's cookies, a fresh browser's unless given). A sign-in
// that stalls on the way is started once more, and says so, so that one lost answer on a
// busy machine does not take down every test of a file that signs in first.
export async function signIn(origin, email, options = {}) {
  try {
    return await signInOnce(origin, email, options);
  } catch (err) {
    if (!stalled(err)) throw err;
    console.error(`sign-in of ${email} stalled (${err.message}); starting it again`);
    return signInOnce(origin, email, options);
  }
}

async function signInOnce(origin, email, {
  password = seed.demoPassword, hint, exchangeVerifier, jar = new Jar(),
} = {}) {
  const verifier = b64url(randomBytes(64));
  const challenge = b64url(createHash('sha256').update(verifier).digest());
  const state = b64url(randomBytes(32));
  let step = await follow(authorizeURL(origin, { challenge, state, hint }), jar);
  if (!step.callback) {
    const action = /action="([^"]+)"/.exec(step.body)?.[1];
    if (!action) throw new Error(`no sign-in form: ${step.res.status} ${step.body.slice(0, 200)}`);
    step = await follow(new URL(action.replace(/&amp;/g, '&'), origin).href, jar, {
      method: 'POST',
      headers: { 'content-type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ email, password }).toString(),
    });
  }
  if (!step.callback) throw new Error(`sign-in did not finish: ${step.res.status}`);
  const code = step.callback.searchParams.get('code');
  if (!code) throw new Error(`no code: ${step.callback.href}`);
  const tokens = await tokenRequest(origin, {
    grant_type: 'authorization_code', client_id: deployment.clientID, code, redirect_uri: REDIRECT_URI, code_verifier: exchangeVerifier ?? verifier,
  });
  return { ...tokens, callback: step.callback, state };
}

// A REST client for one access token.
// `answerTimeoutMs`: how long a call waits for its answer (a test's own limit, for work that
// takes long on a busy machine).
export function api(origin, token, { connectionId, answerTimeoutMs = ANSWER_TIMEOUT_MS } = {}) {
  return async (method, pathText, body, headers = {}) => {
    const h = { authorization: `Bearer ${token}`, accept: 'application/json', 'x-platform': 'macos', ...headers };
    if (connectionId && method !== 'GET') h['x-signalr-connection-id'] = connectionId;
    let payload;
    if (body !== undefined) {
      h['content-type'] = h['content-type'] || 'application/json';
      payload = typeof body === 'string' || body instanceof Uint8Array ? body : JSON.stringify(body);
    }
    const res = await send(`${origin}${pathText}`, { method, headers: h, body: payload }, answerTimeoutMs);
    const bytes = Buffer.from(await res.arrayBuffer());
    const text = bytes.toString('utf8');
    let json;
    try { json = text ? JSON.parse(text) : undefined; } catch { json = undefined; }
    return { status: res.status, body: json, text, bytes, headers: res.headers };
  };
}

export const newId = () => randomUUID();
// A support inquiry's description as the app builds it: the subject and the message, each trimmed
// of white space and line breaks, with two line breaks between them even when the message is empty.
export const inquiryBody = (subject, message) => `${subject.trim()}\n\n${message.trim()}`;

// A multipart/form-data body of text `fields` and JPEG `files` ([name, bytes]), with its header.
export function multipart(fields, files) {
  const boundary = `----pennafor${randomUUID()}`;
  const chunks = [];
  for (const [name, value] of Object.entries(fields)) {
    chunks.push(Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="${name}"\r\n\r\n${value}\r\n`));
  }
  for (const [name, data] of files) {
    chunks.push(Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="${name}"; filename="photo.jpg"\r\nContent-Type: image/jpeg\r\n\r\n`), data, Buffer.from('\r\n'));
  }
  chunks.push(Buffer.from(`--${boundary}--\r\n`));
  return { body: new Uint8Array(Buffer.concat(chunks)), headers: { 'content-type': `multipart/form-data; boundary=${boundary}` } };
}

// Waits for `test()` to hold, looking every few milliseconds; fails naming `what` after `ms`.
export async function until(test, what, ms = WAIT_LIMIT_MS) {
  const deadline = Date.now() + ms;
  while (!test()) {
    if (Date.now() >= deadline) throw new Error(`waited in vain for ${what}`);
    await new Promise((resolve) => { setTimeout(resolve, 5); });
  }
}

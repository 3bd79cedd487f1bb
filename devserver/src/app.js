// Assembles the stand-in service on one loopback origin: the identity provider under the
// realm path, the notification hub and the REST API.
import http from 'node:http';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { Store } from './store.js';
import { Hub, HUB_PATH } from './hub.js';
import { createApi } from './api.js';
import { PhotoReader } from './photoReader.js';
import { FileMaker } from './fileMaker.js';
import { createIdentityProvider, createRealmRoutes } from './oidc.js';
import { IdentityRecords } from './adapter.js';
import {
  HttpError, ValidationError, closeWhenLeftoverStalls, hasBody, readBody, replayed, sendError, sendJSON,
} from './http.js';
import { Intake } from './intake.js';
import { Connections } from './connections.js';

const here = path.dirname(fileURLToPath(import.meta.url));
export const ROOT = path.resolve(here, '..');
export const DEFAULT_SEED = path.join(ROOT, 'data', 'seed.json');
export const DEFAULT_DEPLOYMENT = path.resolve(ROOT, '..', 'config', 'deployment.json');

export function readDeployment(file = DEFAULT_DEPLOYMENT) {
  const d = JSON.parse(readFileSync(file, 'utf8'));
  for (const key of ['apiBaseURL', 'issuer', 'clientID', 'apiScope']) {
    if (typeof d[key] !== 'string' || !d[key]) throw new Error(`${file} has no "${key}"`);
  }
  return d;
}

const LEGAL = {
  '/legal/terms-of-use': 'Terms of Use',
  '/legal/privacy-policy': 'Privacy Policy',
};

// An idle kept-alive connection is closed once its time runs out, but not when a request has come
// in on it meanwhile: on a busy machine the main thread may reach the expired timer only after
// the client has sent its next request, and closing then resets the connection under a request
// that was never answered. The timer's turn comes before the new bytes are read, so the close
// waits for the reads due by then and looks again.
function closeIdleOnlyWhenIdle(server) {
  server.on('timeout', (socket) => {
    const read = socket.bytesRead;
    setImmediate(() => {
      if (!socket.destroyed && socket.bytesRead === read) socket.destroy();
    });
  });
}

function listen(server, port) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => { server.off('error', reject); resolve(); });
  });
}

// What the identity provider reads of a body of its own routes at most (its own bound).
const PROVIDER_BODY_BYTES = 56 * 1024;

// The test start-up switch: with it, every index of memory's lists is compared with one built
// afresh after each request (`npm test` sets it; the app's runs never do).
const CHECK_INDEXES = process.env.PENNAFOR_CHECK_INDEXES === '1';

// Starts the service. port 0 picks a free port; the answer carries the chosen one.
export async function startServer({
  port = 0, dataFile, seedFile = DEFAULT_SEED, deploymentFile = DEFAULT_DEPLOYMENT,
  accessTokenTtl = 300, pingMs = 15_000, log = () => {}, supportWindowMs, photoBytesCap, seedEndsYesterday = false, scanTimeLimitMs,
  scanWorkers, keepAliveTimeoutMs, step = () => {}, checkIndexes = CHECK_INDEXES, checkWrites = false, bodyPauseMs, bodyTimeMs, bodyBytesCap,
  unsignedBodyBytesCap, connectionsBound,
} = {}) {
  const deployment = readDeployment(deploymentFile);
  const store = Store.load({
    seedFile, dataFile, photoBytesCap, seedEndsYesterday, checkWrites, log,
  });
  step(`state read (${store.state.events.length} events)`);
  const realmPath = new URL(deployment.issuer).pathname.replace(/\/$/, '');

  const server = http.createServer();
  // Open connections are bounded below the descriptor limit, those waiting on their senders let go
  // first (connections.js).
  const connections = new Connections(server, { bound: connectionsBound });
  if (keepAliveTimeoutMs !== undefined) server.keepAliveTimeout = keepAliveTimeoutMs;
  // A body that stops coming is cut by its pause and one that comes too slowly in all by its time
  // (http.js BODY_PAUSE_MS, BODY_TIME_MS), both counted only while the service reads it; slow
  // headers by Node's own bound. Node's bound on a whole request is off: it counts the service's
  // own work too (a long report), which is no sender's doing.
  server.requestTimeout = 0;
  closeIdleOnlyWhenIdle(server);
  await listen(server, port);
  const actualPort = server.address().port;
  const origin = `http://127.0.0.1:${actualPort}`;
  const issuer = `${origin}${realmPath}`;
  step(`port ${actualPort} open`);

  const identity = new IdentityRecords(store, { log });
  const provider = createIdentityProvider({
    issuer, realmPath, deployment, store, identity, accessTokenTtl, log,
  });
  step('identity provider made');
  provider.on('server_error', (ctx, err) => log(`identity provider error: ${err?.message}`));
  const oidc = provider.callback();
  // Every request body is counted against one bound, signed in or not (intake.js).
  const bodies = new Intake({ bytesCap: bodyBytesCap, unsignedCap: unsignedBodyBytesCap });
  const bodyOptions = { pauseMs: bodyPauseMs, timeMs: bodyTimeMs };
  const realm = createRealmRoutes({
    provider, realmPath, deployment, store, log, bodies, bodyOptions,
  });
  // The provider reads the bodies of its own routes itself: each is read here first, counted, and
  // handed on from memory.
  async function toProvider(req) {
    if (!hasBody(req)) return req;
    const room = bodies.unsigned();
    try {
      return replayed(req, await readBody(req, PROVIDER_BODY_BYTES, { ...bodyOptions, room }));
    } finally {
      room.close();
    }
  }

  // The user, grant and token id behind a valid access token of the app's client that
  // carries the API scope.
  async function identify(token) {
    if (!token || token.length > 4096) return undefined;
    try {
      const at = await provider.AccessToken.find(token);
      if (!at || at.clientId !== deployment.clientID) return undefined;
      if (!String(at.scope || '').split(' ').includes(deployment.apiScope)) return undefined;
      return store.userById(at.accountId) ? { userId: at.accountId, grantId: at.grantId, tokenId: at.jti } : undefined;
    } catch {
      return undefined;
    }
  }
  const authenticate = async (token) => (await identify(token))?.userId;

  const hub = new Hub({ identify, membersOf: (g) => store.memberIds(g), pingMs });
  // Revoked tokens (sign-out, revocation, a replayed refresh token) end the hub connections made with them.
  provider.on('grant.revoked', (ctx, grantId) => hub.dropRevoked({ grantId }));
  provider.on('access_token.destroyed', (token) => hub.dropRevoked({ tokenId: token.jti }));
  // So do the grants of hinted sign-ins the bound ends (adapter.js).
  identity.onGrantEnded = (grantId) => provider.emit('grant.revoked', undefined, grantId);
  const photoReader = new PhotoReader({ timeLimitMs: scanTimeLimitMs, workers: scanWorkers });
  const fileMaker = new FileMaker();
  const api = createApi({
    store, hub, photoReader, fileMaker, authenticate, log, options: { supportWindowMs, bodyPauseMs, bodyTimeMs }, checkIndexes, bodies,
  });

  server.on('request', async (req, res) => {
    closeWhenLeftoverStalls(req, res, bodyOptions);
    const pathname = req.url.split('?')[0];
    try {
      if (pathname === realmPath || pathname.startsWith(`${realmPath}/`)) {
        const rest = pathname.slice(realmPath.length) || '/';
        const search = req.url.length > pathname.length ? req.url.slice(pathname.length + 1) : '';
        if (await realm(req, res, rest, search)) return;
        const handed = await toProvider(req);
        // The provider routes relative to its mount point; it finds that from originalUrl.
        handed.originalUrl = req.url;
        handed.url = req.url.slice(realmPath.length) || '/';
        oidc(handed, res);
        return;
      }
      if (pathname === `${HUB_PATH}/negotiate`) {
        await hub.negotiate(req, res);
        return;
      }
      if (req.method === 'GET' && LEGAL[pathname]) {
        res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
        res.end(`<!doctype html><title>${LEGAL[pathname]}</title><h1>${LEGAL[pathname]}</h1><p>Demo service: no real terms apply.</p>`);
        return;
      }
      await api(req, res);
    } catch (err) {
      // A body refused (too large, stalled, past the bound) is answered as such.
      const refused = err instanceof HttpError || err instanceof ValidationError;
      if (!refused) log(`request failed: ${err?.stack || err}`);
      if (res.headersSent) res.destroy();
      else if (refused) sendError(res, err);
      else sendJSON(res, 500, { error: 'internal', message: 'The server failed to answer the request.' });
    }
  });
  server.on('upgrade', (req, socket, head) => { hub.upgrade(req, socket, head); });

  return {
    port: actualPort,
    origin,
    issuer,
    deployment,
    store,
    hub,
    provider,
    photoReader,
    fileMaker,
    routes: api.routes,
    turns: api.turns,
    bodies: api.bodies,
    identity,
    server,
    connections,
    async close() {
      identity.close();
      try { await store.commit(); } catch (err) { log(`the state could not be saved: ${err?.message || err}`); }
      hub.close();
      await photoReader.close();
      await fileMaker.close();
      server.closeAllConnections?.();
      await new Promise((resolve) => server.close(() => resolve()));
      await store.close();
    },
  };
}

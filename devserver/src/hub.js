// The notification hub: the SignalR JSON protocol over web sockets at /hubs/notifications.
// Clients negotiate (version 1), open the socket with the connection token, send the
// handshake, and then receive "change" and "notification" invocations.
import { randomBytes } from 'node:crypto';
import { WebSocketServer } from 'ws';
import { sendJSON, sendError, HttpError, bearerToken } from './http.js';

const RS = '\x1e';
export const HUB_PATH = '/hubs/notifications';
const NEGOTIATE_TTL_MS = 60_000;
const HANDSHAKE_TIMEOUT_MS = 15_000;
// A member may run the app on a few devices (four, here). Each app holds one socket, and one that
// went away unseen (a lost network) counts until the hub notices: two a device.
export const MAX_CONNECTIONS_PER_MEMBER = 8;
// An app that cannot open its socket negotiates again at each retry, and each negotiation is held
// for a minute: about six at once for one app, so six a device.
export const MAX_PENDING_PER_MEMBER = 24;
// Every change is written to every connection of the group's members, so one that does not read
// would hold all of them in memory. The largest burst a request makes is a receipt's save: a change
// and a notification notice for each of its 500 events and a change for each of its 100 new tags,
// under 280 bytes each (some 310 KB), with a ping every few seconds beside them.
export const MAX_UNSENT_BYTES = 1024 * 1024;

const frame = (message) => `${JSON.stringify(message)}${RS}`;
const newId = () => randomBytes(16).toString('base64url');

export class Hub {
  // identify(token) resolves to { userId, grantId, tokenId } of a valid access token or to
  // undefined; membersOf(groupId) lists user ids.
  constructor({ identify, membersOf, pingMs = 15_000 }) {
    this.identify = identify;
    this.membersOf = membersOf;
    this.pingMs = pingMs;
    this.pending = new Map(); // connection token -> { connectionId, userId, expires }
    this.connections = new Set(); // { connectionId, userId, grantId, tokenId, socket, ready, pingTimer }
    this.wss = new WebSocketServer({ noServer: true, maxPayload: 64 * 1024 });
  }

  async negotiate(req, res) {
    try {
      if (req.method !== 'POST') throw new HttpError(405, 'method_not_allowed', 'Negotiate with POST.');
      const userId = (await this.identify(bearerToken(req)))?.userId;
      if (!userId) throw new HttpError(401, 'unauthorized', 'A valid access token is required.');
      const now = Date.now();
      for (const [token, p] of this.pending) if (p.expires < now) this.pending.delete(token);
      if (this.openCount(userId) >= MAX_CONNECTIONS_PER_MEMBER || this.pendingCount(userId) >= MAX_PENDING_PER_MEMBER) {
        throw new HttpError(429, 'too_many_connections', 'This account has too many live connections open or being opened. Try again later.');
      }
      const connectionId = newId();
      const connectionToken = newId();
      this.pending.set(connectionToken, { connectionId, userId, expires: now + NEGOTIATE_TTL_MS });
      sendJSON(res, 200, {
        negotiateVersion: 1,
        connectionId,
        connectionToken,
        availableTransports: [{ transport: 'WebSockets', transferFormats: ['Text', 'Binary'] }],
      });
    } catch (err) {
      sendError(res, err);
    }
  }

  // Accepts the web socket only for a negotiated connection token of the same user; the
  // access token comes as the access_token query value or as a bearer header.
  async upgrade(req, socket, head) {
    const refuse = (status, text) => {
      socket.write(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
      socket.destroy();
    };
    try {
      const url = new URL(req.url, 'http://127.0.0.1');
      if (url.pathname !== HUB_PATH) { refuse(404, 'Not Found'); return; }
      const token = url.searchParams.get('access_token') || bearerToken(req);
      const access = await this.identify(token);
      if (!access) { refuse(401, 'Unauthorized'); return; }
      const id = url.searchParams.get('id');
      const pending = id ? this.pending.get(id) : undefined;
      if (!pending || pending.userId !== access.userId || pending.expires < Date.now()) { refuse(404, 'Not Found'); return; }
      this.pending.delete(id);
      // Counted and attached in one turn: no other upgrade can come between.
      if (this.openCount(access.userId) >= MAX_CONNECTIONS_PER_MEMBER) { refuse(429, 'Too Many Requests'); return; }
      this.wss.handleUpgrade(req, socket, head, (ws) => this.attach(ws, pending.connectionId, access));
    } catch {
      refuse(500, 'Internal Server Error');
    }
  }

  openCount(userId) {
    let n = 0;
    for (const conn of this.connections) if (conn.userId === userId) n += 1;
    return n;
  }

  pendingCount(userId) {
    let n = 0;
    for (const p of this.pending.values()) if (p.userId === userId) n += 1;
    return n;
  }

  // The connection remembers the sign-in (grant) and access token it was opened with, so that
  // revoking them ends it.
  attach(socket, connectionId, { userId, grantId, tokenId }) {
    const conn = {
      connectionId, userId, grantId, tokenId, socket, ready: false, buffer: '', pingTimer: undefined,
    };
    this.connections.add(conn);
    // A client that never completes the handshake is let go.
    conn.handshakeTimer = setTimeout(() => { if (!conn.ready) socket.close(1002, 'no handshake'); }, HANDSHAKE_TIMEOUT_MS);
    conn.handshakeTimer.unref?.();
    socket.on('message', (data) => this.receive(conn, data.toString('utf8')));
    socket.on('close', () => this.detach(conn));
    socket.on('error', () => this.detach(conn));
  }

  detach(conn) {
    clearTimeout(conn.handshakeTimer);
    clearInterval(conn.pingTimer);
    this.connections.delete(conn);
  }

  receive(conn, text) {
    conn.buffer += text;
    if (conn.buffer.length > 256 * 1024) { conn.socket.terminate(); return; }
    const records = conn.buffer.split(RS);
    conn.buffer = records.pop();
    for (const record of records) {
      if (!record) continue;
      let message;
      try { message = JSON.parse(record); } catch { conn.socket.close(1003, 'bad record'); return; }
      if (!conn.ready) {
        if (message?.protocol !== 'json' || message?.version !== 1) {
          conn.socket.send(frame({ error: 'Only the json protocol, version 1, is supported.' }));
          conn.socket.close(1000);
          return;
        }
        conn.ready = true;
        conn.socket.send(frame({}));
        conn.pingTimer = setInterval(() => this.send(conn, { type: 6 }), this.pingMs);
        conn.pingTimer.unref?.();
        continue;
      }
      if (message?.type === 1 && typeof message.invocationId === 'string') {
        this.send(conn, { type: 3, invocationId: message.invocationId, error: 'The hub has no methods to invoke.' });
      } else if (message?.type === 7) {
        conn.socket.close(1000);
      }
    }
  }

  // A connection whose unsent data passes the bound is closed; its app reconnects and catches up.
  send(conn, message) {
    if (!conn.ready || conn.socket.readyState !== conn.socket.OPEN) return;
    conn.socket.send(frame(message));
    if (conn.socket.bufferedAmount > MAX_UNSENT_BYTES) {
      conn.socket.terminate();
      this.detach(conn);
    }
  }

  // A change in a group goes to every connection of the group's members (or of those of them
  // in `only`) except the connection that made it (only the actor's own connection can be
  // named for that).
  publishChange(groupId, { action, subjectEntityId, actorUserId }, skipConnectionId, only) {
    const members = new Set(this.membersOf(groupId).filter((id) => !only || only.includes(id)));
    const argument = { action, subjectEntityId: subjectEntityId ?? '', groupId, actorUserId: actorUserId ?? '' };
    for (const conn of this.connections) {
      if (!members.has(conn.userId)) continue;
      if (skipConnectionId && conn.connectionId === skipConnectionId && conn.userId === actorUserId) continue;
      this.send(conn, { type: 1, target: 'change', arguments: [argument] });
    }
  }

  // A notice for one user: "notification" for a new notification, "change" for the
  // bookkeeping codes of the user's own notifications (seen, dismissed, withdrawn).
  publishToUser(userId, target, { action, subjectEntityId, groupId, actorUserId }, skipConnectionId) {
    const argument = { action, subjectEntityId: subjectEntityId ?? '', groupId: groupId ?? '', actorUserId: actorUserId ?? '' };
    for (const conn of this.connections) {
      if (conn.userId !== userId || (skipConnectionId && conn.connectionId === skipConnectionId)) continue;
      this.send(conn, { type: 1, target, arguments: [argument] });
    }
  }

  // Drops the connections (of one user, or all): the clients see a lost connection.
  drop(userId) {
    this.dropWhere((conn) => !userId || conn.userId === userId);
  }

  // Drops the connections opened under a revoked grant or with a revoked access token; their
  // clients then fail to reconnect with those tokens.
  dropRevoked({ grantId, tokenId }) {
    this.dropWhere((conn) => (grantId && conn.grantId === grantId) || (tokenId && conn.tokenId === tokenId));
  }

  dropWhere(test) {
    for (const conn of [...this.connections]) {
      if (test(conn)) {
        conn.socket.terminate();
        this.detach(conn);
      }
    }
  }

  close() {
    this.drop();
    this.wss.close();
  }
}

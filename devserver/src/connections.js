// How many connections the service keeps open at once. Each holds a file descriptor, and past the
// process's limit every new connection would be reset, a member's as much as anyone's; the service
// listens on the loopback only, so the app and whoever floods it come from the same address, and
// nothing tells a member's connection from another before its request is read.
//
// So at the bound a new connection is never refused while an older one waits on its sender: the
// one that has waited longest is let go to make room. First those that wait on their sender's
// bytes (a connection that has sent no request yet, a body being read, what is left of a body
// after its answer), counted from when the wait began (a body by the time it has been read,
// http.js BODY_CLOCK); a real client sends its request at once and its body in well under a second,
// so the flood's go first. Then kept-alive connections waiting for their next request, the one idle
// longest first (the app opens another when it needs one). Never one whose request the service is
// at work on, nor a hub socket: when only those are open, the new connection is closed.
import { readFileSync } from 'node:fs';
import { BODY_CLOCK } from './http.js';

// Connections at most when the descriptor limit is far above it: many times what the app opens
// (a few to the service and a few hub sockets a member).
export const CONNECTIONS_CAP = 1000;
// Descriptors kept for everything else the service opens: its database and log, photo files, the
// export and report workers' reads.
const OTHER_DESCRIPTORS = 256;

// The process's limit on open descriptors (its soft limit), or undefined where it cannot be read.
export function descriptorLimit() {
  try {
    const m = /^Max open files\s+(\d+)/m.exec(readFileSync('/proc/self/limits', 'utf8'));
    return m ? Number(m[1]) : undefined;
  } catch {
    return undefined;
  }
}

// The bound for this process: the cap, or less where the descriptor limit leaves less room.
export function connectionsBound(limit = descriptorLimit()) {
  if (limit === undefined) return CONNECTIONS_CAP;
  return Math.max(16, Math.min(CONNECTIONS_CAP, limit - OTHER_DESCRIPTORS));
}

// One connection: when it opened, the request on it now and when that request was answered,
// whether it became a hub socket.
class Connection {
  constructor(socket, now) {
    this.socket = socket;
    this.opened = now;
    // Taken in this turn of the loop or the next, before its request could be read: while a flood
    // is taken in one go, each connection of it is kept until it has had the loop's next turn to
    // send its request, rather than let go by those taken after it in the same go.
    this.fresh = true;
    setImmediate(() => setImmediate(() => { this.fresh = false; }));
    this.req = undefined;
    this.answeredAt = undefined;
    this.upgraded = false;
  }

  // [rank, since]: the rank of wait (0: on the sender's bytes, 1: idle between requests) and when
  // the wait began; undefined while the service is at work on its request or it is a hub socket.
  wait(now) {
    if (this.upgraded) return undefined;
    const { req } = this;
    // No request yet (one sets `req` as it comes, and it stays until the next).
    if (!req) return this.fresh ? undefined : [0, this.opened];
    if (this.answeredAt !== undefined) return req.complete ? [1, this.answeredAt] : [0, this.answeredAt];
    const clock = req[BODY_CLOCK];
    return clock?.running ? [0, now - clock.spent(now)] : undefined;
  }
}

export class Connections {
  // `bound`: how many connections at most (connectionsBound() unless told, for the tests).
  constructor(server, { bound = connectionsBound() } = {}) {
    this.bound = bound;
    this.open = new Map(); // socket -> Connection
    this.letGo = 0; // connections closed to make room (for the tests and the log)
    this.refused = 0; // new connections closed with nothing to let go
    server.on('connection', (socket) => this.opened(socket));
    server.on('request', (req, res) => this.requested(req, res));
    server.on('upgrade', (req) => {
      const c = this.open.get(req.socket);
      if (c) c.upgraded = true;
    });
  }

  get size() { return this.open.size; }

  opened(socket) {
    const now = performance.now();
    if (this.open.size >= this.bound && !this.makeRoom(now)) {
      this.refused += 1;
      socket.destroy();
      return;
    }
    this.open.set(socket, new Connection(socket, now));
    socket.once('close', () => this.open.delete(socket));
  }

  requested(req, res) {
    const c = this.open.get(req.socket);
    if (!c) return;
    c.req = req;
    c.answeredAt = undefined;
    res.once('finish', () => {
      if (c.req === req) c.answeredAt = performance.now();
    });
  }

  // Closes the connection that has waited longest (by rank, then by time); false when none waits.
  // While a flood comes, connections waiting on their senders are let go a few at a time, the
  // longest waiting first, so that each new connection does not look over all of them.
  makeRoom(now) {
    const senders = [];
    let idlest;
    for (const c of this.open.values()) {
      const wait = c.wait(now);
      if (!wait) continue;
      if (wait[0] === 0) senders.push([wait[1], c]);
      else if (!idlest || wait[1] < idlest[0]) idlest = [wait[1], c];
    }
    let chosen;
    if (senders.length) {
      senders.sort((a, b) => a[0] - b[0]);
      chosen = senders.slice(0, Math.max(1, Math.floor(this.bound / 32))).map(([, c]) => c);
    } else if (idlest) {
      chosen = [idlest[1]];
    } else {
      return false;
    }
    for (const c of chosen) {
      this.open.delete(c.socket);
      this.letGo += 1;
      c.socket.destroy();
    }
    return true;
  }
}

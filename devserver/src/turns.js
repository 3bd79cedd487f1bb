// Each member's requests take turns, so that no member holds up another: a member has at most a
// few requests at work at once, and the rest wait in the order they came while other members'
// requests go ahead. A request's turn begins in an event loop turn of its own, so a burst's
// requests never run back to back without the requests that came meanwhile between them. A
// request's place in line is counted from its arrival, and taken once its body has come in: a
// body that comes slowly (or stops) holds no turn. A request that waits for work done off the main
// thread (a worker reading receipt photos or making a report, the disk keeping a photo, more of
// its body) gives its place up meanwhile and takes it back, ahead of the requests that came after
// it, once that work is done.

// How many of one member's requests are at work at once.
export const REQUESTS_AT_ONCE = 4;

class Member {
  constructor() {
    this.running = 0;
    this.waiting = []; // { arrival, begin }, by arrival
    this.scheduled = false;
  }
}

export class Turns {
  constructor({ atOnce = REQUESTS_AT_ONCE } = {}) {
    this.atOnce = atOnce;
    this.members = new Map(); // member id -> Member
    this.arrivals = 0;
  }

  // A request of `member` that came in now: `take()` resolves with its turn once the member may
  // go on, ahead of the member's requests that came after it; the turn is given back with leave().
  arrive(member) {
    const arrival = this.arrivals;
    this.arrivals += 1;
    return {
      take: () => new Promise((resolve) => {
        this.queue(member, arrival, () => resolve(new Turn(this, member, arrival)));
      }),
    };
  }

  // The turn of a request of `member` that came in now.
  take(member) {
    return this.arrive(member).take();
  }

  queue(member, arrival, begin) {
    let m = this.members.get(member);
    if (!m) this.members.set(member, m = new Member());
    let at = m.waiting.length;
    while (at > 0 && m.waiting[at - 1].arrival > arrival) at -= 1;
    m.waiting.splice(at, 0, { arrival, begin });
    this.schedule(member, m);
  }

  // Lets the member's first waiting request begin in a loop turn of its own, when it has room.
  schedule(member, m) {
    if (m.scheduled || !m.waiting.length || m.running >= this.atOnce) return;
    m.scheduled = true;
    setImmediate(() => {
      m.scheduled = false;
      if (m.running < this.atOnce && m.waiting.length) {
        m.running += 1;
        m.waiting.shift().begin();
      }
      if (m.waiting.length) this.schedule(member, m);
      else if (!m.running) this.members.delete(member);
    });
  }

  release(member) {
    const m = this.members.get(member);
    m.running -= 1;
    if (!m.running && !m.waiting.length && !m.scheduled) this.members.delete(member);
    else this.schedule(member, m);
  }

  // How many of the member's requests are at work and how many wait (for the tests).
  of(member) {
    const m = this.members.get(member);
    return { running: m?.running ?? 0, waiting: m?.waiting.length ?? 0 };
  }
}

class Turn {
  constructor(turns, member, arrival) {
    this.turns = turns;
    this.member = member;
    this.arrival = arrival;
    this.held = true;
  }

  leave() {
    if (!this.held) return;
    this.held = false;
    this.turns.release(this.member);
  }

  // What `work` (a promise of work done off the main thread) gives, its place given up meanwhile
  // and taken back, ahead of the member's later requests, before this goes on.
  async away(work) {
    if (!this.held) return work;
    this.leave();
    try {
      return await work;
    } finally {
      await new Promise((resolve) => { this.turns.queue(this.member, this.arrival, resolve); });
      this.held = true;
    }
  }
}

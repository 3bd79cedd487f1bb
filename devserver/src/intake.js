// What request bodies may hold. A member has at most a few bodies open at once: a JSON body while
// it is read, a raw one (a photo, a receipt scan) until its request is answered, since its bytes
// are what the request works on. A further request with a body is refused before any of it is
// read, so that one member's slow or stalled uploads hold only a few bodies' memory. And all
// bodies together, those of requests nobody signed (the identity provider's forms and routes)
// with the members', hold at most a bound of bytes, counted as they come (a body's memory grows
// with what has come, not with what it says it will send): a body that would pass it is refused,
// with a try-again message, while the bodies already coming go on. What comes of a refused body
// is let go by unkept. The bodies nobody signed hold at most a share of that bound, so that
// however many come, the rest is always the members'. The share is no less than the most the
// connection bound lets them hold (connections.js: a thousand bodies of at most 64 KiB each, twice
// that for the moment a body's buffer grows), so that a sign-in, itself a body nobody signed,
// finds room in it while others flood it.
import { listError } from './http.js';

// How many bodies one member may have open at once: as many as an app sends at once (an HTTP
// client keeps six connections to one service).
export const BODIES_AT_ONCE = 6;
// What all bodies together may hold: far more than one member's few bodies can.
export const BODY_BYTES_CAP = 512 * 1024 * 1024;
// The share of it the bodies nobody signed may hold.
export const UNSIGNED_SHARE = 1 / 4;

export const TOO_MANY_BODIES = `You are sending ${BODIES_AT_ONCE} requests with data already. Try again when one of them is done.`;
export const RECEIVING_TOO_MUCH = 'The service is receiving too much at once. Try again in a moment.';

export class Intake {
  constructor({ atOnce = BODIES_AT_ONCE, bytesCap = BODY_BYTES_CAP, unsignedCap = Math.floor(bytesCap * UNSIGNED_SHARE) } = {}) {
    this.atOnce = atOnce;
    this.bytesCap = bytesCap;
    this.unsignedCap = unsignedCap;
    this.open = new Map(); // member -> their bodies open
    this.held = 0; // bytes held by all bodies
    this.unsignedHeld = 0; // bytes held by the bodies nobody signed
  }

  // A body of `member` about to be read, refused (429) when the member has their share open.
  body(member) {
    const open = this.open.get(member) ?? 0;
    if (open >= this.atOnce) throw listError(429, 'too_many_bodies', TOO_MANY_BODIES);
    this.open.set(member, open + 1);
    return new Body(this, member);
  }

  // A body of a request nobody signed, about to be read: its bytes count with every other body's.
  unsigned() {
    return new Body(this, undefined);
  }

  // How many bodies the member has open (for the tests).
  of(member) { return this.open.get(member) ?? 0; }
}

// One body's share: `hold(n)` before it keeps n bytes more (throws 503 past the bound), `free(n)`
// when it lets them go, `close()` when it is done (all it held let go, its place given back).
class Body {
  constructor(intake, member) {
    this.intake = intake;
    this.member = member;
    this.held = 0;
    this.closed = false;
  }

  get signed() { return this.member !== undefined; }

  hold(n) {
    const { intake } = this;
    if (intake.held + n > intake.bytesCap || (!this.signed && intake.unsignedHeld + n > intake.unsignedCap)) {
      throw listError(503, 'receiving_too_much', RECEIVING_TOO_MUCH);
    }
    intake.held += n;
    if (!this.signed) intake.unsignedHeld += n;
    this.held += n;
  }

  free(n) {
    const freed = Math.min(n, this.held);
    this.held -= freed;
    this.intake.held -= freed;
    if (!this.signed) this.intake.unsignedHeld -= freed;
  }

  close() {
    if (this.closed) return;
    this.closed = true;
    this.free(this.held);
    if (!this.signed) return;
    const open = this.intake.open.get(this.member) - 1;
    if (open > 0) this.intake.open.set(this.member, open); else this.intake.open.delete(this.member);
  }
}

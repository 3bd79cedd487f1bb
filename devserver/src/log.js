// The service's log: lines on stderr, each with its time. The log never ends the service: a line
// that cannot be written (a full disk, /dev/full, a pipe whose reader has gone) is dropped and
// counted, and once a line can be written again the count is said once, before it. A pipe that
// takes nothing more for the moment (its reader is slow) keeps the lines waiting, in order, up to
// a bound, and is tried again shortly.
import { writeSync } from 'node:fs';

// What may wait for a slow pipe; lines beyond it are dropped.
const MAX_WAITING_BYTES = 1024 * 1024;
// How soon a pipe that took nothing more is tried again.
const RETRY_MS = 50;

const stamped = (text) => `${new Date().toISOString()} ${text}`;

export class Log {
  // `write(bytes)`: writes what it can of `bytes` at once and gives how many bytes it wrote, or
  // throws (an error with the system's `code`); fd 2 unless told.
  constructor(write = (bytes) => writeSync(2, bytes)) {
    this.write = write;
    this.waiting = []; // lines not yet written, oldest first (the first maybe in part): Buffers
    this.waitingBytes = 0;
    this.dropped = 0; // lines dropped and not yet told of
    this.why = undefined; // the error that dropped the last of them
    this.notice = undefined; // the line telling of them, while it waits
    this.told = 0; // how many lines that notice tells of
    this.timer = undefined;
    // Whether what was written last ends inside a line: a line cut short by a failed write leaves
    // its first part, and the next line written starts on a line of its own.
    this.inLine = false;
  }

  // Writes `text` as a line with its time.
  line(text) {
    this.say(stamped(text));
  }

  // Writes `text` as a line as it is.
  say(text) {
    const bytes = Buffer.from(`${text}\n`);
    if (this.waitingBytes + bytes.length > MAX_WAITING_BYTES) {
      this.dropped += 1;
      this.why = 'the log was not being read';
      return;
    }
    this.waiting.push(bytes);
    this.waitingBytes += bytes.length;
    if (!this.timer) this.flush();
  }

  flush() {
    this.timer = undefined;
    while (this.waiting.length) {
      if (this.dropped && !this.notice) {
        const count = this.dropped === 1 ? '1 line' : `${this.dropped} lines`;
        const text = `${stamped(`${count} of this log could not be written (${this.why}) and were left out`)}\n`;
        this.notice = Buffer.from(this.inLine ? `\n${text}` : text);
        this.told = this.dropped;
        this.waiting.unshift(this.notice);
        this.waitingBytes += this.notice.length;
      }
      const first = this.waiting[0];
      let written;
      try {
        written = this.write(first);
      } catch (err) {
        if (err?.code === 'EAGAIN') {
          this.later();
        } else {
          this.dropWaiting(err?.code ?? String(err));
        }
        return;
      }
      this.waitingBytes -= written;
      if (written > 0) this.inLine = first[written - 1] !== 0x0a;
      if (written < first.length) {
        this.waiting[0] = first.subarray(written);
        if (first === this.notice) this.notice = this.waiting[0];
        this.later();
        return;
      }
      this.waiting.shift();
      if (first === this.notice) {
        // Lines dropped while it waited are told of by the next notice.
        this.notice = undefined;
        this.dropped -= this.told;
      }
    }
  }

  // Every line waiting is dropped (the notice of earlier ones is not a line of its own), the one
  // cut short included: the notice that tells of them ends what was written of it.
  dropWaiting(why) {
    for (const line of this.waiting) if (line !== this.notice) this.dropped += 1;
    this.waiting = [];
    this.waitingBytes = 0;
    this.notice = undefined;
    this.why = why;
  }

  later() {
    this.timer = setTimeout(() => this.flush(), RETRY_MS);
    this.timer.unref();
  }
}

// The log on the service's own stderr.
export const stderrLog = new Log();

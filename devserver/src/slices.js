// Long work done a slice at a time, with other requests let in between: a walk over a hundred
// thousand events, finding what a write holds, a photo's headers.
//
// The loop is shared fairly. Of the walks waiting to go on, one goes on in each turn of the event
// loop and the others wait for later turns, so that a request that comes in while many walks run
// (one member's twelve searches at once, say) waits for one slice, not for a slice of each. The
// store's own pauses (`urgent`) do not wait in that line: while the store finds what a write holds
// or takes a failed one back, every member's changes wait for it.

// The walks waiting for their turn of the loop, oldest first.
const waiting = [];
let lineMoving = false;

function nextInLine() {
  const resolve = waiting.shift();
  if (waiting.length) setImmediate(nextInLine); else lineMoving = false;
  resolve();
}

// Lets the event loop go: the requests and answers that came meanwhile are taken first.
export function letOthersIn({ urgent = false } = {}) {
  return new Promise((resolve) => {
    if (urgent) {
      setImmediate(resolve);
      return;
    }
    waiting.push(resolve);
    if (!lineMoving) {
      lineMoving = true;
      setImmediate(nextInLine);
    }
  });
}

// What a step of a walk yields to be paused after whatever the time.
export const PAUSE = Symbol('pause');

// Runs `steps` (a generator that yields wherever it may pause) to its end: once `ms` have passed
// since its slice began, or at a step that yields PAUSE, it lets others in (`urgent`: as for
// letOthersIn), calling `pausing()` first, before going on. Each step is told (the value of its
// `yield`) whether the walk paused after it. What the walk returns.
export async function walkSoon(steps, { ms = Infinity, urgent = false, pausing } = {}) {
  let started = performance.now();
  let paused = false;
  for (;;) {
    const step = steps.next(paused);
    if (step.done) return step.value;
    paused = step.value === PAUSE || performance.now() - started >= ms;
    if (paused) {
      pausing?.();
      await letOthersIn({ urgent });
      started = performance.now();
    }
  }
}

// How many records are looked at between two readings of the clock: a record may cost a tenth of
// a millisecond (a long note folded for the first search).
const CLOCK_EVERY = 16;

// Calls `visit` with each record in order, a slice at a time with other requests let in between:
// going over a hundred thousand events holds up no other request for long. A slice is `slice`
// records at most and, with `ms`, ends once that long has passed (read every few records): for a
// `visit` whose cost varies from record to record and from call to call. The records as they are
// when it begins (a list changed meanwhile is gone over as it was).
export function eachSoon(list, visit, { slice = 20_000, ms = Infinity } = {}) {
  const records = list.slice();
  function* steps() {
    let inSlice = 0;
    for (let i = 0; i < records.length; i += 1) {
      visit(records[i]);
      inSlice += 1;
      if (i + 1 === records.length) break;
      if (inSlice === slice) {
        yield PAUSE;
        inSlice = 0;
      } else if (inSlice % CLOCK_EVERY === 0 && (yield)) {
        inSlice = 0;
      }
    }
  }
  return walkSoon(steps(), { ms });
}

// The records that pass `keep`, in their order, looked at as eachSoon looks at them.
export async function chooseSoon(records, keep, options) {
  const chosen = [];
  await eachSoon(records, (record) => { if (keep(record)) chosen.push(record); }, options);
  return chosen;
}

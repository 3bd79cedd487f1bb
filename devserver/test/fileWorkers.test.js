// The file workers take the members in turn: one member's burst of reports and exports keeps
// another member's file waiting for at most one running job.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FileMaker } from '../src/fileMaker.js';
import { WAIT_LIMIT_MS } from './helpers.js';

const GATED = new URL('./gatedWorker.js', import.meta.url);

// A file maker with two workers whose files are made in the order they get a worker: each
// `file(member, name)` is made at once, or once `open(name)` when made `held`.
function maker() {
  const files = new FileMaker({ workers: 2, script: GATED });
  const gates = new Map();
  const done = [];
  const file = (member, name, { held = false } = {}) => {
    const gate = held ? new Int32Array(new SharedArrayBuffer(4)) : undefined;
    if (gate) gates.set(name, gate);
    return files.forMember(member, (f) => f.archive({ groups: [], name, gate }))
      .then((bytes) => { done.push(bytes.toString()); });
  };
  const open = (name) => { Atomics.store(gates.get(name), 0, 1); Atomics.notify(gates.get(name), 0); };
  const madeUpTo = (count) => new Promise((resolve, reject) => {
    const started = Date.now();
    const look = () => {
      if (done.length >= count) resolve([...done]);
      else if (Date.now() - started > WAIT_LIMIT_MS) reject(new Error(`only ${done.join(', ')} made within ${WAIT_LIMIT_MS} ms`));
      else setTimeout(look, 5);
    };
    look();
  });
  return { files, file, open, madeUpTo };
}

test('files queued by one member and then another are made in turn, not as they came', async () => {
  // [what, files held running on both workers, then queued, the one let go, the order made]
  const cases = [
    ['a third member holds both workers', [['carl', 'c1'], ['carl', 'c2']], [['anna', 'a1'], ['anna', 'a2'], ['anna', 'a3'], ['ben', 'b1']], 'c1',
      ['c1', 'a1', 'b1', 'a2', 'a3']],
    ['the member herself holds both workers', [['anna', 'a1'], ['anna', 'a2']], [['anna', 'a3'], ['ben', 'b1']], 'a1',
      ['a1', 'b1', 'a3']],
  ];
  for (const [what, running, queued, first, order] of cases) {
    const m = maker();
    try {
      const all = running.map(([member, name]) => m.file(member, name, { held: true }));
      all.push(...queued.map(([member, name]) => m.file(member, name)));
      m.open(first);
      assert.deepEqual(await m.madeUpTo(order.length), order, what);
      for (const [, name] of running) if (name !== first) m.open(name);
      await Promise.all(all);
    } finally {
      await m.files.close();
    }
  }
});

// The file workers take the members in turn, and one member runs on all of them but one at most:
// one member's burst of reports and exports keeps another member's file waiting for at most one
// running job, and never for a job of that member's.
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

test('files queued by several members are made in turn, not as they came, one member never on both workers', async () => {
  // [what, files queued in order (member, name, whether held until let go), the files made while
  // the held ones wait, then each held one let go in turn: the files made by then]
  const cases = [
    ["one member's three files beside another's one", [['anna', 'a1', true], ['anna', 'a2', true], ['anna', 'a3', true], ['ben', 'b1', false]],
      ['b1'], [['a1', ['b1', 'a1']], ['a2', ['b1', 'a1', 'a2']], ['a3', ['b1', 'a1', 'a2', 'a3']]]],
    ['a member alone, one file at a time', [['anna', 'a1', true], ['anna', 'a2', false]],
      [], [['a1', ['a1', 'a2']]]],
    ["a member's second file waits while the other worker makes another's and then stands free", [['carl', 'c1', true], ['carl', 'c2', false], ['anna', 'a1', false]],
      ['a1'], [['c1', ['a1', 'c1', 'c2']]]],
  ];
  for (const [what, queued, meanwhile, letGo] of cases) {
    const m = maker();
    try {
      const all = queued.map(([member, name, held]) => m.file(member, name, { held }));
      assert.deepEqual(await m.madeUpTo(meanwhile.length), meanwhile, `${what}: made while the held ones wait`);
      // Every member with a file waiting runs one at most.
      for (const [owner, line] of m.files.pool.lines) assert.ok(line.length && m.files.pool.running.get(owner) === 1, `${what}: ${owner} waits`);
      for (const [name, made] of letGo) {
        m.open(name);
        assert.deepEqual(await m.madeUpTo(made.length), made, `${what}: ${name} let go`);
      }
      await Promise.all(all);
    } finally {
      await m.files.close();
    }
  }
});

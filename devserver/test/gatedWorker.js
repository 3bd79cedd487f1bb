// A file worker for the tests of the workers' turns: answers an archive job with its name as the
// file's bytes, once its gate (a shared Int32Array, when given) is opened.
import { parentPort } from 'node:worker_threads';

parentPort.on('message', ({ input: { name, gate } }) => {
  if (gate) Atomics.wait(gate, 0, 0);
  const bytes = new TextEncoder().encode(name);
  parentPort.postMessage({ bytes }, [bytes.buffer]);
});

#!/usr/bin/env node
// A flood of requests nobody signed, as a process of its own so that its sending takes none of the
// service's time: `count` connections at once, each a POST to `path` declaring `declared` bytes and
// sending one of them every `every` ms, opened again as soon as the service closes one (whether it
// let it go, cut its body or answered it).
//   node test/flooder.js --port N [--path P] [--count 400] [--declared 57343] [--every 200]
// Prints "flooding" once every connection has been opened once, then every second a line of JSON:
// connections open, opened in all, closed in all, and the answers by status.
import net from 'node:net';
import { option } from '../bench/args.js';

const port = Number(option('port'));
const where = option('path', '/realms/pennafor/protocol/openid-connect/token');
const count = Number(option('count', '400'));
const declared = Number(option('declared', String(56 * 1024 - 1)));
const every = Number(option('every', '200'));

const head = Buffer.from(`POST ${where} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n`
  + `Content-Length: ${declared}\r\n\r\na`);
const open = new Set();
const counts = { open: 0, opened: 0, closed: 0, failed: 0, answers: {} };
let announced = false;

function connect() {
  const socket = net.connect(port, '127.0.0.1');
  counts.opened += 1;
  socket.setNoDelay(true);
  socket.on('connect', () => {
    open.add(socket);
    socket.write(head);
    if (!announced && counts.opened >= count) {
      announced = true;
      process.stdout.write('flooding\n');
    }
  });
  socket.on('data', (d) => {
    const m = /^HTTP\/1\.1 (\d+)/.exec(d.toString('latin1'));
    if (m) counts.answers[m[1]] = (counts.answers[m[1]] ?? 0) + 1;
  });
  socket.on('error', () => { counts.failed += 1; });
  socket.on('close', () => {
    open.delete(socket);
    counts.closed += 1;
    if (!stopping) setTimeout(connect, 1);
  });
}

let stopping = false;
process.on('SIGTERM', () => {
  stopping = true;
  for (const socket of open) socket.destroy();
  process.exit(0);
});

for (let i = 0; i < count; i += 1) connect();
const trickle = Buffer.from('a');
setInterval(() => { for (const socket of open) socket.write(trickle); }, every);
setInterval(() => {
  counts.open = open.size;
  process.stdout.write(`${JSON.stringify(counts)}\n`);
}, 1000);

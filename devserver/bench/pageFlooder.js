#!/usr/bin/env node
// A flood of the sign-in page nobody signs, as a process of its own so that its sending takes none
// of the service's time: `--connections` kept-alive connections, each asking for the app's
// authorisation address (a state of its own each time) one request after another, as fast as the
// service answers. `--kind bare` asks for the address only; `--kind follow` also follows every
// redirect with the cookies it was given and fetches the page it comes to, as a browser does.
//   node bench/pageFlooder.js --origin http://127.0.0.1:N [--kind bare|follow] [--connections 8] [--gets N]
// Prints "flooding" once it has begun, then every second a line of JSON: requests sent in all and
// the answers by status. With --gets it stops after that many requests of the address and prints
// "done".
import http from 'node:http';
import { authorizeURL } from '../test/helpers.js';
import { option } from './args.js';

const origin = option('origin');
const kind = option('kind', 'bare');
const connections = Number(option('connections', '8'));
const gets = Number(option('gets', 'Infinity'));
const path = option('path'); // another address to ask for, as is (the logout page)
const agent = new http.Agent({ keepAlive: true, maxSockets: connections });
const counts = { sent: 0, answers: {} };

function get(url, cookies = []) {
  return new Promise((resolve, reject) => {
    const req = http.get(url, { agent, headers: cookies.length ? { cookie: cookies.join('; ') } : {} }, (res) => {
      counts.answers[res.statusCode] = (counts.answers[res.statusCode] ?? 0) + 1;
      res.resume();
      res.on('end', () => resolve(res));
      res.on('error', reject);
    });
    req.on('error', reject);
  });
}

let started = 0;
async function loop() {
  while (started < gets) {
    started += 1;
    const url = path ? `${origin}${path}` : authorizeURL(origin, { challenge: 'f'.repeat(43), state: `flood${started}` });
    try {
      let res = await get(url);
      counts.sent += 1;
      const cookies = [];
      for (let hop = 0; kind === 'follow' && res.headers.location && hop < 5; hop += 1) {
        for (const line of res.headers['set-cookie'] ?? []) cookies.push(line.split(';')[0]);
        res = await get(new URL(res.headers.location, url).href, cookies);
      }
    } catch {
      counts.answers.failed = (counts.answers.failed ?? 0) + 1;
    }
  }
}

process.on('SIGTERM', () => process.exit(0));
process.stdout.write('flooding\n');
setInterval(() => process.stdout.write(`${JSON.stringify(counts)}\n`), 1000).unref();
await Promise.all(Array.from({ length: connections }, loop));
process.stdout.write(`${JSON.stringify(counts)}\ndone\n`);
agent.destroy();

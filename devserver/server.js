#!/usr/bin/env node
// Stand-in Pennafor service for running the app and its end-to-end tests.
//   node server.js [--port N] [--data FILE] [--seed FILE] [--token-ttl SECONDS] [--seed-ends-yesterday]
// --port 0 picks a free port. The chosen address is printed as "listening on http://127.0.0.1:N".
// --seed-ends-yesterday moves the demo data (when the service starts from it rather than from a
// saved state) so that its last event falls on yesterday.
import path from 'node:path';
import { stderrLog } from './src/log.js';

// The log goes to stderr, a line at a time, each with its time; a line that cannot be written is
// left out (src/log.js): the service goes on. Start-up goes there a line per step, each with the
// time since the process began, so that a slow start (a busy machine, a slow disk) shows which
// step took the time.
const log = (line) => stderrLog.line(line);
const step = (what) => log(`start-up: ${what} (${Math.round(performance.now())} ms)`);
step('node running');

function usage(message) {
  if (message) stderrLog.say(message);
  stderrLog.say('usage: node server.js [--port N] [--data FILE] [--seed FILE] [--token-ttl SECONDS] [--seed-ends-yesterday]');
  process.exit(2);
}

function parse(argv) {
  const opts = {};
  for (let i = 0; i < argv.length; i += 1) {
    const arg = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) usage(`${arg} needs a value`);
      i += 1;
      return argv[i];
    };
    const whole = (text, max) => {
      if (!/^\d+$/.test(text) || Number(text) > max) usage(`${arg} needs a whole number up to ${max}`);
      return Number(text);
    };
    switch (arg) {
      case '--port': opts.port = whole(value(), 65535); break;
      case '--data': opts.dataFile = path.resolve(value()); break;
      case '--seed': opts.seedFile = path.resolve(value()); break;
      case '--token-ttl': opts.accessTokenTtl = Math.max(1, whole(value(), 86400)); break;
      case '--seed-ends-yesterday': opts.seedEndsYesterday = true; break;
      case '-h': case '--help': usage(); break;
      default: usage(`unknown argument ${arg}`);
    }
  }
  return opts;
}

const opts = parse(process.argv.slice(2));
// Loaded once the arguments are known good, and after the step above is logged: the service's
// modules are most of its start-up.
const { startServer, readDeployment } = await import('./src/app.js');
step('modules loaded');
if (opts.port === undefined) opts.port = Number(new URL(readDeployment().apiBaseURL).port) || 80;

// The tests have every write checked against memory (store.js); nothing else sets this.
const checkWrites = process.env.PENNAFOR_CHECK_WRITES === '1';
const service = await startServer({ ...opts, log, step, checkWrites });
// The address goes to stdout, where whoever started the service reads it. A stdout that cannot be
// written (its reader gone, a full disk) does not end the service: the error is noted in the log.
process.stdout.on('error', (err) => log(`stdout could not be written: ${err?.code ?? err}`));
try {
  process.stdout.write(`listening on ${service.origin} (issuer ${service.issuer})\n`);
} catch (err) {
  log(`stdout could not be written: ${err?.code ?? err}`);
}
step('address printed');

let stopping = false;
async function stop() {
  if (stopping) return;
  stopping = true;
  await service.close();
  process.exit(0);
}
process.on('SIGINT', stop);
process.on('SIGTERM', stop);

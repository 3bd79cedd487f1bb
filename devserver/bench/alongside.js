// What one request costs every other member: how long it takes, and the longest wait of small
// GETs sent one after another while it runs (each GET is answered only when the service's main
// thread is free).
import { fork } from 'node:child_process';
import { home } from './seeds.js';

// The light GET sent alongside: a short list, so that its own work is next to nothing.
export const PROBE = `/groups/${home.id}/tags`;

// Requests without the tests' answer timeout: a request may take a minute here.
export function client(origin, token) {
  const call = async (method, pathText, body) => {
    const headers = { authorization: `Bearer ${token}` };
    if (body !== undefined) headers['content-type'] = 'application/json';
    const res = await fetch(`${origin}${pathText}`, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    const bytes = Buffer.from(await res.arrayBuffer());
    return { status: res.status, bytes, body: res.headers.get('content-type')?.includes('json') ? JSON.parse(bytes.toString('utf8')) : undefined };
  };
  return Object.assign(call, { origin, token });
}

export const ms = (x) => `${x.toFixed(0)} ms`.padStart(9);

// One request with `call`, timed: its time and its answer's body; any answer but 200 or 204 throws.
export async function timed(call, method, pathText, body) {
  const started = performance.now();
  const r = await call(method, pathText, body);
  const took = performance.now() - started;
  if (r.status !== 200 && r.status !== 204) throw new Error(`${method} ${pathText} answered ${r.status}: ${r.bytes.toString('utf8').slice(0, 200)}`);
  return { took, body: r.body };
}

// A prober process sending `pathText` GETs with `token`, started: `stop()` gives its figures.
export async function prober(origin, token, pathText) {
  const probe = fork(new URL('./probe.js', import.meta.url), [origin, pathText]);
  const heard = (key) => new Promise((resolve) => {
    const listener = (message) => { if (message[key] !== undefined) { probe.off('message', listener); resolve(message); } };
    probe.on('message', listener);
  });
  const ready = heard('ready');
  probe.send({ token });
  await ready;
  return {
    stop() {
      const report = heard('gets');
      probe.send({ stop: true });
      return report;
    },
  };
}

// The request's time and size, and the GETs sent alongside it by a prober process of its own.
export async function alongside(call, method, pathText, body) {
  const probe = await prober(call.origin, call.token, PROBE);
  const started = performance.now();
  const r = await call(method, pathText, body);
  const took = performance.now() - started;
  const {
    gets, failed, slowest, p99,
  } = await probe.stop();
  if (r.status !== 200) throw new Error(`${pathText} answered ${r.status}: ${r.bytes.toString('utf8').slice(0, 200)}`);
  return {
    ms: took, bytes: r.bytes.length, slowest, p99, gets, failed,
  };
}

// Requests ([method, path, body, content type]) sent all at once with `call`, while another
// member (`token`) sends `path` GETs one after another: how long until all were answered, their
// statuses, and the GETs' figures. A body given as bytes goes as it is, with its content type.
export async function burst(call, requests, { token, path: pathText }) {
  const probe = await prober(call.origin, token, pathText);
  const started = performance.now();
  const answers = await Promise.all(requests.map(async ([method, requestPath, body, type]) => {
    const headers = { authorization: `Bearer ${call.token}` };
    if (body !== undefined) headers['content-type'] = type ?? 'application/json';
    const payload = body === undefined || body instanceof Uint8Array ? body : JSON.stringify(body);
    try {
      const res = await fetch(`${call.origin}${requestPath}`, { method, headers, body: payload });
      await res.arrayBuffer();
      return res.status;
    } catch {
      return 'dropped'; // a connection closed under a body the service refused early
    }
  }));
  const took = performance.now() - started;
  const figures = await probe.stop();
  return { ms: took, statuses: answers, ...figures };
}

export const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// The same request `rounds` times, one after another: the medians of its times and of the waits
// of the GETs alongside each (on a busy machine one round's slowest GET says little; and a long
// request meets more of the machine's own hiccups than a short one, which the 99th percentile
// of the waits shows apart from a real hold-up).
export async function alongsideRounds(rounds, call, method, pathText, body) {
  const runs = [];
  for (let r = 0; r < rounds; r += 1) runs.push(await alongside(call, method, pathText, body));
  return {
    rounds, ms: median(runs.map((m) => m.ms)), bytes: runs[0].bytes, slowest: median(runs.map((m) => m.slowest)), p99: median(runs.map((m) => m.p99)),
    gets: runs.reduce((t, m) => t + m.gets, 0), failed: runs.reduce((t, m) => t + m.failed, 0),
  };
}

export const line = (what, m) => `${what} ${ms(m.ms)} (${(m.bytes / 1024).toFixed(0)} KiB); `
  + `${m.gets} GETs alongside${m.failed ? ` (${m.failed} failed)` : ''}, slowest ${ms(m.slowest)}, 99 % within ${ms(m.p99)}`
  + `${m.rounds > 1 ? ` (medians of ${m.rounds} rounds)` : ''}`;

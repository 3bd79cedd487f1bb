// What one request costs every other member: how long it takes, and the longest wait of small
// GETs sent one after another while it runs (each GET is answered only when the service's main
// thread is free).
import { home } from './seeds.js';

// The light GET sent alongside: a short list, so that its own work is next to nothing.
export const PROBE = `/groups/${home.id}/tags`;

// Requests without the tests' answer timeout: a request may take a minute here.
export const client = (origin, token) => async (method, pathText, body) => {
  const headers = { authorization: `Bearer ${token}` };
  if (body !== undefined) headers['content-type'] = 'application/json';
  const res = await fetch(`${origin}${pathText}`, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  const bytes = Buffer.from(await res.arrayBuffer());
  return { status: res.status, bytes, body: res.headers.get('content-type')?.includes('json') ? JSON.parse(bytes.toString('utf8')) : undefined };
};

export const ms = (x) => `${x.toFixed(0)} ms`.padStart(9);

export async function alongside(call, method, pathText, body) {
  let done = false;
  const started = performance.now();
  const request = call(method, pathText, body).then((r) => {
    done = true;
    if (r.status !== 200) throw new Error(`${pathText} answered ${r.status}: ${r.bytes.toString('utf8').slice(0, 200)}`);
    return { ms: performance.now() - started, bytes: r.bytes.length };
  }, (err) => { done = true; throw err; });
  const waits = [];
  let failed = 0;
  await new Promise((resolve) => setTimeout(resolve, 20));
  while (!done) {
    const sent = performance.now();
    try {
      const r = await call('GET', PROBE);
      if (r.status !== 200) throw new Error(`the GET alongside answered ${r.status}`);
    } catch (err) {
      failed += 1; // a connection the service dropped (reset) while it could not answer
      if (failed === 1) console.log(`  a GET alongside failed: ${err.cause?.code ?? err.message}`);
    }
    waits.push(performance.now() - sent);
  }
  const { ms: took, bytes } = await request;
  return { ms: took, bytes, slowest: waits.length ? Math.max(...waits) : 0, gets: waits.length, failed };
}

export const line = (what, m) => `${what} ${ms(m.ms)} (${(m.bytes / 1024).toFixed(0)} KiB); `
  + `${m.gets} GETs alongside${m.failed ? ` (${m.failed} failed)` : ''}, slowest ${ms(m.slowest)}`;

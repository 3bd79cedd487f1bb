// Sends a small GET, then the next as soon as it is answered, until told to stop; then reports how
// many it sent, how many failed, the longest wait, the wait 99 % of them stayed within and how many
// waited 0.2 s or more. Run by alongside.js as a process of its own,
// so that the request it measures beside (a download of many megabytes, say) cannot hold it up.
//   node bench/probe.js ORIGIN PATH   (the access token comes on the IPC channel)
const [origin, pathText] = process.argv.slice(2);
let token;
let stopping = false;
const waits = [];
let failed = 0;

process.on('message', (message) => {
  if (message.token) {
    token = message.token;
    run();
  }
  if (message.stop) stopping = true;
});

async function run() {
  let first = true;
  while (!stopping) {
    const sent = performance.now();
    try {
      const res = await fetch(`${origin}${pathText}`, { headers: { authorization: `Bearer ${token}` } });
      await res.arrayBuffer();
      if (res.status !== 200) throw new Error(`answered ${res.status}`);
    } catch {
      failed += 1; // a connection the service dropped (reset) while it could not answer
    }
    if (first) {
      first = false;
      process.send({ ready: true });
      continue;
    }
    waits.push(performance.now() - sent);
  }
  const sorted = waits.sort((a, b) => a - b);
  const at = (share) => sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))] ?? 0;
  process.send({
    gets: waits.length, failed, slowest: at(1), p99: at(0.99), slow: waits.filter((w) => w >= 200).length,
  });
  process.disconnect();
}

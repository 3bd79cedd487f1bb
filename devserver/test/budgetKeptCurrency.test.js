// The demo budgets were kept before budgets held their currency. Each is given its creator's
// base currency when the records are read, so that whatever the creator does afterwards (counts
// in another currency, deletes the account) no member reads another budget: the limit is the
// same amount converted, the spending the same, the share spent and the warning unchanged.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  start, signIn, api, seed, demoUser, ANNA, BEN, CLARA,
} from './helpers.js';
import { cents } from '../src/reporting.js';

const rate = (code) => seed.rates.rates.find((r) => r.currencyCode === code).rateToUsd;
const inCurrency = (amount, from, to) => (from === to ? amount : cents((amount / rate(from)) * rate(to)));
const groupsOf = (email) => seed.memberships.filter((m) => m.userId === demoUser(email).id).map((m) => m.groupId);

async function signInAll(origin, emails) {
  const members = {};
  for (const email of emails) {
    members[email] = { call: api(origin, (await signIn(origin, email)).body.access_token), id: demoUser(email).id };
  }
  return members;
}

async function setBase(member, code) {
  const now = (await member.call('GET', `/users/${member.id}/preferences`)).body;
  assert.equal((await member.call('PUT', `/users/${member.id}/preferences`, { ...now, baseCurrency: code })).status, 204);
}

// Every budget each member reads on the budget lists of their groups: "email/budget id" -> figures.
async function readAll(members) {
  const seen = new Map();
  for (const [email, { call }] of Object.entries(members)) {
    for (const groupId of groupsOf(email)) {
      const r = await call('GET', `/groups/${groupId}/limits`);
      assert.equal(r.status, 200, r.text);
      for (const l of r.body) seen.set(`${email}/${l.id}`, l);
    }
  }
  return seen;
}

// Data kept by an earlier version: the demo budgets without their currency, typed when Anna
// counted in pounds and Ben in dollars; Clara counts in euros.
const TYPED_IN = { [ANNA]: 'GBP', [BEN]: 'USD' };
function keptData(dataFile) {
  const state = structuredClone(seed);
  for (const [email, code] of Object.entries(TYPED_IN)) state.preferences[demoUser(email).id].baseCurrency = code;
  writeFileSync(dataFile, JSON.stringify(state));
}
const creatorOf = (id) => seed.users.find((u) => u.id === seed.limits.find((l) => l.id === id).createdByUserId).email;
const typedIn = (id) => TYPED_IN[creatorOf(id)];
const typed = (id) => seed.limits.find((l) => l.id === id).amountLimit;

test('a budget kept without its currency keeps its meaning whatever its creator does', async () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'pennafor-kept-currency-'));
  const dataFile = path.join(dir, 'state.json');
  keptData(dataFile);
  let server = await start({ dataFile });
  try {
    assert.ok(seed.limits.every((l) => !l.currency), 'the demo budgets are kept without their currency');
    const members = await signInAll(server.origin, [ANNA, BEN, CLARA]);
    const bases = { ...TYPED_IN, [CLARA]: 'EUR' };
    const before = await readAll(members);
    assert.equal(before.size, 11, "three readers of the 3 budgets Household shares, Ben alone of his individual one and of Lake trip's");

    // [what, the creator, the creator's new base currency, or null: the account is deleted]
    const table = [
      ['Anna counts in yen', ANNA, 'JPY'],
      ['Anna counts in euros', ANNA, 'EUR'],
      ['Ben counts in francs', BEN, 'CHF'],
      ['Ben counts in euros', BEN, 'EUR'],
      ['Ben counts in yen', BEN, 'JPY'],
      ['Anna deletes her account', ANNA, null],
    ];
    for (const [what, creator, code] of table) {
      if (code) {
        await setBase(members[creator], code);
        bases[creator] = code;
      } else {
        assert.equal((await members[creator].call('DELETE', '/users/me')).status, 204);
        delete members[creator];
      }
      const after = await readAll(members);
      for (const [key, was] of before) {
        const [email, id] = key.split('/');
        if (!members[email]) continue;
        const is = after.get(key);
        const own = typedIn(id);
        const at = `${what}: ${seed.limits.find((l) => l.id === id).name} as ${email} (${bases[email]}) reads it`;
        assert.ok(is, `${at}: still listed`);
        assert.equal(is.amountLimit, inCurrency(typed(id), own, bases[email]), `${at}: the limit`);
        // The share spent is the spending over the limit in the budget's own currency.
        const share = (inCurrency(is.currentSpending, bases[email], own) / typed(id)) * 100;
        assert.ok(Math.abs(is.currentPercentage - share) < 0.1, `${at}: share spent ${is.currentPercentage}, counted ${share}`);
        assert.equal(is.isTriggered, is.currentPercentage >= is.triggerPercentage, `${at}: the warning`);
        if (code === null) continue; // the account's events went with it
        assert.deepEqual([is.currentPercentage, is.isTriggered], [was.currentPercentage, was.isTriggered], `${at}: share spent and warning unchanged`);
        if (bases[email] === TYPED_IN[email] || email === CLARA) assert.equal(is.currentSpending, was.currentSpending, `${at}: the spending`);
      }
    }
    // Started again, the budgets keep the currency they were given.
    await server.close();
    server = await start({ dataFile });
    for (const l of server.store.state.limits) {
      if (seed.limits.some((x) => x.id === l.id)) assert.equal(l.currency, typedIn(l.id), l.name);
    }
  } finally {
    await server.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

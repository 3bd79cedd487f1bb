// First-run set-up as the client sends it, against the seeded first-run users.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { start, signIn, api, seed, newId } from './helpers.js';

const DORA = 'dora@pennafor.test';
const EMIL = 'emil@pennafor.test';
const home = seed.groups.find((g) => g.name === 'Household');
const flat = seed.groups.find((g) => g.name === 'Flat share');

let server;
let dora; let emil;

before(async () => {
  server = await start();
  const tokens = await Promise.all([DORA, EMIL].map((e) => signIn(server.origin, e)));
  [dora, emil] = tokens.map((t) => api(server.origin, t.body.access_token));
});
after(async () => { await server.close(); });

describe('seeded first-run users', () => {
  test('Dora has accepted the terms, has no group and has not started the set-up', async () => {
    assert.deepEqual((await dora('GET', '/users/me/terms-accepted')).body.isAccepted, true);
    assert.deepEqual((await dora('GET', '/groups/my')).body, []);
    assert.deepEqual((await dora('GET', '/users/me/initial-setup')).body, { currencyCompleted: false, tagsCompleted: false, isCompleted: false });
    const pending = (await dora('GET', '/invitations/pending')).body;
    assert.equal(pending.length, 1);
    assert.equal(pending[0].groupId, home.id);
    assert.equal(pending[0].groupName, 'Household');
    assert.equal(pending[0].invitedByUser.name, 'Anna Weber');
  });

  test("Emil's group has a CHF account and two tags; the currency step is done, the tags step open", async () => {
    assert.deepEqual((await emil('GET', '/groups/my')).body.map((g) => g.name), ['Flat share']);
    const accounts = (await emil('GET', `/groups/${flat.id}/transactionAccounts`)).body;
    const currencies = (await emil('GET', '/currencies')).body;
    assert.equal(accounts.length, 1);
    assert.equal(currencies.find((c) => c.id === accounts[0].currencyId).code, 'CHF');
    assert.equal((await emil('GET', `/groups/${flat.id}/tags`)).body.length, 2);
    assert.equal((await emil('GET', `/groups/${flat.id}/users`)).body[0].role, 'admin');
    assert.deepEqual((await emil('GET', '/users/me/initial-setup')).body, { currencyCompleted: true, tagsCompleted: false, isCompleted: false });
    assert.equal((await emil('GET', `/users/${seed.users.find((u) => u.email === EMIL).id}/preferences`)).body.baseCurrency, 'CHF');
  });
});

describe('first-run sequence', () => {
  test('group, account, tags, currency and tags step as the client sends them', async () => {
    const { body: tokens } = await signIn(server.origin, DORA);
    const call = api(server.origin, tokens.access_token);
    const group = await call('POST', '/groups', { name: 'My budget' });
    assert.equal(group.status, 200);
    assert.equal(group.body.name, 'My budget');
    const g = group.body.id;
    const eur = (await call('GET', '/currencies')).body.find((c) => c.code === 'EUR');
    const account = { id: newId(), groupId: g, currencyId: eur.id, name: 'Cash', description: '' };
    assert.equal((await call('POST', `/groups/${g}/transactionAccounts`, account)).status, 200);
    // A repeat of the same id after a lost reply is a conflict, and makes nothing twice.
    const again = await call('POST', `/groups/${g}/transactionAccounts`, account);
    assert.equal(again.status, 409);
    assert.equal((await call('GET', `/groups/${g}/transactionAccounts`)).body.length, 1);
    const tag = { id: newId(), groupId: g, name: 'Groceries', icon: 'groceries' };
    assert.equal((await call('POST', `/groups/${g}/tags`, tag)).status, 200);
    assert.equal((await call('POST', `/groups/${g}/tags`, tag)).status, 409);
    const tags = (await call('GET', `/groups/${g}/tags`)).body;
    assert.equal(tags.length, 1);
    assert.equal(tags[0].kind, 'category');

    const unknown = await call('POST', '/users/me/initial-setup/currency', { currencyCode: 'XYZ' });
    assert.equal(unknown.status, 400);
    assert.deepEqual((await call('GET', '/users/me/initial-setup')).body.currencyCompleted, false);
    assert.equal((await call('POST', '/users/me/initial-setup/currency', { currencyCode: 'EUR' })).status, 204);
    assert.equal((await call('POST', '/users/me/initial-setup/tags-complete', {})).status, 204);
    assert.deepEqual((await call('GET', '/users/me/initial-setup')).body, { currencyCompleted: true, tagsCompleted: true, isCompleted: true });
    const me = (await call('GET', '/users/me')).body;
    assert.equal((await call('GET', `/users/${me.id}/preferences`)).body.baseCurrency, 'EUR');
  });
});

describe('joining through the invitation', () => {
  test("Dora joins Household as an observer; the invitation is then closed", async () => {
    const [invitation] = (await dora('GET', '/invitations/pending')).body;
    assert.equal((await dora('POST', `/invitations/${invitation.id}/respond`, { accept: true, block: false })).status, 204);
    const groups = (await dora('GET', '/groups/my')).body.map((g) => g.id);
    assert.ok(groups.includes(home.id));
    const me = (await dora('GET', '/users/me')).body;
    const members = (await dora('GET', `/groups/${home.id}/users`)).body;
    assert.equal(members.find((m) => m.userId === me.id).role, 'observer');
    assert.deepEqual((await dora('GET', '/invitations/pending')).body, []);
    const twice = await dora('POST', `/invitations/${invitation.id}/respond`, { accept: true, block: false });
    assert.equal(twice.status, 400);
  });
});

describe("Emil's progress", () => {
  test('finishing the tags step completes the set-up', async () => {
    assert.equal((await emil('POST', '/users/me/initial-setup/tags-complete', {})).status, 204);
    assert.deepEqual((await emil('GET', '/users/me/initial-setup')).body, { currencyCompleted: true, tagsCompleted: true, isCompleted: true });
  });
});

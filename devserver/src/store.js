// In-memory state of the service, started from the seed file or from a data file
// that keeps it across restarts (written atomically after every change).
import { readFileSync, writeFileSync, renameSync, existsSync, mkdirSync, openSync, fsyncSync, closeSync } from 'node:fs';
import path from 'node:path';

export class Store {
  constructor(state, dataFile) {
    this.state = state;
    this.dataFile = dataFile;
    for (const key of ['users', 'groups', 'memberships', 'accounts', 'tags', 'events', 'attachments', 'invitations', 'notifications', 'currencies', 'hints', 'limits']) {
      if (!Array.isArray(state[key])) state[key] = [];
    }
    for (const key of ['preferences', 'userState']) {
      if (!state[key] || typeof state[key] !== 'object') state[key] = {};
    }
    if (!state.rates) state.rates = { fetchedOn: '', rates: [] };
    if (typeof state.demoPassword !== 'string' || !state.demoPassword) {
      throw new Error('the data has no demoPassword for the demo users');
    }
  }

  static load({ seedFile, dataFile }) {
    const source = dataFile && existsSync(dataFile) ? dataFile : seedFile;
    const state = JSON.parse(readFileSync(source, 'utf8'));
    const store = new Store(state, dataFile);
    if (dataFile && source !== dataFile) store.save();
    return store;
  }

  get demoPassword() { return this.state.demoPassword; }

  // Writes the whole state to a temporary file beside the data file, then renames it over.
  save() {
    if (!this.dataFile) return;
    mkdirSync(path.dirname(this.dataFile), { recursive: true });
    const tmp = `${this.dataFile}.${process.pid}.tmp`;
    writeFileSync(tmp, JSON.stringify(this.state), { mode: 0o600 });
    const fd = openSync(tmp, 'r');
    try { fsyncSync(fd); } finally { closeSync(fd); }
    renameSync(tmp, this.dataFile);
  }

  userById(id) { return this.state.users.find((u) => u.id === id); }

  userByEmail(email) {
    const wanted = String(email).trim().toLowerCase();
    return this.state.users.find((u) => u.email.toLowerCase() === wanted);
  }

  userForIdentityProvider(hint) { return this.state.users.find((u) => u.identityProvider === hint); }

  group(id) { return this.state.groups.find((g) => g.id === id); }

  membership(groupId, userId) {
    return this.state.memberships.find((m) => m.groupId === groupId && m.userId === userId);
  }

  memberIds(groupId) {
    return this.state.memberships.filter((m) => m.groupId === groupId).map((m) => m.userId);
  }

  userState(userId) {
    if (!this.state.userState[userId]) {
      this.state.userState[userId] = {
        acceptedPrivacyPolicy: false, acceptedTermsOfUse: false, currencyCompleted: false, tagsCompleted: false, hintActions: {},
        receiptScanTermsAccepted: false,
      };
    }
    return this.state.userState[userId];
  }
}

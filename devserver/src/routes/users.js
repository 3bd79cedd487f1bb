// The signed-in user: identity, preferences, hints, terms and first set-up.
import { badRequest, forbidden, notFound } from '../http.js';
import { Check } from '../check.js';
import { userDTO, preferencesDTO, PREFERENCE_FIELDS } from '../records.js';
import { HINT_ACTIONS, now } from '../rules.js';

// The one list of the preferences holds currency codes, each at most once: every currency there
// is (ISO 4217 names some 180).
const MAX_CURRENCY_CODES = 200;

export default function register(route, h) {
  const { hub, s, store, tell } = h;

  route('GET', '/users/me', (ctx) => userDTO(ctx.me));
  // The account goes with its events and its individual budgets; a group it leaves empty goes
  // too, and a group it was the only admin of passes to its longest-standing member.
  route('DELETE', '/users/me', (ctx) => {
    const id = ctx.me.id;
    const left = s.memberships.filter((m) => m.userId === id);
    s.memberships = s.memberships.filter((m) => m.userId !== id);
    const emptied = new Set();
    for (const m of left) {
      const rest = s.memberships.filter((x) => x.groupId === m.groupId);
      if (!rest.length) {
        emptied.add(m.groupId);
      } else if (m.role === 'admin' && !rest.some((x) => x.role === 'admin')) {
        const eldest = [...rest].sort((a, b) => String(a.addedOn).localeCompare(String(b.addedOn)))[0];
        eldest.role = 'admin';
      }
    }
    // The user's events and the emptied groups' events go in one pass.
    h.removeEvents(s.events.filter((e) => e.userId === id || emptied.has(e.groupId)));
    for (const key of ['accounts', 'tags', 'invitations', 'limits']) s[key] = s[key].filter((x) => !emptied.has(x.groupId));
    h.dropIndividualLimits(id);
    s.groups = s.groups.filter((g) => !emptied.has(g.id));
    h.removeNotifications(s.notifications.filter((n) => emptied.has(n.groupId) || n.userId === id));
    s.users = s.users.filter((u) => u.id !== id);
    delete s.preferences[id];
    delete s.userState[id];
    tell(ctx, () => hub.drop(id));
    return undefined;
  });
  function ownUser(ctx, id) {
    if (id !== ctx.me.id) throw forbidden('You can only see your own preferences.');
  }
  route('GET', '/users/:userId/preferences', (ctx, p) => { ownUser(ctx, p.userId); return preferencesDTO(s.preferences[ctx.me.id]); });
  route('PUT', '/users/:userId/preferences', (ctx, p) => {
    ownUser(ctx, p.userId);
    const c = new Check(ctx.body);
    const next = {};
    for (const [key, kind, always] of PREFERENCE_FIELDS) {
      const optional = !always;
      const v = kind === 'bool' ? c.bool(key, { optional }) : kind === 'text' ? c.text(key, { optional, max: 100 }) : c.textList(key, { optional, max: MAX_CURRENCY_CODES });
      if (v !== undefined) next[key] = v;
    }
    c.done();
    s.preferences[ctx.me.id] = next;
    return undefined;
  });
  route('GET', '/users/me/hints', (ctx) => {
    const actions = store.userState(ctx.me.id).hintActions;
    return {
      showHints: Boolean(s.preferences[ctx.me.id]?.showHints),
      hints: s.hints.filter((h) => !actions[h.id]?.dismiss).map((h) => ({ id: h.id, priority: h.priority })),
    };
  });
  route('POST', '/users/me/hints/:key/:action', (ctx, p) => {
    if (!HINT_ACTIONS.includes(p.action)) throw badRequest('invalid_action', 'The hint action must be "seen", "expanded" or "dismiss".');
    if (!s.hints.some((h) => h.id === p.key)) throw notFound('No such hint.');
    const actions = store.ownUserState(ctx.me.id).hintActions;
    actions[p.key] = { ...actions[p.key], [p.action]: now() };
    return undefined;
  });
  route('GET', '/users/me/terms-accepted', (ctx) => {
    const st = store.userState(ctx.me.id);
    return {
      acceptedPrivacyPolicy: st.acceptedPrivacyPolicy, acceptedTermsOfUse: st.acceptedTermsOfUse,
      isAccepted: st.acceptedPrivacyPolicy && st.acceptedTermsOfUse,
    };
  });
  route('POST', '/users/me/accept-terms', (ctx) => {
    Object.assign(store.ownUserState(ctx.me.id), { acceptedPrivacyPolicy: true, acceptedTermsOfUse: true });
    return undefined;
  });
  route('GET', '/users/me/initial-setup', (ctx) => {
    const st = store.userState(ctx.me.id);
    return { currencyCompleted: st.currencyCompleted, tagsCompleted: st.tagsCompleted, isCompleted: st.currencyCompleted && st.tagsCompleted };
  });
  route('POST', '/users/me/initial-setup/currency', (ctx) => {
    const c = new Check(ctx.body);
    const code = c.text('currencyCode', { max: 10 });
    c.done();
    if (!s.currencies.some((x) => x.code === code)) throw badRequest('invalid_currencyCode', 'Unknown currency code.');
    s.preferences[ctx.me.id] = { ...preferencesDTO(s.preferences[ctx.me.id]), ...s.preferences[ctx.me.id], baseCurrency: code };
    store.ownUserState(ctx.me.id).currencyCompleted = true;
    return undefined;
  });
  route('POST', '/users/me/initial-setup/tags-complete', (ctx) => {
    store.ownUserState(ctx.me.id).tagsCompleted = true;
    return undefined;
  });
}

// Support inquiries: checked, rate-limited per user and dropped. What the user wrote is
// never logged.
import { HttpError } from '../http.js';
import { Check, characters } from '../check.js';

export const SUPPORT_LIMIT = 3;

export default function register(route, h) {
  const { supportWindowMs = 10 * 60 * 1000 } = h.options ?? {};
  const sent = new Map(); // user id -> times of the inquiries inside the window

  route('POST', '/support/inquiry', (ctx) => {
    const c = new Check(ctx.body);
    c.text('name', { max: 200 });
    const email = c.text('email', { nonEmpty: true, max: 320 });
    const description = c.text('description', { max: 10000 });
    if (email !== undefined && email.trim().toLowerCase() !== String(ctx.me.email).toLowerCase()) {
      c.fail('email', 'The e-mail address must be your own.');
    }
    // The app sends the subject and the message, each trimmed, with two line breaks between them,
    // and asks for 10 characters of that as a reader counts them, each once, the line breaks
    // included: so it is counted as sent, nothing trimmed.
    if (description !== undefined && characters(description, 10) < 10) {
      c.fail('description', 'Tell us a little more: at least 10 characters.');
    }
    c.done();
    const now = Date.now();
    const recent = (sent.get(ctx.me.id) ?? []).filter((t) => now - t < supportWindowMs);
    if (recent.length >= SUPPORT_LIMIT) {
      sent.set(ctx.me.id, recent);
      throw new HttpError(429, 'rate_limited', 'Too many inquiries. Try again later.');
    }
    recent.push(now);
    sent.set(ctx.me.id, recent);
    return undefined;
  });
}

// Small HTTP helpers shared by the provider routes, the REST API and the hub.

export const MAX_JSON_BYTES = 1024 * 1024;
export const MAX_UPLOAD_BYTES = 10 * 1024 * 1024;

// An answer with a status and the object error body {"error", "message"}.
export class HttpError extends Error {
  constructor(status, error, message) {
    super(message);
    this.status = status;
    this.error = error;
  }
}

// A 400 answer with the list error body [{"errorCode", "errorMessage"}, ...].
export class ValidationError extends Error {
  constructor(failures) {
    super(failures.map((f) => f.errorMessage).join(' '));
    this.failures = failures;
  }
}

export const badRequest = (code, message) => new ValidationError([{ errorCode: code, errorMessage: message }]);
export const forbidden = (message = 'You may not do this in this group.') => new HttpError(403, 'forbidden', message);
export const notFound = (message = 'Not found.') => new HttpError(404, 'not_found', message);

export function sendJSON(res, status, body, headers = {}) {
  const text = JSON.stringify(body);
  res.writeHead(status, {
    'Content-Type': 'application/json; charset=utf-8',
    'Content-Length': Buffer.byteLength(text),
    'Cache-Control': 'no-store',
    ...headers,
  });
  res.end(text);
}

export function sendEmpty(res, status = 204) {
  res.writeHead(status, { 'Cache-Control': 'no-store' });
  res.end();
}

export function sendError(res, err) {
  if (err instanceof ValidationError) {
    sendJSON(res, 400, err.failures);
  } else if (err instanceof HttpError) {
    const headers = err.status === 401 ? { 'WWW-Authenticate': 'Bearer realm="pennafor"' } : {};
    sendJSON(res, err.status, { error: err.error, message: err.message }, headers);
  } else {
    sendJSON(res, 500, { error: 'internal', message: 'The server failed to answer the request.' });
  }
}

export function readBody(req, limit = MAX_JSON_BYTES) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    let failed = false;
    req.on('data', (chunk) => {
      if (failed) return;
      size += chunk.length;
      if (size > limit) {
        failed = true;
        reject(new HttpError(413, 'too_large', 'The request body is too large.'));
        req.resume();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => { if (!failed) resolve(Buffer.concat(chunks)); });
    req.on('error', (e) => { if (!failed) { failed = true; reject(e); } });
  });
}

export async function readForm(req) {
  const body = await readBody(req, 64 * 1024);
  return new URLSearchParams(body.toString('utf8'));
}

// Reads a JSON body; a missing or unreadable body is a 400 with the list error form.
export async function readJSON(req) {
  const type = String(req.headers['content-type'] || '');
  const body = await readBody(req);
  if (!type.toLowerCase().startsWith('application/json')) {
    throw badRequest('invalid_body', 'The request body must be JSON (Content-Type application/json).');
  }
  try {
    return JSON.parse(body.toString('utf8'));
  } catch {
    throw badRequest('invalid_json', 'The request body is not valid JSON.');
  }
}

// Splits a multipart/form-data body into its parts.
export function parseMultipart(contentType, body) {
  const m = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType || '');
  if (!/^multipart\/form-data/i.test(contentType || '') || !m) {
    throw badRequest('invalid_body', 'The request body must be multipart/form-data.');
  }
  const boundary = Buffer.from(`--${(m[1] || m[2]).trim()}`);
  const parts = [];
  let pos = body.indexOf(boundary);
  if (pos < 0) throw badRequest('invalid_body', 'The multipart body has no parts.');
  for (;;) {
    pos += boundary.length;
    if (body.slice(pos, pos + 2).toString() === '--') break;
    if (body.slice(pos, pos + 2).toString() === '\r\n') pos += 2;
    const headerEnd = body.indexOf('\r\n\r\n', pos);
    const next = body.indexOf(boundary, pos);
    if (headerEnd < 0 || next < 0 || headerEnd > next) throw badRequest('invalid_body', 'The multipart body is malformed.');
    const headers = {};
    for (const line of body.slice(pos, headerEnd).toString('utf8').split('\r\n')) {
      const i = line.indexOf(':');
      if (i > 0) headers[line.slice(0, i).trim().toLowerCase()] = line.slice(i + 1).trim();
    }
    let end = next;
    if (body.slice(end - 2, end).toString() === '\r\n') end -= 2;
    const disposition = headers['content-disposition'] || '';
    const name = /\bname="([^"]*)"/i.exec(disposition)?.[1];
    const filename = /\bfilename="([^"]*)"/i.exec(disposition)?.[1];
    parts.push({ name, filename, contentType: headers['content-type'], data: body.slice(headerEnd + 4, end) });
    pos = next;
  }
  return parts;
}

export function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
}

export function bearerToken(req) {
  const header = String(req.headers.authorization || '');
  const m = /^Bearer\s+(\S+)$/i.exec(header);
  return m ? m[1] : undefined;
}

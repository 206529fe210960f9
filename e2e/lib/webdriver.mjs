// A small W3C WebDriver client over fetch, enough to drive WebKitWebDriver.
import net from 'node:net';

import { waitUntil } from './processes.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverError extends Error {
  constructor(method, route, status, value) {
    super(`${method} ${route}: ${value?.error ?? status}: ${value?.message ?? JSON.stringify(value)}`);
    this.error = value?.error;
  }
}

// A free TCP port on the loopback interface, for one driver.
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function call(base, method, route, body, timeout) {
  const response = await fetch(base + route, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(timeout),
  });
  const text = await response.text();
  let payload;
  try {
    payload = JSON.parse(text);
  } catch {
    throw new WebDriverError(method, route, response.status, { message: text });
  }
  if (!response.ok) throw new WebDriverError(method, route, response.status, payload.value);
  return payload.value;
}

export async function waitForDriver(port) {
  const base = `http://127.0.0.1:${port}`;
  await waitUntil(async () => (await call(base, 'GET', '/status', undefined, 1000))?.ready, {
    what: 'WebKitWebDriver to listen',
  });
  return base;
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  // POST /session gets no answer at all when the program refuses automation: hence the timeout.
  static async create(base, capabilities, { timeout = 20000 } = {}) {
    const value = await call(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } }, timeout);
    const session = new Session(base, value.sessionId);
    await session.command('POST', '/timeouts', { script: 15000 });
    return session;
  }

  command(method, route, body, { timeout = 20000 } = {}) {
    return call(this.base, method, `/session/${this.id}${route}`, body, timeout);
  }

  // script is a function body; its arguments arrive as `arguments`
  execute(script, args = [], options) {
    return this.command('POST', '/execute/sync', { script, args }, options);
  }

  // the last argument is the callback that ends the script
  executeAsync(script, args = [], options) {
    return this.command('POST', '/execute/async', { script, args }, options);
  }

  // runs a script that returns one element, as an Element to click or type into
  async executeElement(script, args = []) {
    const value = await this.execute(script, args);
    if (!value || !value[ELEMENT]) throw new Error(`the script found no element: ${script}`);
    return new Element(this, value[ELEMENT]);
  }

  async find(selector) {
    const value = await this.command('POST', '/element', { using: 'css selector', value: selector });
    return new Element(this, value[ELEMENT]);
  }

  async findAll(selector) {
    const values = await this.command('POST', '/elements', { using: 'css selector', value: selector });
    return values.map((value) => new Element(this, value[ELEMENT]));
  }

  url() {
    return this.command('GET', '/url');
  }

  title() {
    return this.command('GET', '/title');
  }

  // PNG bytes of the web view; waits two frames first so the last change is drawn
  async screenshot() {
    await this.executeAsync('requestAnimationFrame(() => requestAnimationFrame(arguments[0]))');
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }

  async delete({ timeout = 3000 } = {}) {
    try {
      await this.command('DELETE', '', undefined, { timeout });
    } catch {
      // the program may have ended or stopped answering: the bed ends it anyway
    }
  }
}

export class Element {
  constructor(session, id) {
    this.session = session;
    this.id = id;
    this.reference = { [ELEMENT]: id };
  }

  click(options) {
    return this.session.command('POST', `/element/${this.id}/click`, {}, options);
  }

  sendKeys(text) {
    return this.session.command('POST', `/element/${this.id}/value`, { text });
  }

  // the rendered text, with text-transform applied; use textContent through a script for markup text
  text() {
    return this.session.command('GET', `/element/${this.id}/text`);
  }
}

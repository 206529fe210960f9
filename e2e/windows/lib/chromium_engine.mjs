// The engine behind the stand-in runtime's engine mode (host/tests/standin_runtime/engine.hpp):
// Debian's Chromium, the engine family of the WebView2 runtime, headless and driven over its
// DevTools protocol (--remote-debugging-pipe: JSON messages ended by NUL on fds 3 and 4). The
// stand-in inside the Windows program connects to a loopback port of ours (its address in
// TZ_STANDIN_ENGINE) and tells what the host asks of the runtime; this side carries it out in
// Chromium and reports back what Chromium's page does:
// - every request of the page, the navigations first, is paused (Fetch) and answered with what
//   the host's WebResourceRequested handler gave (status, headers, body), or sent on to the
//   network where no filter of the host covers it; a document the host's NavigationStarting
//   cancels is not loaded;
// - the host's document scripts run before the page's own in every document (after ours,
//   which makes chrome.webview);
// - chrome.webview.postMessage reaches the host's WebMessageReceived with the document's
//   address, and the host's PostWebMessageAsJson arrives as a "message" event;
// - local storage lives in the host's user data folder (its EBWebView folder, as the runtime
//   keeps it), written when Chromium writes it; a host that ends without closing its web view
//   takes the browser with it (SIGKILL), losing what Chromium had not written yet;
// - the host's settings are applied where the protocol can (see `applyHostCall`);
// - a renderer crash reaches the host as ProcessFailed.
// It does not render into the program's window: the page is seen through screenshots and
// driven through the protocol (EnginePage), never through the Windows window.
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';

import { sleep, waitUntil } from '../../lib/processes.mjs';
import { elementBox } from '../../lib/program.mjs';

export const pageOrigin = 'http://tzolvan.localhost';
const binding = '__tzStandinPost';
// TZ_ENGINE_TRACE names a file that gets every message between the stand-in, us and Chromium.
const trace = (line) => process.env.TZ_ENGINE_TRACE && fs.appendFileSync(process.env.TZ_ENGINE_TRACE, `${new Date().toISOString()} ${line.slice(0, 400)}\n`);

// chrome.webview as the runtime gives it to every document, before any other script: an event
// target whose postMessage sends the message (as JSON) with the document's address.
const webviewScript = `(() => {
  const post = globalThis.${binding};
  if (typeof post !== "function") return;
  delete globalThis.${binding};
  class WebView extends EventTarget {
    postMessage(message) {
      const json = JSON.stringify(message);
      if (json === undefined) throw new TypeError("chrome.webview.postMessage: the message is not JSON");
      post(JSON.stringify({ source: location.href, json }));
    }
  }
  const chrome = globalThis.chrome ?? {};
  Object.defineProperty(chrome, "webview", { value: new WebView(), enumerable: true });
  if (globalThis.chrome !== chrome) Object.defineProperty(globalThis, "chrome", { value: chrome, enumerable: true, writable: true });
})();`;

// The runtime's COREWEBVIEW2_WEB_RESOURCE_CONTEXT for the protocol's resource types.
const resourceContexts = {
  Document: 1, Stylesheet: 2, Image: 3, Media: 4, Font: 5, Script: 6, XHR: 7, Fetch: 8, TextTrack: 9,
  EventSource: 10, WebSocket: 11, Manifest: 12, SignedExchange: 13, Ping: 14, CSPViolationReport: 15,
};

// The DevTools protocol over the pipes of one Chromium.
class DevTools {
  constructor(child) {
    this.child = child;
    this.next = 0;
    this.waiting = new Map();
    this.listeners = [];
    let buffer = Buffer.alloc(0);
    child.process.stdio[4].on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      for (let end; (end = buffer.indexOf(0)) >= 0;) {
        const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        trace(`chromium> ${buffer.subarray(0, end).toString('utf8')}`);
        buffer = buffer.subarray(end + 1);
        if (message.id === undefined) {
          for (const listener of this.listeners) listener(message);
          continue;
        }
        const waiter = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (message.error) waiter?.reject(new Error(`${waiter.method}: ${message.error.message}`));
        else waiter?.resolve(message.result);
      }
    });
    child.process.stdio[3].on('error', () => {});
    child.exit.then(() => {
      for (const waiter of this.waiting.values()) waiter.reject(new Error(`${waiter.method}: Chromium ended`));
      this.waiting.clear();
    });
  }

  // A command whose answer does not come in `timeout` ms is given up (a page that is being
  // replaced may never answer).
  send(method, params = {}, sessionId = undefined, { timeout = 30000 } = {}) {
    return new Promise((resolve, reject) => {
      const id = ++this.next;
      const timer = setTimeout(() => {
        this.waiting.delete(id);
        reject(new Error(`${method}: no answer in ${timeout} ms`));
      }, timeout);
      const settle = (how) => (value) => {
        clearTimeout(timer);
        how(value);
      };
      this.waiting.set(id, { resolve: settle(resolve), reject: settle(reject), method });
      trace(`>chromium ${id} ${method} ${sessionId ?? ''} ${JSON.stringify(params)}`);
      this.child.process.stdio[3].write(`${JSON.stringify({ id, method, params, sessionId })}\0`);
    });
  }

  on(listener) {
    this.listeners.push(listener);
  }
}

// One stand-in's connection: the Chromium it asked for, and its page.
class Link {
  constructor(engine, socket) {
    this.engine = engine;
    this.socket = socket;
    this.queue = Promise.resolve();  // what the host asked, carried out in order
    this.waiting = new Map();  // our events the host answers
    this.next = 0;
    let buffer = '';
    socket.setEncoding('utf8');
    socket.setNoDelay(true);
    socket.on('data', (chunk) => {
      buffer += chunk;
      for (let end; (end = buffer.indexOf('\n')) >= 0;) {
        const message = JSON.parse(buffer.slice(0, end));
        trace(`standin> ${buffer.slice(0, end)}`);
        buffer = buffer.slice(end + 1);
        if (message.re !== undefined) {
          this.waiting.get(message.re)?.(message);
          this.waiting.delete(message.re);
        } else {
          this.queue = this.queue.then(() => this.carryOut(message));
        }
      }
    });
    socket.on('error', () => {});
    socket.on('close', () => this.hostGone());
  }

  write(message) {
    trace(`>standin ${JSON.stringify(message)}`);
    if (!this.socket.destroyed) this.socket.write(`${JSON.stringify(message)}\n`);
  }

  // An event for the host; resolves with its answer (null when the host went away).
  ask(event) {
    return new Promise((resolve) => {
      const id = ++this.next;
      this.waiting.set(id, resolve);
      this.write({ ...event, id });
      if (this.socket.destroyed) resolve(null);
    });
  }

  tell(event) {
    this.write(event);
  }

  send(method, params, options) {
    return this.devtools.send(method, params, this.sessionId, options);
  }

  async carryOut(message) {
    try {
      if (message.op !== undefined) {
        const answer = await this.answerOp(message);
        this.write({ re: message.id, ...answer });
      } else {
        await this.applyHostCall(message);
      }
    } catch (error) {
      if (message.op !== undefined) this.write({ re: message.id, error: error.message });
      else this.engine.log(`${message.what}: ${error.message}`);
    }
  }

  async answerOp(message) {
    switch (message.op) {
      case 'start': return this.startBrowser(message);
      case 'view': return this.openPage();
      case 'script': return this.send('Page.addScriptToEvaluateOnNewDocument', { source: message.source });
      case 'close': return this.closeBrowser();
      default: throw new Error(`unknown op ${message.op}`);
    }
  }

  async startBrowser({ userDataFolder, unixUserDataFolder }) {
    if (this.chromium && !this.chromium.exited) return this.identity;
    const folder = unixUserDataFolder ?? this.engine.prefix.unixPath(userDataFolder);
    if (!folder) throw new Error(`no Linux path for the user data folder ${userDataFolder}`);
    this.dataFolder = path.join(folder, 'EBWebView');  // where the runtime keeps its profile
    this.engine.dataFolder = this.dataFolder;
    fs.mkdirSync(this.dataFolder, { recursive: true });
    this.chromium = this.engine.bed.spawn('chromium', 'chromium', [
      '--headless', '--no-sandbox', '--disable-gpu', '--remote-debugging-pipe', `--user-data-dir=${this.dataFolder}`,
      '--no-first-run', '--no-default-browser-check', '--disable-sync', '--disable-background-networking',
      '--disable-component-update', '--hide-scrollbars', '--window-size=350,180', 'about:blank',
    ], { extraFds: 2, env: { TZ: this.engine.timeZone } });
    this.devtools = new DevTools(this.chromium);
    this.devtools.on((event) => this.onDevToolsEvent(event));
    this.chromium.exit.then(() => {
      // Chromium ended without being asked: the runtime's browser process failed.
      if (!this.closing && !this.socket.destroyed) this.tell({ event: 'failed', kind: 0 });
    });
    const version = await this.devtools.send('Browser.getVersion');
    const number = version.product.split('/')[1];
    // The runtime's pages see Windows and Edge, not Linux and headless Chromium.
    this.userAgent = `Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/${number.replace(/\..*/, '.0.0.0')} Safari/537.36 Edg/${number}`;
    this.identity = { version: number, userAgent: this.userAgent };
    return this.identity;
  }

  async openPage() {
    const { targetInfos } = await this.devtools.send('Target.getTargets');
    const page = targetInfos.find((target) => target.type === 'page') ??
      { targetId: (await this.devtools.send('Target.createTarget', { url: 'about:blank' })).targetId };
    this.mainFrame = page.targetId;  // the main frame's id is its target's
    ({ sessionId: this.sessionId } = await this.devtools.send('Target.attachToTarget', { targetId: page.targetId, flatten: true }));
    await this.send('Page.enable');
    await this.send('Runtime.enable');
    await this.send('Runtime.addBinding', { name: binding });
    await this.send('Page.addScriptToEvaluateOnNewDocument', { source: webviewScript });
    await this.send('Emulation.setUserAgentOverride', { userAgent: this.userAgent, platform: 'Win32' });
    await this.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    await this.send('Fetch.enable', { patterns: [{ urlPattern: '*', requestStage: 'Request' }] });
    return {};
  }

  async closeBrowser() {
    if (!this.chromium || this.chromium.exited) return {};
    this.closing = true;
    await this.devtools.send('Browser.close').catch(() => {});
    await Promise.race([this.chromium.exit, sleep(15000)]);
    if (!this.chromium.exited) await this.chromium.stop();
    return {};
  }

  // The host ended (in order or not): a browser still running goes with it, at once.
  hostGone() {
    for (const resolve of this.waiting.values()) resolve(null);
    this.waiting.clear();
    if (this.chromium && !this.chromium.exited) {
      this.closing = true;
      this.chromium.killNow();
    }
    this.engine.ended(this);
  }

  // What the host asked of its web view, applied to Chromium's page where the protocol can.
  // A headless Chromium has no context menu, zoom control, status bar, developer-tools window,
  // browser keys or error page of its own: those settings are recorded by the stand-in and
  // have nothing to switch off here.
  async applyHostCall(call) {
    switch (call.what) {
      case 'navigate':
        await this.send('Page.navigate', { url: call.uri });
        break;
      case 'reload':
        await this.send('Page.reload');
        break;
      case 'post':
        // To the page as it is now; a dead page loses it, as the runtime's would. Not waited
        // for: a page on its way out may answer only once it is replaced, and what the host asks
        // next must not wait for that (the protocol keeps the order of what it is sent).
        if (!this.crashed) {
          this.send('Runtime.evaluate', {
            expression: `globalThis.chrome.webview.dispatchEvent(new MessageEvent("message", { data: ${call.json} }))`,
          }).catch(() => {});
        }
        break;
      case 'background':
        await this.send('Emulation.setDefaultBackgroundColorOverride',
          { color: { r: call.r, g: call.g, b: call.b, a: call.a / 255 } });
        break;
      case 'bounds': {
        const width = call.rect.right - call.rect.left;
        const height = call.rect.bottom - call.rect.top;
        if (width > 0 && height > 0) {
          await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
        }
        break;
      }
      case 'setting':
        if (call.name === 'IsScriptEnabled') await this.send('Emulation.setScriptExecutionDisabled', { value: !call.value });
        if (call.name === 'UserAgent') await this.send('Emulation.setUserAgentOverride', { userAgent: call.value, platform: 'Win32' });
        break;
      default:
        break;  // visibility, focus: nothing to apply to a page no window shows
    }
  }

  onDevToolsEvent({ method, params, sessionId }) {
    if (sessionId !== this.sessionId) return;
    switch (method) {
      case 'Fetch.requestPaused':
        this.answerRequest(params).catch((error) => this.engine.log(`request ${params.request.url}: ${error.message}`));
        break;
      case 'Runtime.bindingCalled':
        if (params.name === binding) {
          const { source, json } = JSON.parse(params.payload);
          this.tell({ event: 'message', source, json });
        }
        break;
      case 'Inspector.targetCrashed':
        this.crashed = true;
        this.tell({ event: 'failed', kind: 1 });  // the page's render process
        break;
      case 'Page.loadEventFired':
        this.tell({ event: 'loaded', success: true });  // NavigationCompleted
        break;
      case 'Inspector.targetReloadedAfterCrash':
        this.crashed = false;
        break;
      default:
        break;
    }
  }

  async answerRequest({ requestId, request, resourceType, frameId }) {
    const navigation = resourceType === 'Document' ? (frameId === this.mainFrame ? 'main' : 'frame') : undefined;
    const answer = await this.ask({
      event: 'request', uri: request.url, method: request.method, context: resourceContexts[resourceType] ?? 16, navigation,
    });
    if (answer?.cancelled || answer === null) {
      await this.send('Fetch.failRequest', { requestId, errorReason: 'Aborted' });
    } else if (!answer.handled) {
      await this.send('Fetch.continueRequest', { requestId });
    } else {
      const responseHeaders = answer.rawHeaders.split(/\r?\n/).filter((line) => line.includes(':'))
        .map((line) => ({ name: line.slice(0, line.indexOf(':')).trim(), value: line.slice(line.indexOf(':') + 1).trim() }));
      await this.send('Fetch.fulfillRequest', {
        requestId, responseCode: answer.status, responseHeaders, body: answer.body,
        ...(answer.reason ? { responsePhrase: answer.reason } : {}),
      });
    }
  }
}

// Listens for the stand-in; one program (one link) at a time.
export class ChromiumEngine {
  constructor(bed, prefix, { timeZone = 'Asia/Tokyo' } = {}) {
    this.bed = bed;
    this.prefix = prefix;
    this.timeZone = timeZone;
    this.link = null;
    this.problems = [];
  }

  async listen() {
    this.server = net.createServer((socket) => {
      this.link = new Link(this, socket);
    });
    await new Promise((resolve) => this.server.listen(0, '127.0.0.1', resolve));
    this.port = this.server.address().port;
    return this;
  }

  // For the program's environment: where the stand-in finds us.
  env() {
    return { TZ_STANDIN_ENGINE: `127.0.0.1:${this.port}` };
  }

  log(problem) {
    this.problems.push(problem);
  }

  ended(link) {
    if (this.link === link) this.link = null;
  }

  // The running program's page, once the host's navigation has loaded it in Chromium.
  async page(program) {
    const link = await waitUntil(() => this.link?.sessionId && !this.link.socket.destroyed && this.link,
      { timeout: 60000, what: 'the engine\'s page' });
    const page = new EnginePage(this.bed, link, program);
    await waitUntil(() => page.execute('return document.readyState === "complete" && location.href === arguments[0]', [`${pageOrigin}/`]),
      { timeout: 30000, what: 'the host\'s page to load in Chromium' });
    return page;
  }

  async stop() {
    await new Promise((resolve) => (this.server ? this.server.close(resolve) : resolve()));
  }
}

// The page as the end-to-end helpers drive a page (e2e/lib/clock_page.mjs): scripts run in it,
// and pointer and keys reach it through the protocol's input events, in the page's own
// coordinates (no window of the program shows it).
export class EnginePage {
  constructor(bed, link, program) {
    this.bed = bed;
    this.link = link;
    this.program = program;
    this.session = {
      execute: (script, args) => this.execute(script, args),
      executeAsync: (script, args) => this.executeAsync(script, args),
      executeElement: async (script, args) => {
        const element = await this.evaluate(`(function () {\n${script}\n}).apply(null, ${JSON.stringify(args ?? [])})`, false);
        if (!element.objectId) throw new Error(`the script found no element: ${script}`);
        return new EngineElement(this, element.objectId);
      },
      find: (selector) => this.session.executeElement('return document.querySelector(arguments[0])', [selector]),
    };
  }

  send(method, params, options) {
    return this.link.send(method, params, options);
  }

  async evaluate(expression, byValue = true) {
    // Chromium holds what is sent to a crashed page until the page is loaded again.
    if (this.link.crashed) throw new Error('the page\'s renderer has crashed');
    const { result, exceptionDetails } = await this.send('Runtime.evaluate',
      { expression, returnByValue: byValue, awaitPromise: true }, { timeout: 20000 });
    if (exceptionDetails) throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
    return byValue ? result.value : result;
  }

  // script is a function body; its arguments arrive as `arguments`
  execute(script, args = []) {
    return this.evaluate(`(function () {\n${script}\n}).apply(null, ${JSON.stringify(args)})`);
  }

  // the last argument is the callback that ends the script
  executeAsync(script, args = []) {
    return this.evaluate(`new Promise((done) => (function () {\n${script}\n}).apply(null, [...${JSON.stringify(args)}, done]))`);
  }

  // A request through the host's bridge: { ok: true, value } or { ok: false, message }.
  invoke(cmd, args) {
    return this.executeAsync(`
      const [cmd, args, done] = arguments;
      (args === null ? window.__tzHost.invoke(cmd) : window.__tzHost.invoke(cmd, args)).then(
        (value) => done({ ok: true, value: value === undefined ? null : value }),
        (error) => done({ ok: false, isError: error instanceof Error, message: String(error && error.message) }));
    `, [cmd, args ?? null]);
  }

  textOf(selector) {
    return this.execute('const e = document.querySelector(arguments[0]); return e ? e.textContent : null;', [selector]);
  }

  waitForSelector(selector, what = selector) {
    return waitUntil(() => this.execute('return !!document.querySelector(arguments[0])', [selector]), { timeout: 15000, what });
  }

  localStorageGet(key) {
    return this.execute('return localStorage.getItem(arguments[0]);', [key]);
  }

  localStorageSet(key, value) {
    return this.execute('localStorage.setItem(arguments[0], arguments[1]);', [key, value]);
  }

  // The point at the given fraction of an element's box, in the page.
  async screenPoint(selector, fx = 0.5, fy = 0.5) {
    const rect = await elementBox(this, selector);
    return { x: Math.round(rect.left + rect.width * fx), y: Math.round(rect.top + rect.height * fy) };
  }

  pointerTo(x, y) {
    return this.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
  }

  async click(x, y) {
    await this.pointerTo(x, y);
    for (const type of ['mousePressed', 'mouseReleased']) {
      await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
    }
  }

  insertText(text) {
    return this.send('Input.insertText', { text });
  }

  // A key pressed and let go, as the keyboard gives it to the page ("Tab", "shift+Tab").
  async key(name) {
    const parts = name.split('+');
    const key = parts.pop();
    const modifiers = parts.includes('shift') ? 8 : 0;
    const codes = { Tab: 9, Enter: 13, Escape: 27 };
    const event = { key, code: key, windowsVirtualKeyCode: codes[key], modifiers };
    await this.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...event });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
  }

  // PNG bytes of the page as Chromium draws it (see-through where the page paints nothing).
  async screenshot() {
    await this.executeAsync('requestAnimationFrame(() => requestAnimationFrame(arguments[0]))');
    return Buffer.from((await this.send('Page.captureScreenshot', { format: 'png' })).data, 'base64');
  }

  // Ends the page's render process, as a crash does. Its answer ("Target crashed") may not come.
  crashRenderer() {
    this.send('Page.crash').catch(() => {});
  }

  // The program's standard error.
  stderr() {
    return this.program.stderr;
  }
}

class EngineElement {
  constructor(page, objectId) {
    this.page = page;
    this.objectId = objectId;
  }

  async call(functionDeclaration) {
    const { result, exceptionDetails } = await this.page.send('Runtime.callFunctionOn',
      { objectId: this.objectId, functionDeclaration, returnByValue: true, awaitPromise: true });
    if (exceptionDetails) throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
    return result.value;
  }

  async click() {
    const at = await this.call(`function () {
      this.scrollIntoView({ block: "center", inline: "center" });
      const r = this.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    }`);
    await this.page.click(Math.round(at.x), Math.round(at.y));
  }

  async sendKeys(text) {
    await this.call('function () { this.focus(); }');
    await this.page.insertText(text);
  }
}

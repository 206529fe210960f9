// Starting the program under test in a bed: the test build under WebKitWebDriver (to drive
// the page), or the normal build on its own (for exit status and what it does unattended).
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { childrenOf, groupMembers, isAlive, waitUntil } from './processes.mjs';
import { Session, freePort, waitForDriver } from './webdriver.mjs';
import { waitForWindow, windowInfo } from './x11.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

// An element's box in the page's layout, for a page driven through `execute`.
export async function elementBox(page, selector) {
  const box = await page.execute(`
    const e = document.querySelector(arguments[0]);
    if (!e) return null;
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  `, [selector]);
  if (!box) throw new Error(`no element ${selector}`);
  return box;
}

export const outDir = path.resolve(process.env.TZ_OUT_DIR ?? path.join(here, '..', '..', 'out'));
export const programPath = path.join(outDir, 'tzolvan-clock');
export const automationPath = path.join(outDir, 'tzolvan-clock-automation');
export const windowTitle = 'Tzolvan Clock';
export const pageOrigin = 'tzolvan://localhost';
export class Program {
  constructor(bed, { child, pid, xid, session }) {
    this.bed = bed;
    this.child = child;  // the driver when driven, else the program itself
    this.pid = pid;
    this.xid = xid;
    this.session = session;
  }

  alive() {
    return isAlive(this.pid);
  }

  // The program's standard error (a driven program writes into the driver's).
  stderr() {
    return this.child.stderr;
  }

  windowInfo() {
    return windowInfo(this.bed, this.xid);
  }

  // A page request through the host's bridge: { ok: true, value } or { ok: false, message }.
  invoke(cmd, args, options) {
    return this.session.executeAsync(`
      const [cmd, args, done] = arguments;
      // no arguments at all, as the page sends operations that take none
      (args === null ? window.__tzHost.invoke(cmd) : window.__tzHost.invoke(cmd, args)).then(
        (value) => done({ ok: true, value: value === undefined ? null : value }),
        (error) => done({ ok: false, isError: error instanceof Error, message: String(error && error.message) }));
    `, [cmd, args ?? null], options);
  }

  execute(script, args, options) {
    return this.session.execute(script, args, options);
  }

  // The markup's text (the driver's element text applies text-transform).
  textOf(selector) {
    return this.execute('const e = document.querySelector(arguments[0]); return e ? e.textContent : null;', [selector]);
  }

  waitForSelector(selector, what = selector) {
    return waitUntil(() => this.execute('return !!document.querySelector(arguments[0])', [selector]),
      { timeout: 15000, what });
  }

  // The screen point at the given fraction of an element's box, from the page's layout and
  // the window's position (the web view fills the frameless window, at scale 1).
  async screenPoint(selector, fx = 0.5, fy = 0.5) {
    const rect = await elementBox(this, selector);
    const win = await this.windowInfo();
    return {
      x: Math.round(win.x + rect.left + rect.width * fx),
      y: Math.round(win.y + rect.top + rect.height * fy),
    };
  }

  // WebKit's web content process of the program's page, if one runs.
  webProcess() {
    return childrenOf(this.pid).find((pid) => {
      try {
        return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces');
      } catch {
        return false;
      }
    });
  }

  localStorageGet(key) {
    return this.execute('return localStorage.getItem(arguments[0]);', [key]);
  }

  localStorageSet(key, value) {
    return this.execute('localStorage.setItem(arguments[0], arguments[1]);', [key, value]);
  }

  // Ends the program, lets WebKit's helpers finish on their own (the network process commits
  // local storage; on a busy machine that can take seconds), then ends whatever is left of
  // the group. The data folder stays.
  async stop() {
    if (this.session) await this.session.delete({ timeout: 2000 });
    if (isAlive(this.pid)) process.kill(this.pid, 'SIGTERM');
    await waitUntil(() => !isAlive(this.pid), { timeout: 5000, what: 'the program to end' })
      .catch(() => process.kill(this.pid, 'SIGKILL'));
    const leader = this.child.pid;
    await waitUntil(() => groupMembers(leader).every((pid) => pid === leader), { timeout: 15000, what: 'helpers to end' })
      .catch(() => {});
    await this.child.stop();
    this.bed.children = this.bed.children.filter((child) => child !== this.child);
  }
}

// The program that the driver started: its child whose executable is the binary.
function driverChild(driverPid, binary) {
  const want = fs.realpathSync(binary);
  return childrenOf(driverPid).find((pid) => {
    try {
      return fs.realpathSync(`/proc/${pid}/exe`) === want;
    } catch {
      return false;
    }
  });
}

// The test build under WebKitWebDriver; resolves once the window shows and the page is ours.
// `wrapper`: a command and its arguments that start the driver (and so the program), as
// setpriv does with fewer capabilities; it must end in exec, keeping the driver's pid.
export async function startDriven(bed, {
  binary = automationPath, browserName = 'tzolvan-clock', args = ['--automation'], env = {}, replaceEnv,
  title = windowTitle, waitForOrigin = pageOrigin, onX11 = true, wrapper = [],
} = {}) {
  const port = await freePort();
  const [command, ...commandArgs] = [...wrapper, 'WebKitWebDriver', `--port=${port}`, '--host=local'];
  const driver = bed.spawn('WebKitWebDriver', command, commandArgs, { env, replaceEnv });
  try {
    const base = await waitForDriver(port);
    const session = await Session.create(base, {
      browserName,
      'webkitgtk:browserOptions': { binary, args },
    });
    const pid = await waitUntil(() => driverChild(driver.pid, binary), { what: 'the driven program' });
    // a window on another display (a Wayland compositor) is not looked for here
    const xid = onX11 ? await waitForWindow(bed, title, { pid }) : undefined;
    const program = new Program(bed, { child: driver, pid, xid, session });
    if (waitForOrigin) {
      await waitUntil(() => program.execute(
        'return document.readyState === "complete" && location.href.startsWith(arguments[0])', [waitForOrigin]),
      { timeout: 15000, what: 'the page to load' });
    }
    return program;
  } catch (error) {
    await driver.stop();
    bed.children = bed.children.filter((child) => child !== driver);
    error.message += `\n--- program and driver stderr ---\n${driver.stderr}`;
    throw error;
  }
}

// The normal build, started by the test itself (so its exit status can be read).
export async function startPlain(bed, { binary = programPath, args = [], env = {}, replaceEnv, waitForWindowToShow = true } = {}) {
  const child = bed.spawn('tzolvan-clock', binary, args, { env, replaceEnv });
  const program = new Program(bed, { child, pid: child.pid });
  if (waitForWindowToShow) program.xid = await waitForWindow(bed, windowTitle, { pid: child.pid });
  return program;
}

// The Windows program under Wine, inside a bed (Xvfb, openbox, private bus), with the stand-in
// web view runtime: a fresh Wine prefix, the stand-in installed where a runtime's registration
// points, the program started, and a connection to the stand-in's control port.
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { run, waitUntil } from '../../lib/processes.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const outWinDir = path.resolve(process.env.TZ_WIN_OUT_DIR ?? path.join(here, '..', '..', '..', 'out-win'));
export const exePath = path.join(outWinDir, 'tzolvan-clock.exe');
export const standinPath = path.join(outWinDir, 'EmbeddedBrowserWebView.dll');
export const standinBrowserPath = path.join(outWinDir, 'msedgewebview2.exe');
export const pageOrigin = 'http://tzolvan.localhost';

// The stable channel's registration, where the program looks for the installed runtime.
const runtimeKey = 'HKCU\\Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}';
const runtimeFolder = 'C:\\standin-runtime\\120.0.0.0';
export const runKey = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run';

// A Windows path of the Linux file, through Wine's Z: drive.
export const windowsPath = (file) => `Z:${file.replaceAll('/', '\\')}`;

// The prefix scripts/test-win made for this run (WINEPREFIX), or a fresh one in the bed.
export class WinePrefix {
  constructor(bed, dir = process.env.WINEPREFIX) {
    this.bed = bed;
    this.dir = dir || path.join(bed.root, 'wine');
  }

  env(extra = {}) {
    return {
      WINEPREFIX: this.dir,
      WINEARCH: 'win64',
      WINEDEBUG: '-all',
      WINEDLLOVERRIDES: 'mscoree,mshtml=',
      ...extra,
    };
  }

  run(args, options = {}) {
    return this.bed.run('wine', args, { timeout: 60000, ...options, env: this.env(options.env) });
  }

  async create() {
    // A Wine server still running for this prefix (the unit tests, another bed) keeps the
    // desktop of the display it was started on, or none at all, and creating a window then
    // fails with error 1400: the bed's own display needs a server of its own.
    await this.stop();
    await this.bed.run('wineserver', ['-w'], { env: this.env(), allowFailure: true, timeout: 30000 });
    if (!fs.existsSync(path.join(this.dir, 'system.reg'))) {
      await this.bed.run('wineboot', ['--init'], { env: this.env(), timeout: 120000 });
      await this.bed.run('wineserver', ['-w'], { env: this.env(), timeout: 120000 });
    }
    return this;
  }

  // Installs the stand-in where the registration says the runtime is, and registers it.
  async installStandinRuntime() {
    const version = path.join(this.dir, 'drive_c', 'standin-runtime', '120.0.0.0');
    const folder = path.join(version, 'EBWebView', 'x64');
    fs.mkdirSync(folder, { recursive: true });
    fs.copyFileSync(standinPath, path.join(folder, 'EmbeddedBrowserWebView.dll'));
    fs.copyFileSync(standinBrowserPath, path.join(version, 'msedgewebview2.exe'));
    await this.run(['reg', 'add', runtimeKey, '/v', 'EBWebView', '/t', 'REG_SZ', '/d', runtimeFolder, '/f', '/reg:32']);
  }

  // Registers a runtime of that version (its folder's name), without installing one.
  async registerRuntimeVersion(version) {
    await this.run(['reg', 'add', runtimeKey, '/v', 'EBWebView', '/t', 'REG_SZ', '/d', `C:\\standin-runtime\\${version}`, '/f', '/reg:32']);
  }

  // Takes the runtime's registration away again: the program then finds no runtime.
  async removeStandinRuntime() {
    await this.run(['reg', 'delete', runtimeKey, '/f', '/reg:32'], { allowFailure: true });
  }

  // The Linux path of a path on the prefix's C: drive (Z: is the Linux root).
  unixPath(windowsPath) {
    const match = /^([CZ]):\\(.*)$/i.exec(windowsPath ?? '');
    if (!match) return null;
    const rest = match[2].split('\\');
    return match[1].toUpperCase() === 'Z' ? path.join('/', ...rest) : path.join(this.dir, 'drive_c', ...rest);
  }

  async regQuery(key, value) {
    const { status, stdout } = await this.run(['reg', 'query', key, '/v', value], { allowFailure: true });
    if (status !== 0) return null;
    const line = stdout.split(/\r?\n/).find((l) => l.trim().startsWith(value));
    return line ? line.trim().split(/\s{4,}|\t+/).slice(2).join(' ') : null;
  }

  async stop() {
    await this.bed.run('wineserver', ['-k'], { env: this.env(), allowFailure: true });
  }
}

// Line-based JSON commands to the stand-in runtime inside the running program.
export class StandinControl {
  constructor(socket) {
    this.socket = socket;
    this.buffer = '';
    this.waiting = [];
    socket.setEncoding('utf8');
    socket.on('data', (chunk) => {
      this.buffer += chunk;
      for (let end; (end = this.buffer.indexOf('\n')) >= 0;) {
        const line = this.buffer.slice(0, end);
        this.buffer = this.buffer.slice(end + 1);
        this.waiting.shift()?.resolve(JSON.parse(line));
      }
    });
    socket.on('close', () => {
      for (const w of this.waiting.splice(0)) w.reject(new Error('the stand-in runtime went away'));
    });
  }

  static async connect(port) {
    const socket = await new Promise((resolve, reject) => {
      const s = net.connect({ host: '127.0.0.1', port }, () => resolve(s));
      s.once('error', reject);
    });
    return new StandinControl(socket);
  }

  send(command) {
    return new Promise((resolve, reject) => {
      this.waiting.push({ resolve, reject });
      this.socket.write(`${JSON.stringify(command)}\n`);
    });
  }

  async events(what) {
    const { events } = await this.send({ op: 'record' });
    return what ? events.filter((e) => e.what === what) : events;
  }

  close() {
    this.socket.destroy();
  }
}

// The page as the program's own page reaches the host: the request key from the bridge the host
// added to its documents, and requests posted from the page's origin.
export class PageRequests {
  constructor(control, key) {
    this.control = control;
    this.key = key;
    this.id = 0;
  }

  // Once the host has loaded the page.
  static async of(control) {
    const script = await waitUntil(async () => (await control.events('script'))[0], { timeout: 30000, what: 'the bridge script' });
    return new PageRequests(control, /const requestKey = "([0-9a-f]{32})"/.exec(script.source)[1]);
  }

  // The answer's value; a refusal throws.
  async invoke(cmd, args = {}) {
    const id = ++this.id;
    const message = JSON.stringify({ key: this.key, id, cmd, args });
    const { posted } = await this.control.send({ op: 'message', source: `${pageOrigin}/`, message });
    if (!posted[0]?.ok) throw new Error(`${cmd}: ${JSON.stringify(posted)}`);
    return posted[0].value;
  }
}

// Test tools built beside the program (host/tests/win32_tools/).
export const taskbarRestartPath = path.join(outWinDir, 'taskbar-restart.exe');
export const startPlacedPath = path.join(outWinDir, 'start-placed.exe');
export const endSessionPath = path.join(outWinDir, 'end-session.exe');
export const windowTextsPath = path.join(outWinDir, 'window-texts.exe');
export const clockChangePath = path.join(outWinDir, 'clock-change.exe');

// Starts the program in the prefix, through `launcher` (a tool and its arguments, which starts
// the program and ends with it) if one is given, with `env` added to its environment (an
// engine's, for the stand-in's engine mode); resolves once the stand-in's control port answers.
export async function startProgram(prefix, { args = [], launcher = [], env = {} } = {}) {
  const portFile = path.join(prefix.bed.root, 'standin-port');
  fs.rmSync(portFile, { force: true });
  const program = launcher.length ? windowsPath(exePath) : exePath;
  const child = prefix.bed.spawn('tzolvan-clock.exe', 'wine', [...launcher, program, ...args], {
    env: prefix.env({ TZ_STANDIN_PORT_FILE: windowsPath(portFile), ...env }),
  });
  let port;
  try {
    port = await waitUntil(() => fs.existsSync(portFile) && Number(fs.readFileSync(portFile, 'utf8')),
      { timeout: 60000, what: 'the stand-in runtime to listen' });
  } catch (error) {
    // What the program said is what tells a start that gave up from one that hangs.
    const ended = child.exited ? `it ended with ${JSON.stringify(child.status)}` : 'it still runs';
    error.message += `; ${ended}; its stderr: ${JSON.stringify(child.stderr.slice(-2000))}`;
    throw error;
  }
  const control = await StandinControl.connect(port);
  return { child, control };
}

export { run };

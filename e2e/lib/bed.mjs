// A private desktop for one test file: Xvfb on a free display, openbox, xcompmgr (real
// transparency), a private session bus that can activate nothing, and fresh XDG folders.
// stop() ends exactly the process groups the bed started and removes its folder.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startChild, firstLine, run, waitUntil } from './processes.mjs';

const busConfig = (socketDir) => `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=${socketDir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

const liveBeds = new Set();
// A test file that dies on an exception still must not leave a desktop behind.
process.on('exit', () => {
  for (const bed of liveBeds) bed.killNow();
});
// ... nor one that the test runner cancels
for (const [signal, number] of [['SIGINT', 2], ['SIGTERM', 15], ['SIGHUP', 1]]) {
  process.once(signal, () => process.exit(128 + number));
}

const composited = `import gi
gi.require_version('Gdk', '3.0')
from gi.repository import Gdk
Gdk.init([])
print(Gdk.Screen.get_default().is_composited())`;

export class Bed {
  constructor(root) {
    this.root = root;
    this.children = [];
    this.dirs = {
      home: path.join(root, 'home'),
      config: path.join(root, 'config'),
      data: path.join(root, 'data'),
      cache: path.join(root, 'cache'),
      runtime: path.join(root, 'runtime'),
    };
  }

  // The environment every process of the bed gets; nothing else leaks in from ours.
  env(extra = {}) {
    return {
      PATH: process.env.PATH,
      LANG: 'C.UTF-8',
      HOME: this.dirs.home,
      XDG_CONFIG_HOME: this.dirs.config,
      XDG_DATA_HOME: this.dirs.data,
      XDG_CACHE_HOME: this.dirs.cache,
      XDG_RUNTIME_DIR: this.dirs.runtime,
      XDG_DATA_DIRS: '/usr/local/share:/usr/share',
      DISPLAY: this.display,
      DBUS_SESSION_BUS_ADDRESS: this.busAddress,
      NO_AT_BRIDGE: '1',
      GSETTINGS_BACKEND: 'memory',
      ...extra,
    };
  }

  // Starts a process of the test inside the bed; the bed ends it at stop() if it still runs.
  spawn(name, cmd, args, { env = {}, extraFds = 0, replaceEnv, stdin } = {}) {
    const child = startChild(name, cmd, args, { env: replaceEnv ?? this.env(env), cwd: this.dirs.home, extraFds, stdin });
    this.children.push(child);
    return child;
  }

  // Short command (xprop, xdotool ...) against the bed's display and bus.
  run(cmd, args, options = {}) {
    return run(cmd, args, { ...options, env: this.env(options.env) });
  }

  async start() {
    for (const dir of Object.values(this.dirs)) fs.mkdirSync(dir, { recursive: true, mode: 0o700 });

    const xvfb = this.spawnInfra('Xvfb', 'Xvfb',
      ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp', '-noreset'], 1);
    this.display = `:${await firstLine(xvfb, 3)}`;

    fs.writeFileSync(path.join(this.root, 'bus.conf'), busConfig(this.dirs.runtime));
    const bus = this.spawnInfra('dbus-daemon', 'dbus-daemon',
      [`--config-file=${path.join(this.root, 'bus.conf')}`, '--nofork', '--nopidfile', '--print-address=3'], 1);
    this.busAddress = await firstLine(bus, 3);

    this.spawnInfra('openbox', 'openbox', ['--sm-disable']);
    await waitUntil(async () => (await this.run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { allowFailure: true }))
      .stdout.includes('window id'), { what: 'openbox to manage the screen' });

    // composited as GTK sees it: the _NET_WM_CM_S0 selection has an owner
    this.spawnInfra('xcompmgr', 'xcompmgr', []);
    await waitUntil(async () => (await this.run('/usr/bin/python3', ['-c', composited], { allowFailure: true }))
      .stdout.trim() === 'True', { what: 'xcompmgr to start compositing' });
    return this;
  }

  // A private bus that a program is given as its system bus (DBUS_SYSTEM_BUS_ADDRESS), where
  // the test plays the system's services; its address.
  async startSystemBus() {
    const socketDir = path.join(this.root, 'system-bus');
    fs.mkdirSync(socketDir, { mode: 0o700 });
    fs.writeFileSync(path.join(this.root, 'system-bus.conf'), busConfig(socketDir));
    const bus = this.spawnInfra('system dbus-daemon', 'dbus-daemon',
      [`--config-file=${path.join(this.root, 'system-bus.conf')}`, '--nofork', '--nopidfile', '--print-address=3'], 1);
    return firstLine(bus, 3);
  }

  spawnInfra(name, cmd, args, extraFds = 0) {
    return this.spawn(name, cmd, args, { extraFds });
  }

  async stop() {
    for (const child of [...this.children].reverse()) await child.stop();
    this.children = [];
    // WebKit's helpers may still be writing into the folders for a moment
    fs.rmSync(this.root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    liveBeds.delete(this);
  }

  killNow() {
    for (const child of this.children) child.killNow();
    try {
      fs.rmSync(this.root, { recursive: true, force: true });
    } catch {
      // best effort at process exit
    }
  }
}

export async function startBed() {
  const bed = new Bed(fs.mkdtempSync(path.join(os.tmpdir(), 'tz-e2e-')));
  liveBeds.add(bed);
  try {
    return await bed.start();
  } catch (error) {
    await bed.stop();
    throw error;
  }
}

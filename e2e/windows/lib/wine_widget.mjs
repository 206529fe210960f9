// The Windows program's desktop for the tests of a describe: a private bed, trayer docked before
// the program as a desktop's tray would be, a Wine prefix with the stand-in runtime, all made
// before the first test and ended after the last. Tests reach them as `widget.bed`,
// `widget.prefix`, `widget.trayer`, and the running program as `widget.program` with the
// stand-in's control port `widget.control`.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before } from 'node:test';

import { startBed } from '../../lib/bed.mjs';
import { startTrayer } from '../../lib/tray_hosts.mjs';
import { waitForWindow } from '../../lib/x11.mjs';
import { PageRequests, WinePrefix, exePath, startProgram } from './wine_host.mjs';

const windowTitle = 'Tzolvan Clock';

// `needs`: more files that must be built. `trayer: false`: no tray. `runtime: false`: the
// prefix as Wine made it, the stand-in not installed. `prepare(widget)`: runs once all is made.
export function wineWidget({ needs = [], trayer = true, runtime = true, prepare } = {}) {
  const widget = {
    bed: undefined,
    prefix: undefined,
    trayer: undefined,
    program: undefined,
    control: undefined,
    // Ends the program if one runs and starts it anew (`options` as startProgram's); resolves
    // once the host has loaded the page and the window is there.
    async start(options) {
      this.control?.close();
      await this.program?.stop();
      ({ child: this.program, control: this.control } = await startProgram(this.prefix, options));
      const page = await PageRequests.of(this.control);
      const xid = await waitForWindow(this.bed, windowTitle, { timeout: 60000 });
      return { page, xid };
    },
  };
  before(async () => {
    for (const file of [exePath, ...needs]) assert.ok(fs.existsSync(file), `${file} is not built`);
    widget.bed = await startBed();
    // Already wide enough: Wine 8 reads the size of the tray's inner window once, when it docks
    // the icon, so a tray that then grows to fit leaves the icon clipped to its old 2 px width in
    // Wine's own window tree, neither drawn nor reachable by the pointer. Windows docks no XEmbed icons.
    if (trayer) widget.trayer = await startTrayer(widget.bed, { width: 64 });
    widget.prefix = await new WinePrefix(widget.bed).create();
    if (runtime) await widget.prefix.installStandinRuntime();
    await prepare?.(widget);
  });
  after(async () => {
    widget.control?.close();
    await widget.program?.stop();
    await widget.prefix?.stop();
    await widget.bed?.stop();
  });
  return widget;
}

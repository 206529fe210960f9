// The Windows program's notification-area icon under Wine, docked in trayer (XEmbed) and
// driven with the real pointer: left clicks toggle the window (the menu opens on the press
// too), the menu's three choices, the icon's return after an Explorer restart, and Quit, after
// which what the page stored is there at the next start.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startBed } from '../lib/bed.mjs';
import { sleep, waitUntil } from '../lib/processes.mjs';
import { programIcon, startTrayer } from '../lib/tray_hosts.mjs';
import {
  click, descendants, findImage, isAbove, keepScreenshot, pointerTo, press, property, release, screenArea, waitForWindow,
  windowInfo,
} from '../lib/x11.mjs';
import { WinePrefix, exePath, outWinDir, startProgram } from './lib/wine_host.mjs';

const windowTitle = 'Tzolvan Clock';
const taskbarRestart = path.join(outWinDir, 'taskbar-restart.exe');
const menuItems = ['Show/Hide', 'Always on Top', 'Quit'];

describe('the tray icon under Wine, in trayer', () => {
  let bed;
  let prefix;
  let tray;
  let program;
  let control;
  let xid; // the main window

  before(async () => {
    assert.ok(fs.existsSync(exePath), `${exePath} is not built`);
    bed = await startBed();
    // The tray is there before the program, as a desktop's would be, and already wide enough:
    // Wine 8 reads the size of the tray's inner window once, when it docks the icon, so a tray
    // that then grows to fit leaves the icon clipped to its old 2 px width in Wine's own window
    // tree, neither drawn nor reachable by the pointer. Windows docks no XEmbed icons.
    tray = await startTrayer(bed, { width: 64 });
    prefix = await new WinePrefix(bed).create();
    await prefix.installStandinRuntime();
    ({ child: program, control } = await startProgram(prefix));
    xid = await waitForWindow(bed, windowTitle, { timeout: 60000 });
  });
  after(async () => {
    control?.close();
    await program?.stop();
    await prefix?.stop();
    await bed?.stop();
  });

  const mapState = async () => (await windowInfo(bed, xid)).mapState;

  // The window trayer holds for the icon: Wine's, made by explorer.exe, and mapped. While the
  // icon is docked again a window on its way out may still be listed.
  async function embeddedIcon() {
    for (const w of (await descendants(bed, tray.xid)).reverse()) {
      if (w.width < 16 || !(await property(bed, w.id, 'WM_CLASS')).includes('"explorer.exe"')) continue;
      if ((await windowInfo(bed, w.id)).mapState === 'IsViewable') return w;
    }
    return undefined;
  }

  // The middle of the icon on the screen, once trayer holds it and it shows the clock.
  async function iconOnScreen() {
    const image = await programIcon();
    const icon = await waitUntil(async () => {
      const held = await embeddedIcon();
      return held && findImage(await screenArea(bed, held), image) && held;
    }, { timeout: 30000, what: "the clock's image in trayer" });
    return { x: icon.x + Math.floor(icon.width / 2), y: icon.y + Math.floor(icon.height / 2) };
  }

  // The program's open popup menu (a mapped window of the program other than the main
  // window and bigger than Wine's 1 x 1 helpers), or null.
  async function openMenu() {
    const { stdout } = await bed.run('xdotool', ['search', '--onlyvisible', '--class', '^tzolvan-clock\\.exe$'], { allowFailure: true });
    for (const id of stdout.split('\n').filter(Boolean).map(Number)) {
      if (id === xid) continue;
      const info = await windowInfo(bed, id);
      if (info.mapState === 'IsViewable' && info.height >= 3 * 12) return { ...info, id };
    }
    return null;
  }
  const waitForMenu = () => waitUntil(openMenu, { what: 'the tray menu to open' });

  // Escape closes the menu. Wine gives the menu no keyboard focus of its own, and when it opened
  // on a press the pointer was held by the icon, so a click elsewhere may not reach it either.
  async function dismissMenu() {
    const menu = await openMenu();
    if (menu) await bed.run('xdotool', ['windowfocus', '--sync', String(menu.id), 'key', 'Escape'], { allowFailure: true });
    await waitUntil(async () => !(await openMenu()), { what: 'the menu to close' });
  }

  async function choose(label) {
    const icon = await iconOnScreen();
    await click(bed, icon.x, icon.y, { button: 3 });
    const menu = await waitForMenu();
    // Three rows of equal height inside a 3 px border.
    const row = (menu.height - 6) / menuItems.length;
    await click(bed, menu.x + Math.floor(menu.width / 2), menu.y + 3 + Math.floor(row * (menuItems.indexOf(label) + 0.5)));
    await pointerTo(bed, 900, 400);
  }

  test('the icon is docked in trayer and shows the clock', async () => {
    await iconOnScreen();
    await keepScreenshot(bed, 'win-tray-docked');
  });

  test('a left press opens the menu and its release hides the window, exactly once; the next click shows it', async () => {
    const icon = await iconOnScreen();
    assert.equal(await mapState(), 'IsViewable');
    for (const state of ['IsUnMapped', 'IsViewable']) {
      await press(bed, icon.x, icon.y);
      await waitForMenu();
      if (state === 'IsUnMapped') await keepScreenshot(bed, 'win-tray-left-press');
      await release(bed);
      await waitUntil(async () => (await mapState()) === state, { what: `the window to be ${state}` });
      await dismissMenu();
      // Exactly once per click: nothing more arrives after the menu is gone.
      await sleep(300);
      assert.equal(await mapState(), state);
    }
  });

  test('a right click opens the menu and leaves the window as it is', async () => {
    const icon = await iconOnScreen();
    await click(bed, icon.x, icon.y, { button: 3 });
    await waitForMenu();
    await keepScreenshot(bed, 'win-tray-menu');
    assert.equal(await mapState(), 'IsViewable');
    await dismissMenu();
    assert.equal(await mapState(), 'IsViewable');
  });

  test('"Always on Top" switches the window off top and back on', async () => {
    assert.equal(await isAbove(bed, xid), true);
    await choose('Always on Top');
    await waitUntil(async () => !(await isAbove(bed, xid)), { what: 'the window to leave the top' });
    await choose('Always on Top');
    await waitUntil(async () => isAbove(bed, xid), { what: 'the window to stay on top again' });
  });

  test('"Show/Hide" hides the window and shows it again', async () => {
    await choose('Show/Hide');
    await waitUntil(async () => (await mapState()) === 'IsUnMapped', { what: 'the window to hide' });
    await choose('Show/Hide');
    await waitUntil(async () => (await mapState()) === 'IsViewable', { what: 'the window to show' });
  });

  test('the icon comes back when Explorer restarts (TaskbarCreated)', async () => {
    await prefix.run([taskbarRestart, 'remove']);
    await waitUntil(async () => !(await embeddedIcon()), { what: 'the icon to leave trayer' });
    await prefix.run([taskbarRestart, 'announce']);
    await iconOnScreen();
  });

  test('"Quit" ends the program with status 0 while the window is hidden, and what the page stored just before is kept', async () => {
    // The settings as the page writes them when a zone is picked (the stand-in plays the page).
    const settings = JSON.stringify({ workingTz: 'Asia/Kolkata', savedAt: Date.now() });
    await choose('Show/Hide');
    await waitUntil(async () => (await mapState()) === 'IsUnMapped', { what: 'the window to hide' });
    await control.send({ op: 'set_item', key: 'tzolvan-clock-settings', value: settings });
    await choose('Quit');
    const status = await Promise.race([program.exit, waitUntil(() => false, { timeout: 30000, what: 'the program to end' })]);
    assert.deepEqual({ code: status.code, signal: status.signal }, { code: 0, signal: null });
    control.close();

    ({ child: program, control } = await startProgram(prefix));
    assert.deepEqual(await control.send({ op: 'get_item', key: 'tzolvan-clock-settings' }), { value: settings });
  });
});

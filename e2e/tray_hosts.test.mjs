// The tray icon in real notification areas, found on the screen and clicked with the real
// pointer: xfce4-panel as a StatusNotifier host, and trayer, an XEmbed tray, with no
// StatusNotifier watcher on the bus.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { waitUntil } from './lib/processes.mjs';
import { windowTitle } from './lib/program.mjs';
import {
  busNames, programIcon, registeredItems, startTrayer, startXfcePanel, watcherName,
} from './lib/tray_hosts.mjs';
import { drivenWidget } from './lib/widget.mjs';
import {
  click, descendants, findImage, findWindows, keepScreenshot, key, pointerTo, screenArea, windowInfo, windowType,
} from './lib/x11.mjs';

// The program's visible windows of one type: GTK gives the XEmbed icon and the menu the
// main window's title too.
async function windowsOfType(bed, pid, type) {
  const found = [];
  for (const id of await findWindows(bed, windowTitle, { pid, onlyVisible: true })) {
    if ((await windowType(bed, id)) === type) found.push(id);
  }
  return found;
}

// The normal build, with its main window found by type (a tray's own windows share the title).
const trayProgram = {
  plain: true,
  waitForWindowToShow: false,
  ready: async (program) => {
    [program.xid] = await waitUntil(async () => {
      const found = await windowsOfType(program.bed, program.pid, 'NORMAL');
      return found.length ? found : null;
    }, { what: 'the main window' });
  },
};

// Waits until the program's icon is drawn inside the area; its middle on the screen.
async function iconOnScreen(bed, area) {
  const icon = await programIcon();
  const corner = await waitUntil(async () => findImage(await screenArea(bed, area), icon),
    { what: 'the icon to be drawn' });
  return { x: corner.x + icon.width / 2, y: corner.y + icon.height / 2 };
}

// Two left clicks on the icon: the first hides the shown window, the second shows it again.
// With menuOnPress, each press also opens the program's menu, which Escape closes.
async function clicksToggleTheWindow(program, point, { menuOnPress }) {
  const { bed } = program;
  assert.equal((await program.windowInfo()).mapState, 'IsViewable');
  for (const state of ['IsUnMapped', 'IsViewable']) {
    await click(bed, point.x, point.y);
    // off the icon, so that the next click moves the pointer onto it again
    await pointerTo(bed, 900, 100);
    await waitUntil(async () => (await program.windowInfo()).mapState === state, { what: `the window to be ${state}` });
    if (!menuOnPress) continue;
    await waitUntil(async () => (await windowsOfType(bed, program.pid, 'POPUP_MENU')).length === 1,
      { what: 'the menu to open on the left press' });
    await key(bed, 'Escape');
    await waitUntil(async () => (await windowsOfType(bed, program.pid, 'POPUP_MENU')).length === 0,
      { what: 'Escape to close the menu' });
  }
}

describe('the tray icon in xfce4-panel, a StatusNotifier host', () => {
  let panel;
  const widget = drivenWidget({ ...trayProgram, prepare: async (bed) => { panel = await startXfcePanel(bed); } });

  test("the item registers with the panel's watcher and the panel shows its icon, and only that one", async () => {
    const item = new RegExp(`^org\\.kde\\.StatusNotifierItem-${widget.program.pid}-\\d+/StatusNotifierItem$`);
    await waitUntil(async () => (await registeredItems(widget.bed)).some((name) => item.test(name)),
      { what: 'the item to register with the panel' });
    await iconOnScreen(widget.bed, panel.area);
    await keepScreenshot(widget.bed, 'tray-xfce4-panel');
    // the panel's systray embeds XEmbed icons too: the program must not add one beside its item
    assert.deepEqual(await findWindows(widget.bed, windowTitle, { pid: widget.program.pid, onlyVisible: true }), [widget.program.xid]);
  });

  test('a left click on the icon hides the window, and the next one shows it again', async () => {
    await clicksToggleTheWindow(widget.program, await iconOnScreen(widget.bed, panel.area), { menuOnPress: false });
  });
});

describe('the tray icon in trayer, an XEmbed tray, with no StatusNotifier watcher', () => {
  let tray;
  const widget = drivenWidget({ ...trayProgram, prepare: async (bed) => { tray = await startTrayer(bed); } });

  // The program's window that trayer holds; the program may not have made its icon yet.
  async function embeddedIcon() {
    return waitUntil(async () => {
      const own = await findWindows(widget.bed, windowTitle, { pid: widget.program.pid });
      return (await descendants(widget.bed, tray.xid)).find((window) => own.includes(window.id));
    }, { what: 'trayer to embed the icon' });
  }

  test("the icon is embedded in trayer and shows the program's image", async () => {
    assert.ok(!(await busNames(widget.bed)).includes(watcherName), 'no watcher on the bus');
    const icon = await embeddedIcon();
    assert.equal(icon.name, windowTitle);
    await iconOnScreen(widget.bed, await windowInfo(widget.bed, icon.id));
    await keepScreenshot(widget.bed, 'tray-trayer');
  });

  test('a left click on the icon hides the window, and the next one shows it again', async () => {
    const icon = await embeddedIcon();
    await clicksToggleTheWindow(widget.program, await iconOnScreen(widget.bed, await windowInfo(widget.bed, icon.id)), { menuOnPress: true });
  });
});

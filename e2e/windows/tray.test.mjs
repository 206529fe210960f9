// The Windows program's notification-area icon under Wine, docked in trayer (XEmbed) and
// driven with the real pointer: left clicks toggle the window (the menu opens on the press
// too), the menu's three choices, the icon's return after an Explorer restart, and Quit, after
// which what the page stored is there at the next start.
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';

import { sleep, waitUntil } from '../lib/processes.mjs';
import { activeWindow, click, isAbove, keepScreenshot, press, release, windowInfo } from '../lib/x11.mjs';
import { PageRequests, pageOrigin, startProgram, taskbarRestartPath as taskbarRestart } from './lib/wine_host.mjs';
import { WineTray } from './lib/wine_tray.mjs';
import { wineWidget } from './lib/wine_widget.mjs';

describe('the tray icon under Wine, in trayer', () => {
  let xid; // the main window
  let icons;

  const widget = wineWidget();
  before(async () => {
    ({ xid } = await widget.start());
    // The window is shown once the page has drawn, and takes the focus: a tray menu that
    // opened before the window manager had settled that would lose its owner's focus and
    // close at once, as a menu does.
    await waitUntil(async () => (await activeWindow(widget.bed)) === xid, { timeout: 30000, what: 'the window to be shown and focused' });
    icons = new WineTray(widget.bed, widget.trayer, xid);
  });

  const mapState = async () => (await windowInfo(widget.bed, xid)).mapState;

  const iconOnScreen = () => icons.iconOnScreen();
  const embeddedIcon = () => icons.embeddedIcon();
  const waitForMenu = () => icons.waitForMenu();
  const dismissMenu = () => icons.dismissMenu();
  const choose = (label) => icons.choose(label);

  test('the icon is docked in trayer and shows the clock', async () => {
    await iconOnScreen();
    await keepScreenshot(widget.bed, 'win-tray-docked');
  });

  test('a left press opens the menu and its release hides the window, exactly once; the next click shows it', async () => {
    const icon = await iconOnScreen();
    assert.equal(await mapState(), 'IsViewable');
    for (const state of ['IsUnMapped', 'IsViewable']) {
      // The second press can come within the double-click time of the first, at the same
      // place: the system then tells it as a double click, which is a press all the same.
      await press(widget.bed, icon.x, icon.y);
      await waitForMenu();
      if (state === 'IsUnMapped') await keepScreenshot(widget.bed, 'win-tray-left-press');
      await release(widget.bed);
      await waitUntil(async () => (await mapState()) === state, { what: `the window to be ${state}` });
      await dismissMenu();
      // Exactly once per click: nothing more arrives after the menu is gone.
      await sleep(300);
      assert.equal(await mapState(), state);
    }
  });

  test('a right click opens the menu and leaves the window as it is', async () => {
    const icon = await iconOnScreen();
    await click(widget.bed, icon.x, icon.y, { button: 3 });
    await waitForMenu();
    await keepScreenshot(widget.bed, 'win-tray-menu');
    assert.equal(await mapState(), 'IsViewable');
    await dismissMenu();
    assert.equal(await mapState(), 'IsViewable');
  });

  test('"Always on Top" switches the window off top and back on', async () => {
    assert.equal(await isAbove(widget.bed, xid), true);
    await choose('Always on Top');
    await waitUntil(async () => !(await isAbove(widget.bed, xid)), { what: 'the window to leave the top' });
    await choose('Always on Top');
    await waitUntil(async () => isAbove(widget.bed, xid), { what: 'the window to stay on top again' });
  });

  test('"Always on Top" from the tray is told to the listening page, each way', async () => {
    const page = await PageRequests.of(widget.control);
    const listen = async (id) => {
      const message = JSON.stringify({ key: page.key, id, cmd: 'events.listen', args: {} });
      return (await widget.control.send({ op: 'message', source: `${pageOrigin}/`, message })).posted;
    };
    // the switches of the test before were told while nobody listened: the latest is kept
    assert.deepEqual(await listen(899),
      [{ id: 899, ok: true, value: { event: 'window.always_on_top_changed', detail: { value: true } } }]);
    const told = (id) => waitUntil(async () => (await widget.control.events('post')).map((e) => JSON.parse(e.json)).find((a) => a.id === id),
      { what: `the answer to listen ${id}` });
    for (const [id, onTop] of [[900, false], [901, true]]) {
      assert.deepEqual(await listen(id), [], 'a listen waits');
      await choose('Always on Top');
      await waitUntil(async () => (await isAbove(widget.bed, xid)) === onTop, { what: `the window ${onTop ? 'on' : 'off'} top` });
      assert.deepEqual(await told(id), { id, ok: true, value: { event: 'window.always_on_top_changed', detail: { value: onTop } } });
    }
  });

  test('the window keeps its place through Show/Hide, left clicks and a minimize; one Show/Hide restores it', async () => {
    const page = await PageRequests.of(widget.control);
    // moved by the window manager: the stand-in runtime draws no title bar to drag
    await widget.bed.run('xdotool', ['windowmove', '--sync', String(xid), '140', '90']);
    const placed = await waitUntil(async () => {
      const at = await windowInfo(widget.bed, xid);
      return at.x === 140 && at.y === 90 ? at : null;
    }, { what: 'the window to arrive' });
    const inPlace = (how) => waitUntil(async () => {
      const at = await windowInfo(widget.bed, xid);
      return at.mapState === 'IsViewable' && at.x === placed.x && at.y === placed.y && at.width === placed.width;
    }, { what: `the window back at its place after ${how}` });

    await choose('Show/Hide');
    await waitUntil(async () => (await mapState()) === 'IsUnMapped', { what: 'the window to hide' });
    await choose('Show/Hide');
    await inPlace('Show/Hide');

    await page.invoke('window.minimize', { label: 'main' });
    await waitUntil(async () => page.invoke('window.is_minimized', { label: 'main' }), { what: 'the window to be minimized' });
    await choose('Show/Hide');
    await waitUntil(async () => !(await page.invoke('window.is_minimized', { label: 'main' })), { what: 'one Show/Hide to restore it' });
    assert.equal(await page.invoke('window.is_visible', { label: 'main' }), true);
    await inPlace('a minimize and one Show/Hide');
  });

  test('"Show/Hide" hides the window and shows it again', async () => {
    await choose('Show/Hide');
    await waitUntil(async () => (await mapState()) === 'IsUnMapped', { what: 'the window to hide' });
    await choose('Show/Hide');
    await waitUntil(async () => (await mapState()) === 'IsViewable', { what: 'the window to show' });
  });

  test('the icon comes back when Explorer restarts (TaskbarCreated)', async () => {
    await widget.prefix.run([taskbarRestart, 'remove']);
    await waitUntil(async () => !(await embeddedIcon()), { what: 'the icon to leave trayer' });
    await widget.prefix.run([taskbarRestart, 'announce']);
    await iconOnScreen();
  });

  test('"Quit" ends the program with status 0 while the window is hidden, and what the page stored just before is kept', async () => {
    // The settings as the page writes them when a zone is picked (the stand-in plays the page).
    const settings = JSON.stringify({ workingTz: 'Asia/Kolkata', savedAt: Date.now() });
    await choose('Show/Hide');
    await waitUntil(async () => (await mapState()) === 'IsUnMapped', { what: 'the window to hide' });
    await widget.control.send({ op: 'set_item', key: 'tzolvan-clock-settings', value: settings });
    await choose('Quit');
    const status = await Promise.race([widget.program.exit, waitUntil(() => false, { timeout: 30000, what: 'the program to end' })]);
    assert.deepEqual({ code: status.code, signal: status.signal }, { code: 0, signal: null });
    widget.control.close();

    ({ child: widget.program, control: widget.control } = await startProgram(widget.prefix));
    assert.deepEqual(await widget.control.send({ op: 'get_item', key: 'tzolvan-clock-settings' }), { value: settings });
  });
});

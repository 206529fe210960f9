// The tray icon through its StatusNotifierItem, driven by a scripted watcher on the bed's
// bus: what it shows, what Activate and the menu do to the window, and that "Quit" ends the
// program at once without losing what the page stored.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import { describe, test } from 'node:test';

import { checkboxStates, openSettings, slide, storedSettings, waitForSettingsApplied } from './lib/clock_page.mjs';
import { sleep, waitUntil } from './lib/processes.mjs';
import { startDriven } from './lib/program.mjs';
import { TrayWatcher } from './lib/tray.mjs';
import { drivenWidget } from './lib/widget.mjs';
import { isAbove, wmState } from './lib/x11.mjs';

// The toggle state of "Always on Top" in the exported menu: 1 checked, 0 not.
const trayCheck = async (watcher) =>
  (await watcher.command('layout')).find((item) => item.label === 'Always on Top')['toggle-state'];

const mapState = async (program) => (await program.windowInfo()).mapState;
const waitForMapState = (program, state) =>
  waitUntil(async () => (await mapState(program)) === state, { what: `the window to be ${state}` });

describe('the tray icon', () => {
  let watcher;
  const widget = drivenWidget({
    plain: true,
    prepare: async (bed) => { watcher = await TrayWatcher.start(bed); },
    ready: () => watcher.registered(),
  });

  test('registers an item with the tooltip, a 16 x 16 icon, and a menu for the right button', async () => {
    const props = await watcher.command('props');
    assert.equal(props.ToolTip[2], 'Tzolvan Clock');
    assert.equal(props.ItemIsMenu, false, 'a left click is Activate, not the menu');
    assert.equal(props.Status, 'Active');
    assert.match(props.Menu, /^\//);
    assert.equal(props.IconPixmap.length, 1);
    const [width, height, data] = props.IconPixmap[0];
    assert.deepEqual([width, height], [16, 16]);
    const argb = Buffer.from(data, 'base64');
    assert.equal(argb.length, 16 * 16 * 4);
    // ARGB in network byte order: a round icon is clear at the corner and solid in the middle
    assert.equal(argb[0], 0, 'the corner pixel is transparent');
    assert.equal(argb[(8 * 16 + 8) * 4], 255, 'the middle pixel is opaque');
  });

  test('the menu holds Show/Hide, Always on Top and Quit, in that order, enabled; only Always on Top has a check mark', async () => {
    const items = await watcher.command('layout');
    assert.deepEqual(items.map((item) => item.label), ['Show/Hide', 'Always on Top', 'Quit']);
    for (const item of items) {
      assert.equal(item.type, 'standard', `${item.label} is a plain item`);
      assert.equal(item.enabled, true);
      assert.equal(item.visible, true);
      assert.equal(item['toggle-type'] ?? '', item.label === 'Always on Top' ? 'checkmark' : '',
        `${item.label}: its check mark`);
      assert.equal(item['children-display'] ?? '', '', `${item.label} has no submenu`);
    }
  });

  for (const [how, command] of [['Activate', 'activate 10 10'], ['Show/Hide', 'click Show/Hide']]) {
    test(`${how} hides the shown window and shows the hidden one`, async () => {
      assert.equal(await mapState(widget.program), 'IsViewable');
      await watcher.command(command);
      await waitForMapState(widget.program, 'IsUnMapped');
      await watcher.command(command);
      await waitForMapState(widget.program, 'IsViewable');
    });
  }

  test('a minimized window is out of sight: one Activate restores it, the next hides it', async () => {
    await widget.bed.run('xdotool', ['windowminimize', '--sync', String(widget.program.xid)]);
    await waitUntil(async () => (await wmState(widget.bed, widget.program.xid)) === 'Iconic', { what: 'the window to iconify' });
    await watcher.command('activate 0 0');
    await waitUntil(async () => (await wmState(widget.bed, widget.program.xid)) === 'Normal', { what: 'the window to be restored' });
    await waitForMapState(widget.program, 'IsViewable');
    await watcher.command('activate 0 0');
    await waitForMapState(widget.program, 'IsUnMapped');
    await watcher.command('activate 0 0');
    await waitForMapState(widget.program, 'IsViewable');
  });

  test('"Always on Top" flips _NET_WM_STATE_ABOVE and its check mark, and a second time flips both back', async () => {
    // the window manager sets the state again a moment after the window is mapped anew, and a
    // busy program may not have seen its own window mapped yet: wait until it holds steady
    await waitUntil(() => isAbove(widget.bed, widget.program.xid), { what: 'the window to be above, as it was made' });
    await sleep(1000);
    assert.ok(await isAbove(widget.bed, widget.program.xid), 'still above');
    assert.equal(await trayCheck(watcher), 1, 'checked, as the window is');
    await watcher.command('click Always on Top');
    await waitUntil(async () => !(await isAbove(widget.bed, widget.program.xid)), { what: 'the first flip' });
    await waitUntil(async () => (await trayCheck(watcher)) === 0, { what: 'the check mark to go' });
    await watcher.command('click Always on Top');
    await waitUntil(() => isAbove(widget.bed, widget.program.xid), { what: 'the flip back' });
    await waitUntil(async () => (await trayCheck(watcher)) === 1, { what: 'the check mark to come back' });
  });

  test('"Quit" ends the program with status 0, also while the window is hidden', async () => {
    await watcher.command('activate 0 0');
    await waitForMapState(widget.program, 'IsUnMapped');
    await watcher.command('click Quit', { endsItem: true });
    const status = await Promise.race([widget.program.child.exit, sleep(10000).then(() => 'still running')]);
    assert.deepEqual(status, { code: 0, signal: null });
    await watcher.nextMessage((message) => message.event === 'unregistered', 'the item to leave the bus');
  });
});

describe('the tray and the page together', () => {
  let watcher;
  const widget = drivenWidget({ start: false, prepare: async (bed) => { watcher = await TrayWatcher.start(bed); } });

  test('a switch from the tray is what the panel shows and what the next start restores, and back', async () => {
    widget.program = await startDriven(widget.bed);
    await watcher.registered();
    await waitForSettingsApplied(widget.program);
    await waitUntil(() => isAbove(widget.bed, widget.program.xid), { what: 'the window to be above' });
    await openSettings(widget.program);
    await watcher.command('click Always on Top');
    await waitUntil(async () => !(await isAbove(widget.bed, widget.program.xid)), { what: 'the tray to take it off the top' });
    await waitUntil(async () => (await checkboxStates(widget.program))['Always on Top'] === false,
      { what: 'the open panel to show it off' });
    assert.equal(await trayCheck(watcher), 0);
    // another change in the page leaves it off
    await slide(widget.program, 'Text Opacity', 80);
    await waitUntil(async () => (await storedSettings(widget.program))?.textOpacity === 80, { what: 'the slider to be stored' });
    assert.equal(await isAbove(widget.bed, widget.program.xid), false, 'still off the top');
    await widget.program.stop();

    widget.program = await startDriven(widget.bed);
    await watcher.registered();
    await waitForSettingsApplied(widget.program);
    await waitUntil(async () => (await trayCheck(watcher)) === 0, { what: 'the next start to keep it off, the tray unchecked' });
    await waitUntil(async () => !(await isAbove(widget.bed, widget.program.xid)), { what: 'the window off the top' });
    await openSettings(widget.program);
    assert.equal((await checkboxStates(widget.program))['Always on Top'], false);
    await watcher.command('click Always on Top');
    await waitUntil(() => isAbove(widget.bed, widget.program.xid), { what: 'the tray to put it back on top' });
    await waitUntil(async () => (await checkboxStates(widget.program))['Always on Top'] === true,
      { what: 'the panel to show it on' });
    assert.equal((await storedSettings(widget.program)).alwaysOnTop, true);
    assert.equal(await trayCheck(watcher), 1);
    await widget.program.stop();
    widget.program = null;
  });

  test('a value the page stores right before "Quit" is there at the next start, in every trial', async () => {
    const key = 'tzolvan-clock-e2e-last-write';
    let written = null;
    for (let trial = 0; trial <= 4; trial++) {
      widget.program = await startDriven(widget.bed);
      await watcher.registered();
      assert.equal(await widget.program.localStorageGet(key), written, `trial ${trial}: the value written before Quit`);
      if (trial === 4) break;
      written = `trial ${trial} ${crypto.randomUUID()}`;
      await widget.program.localStorageSet(key, written);
      await watcher.command('click Quit', { endsItem: true });
      await waitUntil(() => !widget.program.alive(), { what: 'the program to quit' });
      await widget.program.stop();
      widget.program = null;
    }
  });
});

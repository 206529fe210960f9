// "Hide over full-screen apps": while the window in front is full screen the widget is hidden,
// and it shows again when the full screen ends. The tray's Show/Hide still shows it at once,
// and that show holds until the full-screen state next changes. A window of the test's own
// (plain-window) is made full screen by the window manager.
import assert from 'node:assert/strict';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { waitForSettingsApplied } from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { outDir } from './lib/program.mjs';
import { TrayWatcher } from './lib/tray.mjs';
import { drivenWidget } from './lib/widget.mjs';
import { keepScreenshot, netWmState } from './lib/x11.mjs';

describe('stepping aside for full-screen work', () => {
  const plainWindow = path.join(outDir, 'plain-window');
  let watcher;
  let work; // the test's own window, as wmctrl names it
  const widget = drivenWidget({
    needs: [plainWindow],
    prepare: async (bed) => { watcher = await TrayWatcher.start(bed); },
    ready: async (program) => {
      await watcher.registered();
      await waitForSettingsApplied(program);
    },
  });
  before(async () => {
    const child = widget.bed.spawn('plain-window', plainWindow, ['Full Screen Work']);
    work = await waitUntil(() => child.stdout.split('\n')[0] || null, { what: 'the plain window to map' });
  });

  const mapState = async () => (await widget.program.windowInfo()).mapState;
  const waitForWidget = (state) => waitUntil(async () => (await mapState()) === state, { what: `the widget to be ${state}` });
  const fullScreen = async (on) => {
    await widget.bed.run('wmctrl', ['-i', '-r', work, '-b', `${on ? 'add' : 'remove'},fullscreen`]);
    await widget.bed.run('wmctrl', ['-i', '-a', work]);
    await waitUntil(async () => (await netWmState(widget.bed, Number(work))).includes('_NET_WM_STATE_FULLSCREEN') === on,
      { what: `the plain window ${on ? 'in' : 'out of'} full screen` });
  };
  const hideOverFullscreen = (value) => widget.program.invoke('window.hide_over_fullscreen', { label: 'main', value });

  test('while off, a full-screen window in front leaves the widget shown', async () => {
    assert.deepEqual(await hideOverFullscreen(false), { ok: true, value: null });
    await fullScreen(true);
    // turned on now, with the full screen already in front: the widget steps aside at once
    assert.equal(await mapState(), 'IsViewable');
    assert.deepEqual(await hideOverFullscreen(true), { ok: true, value: null });
    await waitForWidget('IsUnMapped');
    await fullScreen(false);
    await waitForWidget('IsViewable');
  });

  test('on, the widget is hidden while the window in front is full screen and back when that ends', async () => {
    for (let round = 0; round < 2; round++) {
      await fullScreen(true);
      await waitForWidget('IsUnMapped');
      assert.deepEqual(await widget.program.invoke('window.is_visible', { label: 'main' }), { ok: true, value: false });
      await keepScreenshot(widget.bed, 'fullscreen-aside-hidden');
      await fullScreen(false);
      await waitForWidget('IsViewable');
      await keepScreenshot(widget.bed, 'fullscreen-aside-back');
    }
  });

  test('the tray shows it at once over the full screen, until the full-screen state next changes', async () => {
    await fullScreen(true);
    await waitForWidget('IsUnMapped');
    await watcher.command('click Show/Hide');
    await waitForWidget('IsViewable');
    // the full screen ends and comes again: the widget steps aside again
    await fullScreen(false);
    assert.equal(await mapState(), 'IsViewable');
    await fullScreen(true);
    await waitForWidget('IsUnMapped');
    await fullScreen(false);
    await waitForWidget('IsViewable');
  });

  test('turned off while it stepped aside, the widget comes back', async () => {
    await fullScreen(true);
    await waitForWidget('IsUnMapped');
    assert.deepEqual(await hideOverFullscreen(false), { ok: true, value: null });
    await waitForWidget('IsViewable');
    await fullScreen(false);
  });

  test('a value that is not a boolean is refused', async () => {
    assert.deepEqual(await widget.program.invoke('window.hide_over_fullscreen', { label: 'main', value: 'yes' }),
      { ok: false, isError: true, message: 'window.hide_over_fullscreen: argument value must be a boolean' });
  });
});

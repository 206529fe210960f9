// The widget stays where it was put: dragged with the real pointer, then hidden and shown in
// each way the user can, or minimized and brought back, it comes back at the same place and
// size; one Show/Hide or left click on the tray icon restores a minimized widget.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { waitForSettingsApplied } from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { TrayWatcher } from './lib/tray.mjs';
import { drivenWidget } from './lib/widget.mjs';
import { drag, requestClose, wmState } from './lib/x11.mjs';

describe('the place of the widget', () => {
  let watcher;
  let placed; // where the drag left it
  const widget = drivenWidget({
    prepare: async (bed) => { watcher = await TrayWatcher.start(bed); },
    ready: async (program) => {
      await watcher.registered();
      await waitForSettingsApplied(program);
    },
  });

  const mapState = async () => (await widget.program.windowInfo()).mapState;
  const waitForMapState = (state) => waitUntil(async () => (await mapState()) === state, { what: `the window to be ${state}` });
  const assertInPlace = async (how) => {
    const info = await waitUntil(async () => {
      const now = await widget.program.windowInfo();
      return now.mapState === 'IsViewable' && now.x === placed.x && now.y === placed.y ? now : null;
    }, { timeout: 5000, what: `the window back at ${placed.x},${placed.y} after ${how}` }).catch(async (error) => {
      error.message += ` (it is at ${JSON.stringify(await widget.program.windowInfo())})`;
      throw error;
    });
    assert.deepEqual([info.width, info.height], [placed.width, placed.height], `the same size after ${how}`);
  };

  test('a drag on the title bar with the real pointer moves the widget', async () => {
    const start = await widget.program.windowInfo();
    const direction = start.x > 500 ? -1 : 1;
    await drag(widget.bed, start.x + 100, start.y + 12, { steps: 10, dx: 25 * direction, dy: start.y > 380 ? -20 : 20 });
    placed = await widget.program.windowInfo();
    assert.ok(Math.abs(placed.x - start.x) > 150, `moved: ${start.x},${start.y} -> ${placed.x},${placed.y}`);
  });

  for (const [how, hide, show] of [
    ['the close button, then Show/Hide', () => widget.program.invoke('window.hide', { label: 'main' }), () => watcher.command('click Show/Hide')],
    ['a close request, then a left click on the icon', () => requestClose(widget.bed, widget.program.xid), () => watcher.command('activate 5 5')],
    ['Show/Hide twice', () => watcher.command('click Show/Hide'), () => watcher.command('click Show/Hide')],
    ['a left click on the icon twice', () => watcher.command('activate 5 5'), () => watcher.command('activate 5 5')],
  ]) {
    test(`hidden and shown by ${how}, it comes back where it was`, async () => {
      assert.ok(placed, 'the drag placed the widget');
      await hide();
      await waitForMapState('IsUnMapped');
      await show();
      await assertInPlace(how);
    });
  }

  for (const [how, restore] of [
    ['one Show/Hide', () => watcher.command('click Show/Hide')],
    ['one left click on the icon', () => watcher.command('activate 5 5')],
  ]) {
    test(`minimized from the title bar, ${how} restores it at its place`, async () => {
      assert.ok(placed, 'the drag placed the widget');
      assert.equal((await widget.program.invoke('window.minimize', { label: 'main' })).ok, true);
      await waitUntil(async () => (await wmState(widget.bed, widget.program.xid)) === 'Iconic', { what: 'the window to iconify' });
      await restore();
      await waitUntil(async () => (await wmState(widget.bed, widget.program.xid)) === 'Normal', { what: 'one choice to restore it' });
      await assertInPlace(how);
      assert.deepEqual(await widget.program.invoke('window.is_minimized', { label: 'main' }), { ok: true, value: false });
    });
  }
});

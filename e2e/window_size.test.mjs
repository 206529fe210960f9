// The page sets the window's size within the bounds its rows need (one to four more zones,
// 100 % to 150 %); the top-left corner stays, a size out of bounds is refused by its text
// and changes nothing, and a maximized widget takes the new size when it is restored.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { waitForSettingsApplied } from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { drivenWidget } from './lib/widget.mjs';
import { isMaximized } from './lib/x11.mjs';

describe('the window size the page asks for', () => {
  const widget = drivenWidget({ ready: waitForSettingsApplied });

  const setSize = (width, height) => widget.program.invoke('window.set_size', { label: 'main', width, height });
  const waitForSize = (width, height) => waitUntil(async () => {
    const info = await widget.program.windowInfo();
    return info.width === width && info.height === height ? info : null;
  }, { what: `the window to be ${width} x ${height}` });

  test('each size within the bounds is taken, the top-left corner kept', async () => {
    // high enough on the screen for the largest size: a window manager keeps a window on it
    await widget.bed.run('xdotool', ['windowmove', String(widget.program.xid), '60', '40']);
    const start = await waitUntil(async () => {
      const info = await widget.program.windowInfo();
      return info.x === 60 && info.y === 40 ? info : null;
    }, { what: 'the window at 60,40' });
    assert.deepEqual([start.width, start.height], [350, 180]);
    for (const [width, height] of [[350, 238], [350, 412], [525, 618], [437, 297], [350, 180]]) {
      assert.deepEqual(await setSize(width, height), { ok: true, value: null }, `${width} x ${height}`);
      const info = await waitForSize(width, height);
      assert.deepEqual([info.x, info.y], [start.x, start.y], `the corner after ${width} x ${height}`);
      assert.deepEqual(await widget.program.invoke('window.inner_size', { label: 'main' }),
        { ok: true, value: { width, height } });
    }
  });

  test('a size out of bounds is refused by its text and changes nothing', async () => {
    const start = await widget.program.windowInfo();
    for (const [args, message] of [
      [{ width: 349, height: 180 }, 'window.set_size: width must be from 350 to 525, not 349'],
      [{ width: 526, height: 180 }, 'window.set_size: width must be from 350 to 525, not 526'],
      [{ width: 350, height: 179 }, 'window.set_size: height must be from 180 to 618, not 179'],
      [{ width: 350, height: 619 }, 'window.set_size: height must be from 180 to 618, not 619'],
      [{ width: 10000, height: -1 }, 'window.set_size: width must be from 350 to 525, not 10000'],
      [{ width: 400.5, height: 200 }, 'window.set_size: argument width must be a whole number'],
      [{ width: '400', height: 200 }, 'window.set_size: argument width must be a whole number'],
      [{ width: 400 }, 'window.set_size: missing argument height'],
    ]) {
      assert.deepEqual(await widget.program.invoke('window.set_size', { label: 'main', ...args }),
        { ok: false, isError: true, message }, JSON.stringify(args));
    }
    assert.deepEqual(await widget.program.invoke('window.set_size', { label: 'settings', width: 400, height: 200 }),
      { ok: false, isError: true, message: 'window not found: settings' });
    // a size that is taken, asked for after the refusals, shows they were refused rather than late
    assert.equal((await setSize(351, 181)).ok, true);
    const info = await waitForSize(351, 181);
    assert.deepEqual([info.x, info.y], [start.x, start.y]);
  });

  test('a maximized widget stays so and takes the size when it is restored', async () => {
    assert.equal((await widget.program.invoke('window.toggle_maximize')).ok, true);
    await waitUntil(() => isMaximized(widget.bed, widget.program.xid), { what: 'the window to maximize' });
    const maximized = await widget.program.windowInfo();
    assert.deepEqual(await setSize(400, 268), { ok: true, value: null });
    assert.equal((await widget.program.invoke('window.toggle_maximize')).ok, true);
    await waitUntil(async () => !(await isMaximized(widget.bed, widget.program.xid)), { what: 'the window to be restored' });
    await waitForSize(400, 268);
    assert.ok(maximized.width > 525, `it filled the screen while maximized: ${JSON.stringify(maximized)}`);
  });
});

// On a native Wayland connection (a headless Weston, no X server): the clock starts and
// ticks, says truly that it cannot be kept above other windows, names itself with the
// desktop entry's id, and the tray's fall-back finds no X11 tray without a GTK critical.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { row } from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { startWeston } from './lib/weston.mjs';
import { drivenWidget } from './lib/widget.mjs';

describe('on a native Wayland display', () => {
  const widget = drivenWidget({
    onX11: false,
    prepare: async (bed) => ({ replaceEnv: { ...(await startWeston(bed)), WAYLAND_DEBUG: 'client' } }),
  });

  test('the clock ticks in a window named like the desktop entry', async () => {
    const first = await row(widget.program, 'LOCAL');
    await waitUntil(async () => (await row(widget.program, 'LOCAL')).time !== first.time, { timeout: 5000, what: 'the clock to tick' });
    assert.match(widget.program.stderr(), /xdg_toplevel@\d+\.set_app_id\("com\.tzolvan\.clock"\)/);
    assert.doesNotMatch(widget.program.stderr(), /wl_display@\d+\.error|Gdk-Message: .*Error/);
  });

  test('always-on-top reads false, and asking for it fails with a reason', async () => {
    assert.deepEqual(await widget.program.invoke('window.is_always_on_top', { label: 'main' }), { ok: true, value: false });
    const refused = await widget.program.invoke('window.set_always_on_top', { label: 'main', value: true });
    assert.equal(refused.ok, false);
    assert.match(refused.message, /Wayland/);
    assert.deepEqual(await widget.program.invoke('window.set_always_on_top', { label: 'main', value: false }), { ok: true, value: null });
    assert.deepEqual(await widget.program.invoke('window.is_always_on_top', { label: 'main' }), { ok: true, value: false });
  });

  test('no GTK critical on the way (the tray has no X11 to fall back on)', async () => {
    // Headless Weston has no seat: GTK's complaints about the missing keyboard are the bed's.
    const criticals = widget.program.stderr().split('\n')
      .filter((line) => line.includes('CRITICAL') && !line.includes('gdk_seat_get_keyboard'));
    assert.deepEqual(criticals, []);
  });
});

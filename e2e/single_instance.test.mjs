// One clock per session: a later start shows the running clock's window, hidden or not, and
// ends with status 0; the one instance's settings writes are all kept.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { openSettings, pickZone, storedSettings, waitForClock } from './lib/clock_page.mjs';
import { sleep, waitUntil } from './lib/processes.mjs';
import { programPath, startDriven, startPlain, windowTitle } from './lib/program.mjs';
import { drivenWidget } from './lib/widget.mjs';
import { activeWindow, findWindows, keepScreenshot } from './lib/x11.mjs';

describe('a second start', () => {
  const widget = drivenWidget({ needs: [programPath] });

  test('shows and focuses the hidden window of the running clock and ends with status 0', async () => {
    await openSettings(widget.program);
    await pickZone(widget.program, 'Working Timezone', 'tok', 'Asia/Tokyo');
    assert.deepEqual(await widget.program.invoke('window.hide', { label: 'main' }), { ok: true, value: null });
    await waitUntil(async () => (await widget.program.windowInfo()).mapState === 'IsUnMapped', { what: 'the window to hide' });

    const second = await startPlain(widget.bed, { args: ['--minimized'], waitForWindowToShow: false });
    const status = await Promise.race([second.child.exit, sleep(20000).then(() => 'still running')]);
    assert.deepEqual(status, { code: 0, signal: null }, second.stderr());

    await waitUntil(async () => (await widget.program.windowInfo()).mapState === 'IsViewable', { what: 'the window to show' });
    await waitUntil(async () => (await activeWindow(widget.bed)) === widget.program.xid, { timeout: 5000, what: 'the window to take the focus' });
    assert.deepEqual(await findWindows(widget.bed, windowTitle, { onlyVisible: true }), [widget.program.xid], 'one clock window in the session');
    await keepScreenshot(widget.bed, 'second-start-shows-first');
  });

  test('a shown window is raised again, and the one instance keeps every settings write', async () => {
    const second = await startPlain(widget.bed, { waitForWindowToShow: false });
    assert.deepEqual(await second.child.exit, { code: 0, signal: null }, second.stderr());
    assert.equal((await widget.program.windowInfo()).mapState, 'IsViewable');

    await pickZone(widget.program, 'Working Timezone', 'syd', 'Australia/Sydney');
    await pickZone(widget.program, 'Local Timezone', 'lima', 'America/Lima');
    await widget.program.stop();
    widget.program = await startDriven(widget.bed);
    await waitForClock(widget.program);
    const stored = await storedSettings(widget.program);
    assert.deepEqual([stored.workTz, stored.localTz], ['Australia/Sydney', 'America/Lima']);
  });
});

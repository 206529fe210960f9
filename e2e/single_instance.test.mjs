// One clock per session: a later start shows the running clock's window, hidden or not, and
// ends with status 0; the one instance's settings writes are all kept.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { startBed } from './lib/bed.mjs';
import { openSettings, pickZone, storedSettings, waitForClock } from './lib/clock_page.mjs';
import { sleep, waitUntil } from './lib/processes.mjs';
import { automationPath, programPath, startDriven, startPlain, windowTitle } from './lib/program.mjs';
import { activeWindow, findWindows, keepScreenshot } from './lib/x11.mjs';

describe('a second start', () => {
  let bed;
  let program;
  before(async () => {
    assert.ok(fs.existsSync(automationPath), `${automationPath} is not built`);
    assert.ok(fs.existsSync(programPath), `${programPath} is not built`);
    bed = await startBed();
    program = await startDriven(bed);
    await waitForClock(program);
  });
  after(async () => {
    await program?.stop();
    await bed?.stop();
  });

  test('shows and focuses the hidden window of the running clock and ends with status 0', async () => {
    await openSettings(program);
    await pickZone(program, 'Working Timezone', 'tok', 'Asia/Tokyo');
    assert.deepEqual(await program.invoke('window.hide', { label: 'main' }), { ok: true, value: null });
    await waitUntil(async () => (await program.windowInfo()).mapState === 'IsUnMapped', { what: 'the window to hide' });

    const second = await startPlain(bed, { args: ['--minimized'], waitForWindowToShow: false });
    const status = await Promise.race([second.child.exit, sleep(20000).then(() => 'still running')]);
    assert.deepEqual(status, { code: 0, signal: null }, second.stderr());

    await waitUntil(async () => (await program.windowInfo()).mapState === 'IsViewable', { what: 'the window to show' });
    await waitUntil(async () => (await activeWindow(bed)) === program.xid, { timeout: 5000, what: 'the window to take the focus' });
    assert.deepEqual(await findWindows(bed, windowTitle, { onlyVisible: true }), [program.xid], 'one clock window in the session');
    await keepScreenshot(bed, 'second-start-shows-first');
  });

  test('a shown window is raised again, and the one instance keeps every settings write', async () => {
    const second = await startPlain(bed, { waitForWindowToShow: false });
    assert.deepEqual(await second.child.exit, { code: 0, signal: null }, second.stderr());
    assert.equal((await program.windowInfo()).mapState, 'IsViewable');

    await pickZone(program, 'Working Timezone', 'syd', 'Australia/Sydney');
    await pickZone(program, 'Local Timezone', 'lima', 'America/Lima');
    await program.stop();
    program = await startDriven(bed);
    await waitForClock(program);
    const stored = await storedSettings(program);
    assert.deepEqual([stored.workTz, stored.localTz], ['Australia/Sydney', 'America/Lima']);
  });
});

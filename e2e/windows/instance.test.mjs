// One clock per session under Wine, and how it ends when the session does: a second start
// brings the running clock's hidden window back, focused, and ends with status 0 without a
// second icon; log-off and Restart Manager (WM_QUERYENDSESSION, WM_ENDSESSION) end the program
// in order, keeping what the page stored just before.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { sleep, waitUntil } from '../lib/processes.mjs';
import { activeWindow, findWindows, keepScreenshot, waitForWindow, windowInfo } from '../lib/x11.mjs';
import { windowTitle } from '../lib/program.mjs';
import { endSessionPath, exePath, startProgram } from './lib/wine_host.mjs';
import { WineTray } from './lib/wine_tray.mjs';
import { wineWidget } from './lib/wine_widget.mjs';

describe('one clock per session, and the end of the session, under Wine', () => {
  let page;
  let xid;
  const widget = wineWidget({ prepare: async () => ({ page, xid } = await widget.start()) });

  test('a second start shows and focuses the hidden window of the running clock, adds no icon, and ends with 0', async () => {
    const icons = new WineTray(widget.bed, widget.trayer, xid);
    await icons.iconOnScreen();
    await page.invoke('window.hide', { label: 'main' });
    await waitUntil(async () => (await windowInfo(widget.bed, xid)).mapState === 'IsUnMapped', { what: 'the window to hide' });

    const focusMoves = (await widget.control.events('focus')).length;
    const { status, stderr } = await widget.prefix.run([exePath, '--minimized'], { allowFailure: true, timeout: 60000 });
    assert.equal(status, 0, stderr);

    await waitUntil(async () => (await windowInfo(widget.bed, xid)).mapState === 'IsViewable', { what: 'the window to show' });
    // Keys typed now reach the page: the web view was given the focus.
    await waitUntil(async () => (await widget.control.events('focus')).length > focusMoves, { what: 'MoveFocus after the second start' });
    await waitUntil(async () => (await activeWindow(widget.bed)) === xid, { timeout: 5000, what: 'the window to take the focus' });
    assert.equal(await page.invoke('window.is_focused', { label: 'main' }), true);
    assert.deepEqual(await findWindows(widget.bed, windowTitle, { onlyVisible: true }), [xid], 'one clock window');
    await sleep(1000);  // a second icon would have docked by now
    assert.equal((await icons.embeddedIcons()).length, 1, 'one icon in the notification area');
    assert.equal(widget.program.exited, false, 'the first clock runs on');
    await keepScreenshot(widget.bed, 'win-second-start');
  });

  test('a second start restores the minimized window', async () => {
    await page.invoke('window.minimize', { label: 'main' });
    await waitUntil(async () => page.invoke('window.is_minimized', { label: 'main' }), { what: 'the window to be minimized' });
    const { status, stderr } = await widget.prefix.run([exePath], { allowFailure: true, timeout: 60000 });
    assert.equal(status, 0, stderr);
    await waitUntil(async () => !(await page.invoke('window.is_minimized', { label: 'main' })), { what: 'the window to be restored' });
  });

  // The program ends here; the next test starts another.
  test('the end of the session ends the program in order, with 0, and what the page stored just before is kept', async () => {
    const settings = JSON.stringify({ workTz: 'Asia/Kathmandu', savedAt: Date.now() });
    await widget.control.send({ op: 'set_item', key: 'tzolvan-clock-settings', value: settings });
    const { stdout } = await widget.prefix.run([endSessionPath, 'close-app'], { timeout: 60000 });
    assert.equal(stdout.trim(), '1', 'the clock lets the session end');
    const status = await Promise.race([widget.program.exit, sleep(30000).then(() => 'still running')]);
    assert.deepEqual(status, { code: 0, signal: null });
    widget.control.close();

    ({ child: widget.program, control: widget.control } = await startProgram(widget.prefix));
    assert.deepEqual(await widget.control.send({ op: 'get_item', key: 'tzolvan-clock-settings' }), { value: settings });
  });

  test('Quit followed at once by a start leaves one running clock, the new one', async () => {
    xid = await waitForWindow(widget.bed, windowTitle, { timeout: 60000 });
    const icons = new WineTray(widget.bed, widget.trayer, xid);
    await icons.iconOnScreen();
    const settings = JSON.stringify({ workTz: 'Europe/Lisbon', savedAt: Date.now() });
    await widget.control.send({ op: 'set_item', key: 'tzolvan-clock-settings', value: settings });
    const quitting = widget.program;
    await icons.choose('Quit');
    // While the quitting clock waits for its browser process to end.
    const next = startProgram(widget.prefix);
    assert.deepEqual(await Promise.race([quitting.exit, sleep(30000).then(() => 'still running')]), { code: 0, signal: null });
    widget.control.close();
    ({ child: widget.program, control: widget.control } = await next);
    // The new clock read the storage the old one left, once it had let go of it.
    assert.deepEqual(await widget.control.send({ op: 'get_item', key: 'tzolvan-clock-settings' }), { value: settings });
    await waitForWindow(widget.bed, windowTitle, { timeout: 60000 });
    assert.equal((await findWindows(widget.bed, windowTitle, { onlyVisible: true })).length, 1, 'one clock window');
    assert.equal(widget.program.exited, false, 'the new start runs on as the clock');
  });
});

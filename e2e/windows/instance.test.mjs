// One clock per session under Wine, and how it ends when the session does: a second start
// brings the running clock's hidden window back, focused, and ends with status 0 without a
// second icon; log-off and Restart Manager (WM_QUERYENDSESSION, WM_ENDSESSION) end the program
// in order, keeping what the page stored just before.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { startBed } from '../lib/bed.mjs';
import { sleep, waitUntil } from '../lib/processes.mjs';
import { startTrayer } from '../lib/tray_hosts.mjs';
import { activeWindow, findWindows, keepScreenshot, waitForWindow, windowInfo } from '../lib/x11.mjs';
import { windowTitle } from '../lib/program.mjs';
import { PageRequests, WinePrefix, endSessionPath, exePath, startProgram } from './lib/wine_host.mjs';
import { WineTray } from './lib/wine_tray.mjs';

describe('one clock per session, and the end of the session, under Wine', () => {
  let bed;
  let prefix;
  let trayer;
  let program;
  let control;
  let page;
  let xid;

  before(async () => {
    assert.ok(fs.existsSync(exePath), `${exePath} is not built`);
    bed = await startBed();
    trayer = await startTrayer(bed, { width: 64 });
    prefix = await new WinePrefix(bed).create();
    await prefix.installStandinRuntime();
    ({ child: program, control } = await startProgram(prefix));
    page = await PageRequests.of(control);
    xid = await waitForWindow(bed, windowTitle, { timeout: 60000 });
  });
  after(async () => {
    control?.close();
    await program?.stop();
    await prefix?.stop();
    await bed?.stop();
  });

  test('a second start shows and focuses the hidden window of the running clock, adds no icon, and ends with 0', async () => {
    const icons = new WineTray(bed, trayer, xid);
    await icons.iconOnScreen();
    await page.invoke('window.hide', { label: 'main' });
    await waitUntil(async () => (await windowInfo(bed, xid)).mapState === 'IsUnMapped', { what: 'the window to hide' });

    const focusMoves = (await control.events('focus')).length;
    const { status, stderr } = await prefix.run([exePath, '--minimized'], { allowFailure: true, timeout: 60000 });
    assert.equal(status, 0, stderr);

    await waitUntil(async () => (await windowInfo(bed, xid)).mapState === 'IsViewable', { what: 'the window to show' });
    // Keys typed now reach the page: the web view was given the focus.
    await waitUntil(async () => (await control.events('focus')).length > focusMoves, { what: 'MoveFocus after the second start' });
    await waitUntil(async () => (await activeWindow(bed)) === xid, { timeout: 5000, what: 'the window to take the focus' });
    assert.equal(await page.invoke('window.is_focused', { label: 'main' }), true);
    assert.deepEqual(await findWindows(bed, windowTitle, { onlyVisible: true }), [xid], 'one clock window');
    await sleep(1000);  // a second icon would have docked by now
    assert.equal((await icons.embeddedIcons()).length, 1, 'one icon in the notification area');
    assert.equal(program.exited, false, 'the first clock runs on');
    await keepScreenshot(bed, 'win-second-start');
  });

  test('a second start restores the minimized window', async () => {
    await page.invoke('window.minimize', { label: 'main' });
    await waitUntil(async () => page.invoke('window.is_minimized', { label: 'main' }), { what: 'the window to be minimized' });
    const { status, stderr } = await prefix.run([exePath], { allowFailure: true, timeout: 60000 });
    assert.equal(status, 0, stderr);
    await waitUntil(async () => !(await page.invoke('window.is_minimized', { label: 'main' })), { what: 'the window to be restored' });
  });

  // The program ends here; the next test starts another.
  test('the end of the session ends the program in order, with 0, and what the page stored just before is kept', async () => {
    const settings = JSON.stringify({ workTz: 'Asia/Kathmandu', savedAt: Date.now() });
    await control.send({ op: 'set_item', key: 'tzolvan-clock-settings', value: settings });
    const { stdout } = await prefix.run([endSessionPath, 'close-app'], { timeout: 60000 });
    assert.equal(stdout.trim(), '1', 'the clock lets the session end');
    const status = await Promise.race([program.exit, sleep(30000).then(() => 'still running')]);
    assert.deepEqual(status, { code: 0, signal: null });
    control.close();

    ({ child: program, control } = await startProgram(prefix));
    assert.deepEqual(await control.send({ op: 'get_item', key: 'tzolvan-clock-settings' }), { value: settings });
  });

  test('Quit followed at once by a start leaves one running clock, the new one', async () => {
    xid = await waitForWindow(bed, windowTitle, { timeout: 60000 });
    const icons = new WineTray(bed, trayer, xid);
    await icons.iconOnScreen();
    const settings = JSON.stringify({ workTz: 'Europe/Lisbon', savedAt: Date.now() });
    await control.send({ op: 'set_item', key: 'tzolvan-clock-settings', value: settings });
    const quitting = program;
    await icons.choose('Quit');
    // While the quitting clock waits for its browser process to end.
    const next = startProgram(prefix);
    assert.deepEqual(await Promise.race([quitting.exit, sleep(30000).then(() => 'still running')]), { code: 0, signal: null });
    control.close();
    ({ child: program, control } = await next);
    // The new clock read the storage the old one left, once it had let go of it.
    assert.deepEqual(await control.send({ op: 'get_item', key: 'tzolvan-clock-settings' }), { value: settings });
    await waitForWindow(bed, windowTitle, { timeout: 60000 });
    assert.equal((await findWindows(bed, windowTitle, { onlyVisible: true })).length, 1, 'one clock window');
    assert.equal(program.exited, false, 'the new start runs on as the clock');
  });
});

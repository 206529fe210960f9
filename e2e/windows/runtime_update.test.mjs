// The Windows program under Wine when a newer web view runtime is installed while it runs (the
// stand-in announces NewBrowserVersionAvailable): taken at once while the window is hidden, and
// only at the next hide while it is shown; the old web view closes, its browser process ends in
// order (committing the page's storage), and only then a new environment and web view load the
// page, whose stored settings the new browser reads back.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { startBed } from '../lib/bed.mjs';
import { sleep, waitUntil } from '../lib/processes.mjs';
import { requestClose, waitForWindow, windowInfo } from '../lib/x11.mjs';
import { windowTitle } from '../lib/program.mjs';
import { PageRequests, WinePrefix, exePath, standinPath, startProgram } from './lib/wine_host.mjs';

const settingsKey = 'tzolvan-clock-settings';

describe('a newer web view runtime installed while the program runs, under Wine', () => {
  let bed;
  let prefix;
  let program;
  let control;
  let xid;

  before(async () => {
    assert.ok(fs.existsSync(exePath), `${exePath} is not built`);
    assert.ok(fs.existsSync(standinPath), `${standinPath} is not built`);
    bed = await startBed();
    prefix = await new WinePrefix(bed).create();
    await prefix.installStandinRuntime();
    ({ child: program, control } = await startProgram(prefix));
    xid = await waitForWindow(bed, windowTitle, { timeout: 60000 });
    await waitUntil(async () => (await windowInfo(bed, xid)).mapState === 'IsViewable', { timeout: 30000, what: 'the window to show' });
  });
  after(async () => {
    control?.close();
    await program?.stop();
    await prefix?.stop();
    await bed?.stop();
  });

  const mapState = async () => (await windowInfo(bed, xid)).mapState;
  const environments = async () => (await control.events('environment')).length;

  // What the runtime was asked from `recorded` on, once the page is loaded in a new web view;
  // checks the order of the move and that the settings stored before it are read back.
  const moved = async (recorded, settings) => {
    await waitUntil(async () => (await control.events()).slice(recorded).some((e) => e.what === 'navigate'),
      { timeout: 30000, what: 'the page loaded in a new web view' });
    const events = (await control.events()).slice(recorded);
    const at = (what) => events.findIndex((e) => e.what === what);
    assert.ok(at('new_version') >= 0 && at('new_version') < at('close'), JSON.stringify(events));
    // The old browser process ended in order (not failed) before the new environment was made.
    assert.ok(at('close') < at('browser_exited') && at('browser_exited') < at('environment'), JSON.stringify(events));
    assert.equal(events[at('browser_exited')].failed, false);
    assert.ok(at('environment') < at('controller') && at('controller') < at('navigate'), JSON.stringify(events));
    assert.equal(events.filter((e) => e.what === 'environment').length, 1, 'one new environment');
    assert.deepEqual(await control.send({ op: 'get_item', key: settingsKey }), { value: settings });
  };

  test('announced while the window is shown: nothing until the close button hides it, then the move', async () => {
    const settings = JSON.stringify({ workingTz: 'Asia/Kolkata', savedAt: Date.now() });
    await control.send({ op: 'set_item', key: settingsKey, value: settings });
    const before = await environments();
    const closes = (await control.events('close')).length;
    const recorded = (await control.events()).length;
    assert.ok((await control.send({ op: 'new_version' })).handlers > 0, 'the program listens for a new version');
    // Nothing may happen while the user looks at the clock: give a wrong move its chance.
    await sleep(1500);
    assert.equal(await environments(), before, 'no new environment while shown');
    assert.equal((await control.events('close')).length, closes, 'the web view stays while shown');
    assert.equal(await mapState(), 'IsViewable');

    await requestClose(bed, xid);
    await waitUntil(async () => (await mapState()) === 'IsUnMapped', { what: 'the window to hide' });
    await moved(recorded, settings);
    assert.equal(await mapState(), 'IsUnMapped', 'the move leaves the window hidden');
    assert.equal(program.exited, false);
  });

  test('announced while the window is hidden: at once; shown again, the page is there and nothing moves again', async () => {
    assert.equal(await mapState(), 'IsUnMapped');
    const settings = JSON.stringify({ workingTz: 'Europe/Lisbon', savedAt: Date.now() });
    await control.send({ op: 'set_item', key: settingsKey, value: settings });
    const recorded = (await control.events()).length;
    await control.send({ op: 'new_version' });
    await moved(recorded, settings);
    assert.equal(await mapState(), 'IsUnMapped');

    const page = await PageRequests.of(control);
    const scripts = (await control.events('script')).length;
    await page.invoke('window.show', { label: 'main' });
    await waitUntil(async () => (await mapState()) === 'IsViewable', { what: 'the window to come back' });
    const before = await environments();
    await requestClose(bed, xid);
    await waitUntil(async () => (await mapState()) === 'IsUnMapped', { what: 'the window to hide again' });
    await sleep(1000);
    assert.equal(await environments(), before, 'a hide with no new version moves nothing');
    assert.equal((await control.events('script')).length, scripts);
  });
});

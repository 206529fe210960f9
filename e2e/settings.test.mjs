// The settings panel end to end: each control changes the widget, the window or the login
// entry at once and is stored, a restart brings the stored record back, and stored values
// that do not fit leave a working widget with its defaults.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import {
  backgroundProbe, checkbox, checkboxStates, chooseColour, chosenZones, computed, defaultBackground, defaultCheckboxStates,
  defaultSettingTitles, openSettings, pickZone, rootProperty, row, settingTitles, settingsKey, slide, storedSettings,
  waitForPaint, waitForSettingsApplied,
} from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { drivenWidget } from './lib/widget.mjs';
import { isAbove, keepScreenshot, pixelsClose, screenPixel } from './lib/x11.mjs';

describe('the settings panel', () => {
  const widget = drivenWidget();
  const autostartEntry = () => path.join(widget.bed.dirs.config, 'autostart', 'tzolvan-clock.desktop');

  test('opens over the clock with the defaults, and nothing is stored before a change', async () => {
    await openSettings(widget.program);
    assert.deepEqual(await settingTitles(widget.program), defaultSettingTitles);
    // the display options are off, seconds on: the clock as it always was
    assert.deepEqual(await checkboxStates(widget.program), defaultCheckboxStates());
    assert.equal(await widget.program.localStorageGet(settingsKey), null);
    assert.equal(await rootProperty(widget.program, '--bg-opacity'), '0.85');
    assert.equal(await rootProperty(widget.program, '--bg-color-rgb'), '15, 15, 25');
  });

  test('choosing Asia/Tokyo in the Working Timezone picker shows it at once and stores it', async () => {
    await pickZone(widget.program, 'Working Timezone', 'tok', 'Asia/Tokyo');
    await waitUntil(async () => (await row(widget.program, 'WORKING')).zone === '(Asia/Tokyo)', { timeout: 2000, what: 'the WORKING row to follow' });
    const stored = await storedSettings(widget.program);
    assert.equal(stored.workTz, 'Asia/Tokyo');
    // the eight fields of every earlier record first, in their order; the display options after,
    // then the rows, the size and the window's options
    assert.deepEqual(Object.keys(stored), [
      'localTz', 'workTz', 'bgOpacity', 'textOpacity', 'alwaysOnTop', 'autostart', 'bgColor', 'textColor',
      'showDifference', 'workHours', 'workStart', 'workEnd', 'workDays', 'hour12', 'showSeconds',
      'localLabel', 'workLabel', 'extraZones', 'size', 'keepPlace', 'hideOverFullscreen', 'wheelUsed',
    ]);
    assert.equal((await chosenZones(widget.program))[1], 'Asia/Tokyo');
    assert.equal(await widget.program.execute("return document.querySelectorAll('.settings-panel .dropdown').length"), 0, 'the picker closed');
  });

  test('the background opacity slider restyles the widget and stores a number', async () => {
    assert.equal(await slide(widget.program, 'Background Opacity', 60), '60');
    assert.equal((await storedSettings(widget.program)).bgOpacity, 60);
    assert.equal(await slide(widget.program, 'Background Opacity', 10), '20', 'the slider stops at 20');
    assert.equal(await slide(widget.program, 'Background Opacity', 40), '40');
    assert.equal(await rootProperty(widget.program, '--bg-opacity'), '0.4');
    assert.equal(await computed(widget.program, '.app-container', 'background-color'), 'rgba(15, 15, 25, 0.4)');
    assert.ok((await settingTitles(widget.program)).includes('Background Opacity: 40%'));
    const stored = await storedSettings(widget.program);
    assert.equal(stored.bgOpacity, 40);
  });

  test('the text colour recolours the clock texts and is stored', async () => {
    assert.equal(await chooseColour(widget.program, 'Text', '#ff8800'), '#ff8800');
    assert.equal(await rootProperty(widget.program, '--text-color'), '#ff8800');
    assert.equal(await computed(widget.program, '.clock-row .time', 'color'), 'rgb(255, 136, 0)');
    assert.equal((await storedSettings(widget.program)).textColor, '#ff8800');
  });

  test('unticking Always on Top takes the window off the top; ticking puts it back', async () => {
    for (const wanted of [false, true, false]) {
      await (await checkbox(widget.program, 'Always on Top')).click();
      await waitUntil(async () => (await isAbove(widget.bed, widget.program.xid)) === wanted, { what: `_NET_WM_STATE_ABOVE ${wanted}` });
      assert.equal((await storedSettings(widget.program)).alwaysOnTop, wanted);
    }
  });

  test('Start at login writes the autostart entry and removes it again', async () => {
    await (await checkbox(widget.program, 'Start at login')).click();
    await waitUntil(() => fs.existsSync(autostartEntry()), { what: 'the autostart entry' });
    assert.match(fs.readFileSync(autostartEntry(), 'utf8'), /^Exec=.* --minimized$/m);
    await waitUntil(async () => (await storedSettings(widget.program)).autostart === true, { what: 'autostart stored' });

    await (await checkbox(widget.program, 'Start at login')).click();
    await waitUntil(() => !fs.existsSync(autostartEntry()), { what: 'the autostart entry to go' });
    await waitUntil(async () => (await storedSettings(widget.program)).autostart === false, { what: 'autostart stored off' });
  });

  test('after a restart with the same data folder the stored settings are in effect', async () => {
    await widget.restart();
    assert.equal((await row(widget.program, 'WORKING')).zone, '(Asia/Tokyo)');
    await waitUntil(async () => (await rootProperty(widget.program, '--bg-opacity')) === '0.4', { what: 'the stored opacity' });
    await waitUntil(async () => !(await isAbove(widget.bed, widget.program.xid)), { what: 'the stored always-on-top off' });
    await openSettings(widget.program);
    assert.ok((await settingTitles(widget.program)).includes('Background Opacity: 40%'));
    assert.equal((await chosenZones(widget.program))[1], 'Asia/Tokyo');
  });

  test('stored text that is not JSON, with no good copy to restore: the widget starts with the defaults and keeps the text', async () => {
    const broken = '{"workTz":"Asia/Tokyo","bgOpacity":40,';
    await widget.program.localStorageSet(settingsKey, broken);
    // the copy of the earlier tests' settings would be restored over the text
    await widget.restart(() => fs.rmSync(path.join(widget.bed.dirs.data, 'com.tzolvan.clock', 'last-good-storage'),
      { recursive: true, force: true }));
    assert.equal((await row(widget.program, 'WORKING')).zone, '(Europe/Berlin)');
    await waitUntil(async () => (await rootProperty(widget.program, '--bg-opacity')) === '0.85', { what: 'the default opacity' });
    await waitUntil(() => isAbove(widget.bed, widget.program.xid), { what: 'the default always on top' });
    assert.equal(await widget.program.localStorageGet(settingsKey), broken);
  });

  test('a stored background colour that is not #rrggbb still draws the default background', async () => {
    await widget.program.localStorageSet(settingsKey, '{"bgColor":"red"}');
    await widget.restart();
    await waitForSettingsApplied(widget.program);
    assert.equal(await computed(widget.program, '.app-container', 'background-color'), defaultBackground);
    await waitForPaint(widget.program);
    await keepScreenshot(widget.bed, 'settings-bad-colour');
    const { desktop, point } = await backgroundProbe(widget.program);
    const expected = [15, 15, 25].map((c, i) => Math.round(0.85 * c + 0.15 * desktop[i]));
    const shown = await screenPixel(widget.bed, point.x, point.y);
    assert.ok(pixelsClose(shown, expected, 4), `background ${shown}, expected ${expected}`);
  });
});

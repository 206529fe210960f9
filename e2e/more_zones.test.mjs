// The rows of the user's own, edited in the settings panel: a label in place of LOCAL, kept
// across a restart; added zones below WORKING, each showing its zone's time, the window one
// row taller for each and back when they are removed; the size that scales the widget and its
// window; "Keep position" and "Hide over full-screen apps" reaching the host.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startBed } from './lib/bed.mjs';
import { checkbox, openSettings, pickZone, row, waitForSettingsApplied } from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { automationPath, outDir, startDriven } from './lib/program.mjs';
import { keepScreenshot, netWmState } from './lib/x11.mjs';

// What date prints for the zone, for the last few seconds.
function dateSays(zone) {
  const now = Math.floor(Date.now() / 1000);
  return [0, 1, 2, 3].map((back) => execFileSync('date', ['-d', `@${now - back}`, '+%H:%M:%S'],
    { env: { TZ: zone, LC_ALL: 'C' }, encoding: 'utf8' }).trim());
}

describe('rows of the user\'s own', () => {
  let bed;
  let program;
  before(async () => {
    assert.ok(fs.existsSync(automationPath), `${automationPath} is not built`);
    bed = await startBed();
    program = await startDriven(bed);
    await waitForSettingsApplied(program);
  });
  after(async () => {
    await program?.stop();
    await bed?.stop();
  });

  const restart = async () => {
    await program.stop();
    program = await startDriven(bed);
    await waitForSettingsApplied(program);
  };
  // a control of the open panel, operated as a click or a typed text would
  const press = (selector, index = 0) =>
    program.execute('document.querySelectorAll(arguments[0])[arguments[1]].click()', [selector, index]);
  const type = (title, text) => program.execute(`
    const input = document.querySelector('[aria-label="' + arguments[0] + ' label"]');
    input.value = arguments[1];
    input.dispatchEvent(new Event('input', { bubbles: true }));
  `, [title, text]);
  const closeSettings = async () => {
    await press('.back-btn');
    await waitUntil(async () => !(await program.execute('return !!document.querySelector(".settings-panel")')),
      { what: 'the settings panel to close' });
  };
  // opened by the title bar's button, clicked from the page
  const reopenSettings = async () => {
    await press('.control-btn.settings');
    await program.waitForSelector('.settings-panel', 'the settings panel to open');
  };
  const waitForSize = (width, height) => waitUntil(async () => {
    const info = await program.windowInfo();
    return info.width === width && info.height === height ? info : null;
  }, { what: `the window to be ${width} x ${height}` });
  // once the last change is drawn
  const shoot = async (name) => {
    await program.session.executeAsync('requestAnimationFrame(() => requestAnimationFrame(arguments[0]))');
    await keepScreenshot(bed, name);
  };
  const rowLabels = () => program.execute(
    'return [...document.querySelectorAll(".clock-row .label")].map((label) => label.textContent)');

  test('a label of the user\'s own shows in place of LOCAL, in the row\'s sentence too, and is kept across a restart', async () => {
    await openSettings(program);
    await type('Local Timezone', 'Home');
    await waitUntil(() => row(program, 'Home'), { what: 'the row labelled Home' });
    await restart();
    assert.deepEqual(await rowLabels(), ['Home', 'WORKING']);
    const sentence = await program.execute('return document.querySelector(".clock-row").getAttribute("aria-label")');
    assert.match(sentence, /^Home, /);
  });

  test('three added zones show their times, each one row taller, at 100 % and 150 %, and removed shrink it back', async () => {
    await reopenSettings();
    const zones = [['Tokyo', 'Asia/Tokyo'], ['Kolkata', 'Asia/Kolkata'], ['New York', 'America/New_York']];
    for (const [index, [search, zone]] of zones.entries()) {
      await press('.add-zone');
      await pickZone(program, `Zone ${index + 3}`, search, zone);
      await waitForSize(350, 180 + 58 * (index + 1));
    }
    await type('Zone 3', 'Tokyo office, Marunouchi');
    await type('Zone 4', 'Kolkata team');
    await type('Zone 5', 'New York HQ');
    await closeSettings();
    assert.deepEqual(await rowLabels(), ['Home', 'WORKING', 'Tokyo office, Marunouchi', 'Kolkata team', 'New York HQ']);
    for (const [label, zone] of [['Tokyo office, Marunouchi', 'Asia/Tokyo'], ['Kolkata team', 'Asia/Kolkata'], ['New York HQ', 'America/New_York']]) {
      const shown = await row(program, label);
      assert.equal(shown.zone, `(${zone})`);
      assert.ok(dateSays(zone).includes(shown.time), `${label} shows ${shown.time}, date says ${dateSays(zone)[0]}`);
    }
    // added rows are laid out as LOCAL is: as tall, their times in one column, the longest
    // label whole
    const layout = await program.execute(`return [...document.querySelectorAll('.clock-row')].map((row) => {
      const label = row.querySelector('.label');
      return { height: row.getBoundingClientRect().height, timeLeft: row.querySelector('.time').getBoundingClientRect().left,
        labelWhole: label.scrollWidth <= label.clientWidth && label.getBoundingClientRect().right <= row.getBoundingClientRect().right };
    })`);
    assert.deepEqual(layout, layout.map(() => ({ ...layout[0], labelWhole: true })));
    // every row, the footer's text too, inside the window (its padding may run past the edge)
    const bottom = await program.execute('return document.querySelector(".footer-link").getBoundingClientRect().bottom');
    assert.ok(bottom <= 354, `the footer ends at ${bottom}`);
    await shoot('more-zones-100');

    await reopenSettings();
    await press('.size', 2);
    await waitForSize(525, 531);
    await closeSettings();
    const scaledBottom = await program.execute(
      'return document.querySelector(".footer-link").getBoundingClientRect().bottom * parseFloat(getComputedStyle(document.documentElement).zoom)');
    assert.ok(scaledBottom <= 531, `the footer ends at ${scaledBottom}`);
    await shoot('more-zones-150');

    await reopenSettings();
    await shoot('more-zones-settings');
    await press('.size', 0);
    await waitForSize(350, 354);
    await press('[aria-label="Remove Zone 4"]');
    await waitForSize(350, 296);
    assert.deepEqual(await rowLabels(), ['Home', 'WORKING', 'Tokyo office, Marunouchi', 'New York HQ']);
    await press('[aria-label="Remove Zone 4"]');
    await press('[aria-label="Remove Zone 3"]');
    await waitForSize(350, 180);
    assert.deepEqual(await rowLabels(), ['Home', 'WORKING']);
    await closeSettings();
  });

  test('"Keep position" from the panel keeps the place and forgets it when turned off', async () => {
    const placeFile = path.join(bed.dirs.data, 'com.tzolvan.clock', 'window-place.json');
    assert.equal(fs.existsSync(placeFile), false);
    await reopenSettings();
    await (await checkbox(program, 'Keep position')).click();
    await waitUntil(() => fs.existsSync(placeFile), { what: 'the place to be kept' });
    await (await checkbox(program, 'Keep position')).click();
    await waitUntil(() => !fs.existsSync(placeFile), { what: 'the kept place to be forgotten' });
    await closeSettings();
  });

  test('"Hide over full-screen apps" from the panel hides the widget behind a full-screen window', async () => {
    const plainWindow = path.join(outDir, 'plain-window');
    assert.ok(fs.existsSync(plainWindow), `${plainWindow} is not built`);
    await reopenSettings();
    await (await checkbox(program, 'Hide over full-screen apps')).click();
    const child = bed.spawn('plain-window', plainWindow, ['Full Screen Work']);
    const work = await waitUntil(() => child.stdout.split('\n')[0] || null, { what: 'the plain window to map' });
    await bed.run('wmctrl', ['-i', '-r', work, '-b', 'add,fullscreen']);
    await bed.run('wmctrl', ['-i', '-a', work]);
    await waitUntil(async () => (await netWmState(bed, Number(work))).includes('_NET_WM_STATE_FULLSCREEN'),
      { what: 'the plain window in full screen' });
    await waitUntil(async () => (await program.windowInfo()).mapState === 'IsUnMapped', { what: 'the widget to step aside' });
    await bed.run('wmctrl', ['-i', '-r', work, '-b', 'remove,fullscreen']);
    await waitUntil(async () => (await program.windowInfo()).mapState === 'IsViewable', { what: 'the widget to come back' });
  });
});

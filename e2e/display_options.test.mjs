// The clock's extras in the real program: looking ahead with the wheel and the keys, the
// display options of the settings panel (kept across a restart), the picker's country search.
// What the rows show is compared with `date`, the system's zone database.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { before, describe, test } from 'node:test';

import { checkbox, inputTaken, openSettings, pickZone, row, settingsKey, waitForClock } from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { startDriven } from './lib/program.mjs';
import { drivenWidget } from './lib/widget.mjs';
import { keepScreenshot, key, pointerTo } from './lib/x11.mjs';

const LOCAL = 'Europe/London';
const WORK = 'Asia/Kathmandu';

// What date prints for the zone at now + shift (seconds), for the last few seconds.
function dateSays(zone, shiftSeconds, format) {
  const now = Math.floor(Date.now() / 1000) + shiftSeconds;
  return [0, 1, 2, 3].map((back) => execFileSync('date', ['-d', `@${now - back}`, format],
    { env: { TZ: zone, LC_ALL: 'C' }, encoding: 'utf8' }).trim());
}

async function assertShows(program, shiftSeconds) {
  for (const [label, zone] of [['LOCAL', LOCAL], ['WORKING', WORK]]) {
    const shown = await row(program, label);
    assert.ok(dateSays(zone, shiftSeconds, '+%H:%M:%S').includes(shown.time),
      `${label} shows ${shown.time}, date says ${dateSays(zone, shiftSeconds, '+%H:%M:%S')[0]} at ${shiftSeconds} s`);
  }
}

// the chip, not the hint that sits in its place
const chip = (program) => program.textOf('.clock-display button.time-shift');

// Wheel notches over the clock: button 4 turns the wheel away from the user, 5 toward.
async function turnWheel(program, button, notches) {
  const point = await program.screenPoint('.clock-display', 0.5, 0.45);
  await pointerTo(program.bed, point.x, point.y);
  await inputTaken(program, 'wheel', notches,
    () => program.bed.run('xdotool', ['click', '--repeat', String(notches), '--delay', '60', String(button)]));
}

const keys = (program, ...names) => inputTaken(program, 'key', names.length, async () => {
  for (const name of names) await key(program.bed, name);
});

describe('looking ahead, display options and the country search', () => {
  const widget = drivenWidget({ env: { TZ: LOCAL } });
  before(async () => {
    await openSettings(widget.program);
    await pickZone(widget.program, 'Working Timezone', 'kathmandu', WORK);
    await widget.program.execute('document.querySelector(".back-btn").click()');
  });

  test('nothing changes until the wheel or a key is used: no chip, no extras', async () => {
    assert.equal(await chip(widget.program), null);
    for (const selector of ['.zone-offset', '.work-hours']) {
      assert.equal(await widget.program.execute('return document.querySelector(arguments[0])', [selector]), null, selector);
    }
    await assertShows(widget.program, 0);
  });

  test('the wheel and the keys shift both rows, and Escape, the chip and half a minute bring them back', async () => {
    await turnWheel(widget.program, 4, 3);
    assert.equal(await chip(widget.program), '+0:45');
    await assertShows(widget.program, 45 * 60);
    await keepScreenshot(widget.bed, 'display-scrubbed');
    await turnWheel(widget.program, 5, 4);
    assert.equal(await chip(widget.program), '\u22120:15');
    await assertShows(widget.program, -15 * 60);

    await widget.program.execute('document.querySelector(".clock-display").focus()');
    await keys(widget.program, 'Page_Up', 'Up');
    assert.equal(await chip(widget.program), '+1:00');
    await assertShows(widget.program, 3600);
    await keys(widget.program, 'Escape');
    assert.equal(await chip(widget.program), null);
    await assertShows(widget.program, 0);

    await keys(widget.program, 'Page_Down');
    await widget.program.execute('document.querySelector(".clock-display .time-shift").click()');
    assert.equal(await chip(widget.program), null);

    await keys(widget.program, 'Down');
    assert.equal(await chip(widget.program), '\u22120:15');
    await waitUntil(async () => (await chip(widget.program)) === null,
      { timeout: 40000, interval: 1000, what: 'the rows to come back to now by themselves' });
    await assertShows(widget.program, 0);
  });

  test('each display option works, is kept across a restart, and turns off again', async () => {
    // focusing the clock scrolled nothing: the title bar is where it was
    assert.equal(await widget.program.execute('return document.querySelector(".titlebar").getBoundingClientRect().top'), 0);
    await openSettings(widget.program);
    for (const text of ['Show time difference', 'Working hours', '12-hour clock', 'Show seconds']) {
      await (await checkbox(widget.program, text)).click();
    }
    await widget.program.execute('document.querySelector(".back-btn").click()');
    await widget.program.waitForSelector('.clock-display .zone-offset', 'the clock with its options');

    const check = async () => {
      const minutesEast = (zone) => {
        const [, sign, hours, minutes] = dateSays(zone, 0, '+%z')[0].match(/([+-])(\d\d)(\d\d)/);
        return (sign === '-' ? -1 : 1) * (Number(hours) * 60 + Number(minutes));
      };
      // Kathmandu is ahead of London all year
      const difference = minutesEast(WORK) - minutesEast(LOCAL);
      const text = `+${Math.floor(difference / 60)}${difference % 60 ? `:${String(difference % 60).padStart(2, '0')}` : 'h'}`;
      const days = dateSays(WORK, 0, '+%F')[0] === dateSays(LOCAL, 0, '+%F')[0] ? '' : ' +1d';
      assert.equal(await widget.program.textOf('.zone-offset'), text + days);

      const dot = await widget.program.execute(`
        const dot = document.querySelector('.clock-row .work-hours');
        return dot && { state: dot.dataset.state, title: dot.title };`);
      assert.ok(['open', 'soon', 'closed'].includes(dot.state), JSON.stringify(dot));
      assert.match(dot.title, /^(Opens|Closes) in (\d+d )?(\d+h )?\d+m$/);

      const work = await row(widget.program, 'WORKING');
      const [h, m] = dateSays(WORK, 0, '+%-I:%M %p')[0].split(/[: ]/);
      assert.match(work.time, new RegExp(`^${h}:${m}[\\s\\u202f](AM|PM)$`));
    };
    await check();
    await keepScreenshot(widget.bed, 'display-options-on');

    const stored = JSON.parse(await widget.program.localStorageGet(settingsKey));
    assert.deepEqual(Object.keys(stored).slice(8, 15),
      ['showDifference', 'workHours', 'workStart', 'workEnd', 'workDays', 'hour12', 'showSeconds']);

    await widget.program.stop();
    widget.program = await startDriven(widget.bed, { env: { TZ: LOCAL } });
    await widget.program.waitForSelector('.zone-offset', 'the time difference after the restart');
    await check();

    await openSettings(widget.program);
    for (const text of ['Show time difference', 'Working hours', '12-hour clock', 'Show seconds']) {
      await (await checkbox(widget.program, text)).click();
    }
    await waitForClock(widget.program);
    assert.equal(await widget.program.execute('return document.querySelector(".zone-offset, .work-hours")'), null);
  });

  test('the picker finds a zone by its country and shows the country beside it', async () => {
    for (const [search, zone, country] of [['japan', 'Asia/Tokyo', 'Japan'], ['germany', 'Europe/Berlin', 'Germany']]) {
      await pickZone(widget.program, 'Working Timezone', search, zone);
      assert.equal((await row(widget.program, 'WORKING')).zone, `(${zone})`);
    }
    const picker = "document.querySelectorAll('.settings-panel .timezone-select')[1]";
    await widget.program.execute(`${picker}.querySelector('.selected').click()`);
    await waitUntil(() => widget.program.execute(`
      const search = ${picker}.querySelector('.search');
      if (!search) return false;
      search.value = 'india';
      search.dispatchEvent(new Event('input', { bubbles: true }));
      return true;
    `), { what: 'the search box' });
    // filtered (London is gone), from the system's list (which names the countries)
    const shown = await waitUntil(() => widget.program.execute(`
      const options = [...${picker}.querySelectorAll('.option')].map((option) =>
        [option.querySelector('.tz-name').textContent, option.querySelector('.tz-country')?.textContent]);
      const filtered = !options.some(([zone]) => zone === 'Europe/London');
      return filtered && options.some(([, country]) => country !== undefined) ? options : null;
    `), { what: 'the search to list the matching zones of the system' });
    assert.deepEqual(shown.find(([zone]) => zone === 'Asia/Kolkata'), ['Asia/Kolkata', 'India']);
    await keepScreenshot(widget.bed, 'picker-country');
  });
});

// The time in every zone is the system's: what the rows and the picker show agrees with what
// `date` prints for the same instant, also where the web engine's own zone data is older
// (Kazakhstan's single zone since 2024, Fiji without daylight saving, Mexico's 2022 change ...).
// The picker offers the zones under the names the system's database uses today, and finds
// them by their former names.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { describe, test } from 'node:test';

import {
  chosenZones, localZoneKey, openSettings, pickZone, reloadPage, row, settingsKey,
} from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { drivenWidget } from './lib/widget.mjs';

// What the system's database says of a zone at a whole second.
function dateSays(zone, seconds) {
  const [time, date, name, offset] = execFileSync('date', ['-d', `@${seconds}`, '+%H:%M:%S|%a, %b %-d|%Z|%z'],
    { env: { TZ: zone, LC_ALL: 'C' }, encoding: 'utf8' }).trim().split('|');
  return { time, date, name, offset };
}

// "GMT+5:45" -> "+0545"; "GMT" -> "+0000".
function offsetOfGmtName(name) {
  const match = /^GMT(?:([+-])(\d{1,2})(?::(\d\d))?)?$/.exec(name);
  if (!match) return null;
  return `${match[1] ?? '+'}${(match[2] ?? '0').padStart(2, '0')}${match[3] ?? '00'}`;
}

// The row agrees with the system at one of the last few seconds (a row shows the instant of
// its last tick), shifted by `shiftSeconds` where the rows look ahead or back; its
// abbreviation is the system's letters or the system's offset as en-US writes it.
function assertAgreesWithDate(shown, zone, shiftSeconds = 0) {
  const now = Math.floor(Date.now() / 1000) + shiftSeconds;
  const said = [0, 1, 2, 3].map((back) => dateSays(zone, now - back));
  assert.ok(said.some((s) => s.time === shown.time && s.date === shown.date),
    `${zone}: shows ${shown.time} ${shown.date}, date says ${said[0].time} ${said[0].date}`);
  assert.ok(shown.badge === said[0].name || offsetOfGmtName(shown.badge) === said[0].offset,
    `${zone}: shows ${shown.badge}, date says ${said[0].name} (${said[0].offset})`);
}

const zoneTable = (file) => fs.readFileSync(`/usr/share/zoneinfo/${file}`, 'utf8').split('\n')
  .filter((line) => line && !line.startsWith('#')).map((line) => line.split('\t')[2]);

describe('the time in every zone, the machine in Asia/Almaty', () => {
  const widget = drivenWidget({ env: { TZ: 'Asia/Almaty' } });

  test('LOCAL shows Almaty as date does', async () => {
    const local = await row(widget.program, 'LOCAL');
    assert.equal(local.zone, '(Asia/Almaty)');
    assertAgreesWithDate(local, 'Asia/Almaty');
  });

  // The zones where the engine's zone data was found stale, and ordinary ones beside them.
  const working = [
    ['Asia/Qostanay', 'qostanay'], ['Pacific/Fiji', 'fiji'], ['America/Chihuahua', 'chihuahua'],
    ['America/Ojinaga', 'ojinaga'], ['America/Nuuk', 'nuuk'], ['America/Scoresbysund', 'scoresby'],
    ['Antarctica/Vostok', 'vostok'], ['Antarctica/Casey', 'casey'], ['America/Ciudad_Juarez', 'juarez'],
    ['Europe/Berlin', 'berlin'], ['America/New_York', 'new_york'], ['Asia/Kathmandu', 'kathmandu'],
    ['Australia/Lord_Howe', 'lord_howe'], ['America/St_Johns', 'st_johns'],
  ];
  test('WORKING shows each zone as date does, right after it is picked', async () => {
    await openSettings(widget.program);
    for (const [zone, search] of working) {
      await pickZone(widget.program, 'Working Timezone', search, zone);
      const shown = await row(widget.program, 'WORKING');
      assert.equal(shown.zone, `(${zone})`);
      assertAgreesWithDate(shown, zone);
    }
  });

  test("the picker offers every zone of the system's zone1970.tab, and finds zones by former names", async () => {
    await pickZone(widget.program, 'Working Timezone', 'calcutta', 'Asia/Kolkata');
    assertAgreesWithDate(await row(widget.program, 'WORKING'), 'Asia/Kolkata');
    await pickZone(widget.program, 'Working Timezone', 'kiev', 'Europe/Kyiv');
    assertAgreesWithDate(await row(widget.program, 'WORKING'), 'Europe/Kyiv');

    await widget.program.execute("document.querySelectorAll('.settings-panel .timezone-select')[1].querySelector('.selected').click()");
    // the engine's own list shows first; the system's, which names the countries, replaces it
    const offered = await waitUntil(() => widget.program.execute(`
      const list = document.querySelectorAll('.settings-panel .timezone-select')[1].querySelector('.dropdown .list');
      return list?.querySelector('.tz-country') ? [...list.querySelectorAll('.option .tz-name')].map((e) => e.textContent) : null;
    `), { what: "the picker to list the system's zones" });
    await widget.program.execute("document.querySelectorAll('.settings-panel .timezone-select')[1].querySelector('.selected').click()");
    const missing = zoneTable('zone1970.tab').filter((zone) => !offered.includes(zone));
    assert.deepEqual(missing, []);
    for (const retired of ['Asia/Calcutta', 'Europe/Kiev', 'America/Godthab']) assert.ok(!offered.includes(retired), retired);
  });

  test('scrubbing a day back and forth shows both rows at every step, as date does', async () => {
    const STEP = 15 * 60;
    const wheel = (deltaY) => widget.program.execute(`
      document.querySelector('.clock-display').dispatchEvent(new WheelEvent('wheel', { deltaY: arguments[0], bubbles: true }));
    `, [deltaY]);
    const zones = { LOCAL: 'Asia/Almaty', WORKING: (await row(widget.program, 'WORKING')).zone.slice(1, -1) };
    // a day back in quarter hours (a wheel turned towards the user), then forward to now
    const back = [...Array(96).keys()].map((i) => -(i + 1));
    const moves = [...back.map((step) => [100, step]), ...back.slice(0, -1).reverse().concat(0).map((step) => [-100, step])];
    for (const [deltaY, step] of moves) {
      await wheel(deltaY);
      for (const label of ['LOCAL', 'WORKING']) {
        const shown = await waitUntil(async () => {
          const reading = await row(widget.program, label);
          return reading && !reading.pending ? reading : null;
        }, { timeout: 5000, what: `the ${label} row at ${step * 15} minutes` });
        assertAgreesWithDate(shown, zones[label], step * STEP);
      }
    }
    await widget.program.execute(`
      document.querySelector('.clock-display').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    `);
    assertAgreesWithDate(await row(widget.program, 'LOCAL'), 'Asia/Almaty');
  });

  test('a stored former name stays as it is and shows the right time', async () => {
    const record = JSON.parse(await widget.program.localStorageGet(settingsKey));
    await widget.program.localStorageSet(settingsKey, JSON.stringify({ ...record, workTz: 'Asia/Calcutta' }));
    await reloadPage(widget.program);
    const shown = await row(widget.program, 'WORKING');
    assert.equal(shown.zone, '(Asia/Calcutta)');
    assertAgreesWithDate(shown, 'Asia/Kolkata');
    assert.equal(JSON.parse(await widget.program.localStorageGet(settingsKey)).workTz, 'Asia/Calcutta');
  });
});

// Zones the web engine's data (2022) does not have, though the system's database does.
describe('zones the engine lacks, and the machine in them', () => {
  const widget = drivenWidget({ start: false });
  const start = (tz) => widget.start({ env: { TZ: tz } });
  // The local zone as if never stored: the page is loaded again and asks the system anew.
  const forgetLocalZone = async () => {
    await reloadPage(widget.program, 'localStorage.removeItem(arguments[0])', [localZoneKey]);
  };

  test('with TZ set to one and nothing stored, LOCAL shows it as date does, and stores it', async () => {
    await start('America/Ciudad_Juarez');
    const local = await row(widget.program, 'LOCAL');
    assert.equal(local.zone, '(America/Ciudad_Juarez)');
    assertAgreesWithDate(local, 'America/Ciudad_Juarez');
    assert.equal(await widget.program.localStorageGet(localZoneKey), 'America/Ciudad_Juarez');
  });

  test('one chosen as the working zone survives a restart, and the picker names the stored local zone', async () => {
    await openSettings(widget.program);
    await pickZone(widget.program, 'Working Timezone', 'coyhaique', 'America/Coyhaique');
    assertAgreesWithDate(await row(widget.program, 'WORKING'), 'America/Coyhaique');
    await widget.program.stop();

    // the system's zone changed meanwhile: a POSIX rule, which the engine cannot read
    await start('EST5EDT,M3.2.0,M11.1.0');
    const working = await row(widget.program, 'WORKING');
    assert.equal(working.zone, '(America/Coyhaique)');
    assertAgreesWithDate(working, 'America/Coyhaique');
    const local = await row(widget.program, 'LOCAL');
    assert.equal(local.zone, '(America/Ciudad_Juarez)');
    assertAgreesWithDate(local, 'America/Ciudad_Juarez');
    await openSettings(widget.program);
    assert.deepEqual(await chosenZones(widget.program), ['America/Ciudad_Juarez', 'America/Coyhaique']);
  });

  test("with TZ a rule and nothing stored, LOCAL shows the rule's time as date does", async () => {
    await forgetLocalZone();
    const local = await row(widget.program, 'LOCAL');
    assert.equal(local.zone, '(EST5EDT,M3.2.0,M11.1.0)');
    assertAgreesWithDate(local, 'EST5EDT,M3.2.0,M11.1.0');
    await widget.program.stop();
  });

  test("with TZ a former name, LOCAL shows and stores today's name", async () => {
    await start('Asia/Calcutta');
    await forgetLocalZone();
    const local = await row(widget.program, 'LOCAL');
    assert.equal(local.zone, '(Asia/Kolkata)');
    assertAgreesWithDate(local, 'Asia/Kolkata');
    assert.equal(await widget.program.localStorageGet(localZoneKey), 'Asia/Kolkata');
  });
});

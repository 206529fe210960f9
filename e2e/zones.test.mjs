// The time in every zone is the system's: what the rows and the picker show agrees with what
// `date` prints for the same instant, also where the web engine's own zone data is older
// (Kazakhstan's single zone since 2024, Fiji without daylight saving, Mexico's 2022 change ...).
// The picker offers the zones under the names the system's database uses today, and finds
// them by their former names.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { startBed } from './lib/bed.mjs';
import { openSettings, pickZone, row, settingsKey, waitForClock } from './lib/clock_page.mjs';
import { sleep } from './lib/processes.mjs';
import { automationPath, startDriven } from './lib/program.mjs';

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
// its last tick); its abbreviation is the system's letters or the system's offset as en-US
// writes it.
function assertAgreesWithDate(shown, zone) {
  const now = Math.floor(Date.now() / 1000);
  const said = [0, 1, 2, 3].map((back) => dateSays(zone, now - back));
  assert.ok(said.some((s) => s.time === shown.time && s.date === shown.date),
    `${zone}: shows ${shown.time} ${shown.date}, date says ${said[0].time} ${said[0].date}`);
  assert.ok(shown.badge === said[0].name || offsetOfGmtName(shown.badge) === said[0].offset,
    `${zone}: shows ${shown.badge}, date says ${said[0].name} (${said[0].offset})`);
}

const zoneTable = (file) => fs.readFileSync(`/usr/share/zoneinfo/${file}`, 'utf8').split('\n')
  .filter((line) => line && !line.startsWith('#')).map((line) => line.split('\t')[2]);

describe('the time in every zone, the machine in Asia/Almaty', () => {
  let bed;
  let program;
  before(async () => {
    assert.ok(fs.existsSync(automationPath), `${automationPath} is not built`);
    bed = await startBed();
    program = await startDriven(bed, { env: { TZ: 'Asia/Almaty' } });
    await waitForClock(program);
  });
  after(async () => {
    await program?.stop();
    await bed?.stop();
  });

  test('LOCAL shows Almaty as date does', async () => {
    const local = await row(program, 'LOCAL');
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
    await openSettings(program);
    for (const [zone, search] of working) {
      await pickZone(program, 'Working Timezone', search, zone);
      const shown = await row(program, 'WORKING');
      assert.equal(shown.zone, `(${zone})`);
      assertAgreesWithDate(shown, zone);
    }
  });

  test("the picker offers every zone of the system's zone1970.tab, and finds zones by former names", async () => {
    await pickZone(program, 'Working Timezone', 'calcutta', 'Asia/Kolkata');
    assertAgreesWithDate(await row(program, 'WORKING'), 'Asia/Kolkata');
    await pickZone(program, 'Working Timezone', 'kiev', 'Europe/Kyiv');
    assertAgreesWithDate(await row(program, 'WORKING'), 'Europe/Kyiv');

    const offered = await program.execute(`
      const select = document.querySelectorAll('.settings-panel .timezone-select')[1];
      select.querySelector('.selected').click();
      return new Promise((resolve) => setTimeout(() => {
        const names = [...select.querySelectorAll('.option .tz-name')].map((e) => e.textContent);
        select.querySelector('.selected').click();
        resolve(names);
      }, 300));
    `);
    const missing = zoneTable('zone1970.tab').filter((zone) => !offered.includes(zone));
    assert.deepEqual(missing, []);
    for (const retired of ['Asia/Calcutta', 'Europe/Kiev', 'America/Godthab']) assert.ok(!offered.includes(retired), retired);
  });

  test('a stored former name stays as it is and shows the right time', async () => {
    const record = JSON.parse(await program.localStorageGet(settingsKey));
    await program.localStorageSet(settingsKey, JSON.stringify({ ...record, workTz: 'Asia/Calcutta' }));
    await program.execute('location.reload()');
    await sleep(500);
    await waitForClock(program);
    const shown = await row(program, 'WORKING');
    assert.equal(shown.zone, '(Asia/Calcutta)');
    assertAgreesWithDate(shown, 'Asia/Kolkata');
    assert.equal(JSON.parse(await program.localStorageGet(settingsKey)).workTz, 'Asia/Calcutta');
  });
});

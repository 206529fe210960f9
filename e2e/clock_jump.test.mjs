// A wall clock that jumps while the program runs, with seconds off: the rows show the new
// minute as soon as the host hears of a wake from sleep, not when the ticker's timer (on a
// clock that does not jump) next fires. The wall clock is faked (libfaketime, its offset
// rewritten while the program runs); the wake comes from a scripted logind on a private bus
// given to the program as its system bus. What the rows show is compared with `date`.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { before, describe, test } from 'node:test';

import { checkbox, openSettings, row } from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { TrayWatcher } from './lib/tray.mjs';
import { drivenWidget } from './lib/widget.mjs';

const LOCAL = 'Europe/London';
const fakeTime = '/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1';
const logindScript = path.join(path.dirname(fileURLToPath(import.meta.url)), 'clock', 'logind.py');
const python = '/usr/bin/python3';

// The program's wall clock: ours moved by the offset in the file.
let offsetSeconds = 0;
const fakedNow = () => Date.now() + offsetSeconds * 1000;

// What date prints as hours and minutes for the faked clock, now and a moment ago.
function dateSaysMinute() {
  const now = Math.floor(fakedNow() / 1000);
  return [0, 2].map((back) => execFileSync('date', ['-d', `@${now - back}`, '+%H:%M'],
    { env: { TZ: LOCAL, LC_ALL: 'C' }, encoding: 'utf8' }).trim());
}

describe('a wall clock that jumps, with seconds off', () => {
  let logind;
  let clockFile;

  const widget = drivenWidget({
    prepare: async (bed) => {
      assert.ok(fs.existsSync(fakeTime), `${fakeTime} is missing (Debian's faketime)`);
      const systemBus = await bed.startSystemBus();
      // A scripted peer: its answers come as lines, as the tray's watcher's do.
      logind = new TrayWatcher(bed.spawn('logind', python, [logindScript, systemBus], { stdin: 'pipe' }));
      await logind.nextMessage((message) => message.event === 'ready', 'the fake logind to own its name');

      clockFile = path.join(bed.root, 'faked-clock');
      fs.writeFileSync(clockFile, '+0\n');
      return {
        env: {
          TZ: LOCAL,
          DBUS_SYSTEM_BUS_ADDRESS: systemBus,
          LD_PRELOAD: fakeTime,
          FAKETIME_TIMESTAMP_FILE: clockFile,
          // timers go on as before, the wall clock alone jumps: as after a wake or a set clock
          FAKETIME_DONT_FAKE_MONOTONIC: '1',
          FAKETIME_CACHE_DURATION: '1',
        },
      };
    },
  });
  before(async () => {
    await openSettings(widget.program);
    await (await checkbox(widget.program, 'Show seconds')).click();
    await widget.program.execute('document.querySelector(".back-btn").click()');
    await waitUntil(async () => /^\d\d:\d\d$/.test((await row(widget.program, 'LOCAL')).time),
      { what: 'the rows to drop their seconds' });
  });

  for (const [name, offset] of [['one hour forward', 3600], ['seventy minutes back', -600]]) {
    test(`${name}: the new minute shows once the machine has woken`, async (t) => {
      // Early in a minute, so that the ticker's own next minute is most of a minute away.
      await waitUntil(() => {
        const second = Math.floor(fakedNow() / 1000) % 60;
        return second >= 2 && second <= 20;
      }, { timeout: 70000, interval: 200, what: 'the start of a minute' });
      const before = (await row(widget.program, 'LOCAL')).time;
      offsetSeconds = offset;
      fs.writeFileSync(clockFile, `${offset >= 0 ? '+' : ''}${offset}\n`);
      // The page's clock has jumped (the faked clock is read again each second) ...
      await waitUntil(async () => Math.abs((await widget.program.execute('return Date.now()')) - fakedNow()) < 5000,
        { what: "the page's wall clock to jump" });
      // ... and nothing told the page: it still shows the minute it showed.
      assert.equal((await row(widget.program, 'LOCAL')).time, before, 'the rows moved before any word of the jump');

      await logind.command('resume');
      const told = Date.now();
      // Well inside the ticker's own next minute, on a machine however busy.
      const shown = await waitUntil(async () => {
        const time = (await row(widget.program, 'LOCAL')).time;
        return dateSaysMinute().includes(time) ? time : null;
      }, { timeout: 30000, interval: 50, what: `the rows to show the minute date says (${dateSaysMinute()[0]})` });
      t.diagnostic(`${shown} shown ${Date.now() - told} ms after the wake`);
      assert.notEqual(shown, before);
    });
  }
});

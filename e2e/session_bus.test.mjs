// The clock and its session bus: the bus may go while the clock runs, or there may be none
// at all; the clock ticks on either way, and one clock per session still holds without a bus.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startBed } from './lib/bed.mjs';
import { waitForDrawnTicks } from './lib/clock_page.mjs';
import { firstLine, sleep, waitUntil } from './lib/processes.mjs';
import { programPath, startPlain, windowTitle } from './lib/program.mjs';
import { TrayWatcher } from './lib/tray.mjs';
import { findWindows, windowInfo } from './lib/x11.mjs';

const busGone = 'the session bus has gone';

describe('the session bus', () => {
  let bed;
  let programs = [];
  before(async () => {
    assert.ok(fs.existsSync(programPath), `${programPath} is not built`);
    bed = await startBed();
  });
  after(async () => {
    for (const program of programs) await program.stop();
    await bed?.stop();
  });

  test('killed under the running clock, the clock says so once and still ticks 10 s later', async () => {
    const program = await startPlain(bed);
    programs.push(program);
    await waitForDrawnTicks(program);
    const bus = bed.children.find((child) => child.name === 'dbus-daemon');
    process.kill(bus.pid, 'SIGKILL');
    await waitUntil(() => program.stderr().includes(busGone), { what: 'the clock to notice the bus has gone' });
    // GDBus would have ended the program within a few seconds of the bus going
    await sleep(10000);
    assert.equal(program.alive(), true, program.stderr());
    await waitForDrawnTicks(program);
    assert.equal(program.stderr().split(busGone).length - 1, 1, program.stderr());
  });

  // A bus of its own at a fixed place, so that one started after it is killed listens at the
  // same address; the address names no server guid, which the new one would not share.
  const socket = () => path.join(bed.root, 'bus-socket');
  async function startBus() {
    fs.rmSync(socket(), { force: true });
    const config = path.join(bed.root, 'bus-fixed.conf');
    fs.writeFileSync(config, fs.readFileSync(path.join(bed.root, 'bus.conf'), 'utf8')
      .replace(/<listen>[^<]*<\/listen>/, `<listen>unix:path=${socket()}</listen>`));
    const bus = bed.spawn('dbus-daemon', 'dbus-daemon',
      [`--config-file=${config}`, '--nofork', '--nopidfile', '--print-address=3'], { extraFds: 1 });
    bed.busAddress = await firstLine(bus, 3);
    return bus;
  }

  test('back after it was killed, the tray item registers on the new bus and answers there', async () => {
    const bus = await startBus();
    const watcher = await TrayWatcher.start(bed);
    const program = await startPlain(bed, { env: { DBUS_SESSION_BUS_ADDRESS: `unix:path=${socket()}` } });
    programs.push(program);
    await watcher.registered();
    process.kill(bus.pid, 'SIGKILL');
    await waitUntil(() => program.stderr().includes(busGone), { what: 'the clock to notice the bus has gone' });

    await startBus();
    const newWatcher = await TrayWatcher.start(bed);
    await newWatcher.registered();
    await waitUntil(() => program.stderr().includes('the session bus is back'), { what: 'the clock to say the bus is back' });

    const props = await newWatcher.command('props');
    assert.equal(props.ToolTip[2], 'Tzolvan Clock');
    assert.equal(props.Menu, '/NO_DBUSMENU', 'the menu is the item\'s own (ContextMenu) on a new bus');
    const before = (await windowInfo(bed, program.xid)).mapState;
    await newWatcher.command('activate 0 0');
    await waitUntil(async () => (await windowInfo(bed, program.xid)).mapState !== before,
      { what: 'Activate on the new bus to show or hide the window' });
    assert.equal(program.alive(), true, program.stderr());
  });

  test('absent, a second start says a clock runs and ends with 0, and the first runs on', async () => {
    const noBus = { DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(bed.root, 'no-bus-here')}` };
    const first = await startPlain(bed, { env: noBus });
    programs.push(first);
    await waitForDrawnTicks(first);
    const second = await startPlain(bed, { env: noBus, waitForWindowToShow: false });
    programs.push(second);
    const status = await Promise.race([second.child.exit, sleep(20000).then(() => 'still running')]);
    assert.deepEqual(status, { code: 0, signal: null }, second.stderr());
    assert.match(second.stderr(), /a clock already runs/);
    assert.equal(first.alive(), true, first.stderr());
    assert.deepEqual(await findWindows(bed, windowTitle, { pid: second.pid }), [], 'the second start made no window');
  });
});

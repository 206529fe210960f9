// Damage to the web view's storage files costs no settings: the host keeps a copy of the
// last sound database (refreshed a few seconds after each change) and puts it back, before
// the web view opens its storage, when the database is garbled, truncated or deleted.
// Nor does a full disk (the data folder on a small tmpfs, filled): the widget started there
// shows the settings it had, and a change made while the disk is full reaches it once there
// is room, or the next start says it could not be kept.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, beforeEach, describe, test } from 'node:test';

import { startBed } from './lib/bed.mjs';
import { openSettings, pickZone, row, storedSettings, waitForClock } from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { automationPath, startDriven } from './lib/program.mjs';
import { drivenWidget } from './lib/widget.mjs';

const fileName = 'tzolvan_localhost_0.localstorage';
const journals = ['-wal', '-shm'];

// The settings record in a storage database, read with the sqlite3 tool (values are UTF-16).
async function settingsIn(bed, file) {
  if (!fs.existsSync(file)) return null;
  const { stdout } = await bed.run('sqlite3', ['-readonly', file,
    "SELECT hex(value) FROM ItemTable WHERE key = 'tzolvan-clock-settings'"], { allowFailure: true });
  const hex = stdout.trim();
  return hex ? JSON.parse(Buffer.from(hex, 'hex').toString('utf16le')) : null;
}

const damages = {
  garbled(database) {
    for (const file of [database, `${database}-wal`]) {
      if (fs.existsSync(file)) fs.writeFileSync(file, crypto.randomBytes(fs.statSync(file).size));
    }
  },
  truncated(database) {
    for (const file of [database, `${database}-wal`]) {
      if (fs.existsSync(file)) fs.truncateSync(file, Math.floor(fs.statSync(file).size / 2));
    }
  },
  deleted(database) {
    for (const file of [database, ...journals.map((suffix) => database + suffix)]) fs.rmSync(file, { force: true });
  },
};

describe('damaged storage', () => {
  let database;
  let backup;
  const widget = drivenWidget({
    prepare: (bed) => {
      const folder = path.join(bed.dirs.data, 'com.tzolvan.clock');
      database = path.join(folder, 'localstorage', fileName);
      backup = path.join(folder, 'last-good-storage', fileName);
    },
  });

  const cases = [
    ['garbled', 'Asia/Tokyo', 'tok'],
    ['truncated', 'Australia/Sydney', 'syd'],
    ['deleted', 'America/Lima', 'lima'],
  ];
  for (const [damage, zone, search] of cases) {
    test(`a ${damage} database gets back the last settings chosen`, async () => {
      await openSettings(widget.program);
      await pickZone(widget.program, 'Working Timezone', search, zone);
      await waitUntil(async () => (await settingsIn(widget.bed, backup))?.workTz === zone,
        { timeout: 20000, what: `the copy to take up ${zone}` });
      await widget.program.stop();

      damages[damage](database);
      await widget.start();
      assert.equal((await row(widget.program, 'WORKING')).zone, `(${zone})`);
      assert.equal((await storedSettings(widget.program))?.workTz, zone);
      const restores = widget.program.stderr().split('\n').filter((line) => line.includes('restored its last good copy'));
      assert.equal(restores.length, 1, widget.program.stderr());
    });
  }

  // SQLite finds nothing wrong; only the page could not read the record, and would show the
  // defaults, which the next start would have taken for the good copy.
  test('a changed byte in the stored record gets back the last settings chosen, for good', async () => {
    const zone = 'Asia/Kolkata';
    await openSettings(widget.program);
    await pickZone(widget.program, 'Working Timezone', 'kolk', zone);
    await waitUntil(async () => (await settingsIn(widget.bed, backup))?.workTz === zone,
      { timeout: 20000, what: `the copy to take up ${zone}` });
    await widget.program.stop();

    const record = Buffer.from(JSON.stringify(await settingsIn(widget.bed, database)), 'utf16le');
    record[record.length - 2] = ']'.charCodeAt(0);  // the closing brace
    await widget.bed.run('sqlite3', [database,
      `UPDATE ItemTable SET value = X'${record.toString('hex')}' WHERE key = 'tzolvan-clock-settings'`]);
    const { stdout } = await widget.bed.run('sqlite3', ['-readonly', database, 'PRAGMA integrity_check']);
    assert.equal(stdout.trim(), 'ok');

    for (const start of ['first', 'second']) {
      await widget.start();
      assert.equal((await row(widget.program, 'WORKING')).zone, `(${zone})`, `${start} start`);
      const restores = widget.program.stderr().split('\n').filter((line) => line.includes('restored its last good copy'));
      assert.equal(restores.length, start === 'first' ? 1 : 0, widget.program.stderr());
      if (start === 'first') assert.match(restores[0], /record that does not parse/);
      if (start === 'first') await widget.program.stop();
    }
    assert.equal((await settingsIn(widget.bed, backup))?.workTz, zone);
  });
});

describe('a full disk', () => {
  let bed;
  let program;
  let mounted = false;
  let refused = null;
  let folder;
  let database;
  let fillers = 0;

  // Fills the disk to the last block (dd ends with "No space left on device").
  const fill = () => {
    try {
      execFileSync('dd', ['if=/dev/zero', `of=${path.join(bed.dirs.data, `filler-${fillers++}`)}`, 'bs=4k'],
        { stdio: 'ignore' });
    } catch {
      // the end of the disk is the point
    }
    assert.equal(fs.statfsSync(bed.dirs.data).bavail, 0, 'the disk is full');
  };
  const freeSpace = () => {
    for (; fillers > 0; fillers--) fs.rmSync(path.join(bed.dirs.data, `filler-${fillers - 1}`));
  };
  const linesOf = (text, words) => text.split('\n').filter((line) => line.includes(words));
  const shownZone = async () => (await row(program, 'WORKING')).zone;
  const stop = async () => {
    await program?.stop();
    program = null;
  };
  const start = async () => {
    await stop();  // one instance at a time, also after a test that failed
    program = await startDriven(bed);
    await waitForClock(program);
  };
  const choose = async (search, zone) => {
    const open = await program.execute('return !!document.querySelector(".settings-panel")');
    if (!open) await openSettings(program);  // its button closes an open panel
    await pickZone(program, 'Working Timezone', search, zone);
  };

  // A zone the disk holds, then a full disk while the program runs on.
  const storeThenFill = async (search, zone) => {
    await start();
    await choose(search, zone);
    await waitUntil(async () => (await settingsIn(bed, database))?.workTz === zone,
      { timeout: 10000, what: `the disk to hold ${zone}` });
    fill();
  };

  before(async () => {
    assert.ok(fs.existsSync(automationPath), `${automationPath} is not built`);
    bed = await startBed();
    try {
      execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=4m', 'tmpfs', bed.dirs.data], { stdio: 'pipe' });
      mounted = true;
    } catch (error) {
      refused = `mounting a small tmpfs for the data folder was refused (it needs root): ${String(error.stderr).trim()}`;
    }
    folder = path.join(bed.dirs.data, 'com.tzolvan.clock');
    database = path.join(folder, 'localstorage', fileName);
  });
  beforeEach(() => {
    if (mounted) freeSpace();  // each test fills it afresh, also after one that failed
  });
  after(async () => {
    await stop();
    // WebKit's helpers may hold files on it for a moment after the program ended
    if (mounted) {
      await waitUntil(() => {
        try {
          execFileSync('umount', [bed.dirs.data], { stdio: 'pipe' });
          return true;
        } catch {
          return false;
        }
      }, { timeout: 10000, interval: 200, what: 'the tmpfs to unmount' });
    }
    await bed?.stop();
  });

  // How WebKit leaves the database at the end of a run: still open (its network process ended
  // first, the usual case), or closed, which folds the write-ahead log into the database and
  // deletes it and the shared-memory index: then reading needs room to make the index again.
  const endings = {
    'left open': () => {},
    'closed': () => execFileSync('sqlite3', [database, 'PRAGMA wal_checkpoint(TRUNCATE);'], { stdio: 'ignore' }),
  };
  for (const [ending, zone, search] of [['left open', 'Asia/Tokyo', 'tok'], ['closed', 'Europe/Oslo', 'oslo']]) {
    test(`started on a full disk (storage ${ending}), the widget shows the settings it had and moves nothing aside`, async (t) => {
      if (refused) return t.skip(refused);
      await storeThenFill(search, zone);
      await stop();
      freeSpace();  // closing may need room to fold the log into the database
      endings[ending]();
      fill();

      await start();
      assert.equal(await shownZone(), `(${zone})`, program.stderr());
      const aside = fs.readdirSync(path.dirname(database)).filter((name) => name.endsWith('.damaged'));
      assert.deepEqual(aside, [], 'nothing was moved aside');
      assert.equal(linesOf(program.stderr(), 'held in reserve').length, 1, program.stderr());
      assert.deepEqual(linesOf(program.stderr(), 'storage'), [], program.stderr());

      freeSpace();
      const reserve = path.join(folder, 'storage-reserve');
      await waitUntil(() => fs.existsSync(reserve) && fs.statSync(reserve).size === 1024 * 1024,
        { timeout: 20000, interval: 500, what: 'the host to take its reserve again' });
      await start();
      assert.equal(await shownZone(), `(${zone})`);
      await stop();
    });
  }

  test('a change made while the disk is full reaches it once there is room', async (t) => {
    if (refused) return t.skip(refused);
    await storeThenFill('cair', 'Africa/Cairo');
    await choose('lima', 'America/Lima');
    assert.equal(await shownZone(), '(America/Lima)');
    // The host looks at the disk every few seconds; the space comes back once it has seen
    // the change the disk did not take (it notes it for the next start meanwhile).
    await waitUntil(() => fs.readdirSync(folder).some((name) => name.startsWith('storage-change-not-kept')),
      { timeout: 30000, interval: 500, what: 'the host to note the change it could not keep' });
    assert.equal((await settingsIn(bed, database)).workTz, 'Africa/Cairo', 'the full disk took the change');

    freeSpace();
    await waitUntil(async () => (await settingsIn(bed, database))?.workTz === 'America/Lima',
      { timeout: 30000, interval: 500, what: 'the change to reach the disk' })
      .catch((error) => assert.fail(`${error.message}; the program said:\n${program.stderr()}`));
    await waitUntil(() => !fs.readdirSync(folder).some((name) => name.startsWith('storage-change-not-kept')),
      { timeout: 20000, interval: 500, what: 'the host to take back its note once the disk holds the change' });
    await start();
    assert.equal(await shownZone(), '(America/Lima)');
    assert.deepEqual(linesOf(program.stderr(), 'could not be kept'), [], program.stderr());
  });

  test('a change the disk could not take before the program ended is reported at the next start', async (t) => {
    if (refused) return t.skip(refused);
    await storeThenFill('nair', 'Africa/Nairobi');
    await choose('syd', 'Australia/Sydney');
    await waitUntil(() => fs.readdirSync(folder).some((name) => name.startsWith('storage-change-not-kept')),
      { timeout: 30000, interval: 500, what: 'the host to note the change it could not keep' });
    await stop();
    freeSpace();

    await start();
    assert.equal(await shownZone(), '(Africa/Nairobi)', 'the last change the disk took');
    assert.equal(linesOf(program.stderr(), 'a settings change made while the disk was full could not be kept').length,
      1, program.stderr());
  });
});

// Root writes anywhere: the program runs without that override, as a user would.
const asAUser = ['--bounding-set=-dac_override,-dac_read_search', '--inh-caps=-dac_override,-dac_read_search'];

describe('a data folder that cannot be written', () => {
  const widget = drivenWidget({ start: false });

  const cases = {
    'read-only': (folder) => {
      fs.mkdirSync(folder, { recursive: true });
      fs.chmodSync(folder, 0o500);
      return {};
    },
    'below a file (XDG_DATA_HOME naming one)': () => {
      const file = path.join(widget.bed.root, 'data-home-file');
      fs.writeFileSync(file, '');
      return { XDG_DATA_HOME: file };
    },
  };
  for (const [name, make] of Object.entries(cases)) {
    test(`${name}: the start says once that settings cannot be saved, naming the folder, and so does the settings panel`, async () => {
      const folder = path.join(widget.bed.dirs.data, 'com.tzolvan.clock');
      const env = make(folder);
      widget.program = await startDriven(widget.bed, { wrapper: ['setpriv', ...asAUser], env });
      await waitForClock(widget.program);
      const expected = path.join(env.XDG_DATA_HOME ?? widget.bed.dirs.data, 'com.tzolvan.clock');
      const lines = widget.program.stderr().split('\n').filter((line) => line.includes('settings cannot be saved'));
      assert.equal(lines.length, 1, widget.program.stderr());
      assert.ok(lines[0].includes(expected), lines[0]);
      assert.doesNotMatch(widget.program.stderr(), /cannot be read now/);
      await openSettings(widget.program);
      await widget.program.waitForSelector('.storage-note', 'the line that settings cannot be saved');
      assert.match(await widget.program.textOf('.storage-note'),
        /^Settings cannot be saved: the data folder cannot be written \(.+\)$/);
      await widget.program.stop();
      widget.program = null;
      fs.chmodSync(widget.bed.dirs.data, 0o700);
      if (fs.existsSync(folder)) fs.chmodSync(folder, 0o700);
    });
  }
});

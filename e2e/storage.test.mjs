// Damage to the web view's storage files costs no settings: the host keeps a copy of the
// last sound database (refreshed a few seconds after each change) and puts it back, before
// the web view opens its storage, when the database is garbled, truncated or deleted.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startBed } from './lib/bed.mjs';
import { openSettings, pickZone, row, storedSettings, waitForClock } from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { automationPath, startDriven } from './lib/program.mjs';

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
  let bed;
  let program;
  let database;
  let backup;
  before(async () => {
    assert.ok(fs.existsSync(automationPath), `${automationPath} is not built`);
    bed = await startBed();
    const folder = path.join(bed.dirs.data, 'com.tzolvan.clock');
    database = path.join(folder, 'localstorage', fileName);
    backup = path.join(folder, 'last-good-storage', fileName);
    program = await startDriven(bed);
    await waitForClock(program);
  });
  after(async () => {
    await program?.stop();
    await bed?.stop();
  });

  const cases = [
    ['garbled', 'Asia/Tokyo', 'tok'],
    ['truncated', 'Australia/Sydney', 'syd'],
    ['deleted', 'America/Lima', 'lima'],
  ];
  for (const [damage, zone, search] of cases) {
    test(`a ${damage} database gets back the last settings chosen`, async () => {
      await openSettings(program);
      await pickZone(program, 'Working Timezone', search, zone);
      await waitUntil(async () => (await settingsIn(bed, backup))?.workTz === zone,
        { timeout: 20000, what: `the copy to take up ${zone}` });
      await program.stop();

      damages[damage](database);
      program = await startDriven(bed);
      await waitForClock(program);
      assert.equal((await row(program, 'WORKING')).zone, `(${zone})`);
      assert.equal((await storedSettings(program))?.workTz, zone);
      const restores = program.stderr().split('\n').filter((line) => line.includes('restored its last good copy'));
      assert.equal(restores.length, 1, program.stderr());
    });
  }
});

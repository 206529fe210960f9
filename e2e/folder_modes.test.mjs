// What the program makes in the user's folders is the user's alone, whatever the umask it is
// started with: folders 0700, files 0600 (the login entry among them).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, describe, test } from 'node:test';

import { settingsKey } from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { drivenWidget } from './lib/widget.mjs';

const modeOf = (file) => fs.statSync(file).mode & 0o7777;

describe('under umask 000', () => {
  let umaskBefore;
  const widget = drivenWidget({
    prepare: () => { umaskBefore = process.umask(0); },  // the program inherits it
  });
  after(() => {
    if (umaskBefore !== undefined) process.umask(umaskBefore);
  });

  test('the data and login-entry folders are 0700 and the login entry 0600', async () => {
    assert.deepEqual(await widget.program.invoke('autostart.enable', {}), { ok: true, value: null });
    await widget.program.localStorageSet(settingsKey, JSON.stringify({ bgOpacity: 60 }));
    const data = path.join(widget.bed.dirs.data, 'com.tzolvan.clock');
    const entry = path.join(widget.bed.dirs.config, 'autostart', 'tzolvan-clock.desktop');
    // the backup of the storage is taken once the storage has been quiet a while
    const backup = path.join(data, 'last-good-storage');
    const copy = path.join(backup, 'tzolvan_localhost_0.localstorage');
    await waitUntil(() => fs.existsSync(copy) && !fs.readdirSync(backup).some((name) => name.includes('.new')),
      { timeout: 20000, what: 'the last good copy of the storage' });
    const folders = [data, path.dirname(entry), backup];
    const files = [entry, copy];
    assert.deepEqual(folders.map((f) => [f, modeOf(f).toString(8)]), folders.map((f) => [f, '700']));
    assert.deepEqual(files.map((f) => [f, modeOf(f).toString(8)]), files.map((f) => [f, '600']));
  });
});

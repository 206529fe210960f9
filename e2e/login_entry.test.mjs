// The login entry keeps starting the widget: switched on for a build that moved away or was
// removed, it is written for the program that runs at the next start, with TryExec so that a
// session skips it once that program is gone; one switched off stays off.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { waitUntil } from './lib/processes.mjs';
import { programPath, startPlain } from './lib/program.mjs';
import { drivenWidget } from './lib/widget.mjs';

const entryOf = (bed) => path.join(bed.dirs.config, 'autostart', 'tzolvan-clock.desktop');
const key = (text, name) => new RegExp(`^${name}=(.*)$`, 'm').exec(text)?.[1];

describe('the login entry at start', () => {
  const widget = drivenWidget({ plain: true, start: false });

  const startWithEntry = async (text) => {
    await widget.program?.stop();
    fs.mkdirSync(path.dirname(entryOf(widget.bed)), { recursive: true });
    fs.writeFileSync(entryOf(widget.bed), text);
    widget.program = await startPlain(widget.bed);
  };

  for (const [what, oldProgram] of [
    ['a build folder that is gone', () => path.join(widget.bed.root, 'gone', 'tzolvan-clock')],
    ['another build that still exists', () => {
      const other = path.join(widget.bed.root, 'other-build', 'tzolvan-clock');
      fs.mkdirSync(path.dirname(other), { recursive: true });
      fs.copyFileSync(programPath, other);
      fs.chmodSync(other, 0o755);
      return other;
    }],
  ]) {
    test(`an entry switched on for ${what} is written for the running program`, async () => {
      const old = oldProgram();
      await startWithEntry(`[Desktop Entry]\nType=Application\nName=Tzolvan Clock\nExec=${old} --minimized\n`);
      const text = await waitUntil(() => {
        const now = fs.readFileSync(entryOf(widget.bed), 'utf8');
        return key(now, 'TryExec') ? now : null;
      }, { what: 'the entry to be written anew' });
      assert.equal(key(text, 'Exec'), `${programPath} --minimized`);
      assert.equal(key(text, 'TryExec'), programPath);
      assert.equal(key(text, 'X-GNOME-Autostart-enabled'), 'true');
    });
  }

  test('an entry switched off stays as it is', async () => {
    const off = `[Desktop Entry]\nType=Application\nExec=${path.join(widget.bed.root, 'gone', 'tzolvan-clock')} --minimized\n` +
      'X-GNOME-Autostart-enabled=false\n';
    await startWithEntry(off);
    // the program has read its entry by the time its window shows: it does so before the window
    assert.equal(fs.readFileSync(entryOf(widget.bed), 'utf8'), off);
  });
});

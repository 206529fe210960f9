// A notification area that is not ready when the program starts, as at login when the Run key
// starts the program before Explorer takes icons: the window comes and stays, one line says the
// icon waits, and the icon docks once the notification area takes it, whether Explorer then
// announces itself (TaskbarCreated) or not.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { firstLine, sleep, waitUntil } from '../lib/processes.mjs';
import { waitForWindow, windowInfo } from '../lib/x11.mjs';
import { startProgram, taskbarRestartPath } from './lib/wine_host.mjs';
import { WineTray } from './lib/wine_tray.mjs';
import { wineWidget } from './lib/wine_widget.mjs';

const windowTitle = 'Tzolvan Clock';
const waitingLine = /^tzolvan-clock: the notification area does not take the tray icon yet/;
const ownLines = (text) => text.split(/\r?\n/).filter((line) => line.startsWith('tzolvan-clock:') || line.startsWith('error while running'));

describe('a tray icon added late, under Wine', () => {
  const widget = wineWidget({ needs: [taskbarRestartPath] });

  // [how the notification area becomes ready, what it does then]
  const cases = [
    ['Explorer announces itself with TaskbarCreated', true],
    ['the notification area just starts taking icons', false],
  ];
  for (const [what, announce] of cases) {
    test(`the window stays and the icon docks when ${what}`, async () => {
      const notReady = widget.bed.spawn('taskbar-restart', 'wine', [taskbarRestartPath, 'not-ready'], { env: widget.prefix.env() });
      assert.equal((await firstLine(notReady, 1, 60000)).trim(), 'ready');

      widget.control?.close();
      ({ child: widget.program, control: widget.control } = await startProgram(widget.prefix));
      const xid = await waitForWindow(widget.bed, windowTitle, { timeout: 60000 });
      const icons = new WineTray(widget.bed, widget.trayer, xid);
      await waitUntil(() => ownLines(widget.program.stderr).some((line) => waitingLine.test(line)), { what: 'the waiting line' });
      // the first request and two retries, all refused
      await waitUntil(() => (notReady.stdout.match(/^refused\r?$/gm) ?? []).length >= 3,
        { timeout: 15000, what: 'the notification area to refuse three requests' });
      assert.equal(widget.program.exited, false, 'no exit for a notification area that is not ready');
      assert.equal((await windowInfo(widget.bed, xid)).mapState, 'IsViewable');
      assert.equal((await icons.embeddedIcons()).length, 0);
      assert.deepEqual(ownLines(widget.program.stderr).filter((line) => waitingLine.test(line)).length, 1, 'one line while it waits');

      await notReady.stop();
      if (announce) await widget.prefix.run([taskbarRestartPath, 'announce']);
      await icons.iconOnScreen({ timeout: 15000 });
      assert.equal((await icons.embeddedIcons()).length, 1);
      assert.deepEqual(ownLines(widget.program.stderr), [ownLines(widget.program.stderr).find((line) => waitingLine.test(line))],
        'nothing else to say');

      // Quit takes the icon out of the notification area on its way. (Wine's notification area
      // also drops the icon of a program that ended without doing so; Windows' keeps it until
      // the pointer passes over it.)
      await icons.choose('Quit');
      assert.deepEqual(await Promise.race([widget.program.exit, sleep(30000).then(() => 'still running')]), { code: 0, signal: null });
      await waitUntil(async () => (await icons.embeddedIcons()).length === 0, { timeout: 3000, what: 'the icon to leave' });
    });
  }
});

// The Windows program under Wine: the size the page asks for (the top-left corner kept, a size
// out of bounds refused), the place kept across a restart while "Keep position" is on, and a
// kept place off every monitor left unused. Wine sends no app bar its full-screen notice, so
// the full-screen rule is shown only to switch on and off here.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { waitUntil } from '../lib/processes.mjs';
import { windowInfo } from '../lib/x11.mjs';
import { wineWidget } from './lib/wine_widget.mjs';

describe('size and kept place under Wine', () => {
  let placeFile;
  const widget = wineWidget({
    // A data folder of its own: the prefix may be shared with the other tests of the run.
    prepare: ({ prefix }) => {
      const users = path.join(prefix.dir, 'drive_c', 'users');
      for (const user of fs.readdirSync(users)) {
        fs.rmSync(path.join(users, user, 'AppData', 'Local', 'com.tzolvan.clock', 'window-place.json'), { force: true });
      }
    },
  });

  async function start() {
    const { page, xid } = await widget.start();
    await waitUntil(async () => (await windowInfo(widget.bed, xid)).mapState === 'IsViewable', { what: 'the window to show' });
    return { page, xid };
  }
  const refusal = (page, cmd, args) => page.invoke(cmd, args).then(() => null, (error) => error.message);
  const moveTo = async (page, xid, x, y) => {
    await widget.bed.run('xdotool', ['windowmove', '--sync', String(xid), String(x), String(y)]);
    await waitUntil(async () => {
      const at = await page.invoke('window.outer_position', { label: 'main' });
      return at.x === x && at.y === y;
    }, { what: `the window at ${x},${y}` });
  };
  // In the data folder, <local application data>\com.tzolvan.clock, of the prefix's user.
  const findPlaceFile = () => {
    const users = path.join(widget.prefix.dir, 'drive_c', 'users');
    const user = fs.readdirSync(users).find((name) => name !== 'Public' && fs.existsSync(path.join(users, name, 'AppData', 'Local')));
    return user ? path.join(users, user, 'AppData', 'Local', 'com.tzolvan.clock', 'window-place.json') : null;
  };
  const kept = () => (fs.existsSync(placeFile) ? fs.readFileSync(placeFile, 'utf8') : null);

  test('the page sets the size, the top-left corner kept, and a size out of bounds is refused', async () => {
    const { page, xid } = await start();
    await moveTo(page, xid, 40, 30);
    for (const [width, height] of [[350, 296], [525, 618], [350, 180]]) {
      assert.equal(await page.invoke('window.set_size', { label: 'main', width, height }), null);
      assert.deepEqual(await page.invoke('window.outer_size', { label: 'main' }), { width, height });
      assert.deepEqual(await page.invoke('window.outer_position', { label: 'main' }), { x: 40, y: 30 });
      await waitUntil(async () => {
        const seen = await windowInfo(widget.bed, xid);
        return seen.width === width && seen.height === height;
      }, { what: `the window to be ${width} x ${height} on the screen` });
    }
    const message = await refusal(page, 'window.set_size', { label: 'main', width: 600, height: 180 });
    assert.match(message, /window\.set_size: width must be from 350 to 525, not 600/);
    assert.deepEqual(await page.invoke('window.outer_size', { label: 'main' }), { width: 350, height: 180 });
  });

  test('while "Keep position" is on, the next start opens where the widget was left', async () => {
    const { page, xid } = await start();
    placeFile = findPlaceFile();
    assert.ok(placeFile, 'the prefix has a user with local application data');
    assert.equal(await page.invoke('window.keep_place', { label: 'main', value: true }), null);
    await moveTo(page, xid, 260, 170);
    await waitUntil(() => kept() === '{"x":260,"y":170}\n', { what: 'the place to be kept' });
    const restarted = await start();
    assert.deepEqual(await restarted.page.invoke('window.outer_position', { label: 'main' }), { x: 260, y: 170 });
  });

  test('a kept place off every monitor is not used, and off forgets the place', async () => {
    await widget.program.stop();
    widget.control?.close();
    widget.control = null;
    widget.program = null;
    fs.writeFileSync(placeFile, '{"x":5000,"y":4000}\n');
    const { page } = await start();
    const at = await page.invoke('window.outer_position', { label: 'main' });
    const { workArea } = await page.invoke('window.current_monitor', { label: 'main' });
    assert.ok(at.x >= workArea.position.x && at.y >= workArea.position.y &&
      at.x + 350 <= workArea.position.x + workArea.size.width && at.y + 180 <= workArea.position.y + workArea.size.height,
    `${JSON.stringify(at)} inside ${JSON.stringify(workArea)}`);
    assert.equal(await page.invoke('window.keep_place', { label: 'main', value: false }), null);
    assert.equal(kept(), null);
  });

  test('the full-screen rule switches on and off (Wine sends no full-screen notice to see it act)', async () => {
    const { page, xid } = await start();
    for (const value of [true, true, false]) {
      const answer = await page.invoke('window.hide_over_fullscreen', { label: 'main', value }).then(
        () => 'ok', (error) => error.message);
      // Wine's shell may refuse an app bar; then the page hears why, and nothing else changes
      assert.ok(answer === 'ok' || /cannot hear of full-screen applications/.test(answer), answer);
    }
    assert.equal((await windowInfo(widget.bed, xid)).mapState, 'IsViewable');
  });
});

// "Keep position": while on, where a move of the widget ends is kept in the data folder and
// the next start opens the widget there, before it first shows; a kept place that lies on no
// monitor's work area, or a damaged file, is not used and the system places the widget.
// Off forgets the place.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { waitForSettingsApplied } from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { startDriven } from './lib/program.mjs';
import { drivenWidget } from './lib/widget.mjs';

describe('the kept place of the widget', () => {
  let placeFile;
  const widget = drivenWidget({
    prepare: (bed) => { placeFile = path.join(bed.dirs.data, 'com.tzolvan.clock', 'window-place.json'); },
    ready: waitForSettingsApplied,
  });

  const keepPlace = (value) => widget.program.invoke('window.keep_place', { label: 'main', value });
  const kept = () => (fs.existsSync(placeFile) ? fs.readFileSync(placeFile, 'utf8') : null);
  const moveTo = async (x, y) => {
    await widget.bed.run('xdotool', ['windowmove', String(widget.program.xid), String(x), String(y)]);
    await waitUntil(async () => {
      const info = await widget.program.windowInfo();
      return info.x === x && info.y === y;
    }, { what: `the window at ${x},${y}` });
  };
  const restart = async () => {
    await widget.program.stop();
    widget.program = await startDriven(widget.bed);
    await waitUntil(async () => (await widget.program.windowInfo()).mapState === 'IsViewable', { what: 'the window to show' });
    return widget.program.windowInfo();
  };

  test('while off, a move is not kept', async () => {
    await moveTo(300, 200);
    assert.deepEqual(await keepPlace(false), { ok: true, value: null });
    assert.equal(kept(), null);
  });

  test('on, the place is kept at once and again where each move ends', async () => {
    assert.deepEqual(await keepPlace(true), { ok: true, value: null });
    assert.equal(kept(), '{"x":300,"y":200}\n');
    await moveTo(412, 230);
    await waitUntil(() => kept() === '{"x":412,"y":230}\n', { what: 'the place where the move ended to be kept' });
    assert.deepEqual(fs.readdirSync(path.dirname(placeFile)).filter((name) => name.startsWith('window-place')),
      ['window-place.json'], 'no temporary file is left');
    assert.equal(fs.statSync(placeFile).mode & 0o777, 0o600);
  });

  test('the next start opens the widget at the kept place', async () => {
    const info = await restart();
    assert.deepEqual([info.x, info.y], [412, 230]);
  });

  for (const [what, text, line] of [
    ['off every monitor', '{"x":5000,"y":4000}\n', 'lies on no monitor\'s work area'],
    ['half under the bottom edge of the screen', '{"x":100,"y":750}\n', 'lies on no monitor\'s work area'],
    ['damaged', '{"x":41', 'is not used: it is not JSON'],
  ]) {
    test(`a kept place ${what} is not used: the system places the widget`, async () => {
      await widget.program.stop();
      fs.writeFileSync(placeFile, text);
      widget.program = await startDriven(widget.bed);
      const info = await waitUntil(async () => {
        const now = await widget.program.windowInfo();
        return now.mapState === 'IsViewable' ? now : null;
      }, { what: 'the window to show' });
      assert.ok(info.x >= 0 && info.y >= 0 && info.x + info.width <= 1024 && info.y + info.height <= 768,
        `on the screen: ${JSON.stringify(info)}`);
      const said = widget.program.stderr().split('\n').filter((l) => l.includes('kept window place'));
      assert.equal(said.length, 1, said.join('\n'));
      assert.ok(said[0].includes(line), said[0]);
    });
  }

  test('off forgets the kept place, and the next start leaves the placing to the system', async () => {
    await waitForSettingsApplied(widget.program);
    assert.deepEqual(await keepPlace(true), { ok: true, value: null });
    await moveTo(500, 100);
    await waitUntil(() => kept() === '{"x":500,"y":100}\n', { what: 'the place to be kept' });
    assert.deepEqual(await keepPlace(false), { ok: true, value: null });
    assert.equal(kept(), null);
    await moveTo(520, 120);
    const info = await restart();
    assert.equal(kept(), null);
    assert.notDeepEqual([info.x, info.y], [500, 100]);
  });
});

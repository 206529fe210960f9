// "Keep position": while on, where a move of the widget ends is kept in the data folder and
// the next start opens the widget there, before it first shows; a kept place that lies on no
// monitor's work area, or a damaged file, is not used and the system places the widget.
// Off forgets the place.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startBed } from './lib/bed.mjs';
import { waitForSettingsApplied } from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { automationPath, startDriven } from './lib/program.mjs';

describe('the kept place of the widget', () => {
  let bed;
  let program;
  let placeFile;
  before(async () => {
    assert.ok(fs.existsSync(automationPath), `${automationPath} is not built`);
    bed = await startBed();
    placeFile = path.join(bed.dirs.data, 'com.tzolvan.clock', 'window-place.json');
    program = await startDriven(bed);
    await waitForSettingsApplied(program);
  });
  after(async () => {
    await program?.stop();
    await bed?.stop();
  });

  const keepPlace = (value) => program.invoke('window.keep_place', { label: 'main', value });
  const kept = () => (fs.existsSync(placeFile) ? fs.readFileSync(placeFile, 'utf8') : null);
  const moveTo = async (x, y) => {
    await bed.run('xdotool', ['windowmove', String(program.xid), String(x), String(y)]);
    await waitUntil(async () => {
      const info = await program.windowInfo();
      return info.x === x && info.y === y;
    }, { what: `the window at ${x},${y}` });
  };
  const restart = async () => {
    await program.stop();
    program = await startDriven(bed);
    await waitUntil(async () => (await program.windowInfo()).mapState === 'IsViewable', { what: 'the window to show' });
    return program.windowInfo();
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
      await program.stop();
      fs.writeFileSync(placeFile, text);
      program = await startDriven(bed);
      const info = await waitUntil(async () => {
        const now = await program.windowInfo();
        return now.mapState === 'IsViewable' ? now : null;
      }, { what: 'the window to show' });
      assert.ok(info.x >= 0 && info.y >= 0 && info.x + info.width <= 1024 && info.y + info.height <= 768,
        `on the screen: ${JSON.stringify(info)}`);
      const said = program.stderr().split('\n').filter((l) => l.includes('kept window place'));
      assert.equal(said.length, 1, said.join('\n'));
      assert.ok(said[0].includes(line), said[0]);
    });
  }

  test('off forgets the kept place, and the next start leaves the placing to the system', async () => {
    await waitForSettingsApplied(program);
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

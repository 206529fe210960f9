// A stored record that would blank the widget: a text opacity of 0 and a text colour equal to
// the background's. The digits are still drawn, after a restart too.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { startBed } from './lib/bed.mjs';
import { computed, settingsKey, waitForClock } from './lib/clock_page.mjs';
import { automationPath, startDriven } from './lib/program.mjs';
import { keepScreenshot, screenArea } from './lib/x11.mjs';

const colour = [32, 96, 160];  // #2060a0

describe('a stored record that would blank the widget', () => {
  let bed;
  let program;
  before(async () => {
    assert.ok(fs.existsSync(automationPath), `${automationPath} is not built`);
    bed = await startBed();
    const first = await startDriven(bed);
    await waitForClock(first);
    await first.localStorageSet(settingsKey,
      JSON.stringify({ textOpacity: 0, textColor: '#2060a0', bgColor: '#2060a0', bgOpacity: 100 }));
    await first.stop();
    program = await startDriven(bed);
    await waitForClock(program);
  });
  after(async () => {
    await program?.stop();
    await bed?.stop();
  });

  test('draws the digits, faded only to the slider\'s end and outlined', async () => {
    assert.equal(await computed(program, '.clock-row', 'opacity'), '0.5');
    assert.notEqual(await computed(program, '.clock-row', 'text-shadow'), 'none');
    const win = await program.windowInfo();
    const rows = await screenArea(bed, { x: win.x + 10, y: win.y + 40, width: win.width - 20, height: win.height - 70 });
    let inked = 0;
    for (let i = 0; i < rows.rgb.length; i += 3) {
      const off = Math.max(...colour.map((value, c) => Math.abs(rows.rgb[i + c] - value)));
      if (off > 40) inked++;
    }
    await keepScreenshot(bed, 'stored-look-outlined');
    assert.ok(inked > 200, `only ${inked} pixels of the rows differ from the background`);
  });
});

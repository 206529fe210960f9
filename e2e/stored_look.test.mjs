// A stored record that would blank the widget: a text opacity of 0 and a text colour equal to
// the background's. The digits are still drawn, after a restart too.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { computed, settingsKey, waitForClock } from './lib/clock_page.mjs';
import { elementBox, startDriven } from './lib/program.mjs';
import { drivenWidget } from './lib/widget.mjs';
import { keepScreenshot, screenArea } from './lib/x11.mjs';

const colour = [32, 96, 160];  // #2060a0

describe('a stored record that would blank the widget', () => {
  const widget = drivenWidget({
    prepare: async (bed) => {
      const first = await startDriven(bed);
      await waitForClock(first);
      await first.localStorageSet(settingsKey,
        JSON.stringify({ textOpacity: 0, textColor: '#2060a0', bgColor: '#2060a0', bgOpacity: 100 }));
      await first.stop();
    },
  });

  // Pixels of the screen area that stand apart from the background colour.
  const inkedIn = async (area) => {
    const { rgb } = await screenArea(widget.bed, area);
    let inked = 0;
    for (let i = 0; i < rgb.length; i += 3) {
      const off = Math.max(...colour.map((value, c) => Math.abs(rgb[i + c] - value)));
      if (off > 40) inked++;
    }
    return inked;
  };

  test('draws the digits, faded only to the slider\'s end and outlined', async () => {
    assert.equal(await computed(widget.program, '.clock-row', 'opacity'), '0.5');
    assert.notEqual(await computed(widget.program, '.clock-row', 'text-shadow'), 'none');
    // the large digits too: their own soft shadow gives way to the white ring
    assert.match(await computed(widget.program, '.time', 'text-shadow'), /^rgb\(255, 255, 255\) 1px 0px 0px/);
    const win = await widget.program.windowInfo();
    const rows = await inkedIn({ x: win.x + 10, y: win.y + 40, width: win.width - 20, height: win.height - 70 });
    const box = await elementBox(widget.program, '.time');
    const digits = await inkedIn({ x: Math.round(win.x + box.left), y: Math.round(win.y + box.top),
      width: Math.round(box.width), height: Math.round(box.height) });
    await keepScreenshot(widget.bed, 'stored-look-outlined');
    assert.ok(rows > 200, `only ${rows} pixels of the rows differ from the background`);
    // the eight digits' outlines in the box of the first time ("00:00:00" at 1.8rem)
    assert.ok(digits > 300, `only ${digits} pixels of the first time differ from the background`);
  });
});

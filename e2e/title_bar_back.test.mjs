// The title bar fades when the pointer leaves, also after the settings panel's Back button
// took the panel away from under the pointer.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { clickTitleButton, computed, hover, leave } from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { drivenWidget } from './lib/widget.mjs';
import { click, keepScreenshot } from './lib/x11.mjs';

describe('the title bar after Back', () => {
  const widget = drivenWidget();

  const controlsOpacity = () => computed(widget.program, '.titlebar .controls', 'opacity');

  // The engine tells the panel it removed from under the pointer, not the widget, that the
  // pointer left; the host's word that it left is what fades the buttons.
  test('Back with the real pointer, then the pointer leaves: the buttons fade, and show again as it comes back', async () => {
    for (let round = 0; round < 2; round++) {
      await clickTitleButton(widget.program, 'settings');
      await widget.program.waitForSelector('.settings-panel', 'the settings panel to open');
      const back = await widget.program.screenPoint('.back-btn');
      await click(widget.bed, back.x, back.y);
      await waitUntil(() => widget.program.execute('return !document.querySelector(".settings-panel")'), { what: 'the panel to close' });
      assert.equal(await controlsOpacity(), '1', 'the pointer is still over the widget');
      await leave(widget.program);
      await waitUntil(async () => (await controlsOpacity()) === '0', { timeout: 5000, what: 'the buttons to fade' });
      if (round === 0) await keepScreenshot(widget.bed, 'title-bar-faded-after-back');
      // and they come back when the pointer does
      await hover(widget.program);
    }
  });
});

// The page's web content process dies under the running program: the host loads the page
// again, the clock ticks on with the stored settings, and a page that keeps dying leaves an
// empty window, never a clock stopped on a wrong time. The program runs on its own (a
// WebDriver session ends with the page's process), so the screen is the witness.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { backgroundProbe, settingsKey, waitForClock, waitForDrawnTicks } from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { automationPath, startDriven, startPlain } from './lib/program.mjs';
import { drivenWidget } from './lib/widget.mjs';
import { keepScreenshot, pixelsClose, screenPixel } from './lib/x11.mjs';

const storedColour = [32, 96, 160];  // #2060a0, fully opaque
const givenUp = 'not loading it again';
const deathLines = (program) => program.stderr().split('\n').filter((line) => line.includes("page's web process"));

// Kills the page's web process; resolves once it is gone.
async function killWebProcess(program) {
  const victim = await waitUntil(() => program.webProcess(), { what: 'the web process' });
  process.kill(victim, 'SIGKILL');
  await waitUntil(() => program.webProcess() !== victim, { what: 'the killed web process to be gone' });
  return victim;
}

describe('a dying web process', () => {
  let probe;
  const widget = drivenWidget({
    plain: true,
    needs: [automationPath],
    prepare: async (bed) => {
      const driven = await startDriven(bed);
      await waitForClock(driven);
      await driven.localStorageSet(settingsKey, JSON.stringify({ bgColor: '#2060a0', bgOpacity: 100 }));
      await driven.stop();
    },
    ready: async (program) => {
      probe = await backgroundProbe(program);
      await waitUntil(async () => pixelsClose(await screenPixel(program.bed, probe.point.x, probe.point.y), storedColour, 2),
        { timeout: 15000, what: 'the widget to show the stored background' });
    },
  });

  test('is noticed once, and the page comes back ticking with the stored settings', async () => {
    const victim = await killWebProcess(widget.program);
    await waitUntil(() => widget.program.webProcess(), { timeout: 15000, what: 'a new web process' });
    await waitUntil(async () => pixelsClose(await screenPixel(widget.bed, probe.point.x, probe.point.y), storedColour, 2),
      { timeout: 15000, what: 'the reloaded page to show the stored background' });
    await waitForDrawnTicks(widget.program);
    assert.notEqual(widget.program.webProcess(), victim);
    assert.equal(deathLines(widget.program).length, 1, widget.program.stderr());
    assert.match(deathLines(widget.program)[0], /crashed; loading the page again/);
    await keepScreenshot(widget.bed, 'web-process-reloaded');
  });

  test('that keeps dying is given up on, and the window shows no stale clock', async () => {
    const showsStored = async () => pixelsClose(await screenPixel(widget.bed, probe.point.x, probe.point.y), storedColour, 2);
    for (let round = 0; !deathLines(widget.program).some((line) => line.includes(givenUp)); round++) {
      assert.ok(round < 10, `still reloading after ${round} deaths: ${widget.program.stderr()}`);
      const seen = deathLines(widget.program).length;
      await killWebProcess(widget.program);
      await waitUntil(() => deathLines(widget.program).length > seen, { what: 'the host to notice the death' });
      // each reload comes after a longer pause; the next kill waits until the page is back
      await waitUntil(async () => deathLines(widget.program).some((line) => line.includes(givenUp))
        || (widget.program.webProcess() && await showsStored()),
        { timeout: 30000, what: 'the page to be loaded again or given up' });
    }
    await waitUntil(async () => pixelsClose(await screenPixel(widget.bed, probe.point.x, probe.point.y), probe.desktop, 2),
      { timeout: 5000, what: 'the widget to be cleared from the screen' });
    // an empty window on top would still catch the clicks meant for what lies below it
    await waitUntil(async () => (await widget.program.windowInfo()).mapState === 'IsUnMapped',
      { what: 'the window of the given-up page to hide' });
    assert.equal(widget.program.alive(), true);
    await keepScreenshot(widget.bed, 'web-process-given-up');
  });

  test('given up on, the page is loaded again when a second start shows the window', async () => {
    const second = await startPlain(widget.bed, { waitForWindowToShow: false });
    assert.deepEqual(await second.child.exit, { code: 0, signal: null }, second.stderr());
    await waitUntil(async () => (await widget.program.windowInfo()).mapState === 'IsViewable', { what: 'the window to show' });
    await waitUntil(() => widget.program.webProcess(), { timeout: 15000, what: 'a new web process' });
    await waitUntil(async () => pixelsClose(await screenPixel(widget.bed, probe.point.x, probe.point.y), storedColour, 2),
      { timeout: 15000, what: 'the page to show the stored background again' });
    await waitForDrawnTicks(widget.program);
    await keepScreenshot(widget.bed, 'web-process-revived');
  });
});

// The Windows program's window as a user meets it, under Wine with the stand-in web view runtime:
// where it opens (the system's place for a new window, inside the work area, which trayer's
// strut makes smaller than the screen), and the web view following it: told when it is not
// seen, told where its window went, and given the keyboard focus when the window is activated.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { sleep, waitUntil } from '../lib/processes.mjs';
import { findWindows, keepScreenshot, pointerTo, press, release, windowInfo } from '../lib/x11.mjs';
import { startPlacedPath, startProgram } from './lib/wine_host.mjs';
import { wineWidget } from './lib/wine_widget.mjs';

const windowTitle = 'Tzolvan Clock';
const [width, height] = [350, 180];

describe('the window under Wine', () => {
  const widget = wineWidget({ needs: [startPlacedPath] });
  const start = (options) => widget.start(options);

  // [what, where the starting shell asks for the window (none: the system's own choice),
  //  where it must open, given the work area]
  const placements = [
    ['where the shell asks', [300, 200], () => ({ x: 300, y: 200 })],
    ['moved inside the work area when the asked place overhangs it', [900, 700],
      (area) => ({ x: area.right - width, y: area.bottom - height })],
    ['at the system\'s place', null, null],
  ];
  for (const [what, asked, expected] of placements) {
    test(`it opens ${what}`, async () => {
      const launcher = asked ? [startPlacedPath, ...asked.map(String)] : [];
      const { page, xid } = await start({ launcher });
      const { workArea } = await page.invoke('window.current_monitor', { label: 'main' });
      const area = {
        left: workArea.position.x, top: workArea.position.y,
        right: workArea.position.x + workArea.size.width, bottom: workArea.position.y + workArea.size.height,
      };
      assert.ok(area.bottom < 768, `trayer's strut shortens the work area: ${JSON.stringify(area)}`);
      const at = await page.invoke('window.outer_position', { label: 'main' });
      if (expected) assert.deepEqual(at, expected(area));
      assert.ok(at.x >= area.left && at.y >= area.top && at.x + width <= area.right && at.y + height <= area.bottom,
        `${JSON.stringify(at)} inside ${JSON.stringify(area)}`);
      // Where the user sees it.
      const seen = await windowInfo(widget.bed, xid);
      assert.deepEqual({ x: seen.x, y: seen.y, width: seen.width, height: seen.height }, { ...at, width, height });
      await keepScreenshot(widget.bed, `win-placed-${asked ? asked.join('-') : 'default'}`);
    });
  }

  const lastEvent = async (what) => (await widget.control.events(what)).at(-1);

  // The program waits this long for the page's first drawing before it shows the window anyway.
  const firstDrawWait = 5000;

  // Starts with the stand-in holding the page's navigation until the test completes it; the
  // window exists (unmapped) by the time the page is asked for.
  async function startHeld() {
    widget.control?.close();
    await widget.program?.stop();
    ({ child: widget.program, control: widget.control } = await startProgram(widget.prefix, { env: { TZ_STANDIN_HOLD_NAVIGATION: '1' } }));
    await waitUntil(async () => (await widget.control.events('navigate')).length > 0, { timeout: 30000, what: 'the page to be asked for' });
    const [xid] = await waitUntil(async () => {
      const ids = await findWindows(widget.bed, windowTitle);
      return ids.length ? ids : null;
    }, { what: 'the window to exist' });
    return xid;
  }
  const firstShown = async () => (await widget.control.events('visible')).find((e) => e.value === true);

  test('the window is shown once the page\'s first navigation has completed, not before', async () => {
    const xid = await startHeld();
    const [environment] = await widget.control.events('environment');
    const early = await firstShown();
    assert.ok(!early || early.at - environment.at >= firstDrawWait / 2, 'not shown while the page is still loading');
    await widget.control.send({ op: 'complete_navigation' });
    await waitUntil(async () => (await windowInfo(widget.bed, xid)).mapState === 'IsViewable', { what: 'the window to show' });
    const [completed] = await widget.control.events('navigation_completed');
    const shown = await firstShown();
    // On a machine so busy that the wait ran out first, the window came at the wait's end.
    assert.ok(shown.at >= completed.at || shown.at - environment.at >= firstDrawWait / 2,
      `shown at ${shown.at}, completed at ${completed.at}, the runtime started at ${environment.at}`);
    await keepScreenshot(widget.bed, 'win-shown-when-drawn');
  });

  test('a page that never completes its navigation gets the window shown after a few seconds', async () => {
    const xid = await startHeld();
    const [environment] = await widget.control.events('environment');
    await waitUntil(async () => (await windowInfo(widget.bed, xid)).mapState === 'IsViewable', { timeout: 30000, what: 'the window to show' });
    assert.deepEqual(await widget.control.events('navigation_completed'), []);
    const shown = await firstShown();
    // The wait starts just before the runtime is asked for the web view.
    assert.ok(shown.at - environment.at >= firstDrawWait / 2, `shown ${shown.at - environment.at} ms after the runtime started`);
  });

  test('the web view is told it is not seen while the window is hidden or minimized, and seen again', async () => {
    const { page, xid } = await start();
    await waitUntil(async () => (await lastEvent('visible'))?.value === true, { what: 'the web view to be visible at start' });
    // [request, whether the web view is seen after it, the window's state on the X side]
    const steps = [
      ['window.hide', false, 'IsUnMapped'],
      ['window.show', true, 'IsViewable'],
      ['window.minimize', false, null],
      ['window.show', true, 'IsViewable'],  // restores the minimized window
    ];
    for (const [cmd, seen, mapState] of steps) {
      await page.invoke(cmd, { label: 'main' });
      await waitUntil(async () => (await lastEvent('visible'))?.value === seen, { what: `IsVisible ${seen} after ${cmd}` });
      if (mapState) await waitUntil(async () => (await windowInfo(widget.bed, xid)).mapState === mapState, { what: mapState });
    }
    assert.equal(await page.invoke('window.is_minimized', { label: 'main' }), false);
  });

  // The page's drag (window.start_dragging while the button is held) against each screen edge,
  // and the pointer taken well past it: the window moves, keeps its size, and stays resizable
  // and un-maximized; the page's double click still maximizes it and restores it.
  test('a drag against each screen edge moves the window and keeps its size', async () => {
    const { page, xid } = await start();
    const { size: screen } = await page.invoke('window.current_monitor', { label: 'main' });
    const edges = [
      ['top', (w) => [w.x + w.width / 2, -40]],
      ['left', (w) => [-40, w.y + w.height / 2]],
      ['right', () => [screen.width + 40, 300]],
      ['bottom', () => [500, screen.height + 40]],
    ];
    for (const [edge, past] of edges) {
      await widget.bed.run('xdotool', ['windowmove', '--sync', String(xid), '300', '250']);
      await waitUntil(async () => {
        const at = await page.invoke('window.outer_position', { label: 'main' });
        return at.x === 300 && at.y === 250;
      }, { what: 'the window back in the middle' });
      const before = await page.invoke('window.outer_position', { label: 'main' });
      await press(widget.bed, before.x + 175, before.y + 90);
      // The page asks on its own mousedown, so after the press has reached the window: here the
      // press comes from outside, so the drag is asked for until the window has seen it.
      await waitUntil(() => page.invoke('window.start_dragging', { label: 'main' }).then(() => true, (error) => {
        if (/no pointer button is held/.test(error.message)) return false;
        throw error;
      }), { what: 'the press to reach the window' });
      const [x, y] = past({ ...before, width, height });
      for (let i = 1; i <= 8; i++) {
        await sleep(40);  // paces the pointer like a hand, not a wait for a result
        await pointerTo(widget.bed, Math.round(before.x + 175 + ((x - before.x - 175) * i) / 8), Math.round(before.y + 90 + ((y - before.y - 90) * i) / 8));
      }
      await release(widget.bed);
      const moved = await waitUntil(async () => {
        const at = await page.invoke('window.outer_position', { label: 'main' });
        return at.x !== before.x || at.y !== before.y ? at : null;
      }, { what: `the window to move towards the ${edge} edge` });
      assert.deepEqual(await page.invoke('window.outer_size', { label: 'main' }), { width, height }, `the size after a drag to the ${edge} edge`);
      assert.equal(await page.invoke('window.is_maximized', { label: 'main' }), false, edge);
      assert.equal(await page.invoke('window.is_resizable', { label: 'main' }), true, `still resizable after the ${edge} drag`);
      const seen = await windowInfo(widget.bed, xid);
      assert.deepEqual([seen.width, seen.height], [width, height], `the X window after the ${edge} drag at ${JSON.stringify(moved)}`);
    }
    await page.invoke('window.toggle_maximize', { label: 'main' });
    // Maximized as the window manager shows it too: a restore asked for before its answer to the
    // maximize arrived would be undone by that answer.
    await waitUntil(async () => await page.invoke('window.is_maximized', { label: 'main' }) &&
      (await windowInfo(widget.bed, xid)).width > width, { what: 'maximized on request' });
    await page.invoke('window.toggle_maximize', { label: 'main' });
    let seen;
    await waitUntil(async () => {
      seen = { maximized: await page.invoke('window.is_maximized', { label: 'main' }),
        size: await page.invoke('window.outer_size', { label: 'main' }), x: await windowInfo(widget.bed, xid) };
      return !seen.maximized && seen.size.width === width && seen.size.height === height;
    }, { what: 'restored to its size on request' }).catch((error) => {
      error.message += ` (last seen: ${JSON.stringify(seen)})`;
      throw error;
    });
  });

  test('moving the window tells the web view where it went', async () => {
    const { page, xid } = await start();
    const before = (await widget.control.events('parent_moved')).length;
    await widget.bed.run('xdotool', ['windowmove', '--sync', String(xid), '120', '140']);
    await waitUntil(async () => {
      const at = await page.invoke('window.outer_position', { label: 'main' });
      return at.x === 120 && at.y === 140;
    }, { what: 'the window to arrive' });
    await waitUntil(async () => (await widget.control.events('parent_moved')).length > before,
      { what: 'NotifyParentWindowPositionChanged after the move' });
  });

  test('activating the window moves the keyboard focus into the page', async () => {
    const { page, xid } = await start();
    await page.invoke('window.minimize', { label: 'main' });
    await waitUntil(async () => (await lastEvent('visible'))?.value === false, { what: 'the window to be minimized' });
    const before = (await widget.control.events('focus')).length;
    await widget.bed.run('xdotool', ['windowactivate', String(xid)], { allowFailure: true });
    await waitUntil(async () => (await widget.control.events('focus')).length > before, { what: 'MoveFocus on activation' });
    assert.deepEqual((await widget.control.events('focus')).slice(before).map((e) => e.reason), [0], 'once, PROGRAMMATIC');
  });
});

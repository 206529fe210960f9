// The clock page as the user sees it: zones and ticking time, the title bar that fades in
// under the pointer, its buttons, moving the widget by its background, and the footer link.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  assertShowsNow, clickTitleButton, computed, dragInPage, expectedReading, hover, leave, localZoneKey, row, titleBarLook,
  waitForPaint,
} from './lib/clock_page.mjs';
import { sleep, waitUntil } from './lib/processes.mjs';
import { windowTitle } from './lib/program.mjs';
import { installStandinBrowser } from './lib/standin_browser.mjs';
import { drivenWidget } from './lib/widget.mjs';
import { findWindows, keepScreenshot, netWmState, pointerTo, wmState } from './lib/x11.mjs';

describe('the clock page, local zone Asia/Tokyo, empty storage', () => {
  let browser;
  const widget = drivenWidget({ env: { TZ: 'Asia/Tokyo' }, prepare: (bed) => { browser = installStandinBrowser(bed); } });

  test('LOCAL shows the system zone, stored at once; WORKING shows Europe/Berlin; both tell the time', async () => {
    const local = await row(widget.program, 'LOCAL');
    assert.equal(await widget.program.localStorageGet(localZoneKey), 'Asia/Tokyo');
    assert.equal(local.zone, '(Asia/Tokyo)');
    assertShowsNow(local, 'Asia/Tokyo');
    const working = await row(widget.program, 'WORKING');
    assert.equal(working.zone, '(Europe/Berlin)');
    assertShowsNow(working, 'Europe/Berlin');
    await waitForPaint(widget.program);
    await keepScreenshot(widget.bed, 'clock-tokyo');
  });

  test('the seconds tick, and both rows show the same instant', async () => {
    const first = (await row(widget.program, 'LOCAL')).time;
    await waitUntil(async () => (await row(widget.program, 'LOCAL')).time !== first, { timeout: 2000, interval: 100, what: 'the next second' });
    for (let i = 0; i < 3; i++) {
      const [local, working] = await widget.program.execute(`
        return [...document.querySelectorAll('.clock-display .clock-row .time')].map((e) => e.textContent);
      `);
      // whole-hour zones: minutes and seconds agree when both come from one instant
      assert.equal(local.slice(3), working.slice(3));
      await sleep(400);
    }
  });

  test('the title and buttons show only while the pointer is over the widget', async () => {
    await leave(widget.program);
    const shown = async () => ({
      title: await computed(widget.program, '.titlebar .title', 'opacity'),
      controls: await computed(widget.program, '.titlebar .controls', 'opacity'),
      clicks: await computed(widget.program, '.titlebar .controls', 'pointer-events'),
    });
    await waitUntil(async () => (await shown()).title === '0', { what: 'the title to fade out' });
    assert.deepEqual(await shown(), { title: '0', controls: '0', clicks: 'none' });
    assert.equal(await widget.program.textOf('.titlebar .title'), 'Tzolvan Clock');

    await hover(widget.program);
    await waitUntil(async () => (await shown()).title === '1', { what: 'the title to fade in' });
    assert.deepEqual(await shown(), { title: '1', controls: '1', clicks: 'auto' });

    await leave(widget.program);
    await waitUntil(async () => (await shown()).controls === '0', { what: 'the controls to fade out' });
    assert.deepEqual(await shown(), { title: '0', controls: '0', clicks: 'none' });
  });

  // What the screen shows once the pointer has left the window, by where it left from: the
  // bar's plain fill, nothing of the title or the buttons (not even a lit close button).
  const leaveFrom = [
    { where: 'the clock', selector: '.clock-display', fy: 0.6 },
    { where: 'the close button, lit red', selector: '.titlebar .close', red: true },
    { where: 'the settings button', selector: '.titlebar .settings' },
    { where: 'the title text', selector: '.titlebar .title' },
    { where: 'the buttons, passed over quickly', selector: '.titlebar .minimize', quick: true },
  ];
  for (const { where, selector, fy = 0.5, red, quick } of leaveFrom) {
    test(`after the pointer leaves from ${where}, the title bar shows only its fill`, async () => {
      await hover(widget.program);
      const point = await widget.program.screenPoint(selector, 0.5, fy);
      await pointerTo(widget.bed, point.x, point.y);
      if (!quick) {
        await waitUntil(async () => {
          const look = await titleBarLook(widget.program);
          return look.marked > 100 && (!red || look.red > 100);
        }, { what: 'the title and buttons to be drawn' });
        await keepScreenshot(widget.bed, `titlebar-over-${selector.split(' ').pop().slice(1)}`);
      }
      await leave(widget.program);
      let look;
      await waitUntil(async () => (look = await titleBarLook(widget.program)).marked === 0,
        { timeout: 4000, interval: 200, what: 'the title bar to show only its fill' })
        .catch((error) => assert.fail(`${error.message}: ${JSON.stringify(look)}`));
      await keepScreenshot(widget.bed, `titlebar-left-${selector.split(' ').pop().slice(1)}`);
      // and it stays so: a late redraw would bring stale controls back
      await sleep(500);
      assert.deepEqual(await titleBarLook(widget.program), { marked: 0, red: 0 });
    });
  }

  // Where a left-button drag starts (a point in the page), whether it moves the widget, and
  // what text it selects.
  const dragStarts = [
    { where: 'the gap between the rows', moves: true, point: `
      const [first, second] = document.querySelectorAll('.clock-display .clock-row');
      const a = first.getBoundingClientRect(), b = second.getBoundingClientRect();
      return { x: a.left + a.width / 2, y: (a.bottom + b.top) / 2 };` },
    { where: 'the title text', moves: true, point: `
      const r = document.querySelector('.titlebar .title').getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };` },
    { where: 'the controls strip between two buttons', moves: false, point: `
      const a = document.querySelector('.titlebar .settings').getBoundingClientRect();
      const b = document.querySelector('.titlebar .minimize').getBoundingClientRect();
      return { x: (a.right + b.left) / 2, y: a.top + a.height / 2 };` },
    { where: 'the time text', moves: false, selects: /\d\d:\d/, point: `
      const r = document.querySelector('.clock-row .time').getBoundingClientRect();
      return { x: r.left + 4, y: r.top + r.height / 2 };` },
  ];
  for (const { where, moves, selects, point } of dragStarts) {
    test(`a drag from ${where} ${moves ? 'moves' : 'does not move'} the widget`, async () => {
      await hover(widget.program);
      // the next tick rewrites the time text and so drops a selection inside it: keep the
      // longest selection seen during the drag
      await widget.program.execute(`
        getSelection().removeAllRanges();
        window.__e2eSelected = '';
        if (!window.__e2eWatching) {
          window.__e2eWatching = true;
          document.addEventListener('selectionchange', () => {
            const text = getSelection().toString();
            if (text.length > window.__e2eSelected.length) window.__e2eSelected = text;
          });
        }
      `);
      const at = await widget.program.execute(point);
      const start = await widget.program.windowInfo();
      await dragInPage(widget.program, Math.round(start.x + at.x), Math.round(start.y + at.y), { moves });
      const end = await widget.program.windowInfo();
      if (moves) {
        assert.ok(end.x - start.x > 36 && end.y - start.y > 20, `moved: ${start.x},${start.y} -> ${end.x},${end.y}`);
      } else {
        assert.deepEqual([end.x, end.y], [start.x, start.y], 'the widget stays put');
      }
      if (selects) assert.match(await widget.program.execute('return window.__e2eSelected'), selects, 'the text was selected');
      await widget.program.execute('getSelection().removeAllRanges()');
    });
  }

  test('the footer link opens in the browser and the widget stays on its page', async () => {
    const seen = browser.opened().length;
    const href = await widget.program.execute("return document.querySelector('.footer .footer-link').href");
    const page = await widget.program.execute('return location.href');
    assert.match(href, /^https:\/\//);
    await (await widget.program.session.find('.footer .footer-link')).click();
    await waitUntil(() => browser.opened().length > seen, { what: 'the stand-in browser to get the link' });
    assert.deepEqual(browser.opened().slice(seen), [href]);
    assert.equal(await widget.program.execute('return location.href'), page);
    assert.ok((await row(widget.program, 'LOCAL')).time);
  });

  // Hidden in the tray or minimized, nothing is drawn: the clock rests, and shows the present
  // second as soon as it is back.
  const away = [
    ['hidden', () => widget.program.invoke('window.hide', { label: 'main' }), () => widget.program.invoke('window.show', { label: 'main' })],
    ['minimized', () => widget.program.invoke('window.minimize', { label: 'main' }),
      () => widget.bed.run('wmctrl', ['-i', '-a', `0x${widget.program.xid.toString(16)}`])],
  ];
  for (const [state, leave, comeBack] of away) {
    test(`${state}, the clock does not tick; back, it shows the present second`, async () => {
      await leave();
      await waitUntil(() => widget.program.execute('return document.hidden'), { what: 'the page to be hidden' });
      const before = (await row(widget.program, 'LOCAL')).time;
      await sleep(2500);
      assert.equal((await row(widget.program, 'LOCAL')).time, before, 'no tick while away');

      await comeBack();
      await waitUntil(async () => !(await widget.program.execute('return document.hidden')), { what: 'the page to be shown' });
      const local = await row(widget.program, 'LOCAL');
      const now = Date.now();
      const recent = [0, 1].map((back) => expectedReading(new Date(now - back * 1000), 'Asia/Tokyo').time);
      assert.ok(recent.includes(local.time), `shows ${local.time}, the last second was ${recent[0]}`);
    });
  }

  // minimize and close last: they take the window away from the driver's view
  test('the minimize button iconifies the window', async () => {
    await clickTitleButton(widget.program, 'minimize');
    await waitUntil(async () => (await netWmState(widget.bed, widget.program.xid)).includes('_NET_WM_STATE_HIDDEN'),
      { what: '_NET_WM_STATE_HIDDEN' });
    assert.equal(await wmState(widget.bed, widget.program.xid), 'Iconic');
    assert.ok(widget.program.alive());
    // back for the next test, as a task bar would
    await widget.bed.run('wmctrl', ['-i', '-a', `0x${widget.program.xid.toString(16)}`]);
    await waitUntil(async () => (await widget.program.windowInfo()).mapState === 'IsViewable', { what: 'the window to come back' });
  });

  test('the close button hides the window and the program runs on', async () => {
    await clickTitleButton(widget.program, 'close');
    await waitUntil(async () => (await widget.program.windowInfo()).mapState === 'IsUnMapped', { what: 'the window to hide' });
    assert.deepEqual(await findWindows(widget.bed, windowTitle, { pid: widget.program.pid, onlyVisible: true }), []);
    await sleep(500);
    assert.ok(widget.program.alive());
  });
});

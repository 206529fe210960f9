// The frameless window's resize borders, pressed and dragged with the real pointer, and the
// one origin the window ever shows: scripts and clicks in the page cannot take it elsewhere
// or open a second window, and nothing is fetched for such an attempt.
import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, describe, test } from 'node:test';

import { row, waitForClock } from './lib/clock_page.mjs';
import { sleep, waitUntil } from './lib/processes.mjs';
import { pageOrigin, windowTitle } from './lib/program.mjs';
import { drivenWidget } from './lib/widget.mjs';
import { click, drag, findWindows, pointerTo } from './lib/x11.mjs';

const pageUrl = `${pageOrigin}/`;
// a corner of the screen the window never reaches
const away = { x: 1015, y: 10 };

// A web server on the loopback interface that only records the paths asked of it.
async function startRecorder() {
  const paths = [];
  const server = http.createServer((request, response) => {
    paths.push(request.url);
    response.end('<title>elsewhere</title>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}`, paths, close: () => new Promise((resolve) => server.close(resolve)) };
}

describe('the frameless window', () => {
  const widget = drivenWidget();

  describe('resize borders, with the real pointer', () => {
    const start = { x: 300, y: 250, width: 350, height: 180 };
    // The same place and size before every drag; the pointer off the window.
    async function putBack() {
      await pointerTo(widget.bed, away.x, away.y);
      const id = String(widget.program.xid);
      await widget.bed.run('xdotool', ['windowsize', id, start.width, start.height].map(String));
      await widget.bed.run('xdotool', ['windowmove', id, start.x, start.y].map(String));
      await waitUntil(async () => {
        const { x, y, width, height } = await widget.program.windowInfo();
        return x === start.x && y === start.y && width === start.width && height === start.height;
      }, { what: 'the window to be back at its start' });
    }

    // Where the press lands (in the window), how the pointer travels (6 steps of dx, dy),
    // and what that does to the window: its new box relative to the old one.
    const steps = 6;
    const cases = [
      { where: '2 px inside the right edge', at: (w) => [w.width - 2, w.height / 2], dx: 12, dy: 7, grows: [72, 0], moves: [0, 0] },
      { where: '2 px inside the bottom edge', at: (w) => [w.width / 2, w.height - 2], dx: 12, dy: 7, grows: [0, 42], moves: [0, 0] },
      { where: 'the bottom-right corner', at: (w) => [w.width - 2, w.height - 2], dx: 12, dy: 7, grows: [72, 42], moves: [0, 0] },
      { where: '1 px inside the left edge', at: (w) => [1, w.height / 2], dx: -12, dy: 7, grows: [72, 0], moves: [-72, 0] },
      { where: '12 px inside the right edge, past the border', at: (w) => [w.width - 12, w.height / 2], dx: 12, dy: 7, grows: [0, 0], moves: [72, 42] },
      // at: none, the gap between the two rows
      { where: "the clock display's empty middle", dx: 12, dy: 7, grows: [0, 0], moves: [72, 42] },
    ];
    for (const { where, at, dx, dy, grows, moves } of cases) {
      const what = grows.some(Boolean) ? 'resizes' : 'moves';
      test(`a left-button drag from ${where} ${what} the window`, async () => {
        await putBack();
        const before = await widget.program.windowInfo();
        const [x, y] = at ? at(before) : await widget.program.execute(`
          const [first, second] = document.querySelectorAll('.clock-display .clock-row');
          const a = first.getBoundingClientRect(), b = second.getBoundingClientRect();
          return [a.left + a.width / 2, (a.bottom + b.top) / 2];`);
        const followed = async () => {
          const info = await widget.program.windowInfo();
          return info.width === before.width + grows[0] && info.height === before.height + grows[1]
            && info.x === before.x + moves[0] && info.y === before.y + moves[1] ? info : null;
        };
        await drag(widget.bed, Math.round(before.x + x), Math.round(before.y + y), { steps, dx, dy, followed })
          .catch(async (error) => assert.fail(`${error.message}: the window is at ${JSON.stringify(await widget.program.windowInfo())}`));
        const afterwards = await waitUntil(followed, { timeout: 3000, what: 'the window to stay where the pointer left it' });
        assert.equal(afterwards.mapState, 'IsViewable');
      });
    }

    test('the page fills the resized window', async () => {
      await putBack();
      const before = await widget.program.windowInfo();
      await drag(widget.bed, before.x + before.width - 2, before.y + before.height - 2, { steps, dx: 12, dy: 7,
        followed: async () => {
          const { width, height } = await widget.program.windowInfo();
          return width === before.width + 72 && height === before.height + 42;
        } });
      await waitUntil(async () => {
        const inner = await widget.program.execute('return [innerWidth, innerHeight]');
        return inner[0] === before.width + 72 && inner[1] === before.height + 42;
      }, { what: 'the page to take the new size' });
      await putBack();
    });
  });

  describe('navigation away from the page', () => {
    let recorder;
    before(async () => {
      recorder = await startRecorder();
    });
    after(async () => {
      await widget.program?.execute("document.getElementById('e2e-attempt')?.remove()").catch(() => {});
      await recorder?.close();
    });

    // What the checks below look for does show when it happens: a navigation within the
    // origin replaces the document, and a request reaches the recorder.
    test('the checks see a navigation within the origin and a request to the recorder', async () => {
      await widget.program.execute('window.__e2ePage = "before"');
      await widget.program.execute('location.href = "/?reloaded"');
      await waitUntil(() => widget.program.execute('return location.search === "?reloaded" && window.__e2ePage === undefined'),
        { what: 'the navigation within the origin' });
      // the page's own policy lets no request of the page leave its origin: the recorder is
      // asked from here
      await fetch(`${recorder.url}/fetched`).then((response) => response.text());
      await waitUntil(() => recorder.paths.includes('/fetched'), { what: 'the request to reach the recorder' });
      recorder.paths.length = 0;
      await widget.program.execute('location.href = "/"');
      await waitUntil(() => widget.program.execute('return location.search === "" && document.readyState === "complete"'),
        { what: 'the page to load again' });
      await waitForClock(widget.program);
    });

    const attempts = [
      { what: 'location.href set to https://example.com/', script: () => 'location.href = "https://example.com/"' },
      { what: 'location.href set to a web server', script: (server) => `location.href = "${server}/navigated"` },
      { what: 'location.replace with a local file', script: () => 'location.replace("file:///etc/hostname")' },
      { what: 'window.open of a web server', script: (server) => `window.open("${server}/opened")` },
      { what: 'window.open of https://example.com/ in a named window', script: () => 'window.open("https://example.com/", "other")' },
    ];
    // A button that runs window.__e2eAttempt on a real click, as a user's gesture would, and
    // counts the clicks that reach it; its middle on the screen.
    async function attemptButton() {
      await widget.program.execute(`
        if (document.getElementById('e2e-attempt')) return;
        const button = document.createElement('button');
        button.id = 'e2e-attempt';
        button.textContent = 'attempt';
        button.style.cssText = 'position:fixed;left:100px;top:70px;width:150px;height:50px;z-index:2147483647';
        window.__e2eClicks = 0;
        button.addEventListener('click', () => {
          window.__e2eClicks += 1;
          window.__e2eAttempt();
        });
        document.body.append(button);
      `);
      return widget.program.screenPoint('#e2e-attempt');
    }

    const triggers = [
      { how: 'from a script', run: (script) => widget.program.execute(script) },
      { how: 'from a real click', run: async (script) => {
        await widget.program.execute(`window.__e2eAttempt = () => { ${script} }`);
        const point = await attemptButton();
        const clicks = await widget.program.execute('return window.__e2eClicks');
        await click(widget.bed, point.x, point.y);
        await pointerTo(widget.bed, away.x, away.y);
        await waitUntil(async () => (await widget.program.execute('return window.__e2eClicks')) === clicks + 1,
          { what: 'the click to reach the button' });
      } },
    ];
    for (const { what, script } of attempts) {
      for (const { how, run } of triggers) {
        test(`${what}, ${how}, leaves the window on its page and fetches nothing`, async () => {
          await widget.program.execute('window.__e2ePage = arguments[0]', [`${what} ${how}`]);
          await run(script(recorder.url));
          // a refused navigation has no event to wait for: give an accepted one time to show
          await sleep(800);
          assert.deepEqual(await widget.program.execute('return [location.href, window.__e2ePage]'), [pageUrl, `${what} ${how}`]);
          assert.match((await row(widget.program, 'LOCAL')).time, /^\d\d:\d\d:\d\d$/, 'the clock is still there');
          assert.deepEqual(recorder.paths, [], 'nothing was fetched');
          assert.equal((await widget.program.session.command('GET', '/window/handles')).length, 1, 'one web view');
          assert.deepEqual(await findWindows(widget.bed, windowTitle, { pid: widget.program.pid, onlyVisible: true }), [widget.program.xid]);
        });
      }
    }
  });
});

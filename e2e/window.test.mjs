// The window the host opens, the page it serves from the bundle inside the executable, and
// how the process starts, hides and fails to start.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { startBed } from './lib/bed.mjs';
import { backgroundProbe, computed, defaultBackground, waitForClock, waitForPaint } from './lib/clock_page.mjs';
import { isListening } from './lib/net_probe.mjs';
import { sleep, waitUntil } from './lib/processes.mjs';
import { programPath, startPlain, windowTitle } from './lib/program.mjs';
import { freePort } from './lib/webdriver.mjs';
import { drivenWidget } from './lib/widget.mjs';
import { activeWindow, findWindows, isAbove, keepScreenshot, key, pixelsClose, property, requestClose, screenPixel, wmState } from './lib/x11.mjs';

const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// Fetches a path from inside the page, as the web view's own loads see it.
function fetchFromPage(program, path) {
  return program.session.executeAsync(`
    const [path, done] = arguments;
    fetch(path).then(async (response) => {
      const bytes = new Uint8Array(await response.arrayBuffer());
      done({
        status: response.status,
        type: response.headers.get('content-type'),
        allowOrigin: response.headers.get('access-control-allow-origin'),
        head: Array.from(bytes.subarray(0, 8)),
        text: new TextDecoder().decode(bytes),
      });
    }, (error) => done({ error: String(error) }));
  `, [path]);
}

function closeTo(actual, expected, tolerance, message) {
  assert.ok(pixelsClose(actual, expected, tolerance),
    `${message}: ${JSON.stringify(actual)} is not within ${tolerance} of ${JSON.stringify(expected)}`);
}

describe('the window and its page', () => {
  const widget = drivenWidget({ ready: null });

  test('a frameless 350 x 180 window with an alpha channel, kept above, named for the app', async () => {
    const info = await widget.program.windowInfo();
    assert.deepEqual([info.width, info.height], [350, 180]);
    assert.equal(info.depth, 32, 'a 32-bit visual, so the page can be see-through');
    assert.equal(info.mapState, 'IsViewable');
    assert.equal(await property(widget.bed, widget.program.xid, '_NET_WM_NAME'), `_NET_WM_NAME(UTF8_STRING) = "${windowTitle}"`);
    assert.match(await property(widget.bed, widget.program.xid, 'WM_CLASS'), /"tzolvan-clock"/);
    // undecorated: the Motif hints ask for no decorations and the window manager added none
    const motif = /= (.*)$/.exec(await property(widget.bed, widget.program.xid, '_MOTIF_WM_HINTS'))?.[1].split(', ').map(Number);
    assert.ok(motif && (motif[0] & 2) && motif[2] === 0, `no decorations in _MOTIF_WM_HINTS (${motif})`);
    assert.match(await property(widget.bed, widget.program.xid, '_NET_FRAME_EXTENTS'), /= 0, 0, 0, 0$/);
    await waitUntil(() => isAbove(widget.bed, widget.program.xid), { timeout: 5000, what: 'the window to be kept above' });
  });

  test('the desktop shows through the rounded corners and, dimmed, through the background', async () => {
    await waitForClock(widget.program);
    assert.equal(await computed(widget.program, '.app-container', 'background-color'), defaultBackground);
    await waitForPaint(widget.program);
    await keepScreenshot(widget.bed, 'window-default');
    const win = await widget.program.windowInfo();
    const { desktop, point } = await backgroundProbe(widget.program);
    closeTo(await screenPixel(widget.bed, win.x, win.y), desktop, 3, 'the top left corner pixel is the desktop');
    // 15, 15, 25 at 85 % over the desktop
    const background = await screenPixel(widget.bed, point.x, point.y);
    const blend = [15, 15, 25].map((c, i) => Math.round(0.85 * c + 0.15 * desktop[i]));
    closeTo(background, blend, 4, 'the widget background is translucent');
  });

  test('the page comes from the private scheme, and its files are served with their types', async () => {
    assert.deepEqual(await widget.program.execute('return [location.protocol, location.host, document.title]'),
      ['tzolvan:', 'localhost', windowTitle]);
    const [script, styleSheet] = await widget.program.execute(`
      const paths = [...document.querySelectorAll('link[rel=modulepreload], link[rel=stylesheet], script[src]')]
        .map((e) => new URL(e.href || e.src).pathname);
      return [paths.find((path) => path.endsWith('.js')) ?? null, paths.find((path) => path.endsWith('.css')) ?? null];
    `);
    assert.ok(script, 'the entry document names a script module');
    assert.ok(styleSheet, 'the entry document names a style sheet');

    const entry = await fetchFromPage(widget.program, '/');
    assert.equal(entry.status, 200);
    assert.equal(entry.type, 'text/html');
    assert.match(entry.text, /<title>Tzolvan Clock<\/title>/);
    const scriptBody = (await fetchFromPage(widget.program, script)).text;

    const cases = [
      { path: `${styleSheet}?x=1`, type: 'text/css', check: (r) => assert.match(r.text, /\.app-container/) },
      { path: '/settings', type: 'text/html', check: (r) => assert.equal(r.text, entry.text) },
      { path: '/favicon.png', type: 'image/png', check: (r) => assert.deepEqual(r.head, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]) },
      { path: '/index%2Ehtml', type: 'text/html', check: (r) => assert.equal(r.text, entry.text) },
      { path: script, type: 'text/javascript', check: (r) => assert.ok(r.text.length > 0) },
      { path: `${script}/`, type: 'text/javascript', check: (r) => assert.equal(r.text, scriptBody) },
    ];
    for (const { path, type, check } of cases) {
      const response = await fetchFromPage(widget.program, path);
      assert.equal(response.status, 200, path);
      assert.equal(response.type, type, path);
      assert.equal(response.allowOrigin, 'tzolvan://localhost', path);
      check(response);
    }
  });

  for (const [how, close] of [
    ['a close request from the window manager', (xid) => requestClose(widget.bed, xid)],
    ['Alt+F4', async (xid) => {
      // the keys go to the active window: a window shown again may not be active yet
      await widget.bed.run('xdotool', ['windowactivate', '--sync', String(xid)], { allowFailure: true });
      await waitUntil(async () => (await activeWindow(widget.bed)) === xid, { what: 'the window to be active' });
      await key(widget.bed, 'alt+F4');
    }],
  ]) {
    test(`${how} hides the window; the process and the page live on`, async () => {
      await widget.program.execute('window.__e2eMark = arguments[0]', [how]);
      await close(widget.program.xid);
      await waitUntil(async () => (await widget.program.windowInfo()).mapState === 'IsUnMapped', { what: 'the window to unmap' });
      assert.deepEqual(await findWindows(widget.bed, windowTitle, { pid: widget.program.pid, onlyVisible: true }), []);
      await sleep(300);
      assert.ok(widget.program.alive(), 'the program still runs');
      assert.deepEqual(await widget.program.invoke('window.is_visible', { label: 'main' }), { ok: true, value: false });

      assert.equal((await widget.program.invoke('window.show', { label: 'main' })).ok, true);
      await waitUntil(async () => (await widget.program.windowInfo()).mapState === 'IsViewable', { what: 'the window to map again' });
      assert.equal(await widget.program.execute('return window.__e2eMark'), how, 'the same page, not a reload');
    });
  }
});

describe('starting the program', () => {
  let bed;
  before(async () => {
    assert.ok(fs.existsSync(programPath), `${programPath} is not built`);
    bed = await startBed();
  });
  after(async () => {
    await bed?.stop();
  });

  test('with no display it reports the failure and ends with status 101', async () => {
    const env = bed.env();
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const program = await startPlain(bed, { replaceEnv: env, waitForWindowToShow: false });
    const status = await Promise.race([program.child.exit, sleep(20000).then(() => 'still running')]);
    assert.deepEqual(status, { code: 101, signal: null }, program.stderr());
    assert.match(program.stderr(), /error while running/);
    await program.stop();
  });

  test('with --minimized and unknown arguments it opens the same window, and opens no inspector port', async () => {
    const [inspector, inspectorHttp] = [await freePort(), await freePort()];
    const env = {
      WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}`,
      WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${inspectorHttp}`,
    };
    const program = await startPlain(bed, { args: ['--minimized', '--no-such-option'], env });
    try {
      const info = await program.windowInfo();
      assert.deepEqual([info.width, info.height, info.mapState], [350, 180, 'IsViewable']);
      assert.equal(await wmState(bed, program.xid), 'Normal');
      await waitUntil(() => isAbove(bed, program.xid), { timeout: 5000, what: 'the window to be kept above' });
      // the web process exists, so the web context (which would open the ports) does too
      await waitUntil(() => program.webProcess(), { what: "the program's web process" });
      await sleep(500);
      assert.equal(await isListening(inspector), false, 'no inspector server');
      assert.equal(await isListening(inspectorHttp), false, 'no inspector HTTP server');
    } finally {
      await program.stop();
    }
  });

  test('the port probe sees the inspector that a plain WebKit browser opens', { skip: !fs.existsSync(miniBrowser) }, async () => {
    const port = await freePort();
    const browser = bed.spawn('MiniBrowser', miniBrowser, ['about:blank'], { env: { WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}` } });
    try {
      await waitUntil(() => isListening(port), { what: "MiniBrowser's inspector port" });
    } finally {
      await browser.stop();
    }
  });
});

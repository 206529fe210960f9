// The Windows program under Wine with the stand-in web view runtime: start-up without a runtime,
// how the web view is set up, the asset bundle as served, the request channel and its refusals,
// start at login in the registry, navigation and new-window refusals, reloading after a process
// failure, and the window as the X server sees it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { sleep, waitUntil } from '../lib/processes.mjs';
import { isAbove, keepScreenshot, netWmState, property, requestClose, waitForWindow, windowInfo } from '../lib/x11.mjs';
import { channelCases, checkAnswer, checkDropLines, requestText } from '../lib/channel_cases.mjs';
import { wineWidget } from './lib/wine_widget.mjs';
import {
  clockChangePath, exePath, outWinDir, pageOrigin, runKey, standinPath, startProgram, windowTextsPath, windowsPath,
} from './lib/wine_host.mjs';

// The page build the Windows tree compressed into the program's bundle.
const pageBuild = path.join(outWinDir, 'page');
const windowTitle = 'Tzolvan Clock';
const startupFailure = /^error while running tzolvan-clock application: /;

// Our own lines on stderr; Wine may add its own.
const ownLines = (text) => text.split(/\r?\n/).filter((line) => line.startsWith('error while running') || line.startsWith('tzolvan-clock:'));

describe('the Windows program under Wine', () => {
  let key;
  const widget = wineWidget({ needs: [standinPath], trayer: false, runtime: false });

  test('without a web view runtime it exits with 101 and one line naming the missing runtime', async () => {
    const { status, stderr } = await widget.prefix.run([exePath], { allowFailure: true });
    assert.equal(status, 101);
    const lines = ownLines(stderr);
    assert.equal(lines.length, 1, JSON.stringify(stderr));
    assert.match(lines[0], startupFailure);
    assert.match(lines[0], /WebView2 Runtime is not installed/);
  });

  test('--help and --version print their text and exit with 0, even without a runtime; other arguments start as ever', async () => {
    const version = /^project\(tzolvan-clock VERSION (\S+)/m
      .exec(fs.readFileSync(new URL('../../CMakeLists.txt', import.meta.url), 'utf8'))[1];
    const cases = [
      [['--version'], new RegExp(`^Tzolvan Clock ${version.replaceAll('.', '\\.')}\r?\n$`)],
      [['--help'], /^Usage: tzolvan-clock \[--help \| --version\]\r?\n[^]*--version {2}print the version and exit\r?\n/],
    ];
    for (const [args, text] of cases) {
      const { status, stdout } = await widget.prefix.run([exePath, ...args], { allowFailure: true });
      assert.equal(status, 0, args.join(' '));
      assert.match(stdout, text, args.join(' '));
    }
    // the login entry's argument is no option: the program starts, and ends here for want of a runtime
    const { status } = await widget.prefix.run([exePath, '--minimized'], { allowFailure: true });
    assert.equal(status, 101);
  });

  test('with only a runtime too old for the interfaces it uses, it says so and names the version needed', async () => {
    await widget.prefix.registerRuntimeVersion('80.0.361.48');
    try {
      const { status, stderr } = await widget.prefix.run([exePath], { allowFailure: true });
      assert.equal(status, 101);
      const lines = ownLines(stderr);
      assert.equal(lines.length, 1, JSON.stringify(stderr));
      assert.match(lines[0], /WebView2 Runtime installed \(version 80\.0\.361\.48\) is too old: version 86\.0\.616\.0 or newer is needed/);
    } finally {
      await widget.prefix.removeStandinRuntime();
    }
  });

  test('started as by a double click (no console, no standard error) it also shows the reason in a message box, then exits with 101', async () => {
    // `start` opens the program as the shell does: no standard handles, no console to attach to.
    const started = widget.bed.spawn('start', 'wine', ['start', '/wait', windowsPath(exePath)], { env: widget.prefix.env() });
    try {
      // The X server sees the box first (cheap to ask); its texts are then read inside Wine.
      const box = await waitForWindow(widget.bed, windowTitle, { timeout: 60000 });
      const texts = await waitUntil(async () => {
        const { status, stdout } = await widget.prefix.run([windowTextsPath, windowTitle], { allowFailure: true });
        return status === 0 && stdout.split(/\r?\n/).filter(Boolean);
      }, { timeout: 30000, what: 'the message box\'s texts' });
      assert.ok(texts.some((text) => /^Tzolvan Clock could not start\. +The Microsoft Edge WebView2 Runtime is not installed .*https:\/\/developer\.microsoft\.com\/microsoft-edge\/webview2\/$/.test(text)),
        JSON.stringify(texts));
      await keepScreenshot(widget.bed, 'windows-no-runtime-box');
      assert.equal(started.exited, false, 'it waits until the message is read');
      await widget.bed.run('xdotool', ['windowactivate', '--sync', String(box), 'key', 'Return']);
      assert.deepEqual(await Promise.race([started.exit, sleep(30000).then(() => 'still running')]), { code: 101, signal: null });
    } finally {
      // A program left waiting on its box would hold the one-clock-per-session lock for the
      // tests that follow.
      if (!started.exited) await widget.prefix.stop();
    }
  });

  test('with the runtime registered it sets up the web view as a widget and loads the page', async () => {
    await widget.prefix.installStandinRuntime();
    ({ child: widget.program, control: widget.control } = await startProgram(widget.prefix));
    await waitUntil(async () => (await widget.control.events('navigate')).length > 0, { timeout: 30000, what: 'the first navigation' });
    const events = await widget.control.events();
    const first = (what) => events.find((e) => e.what === what);

    const environment = first('environment');
    assert.equal(environment.runtimeType, 0, 'the Evergreen runtime');
    assert.equal(environment.checkRunningInstance, true);
    assert.match(environment.userDataFolder, /^C:\\users\\[^\\]+\\AppData\\Local\\com\.tzolvan\.clock$/i);
    assert.equal(environment.targetCompatibleBrowserVersion, '86.0.616.0');

    assert.deepEqual(first('background'), { what: 'background', a: 0, r: 0, g: 0, b: 0 });
    const settings = Object.fromEntries(events.filter((e) => e.what === 'setting').map((e) => [e.name, e.value]));
    assert.deepEqual(
      { ...settings },
      {
        IsScriptEnabled: true, IsWebMessageEnabled: true, AreDevToolsEnabled: false,
        AreDefaultContextMenusEnabled: false, IsZoomControlEnabled: false, IsStatusBarEnabled: false,
        IsBuiltInErrorPageEnabled: false, AreBrowserAcceleratorKeysEnabled: false,
      });
    // See-through from the first frame: set while the web view is made, and only then, so that
    // the programs links start do not inherit it.
    assert.equal(environment.defaultBackgroundColor, '0', 'see-through before the first frame');
    assert.equal(first('controller').defaultBackgroundColor, '0', 'still set while the controller is made');
    assert.deepEqual(await widget.control.send({ op: 'environment_variable', name: 'WEBVIEW2_DEFAULT_BACKGROUND_COLOR' }), { value: null },
      'not left for the programs links start');
    assert.deepEqual(events.filter((e) => e.what === 'filter'),
      [{ what: 'filter', uri: `${pageOrigin}/*`, context: 0 }]);

    // Three document scripts, all bound to our origin, taken before the first navigation.
    const scripts = events.filter((e) => e.what === 'script').map((e) => e.source);
    assert.equal(scripts.length, 3);
    for (const script of scripts) assert.ok(script.startsWith(`if (window.location.origin === "${pageOrigin}")`), script.slice(0, 80));
    key = /const requestKey = "([0-9a-f]{32})"/.exec(scripts[0])?.[1];
    assert.ok(key, 'the bridge carries the key as 32 lowercase hex digits');
    assert.ok(scripts[2].includes('data-drag-region'));
    const navigations = events.filter((e) => e.what === 'navigate');
    assert.deepEqual(navigations.map((e) => e.uri), [`${pageOrigin}/`]);
    assert.ok(events.indexOf(navigations[0]) > events.lastIndexOf(events.filter((e) => e.what === 'script').at(-1)));
  });

  test('the asset bundle is served with the right status, content type and bytes', async () => {
    const indexHtml = fs.readFileSync(path.join(pageBuild, 'index.html'));
    const cases = [
      [`${pageOrigin}/`, 'text/html', indexHtml],
      [`${pageOrigin}/settings`, 'text/html', indexHtml],
      [`${pageOrigin}/index%2Ehtml`, 'text/html', indexHtml],
      [`${pageOrigin}/favicon.png`, 'image/png', fs.readFileSync(path.join(pageBuild, 'favicon.png'))],
    ];
    for (const [uri, type, bytes] of cases) {
      const answer = await widget.control.send({ op: 'request', uri });
      assert.equal(answer.handled, true, uri);
      assert.equal(answer.status, 200, uri);
      assert.equal(answer.headers['content-type'], type, uri);
      assert.equal(answer.headers['Access-Control-Allow-Origin'], pageOrigin, uri);
      assert.ok(Buffer.from(answer.body, 'base64').equals(bytes), `${uri}: the bytes of the file`);
    }
    // A hashed file of the build, with a query that does not change which file it is.
    const styleSheet = /href="(\/_app\/immutable\/assets\/[^"]+\.css)"/.exec(indexHtml.toString())[1];
    const style = await widget.control.send({ op: 'request', uri: `${pageOrigin}${styleSheet}?x=1` });
    assert.equal(style.headers['content-type'], 'text/css');
    assert.ok(Buffer.from(style.body, 'base64').equals(fs.readFileSync(path.join(pageBuild, styleSheet))));
    // Addresses outside the filter never reach the host.
    assert.equal((await widget.control.send({ op: 'request', uri: 'https://example.com/' })).handled, false);
  });

  const post = (message, source = `${pageOrigin}/`) => widget.control.send({ op: 'message', source, message });

  test('the channel conformance cases: answers by id, refusals, and no answer for a wrong key, origin or form', async () => {
    const logged = ownLines(widget.program.stderr).length;
    for (const testCase of channelCases) {
      const source = testCase.document === 'foreign' ? 'https://example.com/' : `${pageOrigin}/`;
      const { posted } = await post(requestText(testCase, key), source);
      assert.ok(posted.length <= 1, `${testCase.name}: one answer at most`);
      checkAnswer(testCase, posted[0] ?? null);
    }
    const dropped = channelCases.filter((c) => c.answer === null).length;
    await waitUntil(() => ownLines(widget.program.stderr).length >= logged + dropped, { what: 'a line for each dropped request' });
    checkDropLines(channelCases, ownLines(widget.program.stderr).slice(logged), [key]);
    const id = await waitForWindow(widget.bed, windowTitle);
    assert.equal((await windowInfo(widget.bed, id)).mapState, 'IsViewable', 'no case hid the window');
    assert.ok(await isAbove(widget.bed, id), 'no case changed its stacking');
  });

  // Windows tells top-level windows of a set clock and of a wake; the host answers the page's
  // waiting events.listen with the event, posted to the page later, like any answer.
  test('a set clock and a wake from sleep reach the listening page as clock.changed', async () => {
    const listen = (id) => post(JSON.stringify({ key, id, cmd: 'events.listen', args: {} }));
    const postedLater = async (id) => (await widget.control.events('post')).map((e) => JSON.parse(e.json)).filter((a) => a.id === id);
    for (const [id, tool, reason] of [[50, 'set', 'set'], [51, 'resume', 'resumed']]) {
      assert.deepEqual((await listen(id)).posted, [], 'a listen waits');
      await widget.prefix.run([clockChangePath, 'suspend'], { timeout: 30000 });  // going to sleep tells nothing
      await widget.prefix.run([clockChangePath, tool], { timeout: 30000 });
      const answers = await waitUntil(async () => {
        const found = await postedLater(id);
        return found.length ? found : null;
      }, { what: `the answer to listen ${id}` });
      assert.deepEqual(answers, [{ id, ok: true, value: { event: 'clock.changed', detail: { reason } } }]);
    }
  });

  test('WebView2 specifics: a look-alike host and a posted object get no answer', async () => {
    const request = JSON.stringify({ key, id: 40, cmd: 'window.hide', args: { label: 'main' } });
    const logged = ownLines(widget.program.stderr).length;
    assert.deepEqual((await post(request, 'http://tzolvan.localhost.example.com/')).posted, []);
    assert.deepEqual((await post({ key, id: 41, cmd: 'window.hide', args: { label: 'main' } })).posted, []);
    await waitUntil(() => ownLines(widget.program.stderr).length >= logged + 2, { what: 'a line for each' });
    const lines = ownLines(widget.program.stderr).slice(logged);
    assert.match(lines[0], /another origin/);
    assert.match(lines[1], /not text/);
  });

  test('start at login: enable writes the Run value, is_enabled follows, disable removes it', async () => {
    const ask = async (id, cmd) => (await post(JSON.stringify({ key, id, cmd, args: {} }))).posted[0];
    assert.deepEqual(await ask(10, 'autostart.is_enabled'), { id: 10, ok: true, value: false });
    assert.deepEqual(await ask(11, 'autostart.enable'), { id: 11, ok: true, value: null });
    const value = await widget.prefix.regQuery(runKey, 'tzolvan-clock');
    assert.match(value ?? '', /^"[A-Z]:\\.*\\tzolvan-clock\.exe" --minimized$/i);
    assert.deepEqual(await ask(12, 'autostart.is_enabled'), { id: 12, ok: true, value: true });
    assert.deepEqual(await ask(13, 'autostart.disable'), { id: 13, ok: true, value: null });
    assert.equal(await widget.prefix.regQuery(runKey, 'tzolvan-clock'), null);
    assert.deepEqual(await ask(14, 'autostart.is_enabled'), { id: 14, ok: true, value: false });
  });

  test('navigations away from the origin and new windows are refused', async () => {
    const cases = [
      [`${pageOrigin}/settings`, false],
      ['https://example.com/', true],
      ['http://tzolvan.localhost.example.com/', true],
      ['file:///C:/windows/win.ini', true],
      ['about:blank', true],
    ];
    for (const [uri, cancelled] of cases) {
      assert.equal((await widget.control.send({ op: 'navigate', uri })).cancelled, cancelled, uri);
      assert.equal((await widget.control.send({ op: 'navigate', uri, frame: true })).cancelled, cancelled, `frame ${uri}`);
    }
    for (const uri of ['https://example.com/', `${pageOrigin}/`]) {
      assert.deepEqual(await widget.control.send({ op: 'new_window', uri }), { handled: true, opensWindow: false }, uri);
    }
  });

  test('the page is reloaded after its process fails, with one log line; helper failures are left to the runtime', async () => {
    const reloads = async () => (await widget.control.events('reload')).length;
    const logged = ownLines(widget.program.stderr).length;
    await widget.control.send({ op: 'fail', kind: 6 });  // the GPU process: the runtime restarts it
    await widget.control.send({ op: 'fail', kind: 1 });  // the page's render process
    await waitUntil(async () => (await reloads()) === 1, { what: 'the page to be reloaded' });
    // the line was written before the reload; it may still be on its way through the pipe
    const lines = await waitUntil(() => {
      const written = ownLines(widget.program.stderr).slice(logged);
      return written.length > 0 && written;
    }, { what: 'the log line of the failure' });
    assert.equal(lines.length, 1, JSON.stringify(lines));
    assert.match(lines[0], /page process failed; loading the page again/);
    await sleep(500);
    assert.equal(await reloads(), 1, 'one reload for one failure');
  });

  test('a page reported unresponsive is left to finish at the first report and loaded again at the next', async () => {
    const reloads = async () => (await widget.control.events('reload')).length;
    const before = await reloads();
    const logged = ownLines(widget.program.stderr).length;
    await widget.control.send({ op: 'fail', kind: 2 });
    await waitUntil(() => ownLines(widget.program.stderr).length > logged, { what: 'the line about the hanging page' });
    assert.match(ownLines(widget.program.stderr)[logged], /page does not respond; waiting for it/);
    await sleep(500);
    assert.equal(await reloads(), before, 'no reload at the first report');
    await widget.control.send({ op: 'fail', kind: 2 });  // still hanging a few seconds on
    await waitUntil(async () => (await reloads()) === before + 1, { timeout: 30000, what: 'the page to be reloaded' });
  });

  test('the window: its title, 350 x 180, no frame, above other windows; Alt+F4 hides it', async () => {
    const id = await waitForWindow(widget.bed, windowTitle);
    const info = await windowInfo(widget.bed, id);
    assert.deepEqual([info.width, info.height], [350, 180]);
    assert.match(await property(widget.bed, id, '_NET_FRAME_EXTENTS'), /= 0, 0, 0, 0$/);
    await waitUntil(() => isAbove(widget.bed, id), { what: '_NET_WM_STATE_ABOVE' });
    await keepScreenshot(widget.bed, 'windows-host');

    const ask = async (n, cmd, args) => (await post(JSON.stringify({ key, id: n, cmd, args }))).posted[0];
    assert.deepEqual(await ask(20, 'window.title', { label: 'main' }), { id: 20, ok: true, value: windowTitle });
    assert.deepEqual(await ask(21, 'window.inner_size', { label: 'main' }), { id: 21, ok: true, value: { width: 350, height: 180 } });
    assert.deepEqual(await ask(22, 'window.set_always_on_top', { label: 'main', value: false }), { id: 22, ok: true, value: null });
    await waitUntil(async () => !(await isAbove(widget.bed, id)), { what: '_NET_WM_STATE_ABOVE to go' });
    assert.deepEqual(await ask(23, 'window.is_always_on_top', { label: 'main' }), { id: 23, ok: true, value: false });

    await requestClose(widget.bed, id);
    await waitUntil(async () => (await windowInfo(widget.bed, id)).mapState === 'IsUnMapped', { what: 'the window to hide' });
    assert.equal(widget.program.exited, false, 'the program runs on');
    assert.deepEqual(await ask(24, 'window.is_visible', { label: 'main' }), { id: 24, ok: true, value: false });
    assert.deepEqual(await ask(25, 'window.show', { label: 'main' }), { id: 25, ok: true, value: null });
    await waitUntil(async () => (await windowInfo(widget.bed, id)).mapState === 'IsViewable', { what: 'the window to come back' });
    assert.ok(!(await netWmState(widget.bed, id)).includes('_NET_WM_STATE_HIDDEN'));
  });

  test('a page given up on after repeated failures comes back on a second start', async () => {
    const reloads = async () => (await widget.control.events('reload')).length;
    const gaveUp = () => ownLines(widget.program.stderr).some((line) => /times in a row; not loading it again/.test(line));
    // Quick deaths in a row, each once the page was loaded again, until the program stops trying.
    while (!gaveUp()) {
      const before = await reloads();
      await widget.control.send({ op: 'fail', kind: 1 });
      await waitUntil(async () => gaveUp() || (await reloads()) > before, { timeout: 60000, what: 'a reload or the end of the tries' });
    }
    const given = await reloads();
    const { status, stderr } = await widget.prefix.run([exePath], { allowFailure: true, timeout: 60000 });
    assert.equal(status, 0, stderr);
    await waitUntil(async () => (await reloads()) === given + 1, { what: 'the page to be loaded again' });
  });

  test('after the browser process fails, the web view is made again only once that process has ended', async () => {
    const recorded = (await widget.control.events()).length;
    const logged = ownLines(widget.program.stderr).length;
    await widget.control.send({ op: 'fail', kind: 0 });
    await waitUntil(async () => (await widget.control.events()).slice(recorded).some((e) => e.what === 'navigate'),
      { timeout: 30000, what: 'the page loaded in a new web view' });
    const events = (await widget.control.events()).slice(recorded);
    const at = (what) => events.findIndex((e) => e.what === what);
    assert.ok(at('browser_exited') >= 0, JSON.stringify(events));
    assert.deepEqual([events[at('browser_exited')].failed, events[at('browser_exited')].handlers > 0], [true, true]);
    // The old web view closed first; the new environment only after the old browser had gone.
    assert.ok(at('close') < at('browser_exited'), JSON.stringify(events));
    assert.ok(at('browser_exited') < at('environment'), JSON.stringify(events));
    assert.ok(at('environment') < at('controller') && at('controller') < at('navigate'), JSON.stringify(events));
    const lines = ownLines(widget.program.stderr).slice(logged);
    assert.equal(lines.length, 1, JSON.stringify(lines));
    assert.match(lines[0], /browser process failed/);
  });
});

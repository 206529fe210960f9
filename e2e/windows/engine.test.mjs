// The Windows program under Wine with a real Chromium behind the stand-in runtime (its engine
// mode, lib/chromium_engine.mjs): the page the host serves renders and runs in the engine
// Windows users get, and is checked with the Linux tests' tables: the clock rows and their
// ticking, the settings panel, the picker, the channel's conformance cases sent from inside the
// page, a screenshot, a renderer crash, and the settings kept across a restart of Windows and
// across Quit.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startBed } from '../lib/bed.mjs';
import { channelCases, checkAnswer, checkDropLines, otherKeyThan, requestText } from '../lib/channel_cases.mjs';
import {
  assertShowsNow, checkPanelTabOrder, checkboxStates, chosenZones, computed, defaultCheckboxStates, defaultSettingTitles, localZoneKey, openSettings, pickZone,
  row, settingTitles, settingsKey, storedSettings, waitForClock,
} from '../lib/clock_page.mjs';
import { waitUntil } from '../lib/processes.mjs';
import { startTrayer } from '../lib/tray_hosts.mjs';
import { isAbove, waitForWindow, windowInfo } from '../lib/x11.mjs';
import { windowTitle } from '../lib/program.mjs';
import { ChromiumEngine, pageOrigin } from './lib/chromium_engine.mjs';
import { decodePng } from './lib/pe_resources.mjs';
import { WinePrefix, endSessionPath, exePath, startProgram } from './lib/wine_host.mjs';
import { WineTray } from './lib/wine_tray.mjs';

const ownLines = (text) => text.split(/\r?\n/).filter((line) => line.startsWith('tzolvan-clock:'));

describe('the Windows program with Chromium behind the stand-in runtime', () => {
  let bed;
  let trayer;
  let prefix;
  let engine;
  let program;
  let control;
  let page;
  let xid;

  const start = async () => {
    ({ child: program, control } = await startProgram(prefix, { env: engine.env() }));
    xid = await waitForWindow(bed, windowTitle, { timeout: 60000 });
    page = await engine.page(program);
    await waitForClock(page);
  };
  const stop = async () => {
    control?.close();
    await program?.stop();
    program = null;
  };

  // Chromium's local storage on disk (LevelDB; a text of Latin-1 characters is kept as such).
  const storedOnDisk = (text) => {
    const folder = path.join(engine.dataFolder ?? '', 'Default', 'Local Storage', 'leveldb');
    return fs.existsSync(folder) && fs.readdirSync(folder).some((name) => /\.(log|ldb)$/.test(name) &&
      fs.readFileSync(path.join(folder, name)).includes(text));
  };

  before(async () => {
    assert.ok(fs.existsSync(exePath), `${exePath} is not built`);
    bed = await startBed();
    trayer = await startTrayer(bed, { width: 64 });  // for Quit
    prefix = await new WinePrefix(bed).create();
    await prefix.installStandinRuntime();
    // A data folder of its own: the prefix may be shared with the other tests of the run.
    const users = path.join(prefix.dir, 'drive_c', 'users');
    for (const user of fs.readdirSync(users)) {
      fs.rmSync(path.join(users, user, 'AppData', 'Local', 'com.tzolvan.clock'), { recursive: true, force: true });
    }
    engine = await new ChromiumEngine(bed, prefix, { timeZone: 'Asia/Tokyo' }).listen();
    await start();
  });
  after(async () => {
    await stop();
    await engine?.stop();
    await prefix?.removeStandinRuntime();  // the prefix may be shared: as it was found
    await prefix?.stop();
    await bed?.stop();
  });

  test('the host\'s page runs in Chromium: LOCAL shows the system zone, WORKING Europe/Berlin, and the seconds tick', async () => {
    assert.equal(await page.execute('return location.href'), `${pageOrigin}/`);
    const local = await row(page, 'LOCAL');
    assert.equal(local.zone, '(Asia/Tokyo)');
    assertShowsNow(local, 'Asia/Tokyo');
    assert.equal(await page.localStorageGet(localZoneKey), 'Asia/Tokyo');
    const working = await row(page, 'WORKING');
    assert.equal(working.zone, '(Europe/Berlin)');
    assertShowsNow(working, 'Europe/Berlin');
    await waitUntil(async () => (await row(page, 'LOCAL')).time !== local.time, { timeout: 2500, interval: 100, what: 'the next second' });
    assertShowsNow(await row(page, 'WORKING'), 'Europe/Berlin');
  });

  test('a screenshot of the page: 350 x 180, see-through corners, the dark background and white digits', async () => {
    const png = await page.screenshot();
    if (process.env.TZ_E2E_SHOTS) {
      fs.mkdirSync(process.env.TZ_E2E_SHOTS, { recursive: true });
      fs.writeFileSync(path.join(process.env.TZ_E2E_SHOTS, 'windows-engine-page.png'), png);
    }
    const { width, height, rgba } = decodePng(png);
    assert.deepEqual([width, height], [350, 180], 'the page fills the window\'s client area');
    const pixel = (x, y) => [...rgba.subarray((y * width + x) * 4, (y * width + x) * 4 + 4)];
    assert.equal(pixel(0, 0)[3], 0, 'a rounded corner shows what lies under the window');
    // the display's padding, left of the rows: rgba(15, 15, 25, 0.85) drawn over nothing
    const [r, g, b, a] = pixel(3, height - 30);
    assert.ok(Math.abs(a - 217) <= 2 && Math.abs(r - 15) <= 2 && Math.abs(g - 15) <= 2 && Math.abs(b - 25) <= 2,
      `background ${[r, g, b, a]}`);
    let white = 0;
    for (let at = 0; at < rgba.length; at += 4) {
      if (rgba[at] > 230 && rgba[at + 1] > 230 && rgba[at + 2] > 230 && rgba[at + 3] === 255) white++;
    }
    assert.ok(white > 100, `the digits are drawn: ${white} white pixels`);
  });

  // As the Linux test sends them, through the transport the bridge uses (chrome.webview here);
  // cases from a document of another origin cannot be made (the host refuses to load one), the
  // recording mode's test sends those.
  test('the channel answers each conformance case sent from inside the page by its id, or not at all', async () => {
    const key = await page.executeAsync(`
      const done = arguments[0];
      const view = window.chrome.webview;
      const post = view.postMessage;
      let key;
      view.postMessage = function (text) {
        view.postMessage = post;
        key = JSON.parse(text).key;
        return post.call(this, text);
      };
      // answered before the cases go: its answer is not one of theirs
      window.__tzHost.invoke('app.name').then(() => done(key));
    `);
    assert.match(key, /^[0-9a-f]{32}$/);
    const cases = channelCases.filter((c) => (c.document ?? 'own') === 'own');
    const logged = ownLines(page.stderr()).length;
    // Answers arrive as message events; whatever has not answered after a second got none.
    const answers = await page.executeAsync(`
      const [texts, done] = arguments;
      const view = window.chrome.webview;
      const answers = [];
      const listen = (event) => answers.push(event.data);
      view.addEventListener('message', listen);
      for (const text of texts) view.postMessage(text);
      setTimeout(() => {
        view.removeEventListener('message', listen);
        done(answers);
      }, 1000);
    `, [cases.map((c) => requestText(c, key))]);
    const answered = cases.filter((c) => c.answer !== null && !c.waits);
    assert.equal(answers.length, answered.length, `one answer for each case that gets one: ${JSON.stringify(answers)}`);
    // by the id of the answer due: a case given as text has no request to read it from
    for (const c of cases) checkAnswer(c, c.answer === null ? null : answers.find((a) => a?.id === c.answer.id) ?? null);

    const dropped = cases.filter((c) => c.answer === null).length;
    await waitUntil(() => ownLines(page.stderr()).length >= logged + dropped, { what: 'a line for each dropped request' });
    checkDropLines(cases, ownLines(page.stderr()).slice(logged), [key, otherKeyThan(key)]);
    assert.equal((await windowInfo(bed, xid)).mapState, 'IsViewable', 'no case hid the window');
    assert.ok(await isAbove(bed, xid), 'no case changed its stacking');
    assert.deepEqual(await page.invoke('window.is_visible', { label: 'main' }), { ok: true, value: true });
  });

  test('the settings panel opens over the clock with the defaults, in Windows words, and stores nothing', async () => {
    await openSettings(page);
    assert.deepEqual(await settingTitles(page), defaultSettingTitles);
    assert.deepEqual(await checkboxStates(page), defaultCheckboxStates({ startAtLogin: 'Start with Windows' }));
    assert.equal(await page.localStorageGet(settingsKey), null);
  });

  // Chromium puts colour inputs in the Tab order itself: the panel's own step onto them (which
  // WebKit needs) must neither skip nor repeat a control here. The keys reach the page as the
  // runtime's window hands them on, through the engine's input.
  test('Tab reaches every control of the panel, both colour inputs among them, each with a visible ring; Shift+Tab goes back', async () => {
    await checkPanelTabOrder(page, (keys) => page.key(keys), {
      atEach: async ({ name }) => {
        if (name !== 'colour Text' || !process.env.TZ_E2E_SHOTS) return;
        fs.mkdirSync(process.env.TZ_E2E_SHOTS, { recursive: true });
        fs.writeFileSync(path.join(process.env.TZ_E2E_SHOTS, 'windows-engine-colour-ring.png'), await page.screenshot());
      },
    });
  });

  test('the Working Timezone picker finds Asia/Tokyo by "tok"; the row follows and the choice is stored', async () => {
    await pickZone(page, 'Working Timezone', 'tok', 'Asia/Tokyo');
    await waitUntil(async () => (await row(page, 'WORKING')).zone === '(Asia/Tokyo)', { timeout: 2000, what: 'the WORKING row to follow' });
    assert.equal((await storedSettings(page)).workTz, 'Asia/Tokyo');
    assert.equal((await chosenZones(page))[1], 'Asia/Tokyo');
    assert.equal(await page.execute("return document.querySelectorAll('.settings-panel .dropdown').length"), 0, 'the picker closed');
  });

  // Chromium writes local storage in its own time (a minute may pass between two writes): the
  // program must end in order, as it does when Windows restarts, for the last choice to stay.
  test('a restart of Windows (the session ends) ends the program in order, and the next start shows the choice', async () => {
    const { stdout } = await prefix.run([endSessionPath, 'close-app'], { timeout: 60000 });
    assert.equal(stdout.trim(), '1', 'the clock lets the session end');
    const status = await Promise.race([program.exit, waitUntil(() => false, { timeout: 30000, what: 'the program to end' })]);
    assert.deepEqual({ code: status.code, signal: status.signal }, { code: 0, signal: null });
    assert.ok(storedOnDisk('"workTz":"Asia/Tokyo"'), 'Chromium wrote the storage into the host\'s data folder');
    await stop();
    await start();
    assert.equal((await row(page, 'WORKING')).zone, '(Asia/Tokyo)');
  });

  test('a renderer crash reaches the host as ProcessFailed, and the host loads the page again', async () => {
    const logged = ownLines(page.stderr()).length;
    await page.execute('window.__e2eBeforeCrash = true');
    page.crashRenderer();
    // The whole line: standard error may be read while the host is still writing it.
    await waitUntil(() => ownLines(page.stderr()).length > logged + 1 || page.stderr().endsWith('\n') && ownLines(page.stderr()).length > logged,
      { timeout: 10000, what: 'the host to hear of the crash' });
    assert.match(ownLines(page.stderr()).slice(logged)[0], /the web view's page process failed; loading the page again/);
    await waitUntil(() => page.execute('return document.readyState === "complete" && !window.__e2eBeforeCrash').catch(() => false),
      { timeout: 20000, what: 'the page to be loaded again' });
    await waitForClock(page);
    assert.equal((await row(page, 'WORKING')).zone, '(Asia/Tokyo)');
  });

  // WebKitGTK tells the panel Back removed from under the pointer, not the widget, that the
  // pointer left (the Linux host says so itself); Chromium tells the widget.
  test('Back, then the pointer leaves the page: the title bar\'s buttons fade', async () => {
    const controls = () => computed(page, '.titlebar .controls', 'opacity');
    await openSettings(page);
    const back = await page.screenPoint('.back-btn');
    await page.click(back.x, back.y);
    await waitUntil(() => page.execute('return !document.querySelector(".settings-panel")'), { what: 'the panel to close' });
    assert.equal(await controls(), '1', 'the pointer is still over the page');
    await page.pointerTo(500, 90);  // right of the 350-pixel page
    await waitUntil(async () => (await controls()) === '0', { timeout: 5000, what: 'the buttons to fade' });
  });

  test('"Quit" right after a choice ends the program with 0, and the next start shows the choice', async () => {
    await openSettings(page);
    await pickZone(page, 'Working Timezone', 'syd', 'Australia/Sydney');
    await waitUntil(async () => (await row(page, 'WORKING')).zone === '(Australia/Sydney)', { timeout: 2000, what: 'the WORKING row to follow' });
    await new WineTray(bed, trayer, xid).choose('Quit');
    const status = await Promise.race([program.exit, waitUntil(() => false, { timeout: 30000, what: 'the program to end' })]);
    assert.deepEqual({ code: status.code, signal: status.signal }, { code: 0, signal: null });
    await stop();
    await start();
    assert.equal((await row(page, 'WORKING')).zone, '(Australia/Sydney)');
    assert.deepEqual(engine.problems, []);
  });
});

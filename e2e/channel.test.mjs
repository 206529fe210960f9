// The page-to-host request channel: what the host grants and refuses, the request key, the
// start-at-login entry, the link opener, and the drag-region script, each driven from the page
// and judged from outside (X properties, files, the stand-in browser).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { dragInPage } from './lib/clock_page.mjs';
import { channelCases, checkAnswer, checkDropLines, otherKeyThan, requestText } from './lib/channel_cases.mjs';
import { sleep, waitUntil } from './lib/processes.mjs';
import { automationPath } from './lib/program.mjs';
import { installStandinBrowser } from './lib/standin_browser.mjs';
import { drivenWidget } from './lib/widget.mjs';
import { click, isAbove, isMaximized, property } from './lib/x11.mjs';

describe('the request channel', () => {
  let browser;
  const widget = drivenWidget({ prepare: (bed) => { browser = installStandinBrowser(bed); }, ready: null });

  const windowSnapshot = async () => ({
    ...(await widget.program.windowInfo()),
    frame: await property(widget.bed, widget.program.xid, '_NET_FRAME_EXTENTS'),
    above: await isAbove(widget.bed, widget.program.xid),
  });

  test('operations outside the permission set are refused by name and change nothing', async () => {
    const before = await windowSnapshot();
    const refused = [
      ['window.close', { label: 'main' }],
      ['window.set_position', { label: 'main', value: { x: 120, y: 90 } }],
      ['window.set_decorations', { label: 'main', value: true }],
      ['window.destroy', { label: 'main' }],
      ['shell.execute', { program: 'sh' }],
    ];
    for (const [cmd, args] of refused) {
      assert.deepEqual(await widget.program.invoke(cmd, args),
        { ok: false, isError: true, message: `Command ${cmd} not allowed by ACL` }, cmd);
    }
    await sleep(300);
    assert.deepEqual(await windowSnapshot(), before);
    assert.ok(widget.program.alive());
  });

  test('a request the host cannot read still settles, with an error', async () => {
    for (const args of ['main', ['main'], 42]) {
      assert.deepEqual(await widget.program.invoke('window.hide', args),
        { ok: false, isError: true, message: 'window.hide: args must be an object' }, JSON.stringify(args));
    }
    // the lone surrogate is made in the page: the driver's own JSON would not carry it
    const lone = await widget.program.session.executeAsync(`
      const done = arguments[0];
      window.__tzHost.invoke('opener.open_url', { url: 'https://example.com/' + String.fromCharCode(0xd800) })
        .then(() => done('resolved'), (error) => done(error instanceof Error ? error.message : 'not an Error'));
    `);
    assert.equal(lone, "the request's text holds a lone surrogate or bytes that are not UTF-8");
    assert.equal((await widget.program.windowInfo()).mapState, 'IsViewable', 'the window was hidden');
    assert.equal(browser.opened().length, 0);
  });

  test('the application reads answer with its identity', async () => {
    const reads = {};
    for (const cmd of ['app.name', 'app.version', 'app.identifier', 'app.shell_version']) {
      const answer = await widget.program.invoke(cmd);
      assert.equal(answer.ok, true, `${cmd}: ${answer.message}`);
      reads[cmd] = answer.value;
    }
    assert.equal(reads['app.name'], 'tzolvan-clock');
    assert.equal(reads['app.version'], '0.1.0');
    assert.equal(reads['app.identifier'], 'com.tzolvan.clock');
    assert.match(reads['app.shell_version'], /\d+\.\d+/);
  });

  // The conformance table over WebKit's script message handler, as the bridge uses it. The
  // host's key is read off one request of the bridge; cases from a document of another origin
  // cannot be made here (only the page's own documents are ever loaded), the unit test
  // covers them.
  test('the channel answers each conformance case by its id, or not at all', async () => {
    const key = await widget.program.session.executeAsync(`
      const done = arguments[0];
      const channel = window.webkit.messageHandlers.tzHost;
      const post = channel.postMessage;
      channel.postMessage = function (text) {
        channel.postMessage = post;
        done(JSON.parse(text).key);
        return post.call(this, text);
      };
      window.__tzHost.invoke('app.name');
    `);
    assert.match(key, /^[0-9a-f]{32}$/);
    const cases = channelCases.filter((c) => (c.document ?? 'own') === 'own');
    const logged = widget.program.stderr().length;
    const answers = await widget.program.session.executeAsync(`
      const [texts, done] = arguments;
      const channel = window.webkit.messageHandlers.tzHost;
      // A dropped request's reply never settles: whatever has not answered after a second
      // got no answer.
      Promise.all(texts.map((text) => Promise.race([
        channel.postMessage(text).then((answer) => String(answer), (error) => 'rejected: ' + error),
        new Promise((resolve) => setTimeout(() => resolve(null), 1000)),
      ]))).then(done);
    `, [cases.map((c) => requestText(c, key))]);
    cases.forEach((c, i) => checkAnswer(c, answers[i]));

    // each drop is logged as it happens, long before its reply's second is up: the lines
    // are on their way through the pipe
    const lines = await waitUntil(() => {
      const written = widget.program.stderr().slice(logged).split('\n').filter((line) => line.trim() !== '');
      return written.length >= cases.filter((c) => c.answer === null).length && written;
    }, { what: 'a line for each dropped request' });
    checkDropLines(cases, lines, [key, otherKeyThan(key)]);
    assert.equal((await widget.program.windowInfo()).mapState, 'IsViewable', 'the window was not hidden');
    assert.ok(await isAbove(widget.bed, widget.program.xid));
    assert.equal(browser.opened().length, 0);
    // the bridge still serves the page
    assert.deepEqual(await widget.program.invoke('window.is_visible', { label: 'main' }), { ok: true, value: true });
  });

  test('set_always_on_top switches _NET_WM_STATE_ABOVE off and on', async () => {
    for (const value of [false, true]) {
      assert.deepEqual(await widget.program.invoke('window.set_always_on_top', { label: 'main', value }), { ok: true, value: null });
      await waitUntil(async () => (await isAbove(widget.bed, widget.program.xid)) === value, { what: `_NET_WM_STATE_ABOVE ${value}` });
      assert.deepEqual(await widget.program.invoke('window.is_always_on_top', { label: 'main' }), { ok: true, value });
    }
  });

  test('start at login: enable writes the autostart entry, is_enabled follows, disable removes it', async () => {
    const entry = path.join(widget.bed.dirs.config, 'autostart', 'tzolvan-clock.desktop');
    const enabled = async () => (await widget.program.invoke('autostart.is_enabled')).value;
    assert.equal(fs.existsSync(entry), false);
    assert.equal(await enabled(), false);

    assert.deepEqual(await widget.program.invoke('autostart.enable'), { ok: true, value: null });
    const text = fs.readFileSync(entry, 'utf8');
    assert.match(text, /^\[Desktop Entry\]$/m);
    assert.match(text, /^Type=Application$/m);
    const exec = /^Exec=("?)(.+)\1 --minimized$/m.exec(text);
    assert.ok(exec, `an Exec line with --minimized in\n${text}`);
    assert.equal(exec[2], fs.realpathSync(automationPath));
    assert.equal(await enabled(), true);

    assert.deepEqual(await widget.program.invoke('autostart.disable'), { ok: true, value: null });
    assert.equal(fs.existsSync(entry), false);
    assert.equal(await enabled(), false);
  });

  test('the opener refuses addresses outside its scope and hands web addresses to the browser', async () => {
    const seen = browser.opened().length;
    for (const url of ['file:///etc/passwd', 'ftp://example.com/file', 'javascript:alert(1)', 'tzolvan://localhost/']) {
      assert.deepEqual(await widget.program.invoke('opener.open_url', { url }),
        { ok: false, isError: true, message: `Not allowed to open url ${url}` }, url);
    }
    assert.deepEqual(await widget.program.invoke('opener.open_url', { url: 'https://example.com/direct?a=1' }), { ok: true, value: null });
    await waitUntil(() => browser.opened().length > seen, { what: 'the stand-in browser to be started' });
    await sleep(300);
    assert.deepEqual(browser.opened().slice(seen), ['https://example.com/direct?a=1']);
  });

  test('a click on a link with target _blank opens the browser and the page stays', async () => {
    const seen = browser.opened().length;
    const before = await widget.program.execute(`
      window.__e2ePage = 'still here';
      const link = document.createElement('a');
      link.id = 'e2e-link';
      link.href = 'https://example.com/from-link';
      link.target = '_blank';
      link.textContent = 'a link';
      link.style.cssText = 'position:fixed;left:100px;top:80px;z-index:2147483647;background:#fff;color:#000';
      document.body.append(link);
      return location.href;
    `);
    await (await widget.program.session.find('#e2e-link')).click();
    await waitUntil(() => browser.opened().length > seen, { what: 'the stand-in browser to get the link' });
    assert.deepEqual(browser.opened().slice(seen), ['https://example.com/from-link']);
    assert.deepEqual(await widget.program.execute('return [location.href, window.__e2ePage]'), [before, 'still here']);
    await widget.program.execute("document.getElementById('e2e-link').remove()");
  });

  describe('drag regions, with the real pointer', () => {
    before(async () => {
      // a marked element over the whole window, with an unmarked child
      await widget.program.execute(`
        const region = document.createElement('div');
        region.id = 'e2e-drag';
        region.setAttribute('data-drag-region', '');
        region.style.cssText = 'position:fixed;inset:0;z-index:2147483647;background:rgba(0,0,0,0.01)';
        const child = document.createElement('div');
        child.id = 'e2e-drag-child';
        child.style.cssText = 'position:absolute;left:20px;top:40px;width:80px;height:80px';
        region.append(child);
        document.body.append(region);
      `);
    });
    after(async () => {
      await widget.program?.execute("document.getElementById('e2e-drag')?.remove()").catch(() => {});
    });

    const cases = [
      { name: 'a left-button drag on a marked element moves the window', target: '#e2e-drag', at: [0.8, 0.8], button: 1, moves: true },
      { name: 'a left-button drag that starts on its unmarked child does not', target: '#e2e-drag-child', at: [0.5, 0.5], button: 1, moves: false },
      { name: 'a right-button drag on the marked element does not', target: '#e2e-drag', at: [0.8, 0.8], button: 3, moves: false },
    ];
    for (const { name, target, at, button, moves } of cases) {
      test(name, async () => {
        const start = await widget.program.windowInfo();
        const point = await widget.program.screenPoint(target, ...at);
        await dragInPage(widget.program, point.x, point.y, { moves, button, steps: 6, dx: 12, dy: 7 });
        const end = await widget.program.windowInfo();
        if (moves) {
          assert.ok(end.x - start.x > 36 && end.y - start.y > 20,
            `moved with the pointer: from ${start.x},${start.y} to ${end.x},${end.y}`);
        } else {
          assert.deepEqual([end.x, end.y], [start.x, start.y]);
        }
        assert.deepEqual([end.width, end.height], [350, 180]);
        assert.equal(end.mapState, 'IsViewable');
      });
    }

    test('a double click on the marked element maximizes the window and another restores it', async () => {
      for (const maximized of [true, false]) {
        const point = await widget.program.screenPoint('#e2e-drag', 0.8, 0.8);
        await click(widget.bed, point.x, point.y, { repeat: 2 });
        await waitUntil(async () => (await isMaximized(widget.bed, widget.program.xid)) === maximized,
          { what: maximized ? 'the window to maximize' : 'the window to restore' });
      }
      await waitUntil(async () => {
        const { width, height } = await widget.program.windowInfo();
        return width === 350 && height === 180;
      }, { what: 'the window to get its size back' });
    });
  });
});

// The test bed itself, checked with WebKitGTK's MiniBrowser: when these fail, the other
// end-to-end results say nothing about the program.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';

import { startBed } from './lib/bed.mjs';
import { groupMembers, waitUntil } from './lib/processes.mjs';
import { startDriven } from './lib/program.mjs';
import { installStandinBrowser } from './lib/standin_browser.mjs';
import { findWindows, netWmState, requestClose, screenPixel, windowInfo } from './lib/x11.mjs';

const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

describe('test bed', () => {
  let bed;
  before(async () => {
    bed = await startBed();
  });
  after(async () => {
    await bed?.stop();
  });

  test('a second bed gets its own display and bus, and stopping it leaves nothing behind', async () => {
    const other = await startBed();
    const groups = other.children.map((child) => child.pid);
    assert.notEqual(other.display, bed.display);
    assert.notEqual(other.busAddress, bed.busAddress);
    await other.stop();
    for (const pgid of groups) assert.deepEqual(groupMembers(pgid), [], `process group ${pgid} is empty`);
    assert.equal(fs.existsSync(other.root), false);
  });

  test('links given to GIO reach the stand-in browser', async () => {
    const browser = installStandinBrowser(bed);
    await bed.run('gio', ['open', 'https://example.com/path?q=1']);
    await waitUntil(() => browser.opened().length > 0, { what: 'the stand-in browser' });
    assert.deepEqual(browser.opened(), ['https://example.com/path?q=1']);
  });

  test('WebDriver drives a web view, and the X helpers read its window', { skip: !fs.existsSync(miniBrowser) }, async () => {
    const page = 'data:text/html,<title>Bed Check</title><body style="margin:0;background:rgb(0,0,255)">'
      + '<p id="p" style="text-transform:uppercase">quiet text</p>';
    const browser = await startDriven(bed, {
      binary: miniBrowser, browserName: 'MiniBrowser', title: null, waitForOrigin: null,
    });
    try {
      await browser.session.command('POST', '/url', { url: page });
      assert.equal(await browser.session.title(), 'Bed Check');
      assert.equal(await (await browser.session.find('#p')).text(), 'QUIET TEXT');
      assert.equal(await browser.textOf('#p'), 'quiet text');
      assert.equal(await browser.session.executeAsync('setTimeout(() => arguments[0](6 * 7), 10)'), 42);

      const png = await browser.session.screenshot();
      assert.deepEqual([...png.subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47]);

      const [xid] = await findWindows(bed, '[Automation] Bed Check', { pid: browser.pid, onlyVisible: true });
      assert.ok(xid, 'the browser window is found by its title and process');
      const info = await windowInfo(bed, xid);
      assert.equal(info.mapState, 'IsViewable');
      const blue = await screenPixel(bed, info.x + Math.round(info.width / 2), info.y + info.height - 20);
      assert.deepEqual(blue, [0, 0, 255], 'the composited screen shows the page');
      assert.ok(Array.isArray(await netWmState(bed, xid)));

      await requestClose(bed, xid);
      await waitUntil(() => !browser.alive(), { what: 'MiniBrowser to close on a close request' });
    } finally {
      await browser.stop();
    }
  });
});

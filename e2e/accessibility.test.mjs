// The widget as an assistive technology meets it, through the real accessibility tree (AT-SPI):
// each clock row is one sentence that changes once a minute, never a text that ticks; every
// control has a name; looking ahead is announced.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, test } from 'node:test';

import { inputTaken, openSettings } from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { drivenWidget } from './lib/widget.mjs';
import { key } from './lib/x11.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// Without it, GTK and WebKit do not join the accessibility bus.
const withBridge = { NO_AT_BRIDGE: '0' };

describe('the accessibility tree', () => {
  const widget = drivenWidget({
    env: { ...withBridge, TZ: 'Europe/London' },
    // the bed's bus activates nothing: start the accessibility bus by hand, as a session would
    prepare: async (bed) => {
      assert.ok(fs.existsSync('/usr/libexec/at-spi-bus-launcher'), 'at-spi2-core is not installed');
      bed.spawn('at-spi-bus-launcher', '/usr/libexec/at-spi-bus-launcher', ['--launch-immediately'], { env: withBridge });
      await waitUntil(async () => (await bed.run('gdbus', ['call', '--session', '--dest', 'org.a11y.Bus',
        '--object-path', '/org/a11y/bus', '--method', 'org.a11y.Bus.GetAddress'], { allowFailure: true })).stdout.includes('unix:'),
      { what: 'the accessibility bus to give its address' });
    },
  });
  const tree = async () => JSON.parse((await widget.bed.run('/usr/bin/python3', [path.join(here, 'a11y', 'tree.py'), 'tzolvan-clock'],
    { env: withBridge, timeout: 30000 })).stdout);
  const named = (nodes, pattern) => nodes.filter((node) => pattern.test(node.name ?? ''));

  test('each row is one sentence without seconds, and the title bar buttons have names', async () => {
    const nodes = await waitUntil(async () => {
      const found = await tree();
      return named(found, /^Working, /).length ? found : null;
    }, { timeout: 20000, interval: 1000, what: 'the rows in the accessibility tree' });
    const [local] = named(nodes, /^Local, /);
    const [work] = named(nodes, /^Working, /);
    assert.match(local.name, /^Local, Europe\/London, \d\d:\d\d, [A-Z][a-z]+day, [A-Z][a-z]+ \d{1,2}$/);
    assert.match(work.name, /^Working, Europe\/Berlin, \d\d:\d\d, [A-Z][a-z]+day, [A-Z][a-z]+ \d{1,2}, one hour ahead$/);
    // no object is named by the ticking seconds (WebKit still puts the visible texts into the
    // flattened text of the container, which a reader reading the whole window goes through)
    assert.deepEqual(nodes.filter((node) => /\d\d:\d\d:\d\d/.test(node.name ?? '')), []);
    for (const button of ['Settings', 'Minimize', 'Close']) {
      assert.ok(nodes.some((node) => node.role === 'push button' && node.name === button), button);
    }
    assert.ok(nodes.some((node) => node.name === 'Clock'), 'the focusable clock');
  });

  test('looking ahead is announced, and the chip says how to come back', async () => {
    await widget.program.execute('document.querySelector(".clock-display").focus()');
    await inputTaken(widget.program, 'key', 1, () => key(widget.bed, 'Up'));
    const chip = (node) => node.role === 'push button' && node.name === 'Showing 15 minutes ahead, back to now';
    const status = (node) => (node.text ?? node.name ?? '').includes('Showing 15 minutes ahead');
    const nodes = await waitUntil(async () => {
      const found = await tree();
      return found.some(chip) && found.some(status) ? found : null;
    }, { timeout: 20000, interval: 500, what: 'the look ahead in the accessibility tree' })
      .catch(async (error) => assert.fail(`${error.message}: ${JSON.stringify(named(await tree(), /ahead/))}`));
    assert.ok(nodes.some(chip), 'the chip');
    assert.ok(nodes.some(status), 'the status line');
    await key(widget.bed, 'Escape');
  });

  test('the settings are named controls', async () => {
    await openSettings(widget.program);
    const nodes = await waitUntil(async () => {
      const found = await tree();
      return found.filter((node) => node.role === 'check box').length >= 6 ? found : null;
    }, { timeout: 20000, interval: 500, what: 'the settings in the accessibility tree' });
    for (const box of ['Always on Top', 'Start at login', 'Show time difference', 'Working hours', '12-hour clock', 'Show seconds']) {
      assert.ok(nodes.some((node) => node.role === 'check box' && node.name === box), box);
    }
  });
});

// The picker's search finds what people type: cities of the system's location database
// (libgweather, asked by the host), blanks for underscores, no case or accents, best first;
// the keys move through the results, and a search that finds nothing says so.
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';

import { chosenZones, openSettings } from './lib/clock_page.mjs';
import { waitUntil } from './lib/processes.mjs';
import { drivenWidget } from './lib/widget.mjs';
import { keepScreenshot } from './lib/x11.mjs';

// What the Working picker lists for the search text: [city or null, zone] per option.
const offered = (program) => program.execute(`
  const setting = [...document.querySelectorAll('.settings-panel .setting')]
    .find((s) => s.querySelector('.label')?.textContent === 'Working Timezone');
  const list = setting?.querySelector('.dropdown .list');
  if (!list) return null;
  return {
    options: [...list.querySelectorAll('.option')].map((o) => [
      o.querySelector('.tz-city')?.textContent.replace(/ ·$/, '') ?? null, o.querySelector('.tz-name').textContent]),
    text: list.textContent.trim(),
    highlighted: list.querySelector('.option.highlighted .tz-name')?.textContent ?? null,
    focused: document.activeElement?.className ?? '',
  };
`);

describe('the zone search', () => {
  const widget = drivenWidget();
  before(() => openSettings(widget.program));

  // Types into the Working picker's search box as the keyboard does (the box has the focus).
  const search = async (text) => {
    const open = await offered(widget.program);
    if (!open) {
      await widget.program.execute(`[...document.querySelectorAll('.settings-panel .setting')]
        .find((s) => s.querySelector('.label')?.textContent === 'Working Timezone').querySelector('.selected').click()`);
      await waitUntil(async () => (await offered(widget.program))?.focused.includes('search'), { what: 'the search box to take the focus' });
    }
    await widget.program.execute(`document.activeElement.value = ''; document.activeElement.dispatchEvent(new Event('input', {bubbles: true}))`);
    // the system's list (with the cities) comes from the host a moment after the picker opens
    await waitUntil(async () => (await offered(widget.program)).options.length > 420, { what: 'the whole list of the system' });
    await press(text);
  };
  // Keys to the focused element, as the keyboard gives them (WebDriver's codes for the named keys).
  const named = { Down: '\uE015', Up: '\uE013', Return: '\uE007', Escape: '\uE00C' };
  const press = async (keys) => {
    const focused = await widget.program.session.executeElement('return document.activeElement');
    await focused.sendKeys(keys.split(' ').every((k) => k in named) ? keys.split(' ').map((k) => named[k]).join('') : keys);
  };

  // [typed, the zone offered first, the city shown beside it]
  const firsts = [
    ['new york', 'America/New_York', null],
    ['los angeles', 'America/Los_Angeles', null],
    ['sao paulo', 'America/Sao_Paulo', null],
    ['san francisco', 'America/Los_Angeles', 'San Francisco'],
    ['beijing', 'Asia/Shanghai', 'Beijing'],
    ['munich', 'Europe/Berlin', 'Munich'],
    ['mumbai', 'Asia/Kolkata', 'Mumbai'],
    ['toronto', 'America/Toronto', null],
    ['berlin', 'Europe/Berlin', null],
    ['est', null, null], // EST zones first, not Western Sahara
  ];
  for (const [typed, zone, city] of firsts) {
    test(`"${typed}" offers ${zone ?? 'a zone on Eastern Standard Time'} first`, async () => {
      await search(typed);
      const first = await waitUntil(async () => {
        const now = await offered(widget.program);
        return now.options.length && now.options.length < 420 ? now.options[0] : null;
      }, { what: `the results for ${typed}` });
      if (zone) assert.deepEqual(first, [city, zone]);
      else assert.ok(first[1].startsWith('America/') || first[1] === 'EST', `est offers ${first[1]} first`);
    });
  }

  test('"delhi" offers New Delhi in Asia/Kolkata, and "são paulo" with its accent finds São Paulo', async () => {
    await search('delhi');
    await waitUntil(async () => (await offered(widget.program)).options.some(([c, z]) => c === 'New Delhi' && z === 'Asia/Kolkata'),
      { what: 'New Delhi among the results' });
    await keepScreenshot(widget.bed, 'zone-search-cities');
    await search('são paulo');
    await waitUntil(async () => (await offered(widget.program)).options[0]?.[1] === 'America/Sao_Paulo', { what: 'São Paulo first' });
  });

  test('"No zone matches" when nothing does', async () => {
    await search('narnia');
    await waitUntil(async () => (await offered(widget.program)).text === 'No zone matches', { what: 'the line' });
    await keepScreenshot(widget.bed, 'zone-search-no-match');
  });

  test('keys: Down and Up move, Enter picks the highlighted one, Escape closes the list and then the panel', async () => {
    await search('san');
    const results = await waitUntil(async () => {
      const now = await offered(widget.program);
      return now.options.length > 2 && now.options.length < 420 ? now.options : null;
    }, { what: 'the results for san' });
    await press('Down Down Down Up');
    await waitUntil(async () => (await offered(widget.program)).highlighted === results[1][1], { what: 'the second result highlighted' });
    await press('Return');
    await waitUntil(async () => (await offered(widget.program)) === null, { what: 'the list to close' });
    assert.equal((await chosenZones(widget.program))[1], results[1][1]);

    await search('tokyo');
    await waitUntil(async () => (await offered(widget.program)).options.length < 420, { what: 'the results for tokyo' });
    await press('Return'); // none highlighted: the first
    await waitUntil(async () => (await chosenZones(widget.program))[1] === 'Asia/Tokyo', { what: 'Tokyo picked' });

    await search('asia');
    await press('Escape');
    await waitUntil(async () => (await offered(widget.program)) === null, { what: 'Escape to close the list' });
    assert.ok(await widget.program.execute('return !!document.querySelector(".settings-panel")'), 'the panel stays open');
    await press('Escape');
    await waitUntil(() => widget.program.execute('return !document.querySelector(".settings-panel")'), { what: 'Escape to close the panel' });
  });
});

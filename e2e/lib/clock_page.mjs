// The clock page as a user meets it: rows, title bar, settings panel. Title-bar buttons are
// clicked with the real pointer (they only take pointer events while it is over the widget),
// or with the page's own pointer where the program drives its page through the engine
// (`program.pointerTo`, `program.click`, in the page's coordinates).
import assert from 'node:assert/strict';

import { waitUntil } from './processes.mjs';
import { click, drag, pixelsClose, pointerTo, screenArea, screenPixel } from './x11.mjs';

export const settingsKey = 'tzolvan-clock-settings';
export const localZoneKey = 'tzolvan-clock-local-tz';

export const defaultBackground = 'rgba(15, 15, 25, 0.85)';

// What en-US formatting gives for an instant in a zone, as the page formats it.
export function expectedReading(instant, timeZone) {
  const time = new Intl.DateTimeFormat('en-US', { hour: '2-digit', minute: '2-digit', second: '2-digit', hourCycle: 'h23', timeZone }).format(instant);
  const date = new Intl.DateTimeFormat('en-US', { weekday: 'short', month: 'short', day: 'numeric', timeZone }).format(instant);
  const badge = new Intl.DateTimeFormat('en-US', { timeZoneName: 'short', timeZone }).formatToParts(instant)
    .find((part) => part.type === 'timeZoneName').value;
  return { time, date, badge };
}

// The row read now matches the reading of one of the last few seconds.
export function assertShowsNow(shown, timeZone) {
  const now = Date.now();
  const candidates = [0, 1, 2, 3].map((back) => expectedReading(new Date(now - back * 1000), timeZone));
  assert.ok(candidates.some((reading) => reading.time === shown.time && reading.date === shown.date),
    `${timeZone}: shows ${shown.time} ${shown.date}, expected about ${candidates[0].time} ${candidates[0].date}`);
  assert.equal(shown.badge, candidates[0].badge, `${timeZone} abbreviation`);
}

// The texts of one clock row ("LOCAL" or "WORKING"), read from the markup.
export function row(program, label) {
  return program.execute(`
    for (const row of document.querySelectorAll('.clock-display .clock-row')) {
      if (row.querySelector('.label')?.textContent !== arguments[0]) continue;
      const text = (cls) => row.querySelector('.' + cls)?.textContent ?? null;
      return { zone: text('tz-name'), time: text('time'), badge: text('tz-badge'), date: text('date'),
        ...(row.querySelector('.clock-values.pending') ? { pending: true } : {}) };
    }
    return null;
  `, [label]);
}

// Both rows show a time (not held back while the system's zone data is awaited).
export async function waitForClock(program) {
  return waitUntil(async () => {
    const [local, working] = [await row(program, 'LOCAL'), await row(program, 'WORKING')];
    const shown = (reading) => reading && !reading.pending && /^\d\d:\d\d:\d\d$/.test(reading.time);
    return shown(local) && shown(working) ? local : null;
  }, { timeout: 15000, what: 'the clock rows to show a time' });
}

// Runs script (which may change the storage) and loads the page again; resolves once the new
// document shows the clock. A mark left on the old document tells the two apart.
export async function reloadPage(program, script = '', args = []) {
  await program.execute(`window.__e2eOldDocument = true; ${script}; location.reload();`, args);
  await waitUntil(() => program.execute('return document.readyState !== "loading" && window.__e2eOldDocument === undefined'),
    { timeout: 15000, what: 'the page to load again' });
  return waitForClock(program);
}

// The desktop colour beside the widget, and a point of the widget's own background (the
// display's padding, left of the rows).
export async function backgroundProbe(program) {
  const win = await program.windowInfo();
  return {
    desktop: await screenPixel(program.bed, win.x > 500 ? 5 : 1018, 762),
    point: { x: win.x + 3, y: win.y + win.height - 30 },
  };
}

// The first frame reaches the screen a while after the page has rendered: wait for it.
export async function waitForPaint(program) {
  const { desktop, point } = await backgroundProbe(program);
  await waitUntil(async () => !pixelsClose(await screenPixel(program.bed, point.x, point.y), desktop, 2),
    { timeout: 15000, interval: 100, what: 'the widget to be drawn on the screen' });
}

// The stored record (or the defaults) has been put into effect: the root has its properties.
export function waitForSettingsApplied(program) {
  return waitUntil(async () => (await rootProperty(program, '--bg-opacity')) !== '',
    { timeout: 15000, what: 'the settings to be applied' });
}

export function storedSettings(program) {
  return program.localStorageGet(settingsKey).then((text) => (text === null ? null : JSON.parse(text)));
}

export function rootProperty(program, name) {
  return program.execute('return document.documentElement.style.getPropertyValue(arguments[0]).trim();', [name]);
}

export function computed(program, selector, property) {
  return program.execute(`
    const e = document.querySelector(arguments[0]);
    return e ? getComputedStyle(e).getPropertyValue(arguments[1]) : null;
  `, [selector, property]);
}

const movePointer = (program, { x, y }) => (program.pointerTo ? program.pointerTo(x, y) : pointerTo(program.bed, x, y));
const clickAt = (program, { x, y }) => (program.click ? program.click(x, y) : click(program.bed, x, y));

// Pointer over the widget's clock area: the title bar's controls fade in and take clicks.
export async function hover(program) {
  await movePointer(program, await program.screenPoint('.clock-display', 0.5, 0.6));
  await waitUntil(async () => (await computed(program, '.titlebar .controls', 'opacity')) === '1',
    { timeout: 5000, what: 'the title bar controls to show' });
}

// Pointer far away from the widget.
export async function leave(program) {
  const win = await program.windowInfo();
  const x = win.x > 400 ? 5 : 1010;
  await pointerTo(program.bed, x, 750);
}

// The title bar as the compositor drew it, its rounded corners left out: how many pixels
// differ from its plain fill (read between the title and the controls), and how many are the
// close button's red.
export async function titleBarLook(program) {
  const bar = await program.execute(`
    const bar = document.querySelector('.titlebar').getBoundingClientRect();
    const title = document.querySelector('.titlebar .title').getBoundingClientRect();
    const controls = document.querySelector('.titlebar .controls').getBoundingClientRect();
    return { left: bar.left, top: bar.top, width: bar.width, height: bar.height, gap: (title.right + controls.left) / 2 };
  `);
  const win = await program.windowInfo();
  const corner = 8;
  const area = await screenArea(program.bed, {
    x: Math.round(win.x + bar.left + corner), y: Math.round(win.y + bar.top),
    width: Math.round(bar.width - 2 * corner), height: Math.round(bar.height),
  });
  const pixel = (at) => [area.rgb[at], area.rgb[at + 1], area.rgb[at + 2]];
  const fill = pixel((Math.floor(area.height / 2) * area.width + Math.round(bar.gap - bar.left - corner)) * 3);
  let marked = 0;
  let red = 0;
  for (let at = 0; at < area.rgb.length; at += 3) {
    const [r, g, b] = pixel(at);
    if (!pixelsClose([r, g, b], fill, 4)) marked++;
    if (r > 180 && g < 60 && b < 80) red++;
  }
  return { marked, red };
}

// What input the page has seen (button presses and releases, wheel notches, key presses)
// and how many of its requests to move the window the host has granted; counting from the
// first call.
export function inputSeen(program) {
  return program.execute(`
    if (!window.__e2eInput) {
      const seen = window.__e2eInput = { down: 0, up: 0, wheel: 0, key: 0, moves: 0 };
      addEventListener('mousedown', () => { seen.down += 1; }, true);
      addEventListener('mouseup', () => { seen.up += 1; }, true);
      addEventListener('wheel', () => { seen.wheel += 1; }, { capture: true, passive: true });
      addEventListener('keydown', () => { seen.key += 1; }, true);
      const channel = window.webkit.messageHandlers.tzHost;
      const post = channel.postMessage;
      channel.postMessage = function (text) {
        const answer = post.call(this, text);
        let cmd = null;
        try { cmd = JSON.parse(text).cmd; } catch {}
        if (cmd === 'window.start_dragging') {
          answer.then((reply) => {
            if ((typeof reply === 'string' ? JSON.parse(reply) : reply).ok === true) seen.moves += 1;
          }, () => {});
        }
        return answer;
      };
    }
    return { ...window.__e2eInput };
  `);
}

// Runs act (input from outside the page) and waits until the page has seen count more of
// what (a key of inputSeen).
export async function inputTaken(program, what, count, act) {
  const before = (await inputSeen(program))[what];
  await act();
  await waitUntil(async () => (await inputSeen(program))[what] >= before + count,
    { what: `the page to see ${count} more ${what}` });
}

// A drag with the real pointer from the screen point (x, y) of the page, by steps of (dx, dy).
// Where it is to move the window, it waits for the host to start the move and for the window
// to follow; where not, for the page to have seen the press and the release, by when a move
// would have begun.
export async function dragInPage(program, x, y, { moves, button = 1, steps = 6, dx = 12, dy = 7 }) {
  const before = await inputSeen(program);
  const start = await program.windowInfo();
  const seen = (what) => () => waitUntil(async () => (await inputSeen(program))[what] > before[what],
    { what: `the page to count a ${what}` });
  const options = moves ? {
    pressed: seen('moves'),
    followed: async () => {
      const now = await program.windowInfo();
      return Math.abs(now.x - start.x) > Math.abs(steps * dx) / 2 && Math.abs(now.y - start.y) > Math.abs(steps * dy) / 2;
    },
  } : { pressed: seen('down') };
  await drag(program.bed, x, y, { button, steps, dx, dy, ...options });
  if (!moves) await seen('up')();
}

// "settings", "minimize" or "close", clicked with the real pointer after hovering.
export async function clickTitleButton(program, name) {
  await hover(program);
  await clickAt(program, await program.screenPoint(`.titlebar .control-btn.${name}`));
}

// The settings panel as it opens on a fresh start: its sections' titles, and its checkboxes
// with the words of the system the program runs on.
export const defaultSettingTitles = [
  'Local Timezone', 'Working Timezone', 'Colors', 'Background Opacity: 85%', 'Text Opacity: 100%', 'Size',
];
export const defaultCheckboxStates = ({ startAtLogin = 'Start at login' } = {}) => ({
  'Always on Top': true, [startAtLogin]: false,
  'Show time difference': false, 'Working hours': false, '12-hour clock': false, 'Show seconds': true,
  'Keep position': false, 'Hide over full-screen apps': false,
});

export function settingTitles(program) {
  return program.execute(`
    return [...document.querySelectorAll('.settings-panel .setting > .label')].map((e) => e.textContent);
  `);
}

// The zones the two pickers show as chosen, LOCAL first.
export function chosenZones(program) {
  return program.execute(`
    return [...document.querySelectorAll('.settings-panel .timezone-select .selected .tz-name')].map((e) => e.textContent);
  `);
}

export async function openSettings(program) {
  await clickTitleButton(program, 'settings');
  await program.waitForSelector('.settings-panel', 'the settings panel to open');
}

// The focused element, named by what it is ("colour Background", "selected:submit"), whether
// it shows a focus ring, and whether it lies in the settings panel.
export const focusedControl = (program) =>
  program.execute(`
  const e = document.activeElement;
  const style = getComputedStyle(e);
  const ring = e.matches(':focus-visible') &&
    ((style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) || style.boxShadow !== 'none');
  const name = e.type === 'color' ? 'colour ' + e.closest('.color-item').querySelector('.color-label').textContent
    : e.className.split(' ')[0] + (e.type ? ':' + e.type : '');
  return { name, ring, inPanel: !!e.closest('.settings-panel') };
`);

// Tab from Back through the open settings panel reaches every other control once, both colour
// inputs after the zone pickers and before the slider, each with a ring; Shift+Tab goes back
// over both colour inputs to the control before them ("Add zone"). `press` presses a key ("Tab", "shift+Tab");
// `atEach` sees each control reached.
export async function checkPanelTabOrder(program, press, { atEach } = {}) {
  const controls = await program.execute(`
    return [...document.querySelectorAll('.settings-panel button, .settings-panel input')].length`);
  await program.execute('document.querySelector(".back-btn").focus()');
  const forward = [];
  for (let i = 0; i < controls - 1; i++) {
    await press('Tab');
    const now = await focusedControl(program);
    if (!now.inPanel) break;
    forward.push(now);
    await atEach?.(now);
  }
  const names = forward.map((f) => f.name);
  assert.equal(forward.length, controls - 1, `every control after Back: ${names.join(', ')}`);
  const background = names.indexOf('colour Background');
  assert.ok(background > names.lastIndexOf('selected:submit'), names.join(', '));
  assert.equal(names[background + 1], 'colour Text');
  assert.equal(names[background + 2], 'slider:range');
  for (const f of forward) assert.ok(f.ring, `${f.name} shows a focus ring`);

  for (let i = names.length - 1; i > background - 1; i--) await press('shift+Tab');
  assert.equal(names[background - 1], 'time-input:submit');
  assert.equal((await focusedControl(program)).name, names[background - 1]);
}

// An element inside the settings section titled title ("Working Timezone" ...).
function inSection(program, title, selector) {
  return program.session.executeElement(`
    for (const setting of document.querySelectorAll('.settings-panel .setting')) {
      if (setting.querySelector('.label')?.textContent === arguments[0]) return setting.querySelector(arguments[1]);
    }
    return null;
  `, [title, selector]);
}

// Opens the picker of a section, types the search text and clicks the option of that zone.
export async function pickZone(program, title, search, zone) {
  await (await inSection(program, title, '.timezone-select .selected')).click();
  const searchBox = await waitUntil(() => inSection(program, title, '.dropdown .search').catch(() => null),
    { timeout: 5000, what: 'the picker to open' });
  await searchBox.sendKeys(search);
  const option = await waitUntil(() => program.session.executeElement(`
    for (const setting of document.querySelectorAll('.settings-panel .setting')) {
      if (setting.querySelector('.label')?.textContent !== arguments[0]) continue;
      for (const option of setting.querySelectorAll('.option')) {
        if (option.querySelector('.tz-name')?.textContent === arguments[1]) return option;
      }
    }
    return null;
  `, [title, zone]).catch(() => null), { timeout: 5000, what: `the option ${zone}` });
  await option.click();
}

// The checkbox whose label reads text ("Always on Top", "Start at login").
export function checkbox(program, text) {
  return program.session.executeElement(`
    for (const label of document.querySelectorAll('.settings-panel .setting.checkbox label')) {
      if (label.querySelector('span')?.textContent === arguments[0]) return label.querySelector('input');
    }
    return null;
  `, [text]);
}

// Moves the slider of the section whose title starts with titleStart to value, the way a
// user's drag does: the value changes, then an input event, then the change event of letting go.
export function slide(program, titleStart, value) {
  return program.execute(`
    for (const setting of document.querySelectorAll('.settings-panel .setting')) {
      if (!setting.querySelector('.label')?.textContent.startsWith(arguments[0])) continue;
      const slider = setting.querySelector('input[type=range]');
      slider.value = String(arguments[1]);
      slider.dispatchEvent(new Event('input', { bubbles: true }));
      slider.dispatchEvent(new Event('change', { bubbles: true }));
      return slider.value;
    }
    throw new Error('no slider under ' + arguments[0]);
  `, [titleStart, value]);
}

// The checked state of each checkbox of the panel, by its text.
export function checkboxStates(program) {
  return program.execute(`
    return Object.fromEntries([...document.querySelectorAll('.settings-panel .setting.checkbox label')]
      .map((label) => [label.querySelector('span')?.textContent, label.querySelector('input').checked]));
  `);
}

// Chooses a colour in the colour input labelled label ("Background" or "Text"), as the
// browser's colour chooser reports it: the value, then an input event.
export function chooseColour(program, label, value) {
  return program.execute(`
    for (const item of document.querySelectorAll('.settings-panel .color-item')) {
      if (item.querySelector('.color-label')?.textContent !== arguments[0]) continue;
      const input = item.querySelector('input[type=color]');
      input.value = arguments[1];
      input.dispatchEvent(new Event('input', { bubbles: true }));
      return input.value;
    }
    throw new Error('no colour input ' + arguments[0]);
  `, [label, value]);
}

// The clock's rows as drawn on the screen: they change from one second to the next while the
// clock ticks (for a program that no driver can ask).
export async function waitForDrawnTicks(program) {
  const win = await program.windowInfo();
  const rows = { x: win.x + 10, y: win.y + 40, width: win.width - 20, height: win.height - 70 };
  const first = await screenArea(program.bed, rows);
  await waitUntil(async () => !(await screenArea(program.bed, rows)).rgb.equals(first.rgb),
    { timeout: 15000, interval: 200, what: 'the drawn clock to change' });
}

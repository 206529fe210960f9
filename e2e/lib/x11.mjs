// Reading and driving windows on the bed's display with xprop, xwininfo, xdotool and wmctrl.
import { sleep, waitUntil } from './processes.mjs';

const xdotool = (bed, ...args) => bed.run('xdotool', args.map(String), { allowFailure: true });

// X window ids (decimal) whose title is exactly name (any title when null); with pid, only
// that process's windows
export async function findWindows(bed, name, { pid, onlyVisible = false } = {}) {
  const pattern = name === null ? '' : `^${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`;
  const args = ['search', ...(onlyVisible ? ['--onlyvisible'] : []), '--name', pattern];
  const ids = (await xdotool(bed, ...args)).stdout.split('\n').filter(Boolean).map(Number);
  if (pid === undefined) return ids;
  const owned = [];
  for (const id of ids) {
    if ((await xdotool(bed, 'getwindowpid', id)).stdout.trim() === String(pid)) owned.push(id);
  }
  return owned;
}

export async function waitForWindow(bed, name, options = {}) {
  const [id] = await waitUntil(async () => {
    const ids = await findWindows(bed, name, { ...options, onlyVisible: true });
    return ids.length ? ids : null;
  }, { timeout: options.timeout ?? 15000, what: `a window titled "${name}"` });
  return id;
}

export async function property(bed, id, name) {
  return (await bed.run('xprop', ['-id', String(id), name], { allowFailure: true })).stdout.trim();
}

// the atoms of _NET_WM_STATE, such as "_NET_WM_STATE_ABOVE"
export async function netWmState(bed, id) {
  const text = await property(bed, id, '_NET_WM_STATE');
  const at = text.indexOf('=');
  return at < 0 ? [] : text.slice(at + 1).split(',').map((atom) => atom.trim()).filter(Boolean);
}

export async function isAbove(bed, id) {
  return (await netWmState(bed, id)).includes('_NET_WM_STATE_ABOVE');
}

export async function isMaximized(bed, id) {
  const state = await netWmState(bed, id);
  return state.includes('_NET_WM_STATE_MAXIMIZED_VERT') && state.includes('_NET_WM_STATE_MAXIMIZED_HORZ');
}

// "Normal", "Iconic" or "Withdrawn" (ICCCM WM_STATE, kept by the window manager)
export async function wmState(bed, id) {
  return /window state: (\w+)/.exec(await property(bed, id, 'WM_STATE'))?.[1] ?? 'Withdrawn';
}

// Geometry, depth and map state from xwininfo; x and y are absolute, of the client area.
export async function windowInfo(bed, id) {
  const text = (await bed.run('xwininfo', ['-id', String(id)], { allowFailure: true })).stdout;
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(text)?.[1]);
  return {
    x: number('Absolute upper-left X'),
    y: number('Absolute upper-left Y'),
    width: number('Width'),
    height: number('Height'),
    depth: number('Depth'),
    mapState: /Map State: (\w+)/.exec(text)?.[1],
  };
}

// Politely asks the window manager to close the window, as Alt+F4 does (not XDestroyWindow).
export async function requestClose(bed, id) {
  await bed.run('wmctrl', ['-i', '-c', `0x${id.toString(16)}`]);
}

// --sync waits for the pointer to move, which never happens when it is already there.
export async function pointerTo(bed, x, y) {
  const { stdout } = await bed.run('xdotool', ['getmouselocation', '--shell']);
  const at = Object.fromEntries(stdout.trim().split('\n').map((line) => line.split('=')));
  if (Number(at.X) === x && Number(at.Y) === y) return;
  await xdotool(bed, 'mousemove', '--sync', x, y);
}

// Press at (x, y), move by steps of (dx, dy), release: a drag with a real pointer. pressed is
// awaited once the button is down (what the press starts, such as the program's move);
// followed, a check of what the drag does (the window following the pointer), is awaited
// before the release. A window manager moves a window only on the pointer's motion: one that
// took the drag after the last step gets a pixel's wiggle, the pointer ending where it was.
export async function drag(bed, x, y, { button = 1, steps = 6, dx = 12, dy = 7, pressed, followed } = {}) {
  await pointerTo(bed, x, y);
  await xdotool(bed, 'mousedown', button);
  if (pressed) await pressed();
  for (let i = 0; i < steps; i++) {
    await sleep(40);  // a hand's pace, not a wait
    await xdotool(bed, 'mousemove_relative', '--', dx, dy);
  }
  if (followed) {
    await waitUntil(async () => {
      if (await followed()) return true;
      await xdotool(bed, 'mousemove_relative', '--', 1, 0);
      await xdotool(bed, 'mousemove_relative', '--', -1, 0);
      return false;
    }, { interval: 100, what: 'the drag to be followed' });
  }
  await xdotool(bed, 'mouseup', button);
}

// A press that stays held until release(): what happens between the two can be watched.
export async function press(bed, x, y, { button = 1 } = {}) {
  await pointerTo(bed, x, y);
  await xdotool(bed, 'mousedown', button);
}

export async function release(bed, { button = 1 } = {}) {
  await xdotool(bed, 'mouseup', button);
}

export async function click(bed, x, y, { button = 1, repeat = 1 } = {}) {
  await pointerTo(bed, x, y);
  await xdotool(bed, 'click', '--repeat', repeat, '--delay', 80, button);
}

export async function key(bed, keys) {
  await xdotool(bed, 'key', keys);
}

// One pixel of the screen as [r, g, b], as the compositor drew it.
export async function screenPixel(bed, x, y) {
  const { stdout } = await bed.run('import', ['-window', 'root', '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-']);
  const match = /\((\d+),(\d+),(\d+)/.exec(stdout.split('\n')[1] ?? '');
  if (!match) throw new Error(`unreadable pixel: ${stdout}`);
  return match.slice(1, 4).map(Number);
}

export async function screenshot(bed, file) {
  await bed.run('import', ['-window', 'root', file]);
}

// With TZ_E2E_SHOTS set to a folder, tests leave screenshots of the bed there.
// The window the window manager has made active (_NET_ACTIVE_WINDOW), or NaN.
export async function activeWindow(bed) {
  return Number(/window id # (0x[0-9a-f]+)/.exec((await bed.run('xprop', ['-root', '_NET_ACTIVE_WINDOW'])).stdout)?.[1]);
}

export async function keepScreenshot(bed, name) {
  const folder = process.env.TZ_E2E_SHOTS;
  if (!folder) return;
  const fs = await import('node:fs');
  fs.mkdirSync(folder, { recursive: true });
  await screenshot(bed, `${folder}/${name}.png`);
}

// Whether two [r, g, b] pixels differ by at most tolerance in every channel.
export function pixelsClose(actual, expected, tolerance) {
  return actual.every((value, i) => Math.abs(value - expected[i]) <= tolerance);
}

// The window type without its prefix ("NORMAL", "POPUP_MENU" ...), null when none is set.
export async function windowType(bed, id) {
  return /_NET_WM_WINDOW_TYPE_(\w+)/.exec(await property(bed, id, '_NET_WM_WINDOW_TYPE'))?.[1] ?? null;
}

// Every window below id, at any depth: { id, name, width, height, x, y } with x and y absolute.
export async function descendants(bed, id) {
  const { stdout } = await bed.run('xwininfo', ['-tree', '-id', String(id)], { allowFailure: true });
  const windows = [];
  for (const line of stdout.split('\n')) {
    const match = /^\s+(0x[0-9a-f]+) (?:"(.*?)"|\(has no name\)):.*\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+?(-?\d+)\+?(-?\d+)\s*$/.exec(line);
    if (!match) continue;
    const [, hex, name, width, height, x, y] = match;
    windows.push({ id: Number(hex), name: name ?? null, width: Number(width), height: Number(height), x: Number(x), y: Number(y) });
  }
  return windows;
}

// A rectangle of the screen, as the compositor drew it: rgb holds 3 bytes a pixel, rows top first.
export async function screenArea(bed, { x, y, width, height }) {
  const { stdout } = await bed.run('import',
    ['-window', 'root', '-crop', `${width}x${height}+${x}+${y}`, '+repage', '-depth', '8', 'rgb:-'], { encoding: 'buffer' });
  if (stdout.length !== width * height * 3) throw new Error(`import gave ${stdout.length} bytes for ${width} x ${height}`);
  return { x, y, width, height, rgb: stdout };
}

// Where image (rgba, 4 bytes a pixel) is drawn inside a screen area: the screen point of its top
// left corner, or null. Only its opaque pixels count; the rest show whatever lies below.
export function findImage(area, image, tolerance = 3) {
  const opaque = [];
  for (let at = 0; at < image.width * image.height; at++) {
    if (image.rgba[at * 4 + 3] === 255) opaque.push([at % image.width, Math.floor(at / image.width), at * 4]);
  }
  const matchesAt = (left, top) => opaque.every(([column, row, source]) => {
    const at = ((top + row) * area.width + left + column) * 3;
    return [0, 1, 2].every((c) => Math.abs(area.rgb[at + c] - image.rgba[source + c]) <= tolerance);
  });
  for (let top = 0; top + image.height <= area.height; top++) {
    for (let left = 0; left + image.width <= area.width; left++) {
      if (matchesAt(left, top)) return { x: area.x + left, y: area.y + top };
    }
  }
  return null;
}

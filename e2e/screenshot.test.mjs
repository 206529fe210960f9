// The screenshot that the README and the AppStream metadata show is the program's own:
// scripts/screenshot makes it again from the built program, and the committed file still
// matches what it makes (its size, and the title bar, which does not change with the time).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { run } from './lib/processes.mjs';

const repoDir = fileURLToPath(new URL('..', import.meta.url));
const committed = path.join(repoDir, 'packaging/screenshots/clock.png');

// { width, height, rgb } of a PNG file, through ImageMagick
async function pixels(file) {
  const [width, height] = (await run('identify', ['-format', '%w %h', file])).stdout.split(' ').map(Number);
  const { stdout: rgb } = await run('convert', [file, '-depth', '8', 'rgb:-'], { encoding: 'buffer' });
  return { width, height, rgb };
}

// How many pixels of the rows [top, bottom) differ by more than tolerance in a channel.
function differingPixels(a, b, top, bottom, tolerance = 24) {
  let differing = 0;
  for (let at = top * a.width * 3; at < bottom * a.width * 3; at += 3) {
    if ([0, 1, 2].some((c) => Math.abs(a.rgb[at + c] - b.rgb[at + c]) > tolerance)) differing++;
  }
  return differing;
}

test('scripts/screenshot photographs the running widget as the committed screenshot shows it', { timeout: 120000 }, async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tz-screenshot-'));
  try {
    const fresh = path.join(dir, 'clock.png');
    const made = await run(path.join(repoDir, 'scripts/screenshot'), [fresh], { allowFailure: true, timeout: 110000 });
    assert.equal(made.status, 0, `scripts/screenshot failed:\n${made.stdout}${made.stderr}`);
    const [now, kept] = [await pixels(fresh), await pixels(committed)];
    assert.deepEqual([now.width, now.height], [kept.width, kept.height],
      'the widget has another size than the committed screenshot shows: run scripts/screenshot');

    // the clock's white digits are drawn
    let white = 0;
    for (let at = 0; at < now.rgb.length; at += 3) white += now.rgb[at] > 230 && now.rgb[at + 1] > 230 && now.rgb[at + 2] > 230;
    assert.ok(white > 500, `only ${white} white pixels: no digits drawn`);

    // the desktop margin and the title bar shown under the pointer, as committed
    const margin = 24;
    const titleBarRows = margin + 32;
    const differing = differingPixels(now, kept, 0, titleBarRows);
    assert.ok(differing < now.width * titleBarRows * 0.01,
      `${differing} pixels of the title bar differ from the committed screenshot: run scripts/screenshot`);
    t.diagnostic(`${now.width} x ${now.height}, ${fs.statSync(committed).size} bytes committed`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// A headless Weston in the bed: a native Wayland display with no X server behind it.
import fs from 'node:fs';
import path from 'node:path';

import { waitUntil } from './processes.mjs';

// Starts weston with the CPU renderer (headless draws nothing without it); resolves with the
// environment a client needs for a native Wayland connection (no DISPLAY).
export async function startWeston(bed) {
  const socket = `tz-wayland-${process.pid}`;
  bed.spawn('weston', 'weston', ['--backend=headless-backend.so', '--use-pixman', `--socket=${socket}`, '--idle-time=0'],
    { env: { DISPLAY: '' } });
  await waitUntil(() => fs.existsSync(path.join(bed.dirs.runtime, socket)), { what: 'weston to listen' });
  const env = bed.env({ WAYLAND_DISPLAY: socket });
  delete env.DISPLAY;
  return env;
}

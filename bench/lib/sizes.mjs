// Sizes that need no run: the page bundle as files and as stored in the executable, and the
// executable itself.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

// The bundle generator's settings: best quality, default 4 MiB window, generic mode.
const brotliOptions = {
  params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
    [zlib.constants.BROTLI_PARAM_LGWIN]: zlib.constants.BROTLI_DEFAULT_WINDOW,
    [zlib.constants.BROTLI_PARAM_MODE]: zlib.constants.BROTLI_MODE_GENERIC,
  },
};

function filesUnder(folder) {
  return fs.readdirSync(folder, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile())
    .map((entry) => path.join(entry.parentPath ?? entry.path, entry.name))
    .sort();
}

// Raw and Brotli-compressed bytes of each file and in all; null when there is no such path.
export function bundleSize(target) {
  if (!fs.existsSync(target)) return null;
  const paths = fs.statSync(target).isDirectory() ? filesUnder(target) : [target];
  const files = paths.map((file) => {
    const content = fs.readFileSync(file);
    return { file: path.relative(fs.statSync(target).isDirectory() ? target : path.dirname(target), file),
      raw: content.length, brotli: zlib.brotliCompressSync(content, brotliOptions).length };
  });
  const sum = (key) => files.reduce((total, file) => total + file[key], 0);
  return { path: target, raw: sum('raw'), brotli: sum('brotli'), files };
}

// File size, and the size without symbols (what an installed, stripped copy takes).
export function executableSize(file) {
  if (!fs.existsSync(file)) return null;
  const size = { path: file, bytes: fs.statSync(file).size };
  const stripped = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'tz-bench-strip-')), 'program');
  try {
    execFileSync('strip', ['-o', stripped, file], { stdio: 'ignore' });
    size.strippedBytes = fs.statSync(stripped).size;
  } catch {
    // no strip on this machine: the file size alone
  } finally {
    fs.rmSync(path.dirname(stripped), { recursive: true, force: true });
  }
  return size;
}

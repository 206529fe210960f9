// The program's command line: --help and --version print a short text and end with status 0
// without starting anything; every other argument, the login entry's "--minimized" among
// them, is ignored, and the clock starts as a bare start does.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startBed } from './lib/bed.mjs';
import { programPath, startPlain } from './lib/program.mjs';
import { run } from './lib/processes.mjs';

const version = /^project\(tzolvan-clock VERSION (\S+)/m
  .exec(fs.readFileSync(new URL('../CMakeLists.txt', import.meta.url), 'utf8'))[1];

let home;
before(() => {
  home = fs.mkdtempSync(path.join(os.tmpdir(), 'tz-command-line-'));
});
after(() => fs.rmSync(home, { recursive: true, force: true }));

test('--help and --version print their text and end with status 0, with no display to start on', async () => {
  const cases = [
    [['--help'], /^Usage: tzolvan-clock \[--help \| --version\]\n\n[^]*--version  print the version and exit\n[^]*ignored\.\n$/],
    [['--version'], new RegExp(`^Tzolvan Clock ${version.replaceAll('.', '\\.')}\n$`)],
    [['--minimized', '--version', '--help'], /^Tzolvan Clock /],
  ];
  for (const [args, text] of cases) {
    // no DISPLAY and no session bus: a start of the clock would fail here
    const result = await run(programPath, args, { env: { PATH: process.env.PATH, HOME: home }, allowFailure: true });
    assert.equal(result.status, 0, `${args.join(' ')}: status ${result.status}\n${result.stderr}`);
    assert.match(result.stdout, text, args.join(' '));
    assert.equal(result.stderr, '', args.join(' '));
    const lines = result.stdout.split('\n');
    assert.ok(lines.length <= 15 && lines.every((line) => line.length < 80), `a short text:\n${result.stdout}`);
  }
  assert.deepEqual(fs.readdirSync(home), [], 'nothing was written under HOME');
});

test('any other argument starts the clock', { timeout: 120000 }, async () => {
  const bed = await startBed();
  try {
    for (const args of [['--minimized'], ['-h'], ['--helpful', 'words'], ['--', '--version']]) {
      const program = await startPlain(bed, { args });
      assert.ok(program.xid, `${args.join(' ')}: no window`);
      await program.stop();
    }
  } finally {
    await bed.stop();
  }
});

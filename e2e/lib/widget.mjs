// One widget for the tests of a describe: a private desktop, the program started in it before
// the first test, and both ended after the last. Tests reach them as `widget.bed` and
// `widget.program`; a test that starts the program again assigns `widget.program`, and the
// last one assigned is the one ended.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before } from 'node:test';

import { startBed } from './bed.mjs';
import { waitForClock } from './clock_page.mjs';
import { automationPath, programPath, startDriven, startPlain } from './program.mjs';

// `plain`: the normal build on its own instead of the test build under the driver.
// `prepare(bed)`: runs in the fresh bed before the program starts; it may return more start
// options (what it set up there, as a compositor's environment).
// `ready(program)`: what to await once it has started (the clock drawn, for a driven program).
// `start: false`: the bed only; the tests start the program themselves.
// `needs`: more files that must be built; the rest are startDriven's or startPlain's options.
export function drivenWidget({
  plain = false, prepare, ready = plain ? null : waitForClock, start = true, needs = [], ...options
} = {}) {
  const widget = {
    bed: undefined,
    program: undefined,
    // Starts the program with the widget's options (and `more` over them) and awaits `ready`.
    async start(more = {}) {
      const launch = plain ? startPlain : startDriven;
      this.program = await launch(this.bed, { ...options, ...more });
      if (ready) await ready(this.program);
      return this.program;
    },
    // Ends the program, runs `whileStopped`, then starts it again.
    async restart(whileStopped = () => {}) {
      await this.program.stop();
      await whileStopped();
      return this.start();
    },
  };
  before(async () => {
    for (const file of [plain ? programPath : automationPath, ...needs]) {
      assert.ok(fs.existsSync(file), `${file} is not built`);
    }
    widget.bed = await startBed();
    Object.assign(options, await prepare?.(widget.bed));
    if (start) await widget.start();
  });
  after(async () => {
    await widget.program?.stop();
    await widget.bed?.stop();
  });
  return widget;
}

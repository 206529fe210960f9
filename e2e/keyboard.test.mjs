// The keyboard reaches every control of the settings panel, the colour inputs too, each with
// a focus ring the eye can see.
import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, describe, test } from "node:test";

import { startBed } from "./lib/bed.mjs";
import { openSettings, waitForClock } from "./lib/clock_page.mjs";
import { automationPath, startDriven } from "./lib/program.mjs";
import { keepScreenshot, key } from "./lib/x11.mjs";

// The focused element, named by what it is, and whether it shows a ring.
const focused = (program) =>
  program.execute(`
  const e = document.activeElement;
  const style = getComputedStyle(e);
  const ring = e.matches(':focus-visible') &&
    ((style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) || style.boxShadow !== 'none');
  const name = e.type === 'color' ? 'colour ' + e.closest('.color-item').querySelector('.color-label').textContent
    : e.className.split(' ')[0] + (e.type ? ':' + e.type : '');
  return { name, ring, inPanel: !!e.closest('.settings-panel') };
`);

describe("the keyboard in the settings panel", () => {
  let bed;
  let program;
  before(async () => {
    assert.ok(fs.existsSync(automationPath), `${automationPath} is not built`);
    bed = await startBed();
    program = await startDriven(bed);
    await waitForClock(program);
    await openSettings(program);
    await bed.run(
      "xdotool",
      ["windowactivate", "--sync", String(program.xid)],
      { allowFailure: true },
    );
  });
  after(async () => {
    await program?.stop();
    await bed?.stop();
  });

  test("Tab reaches every control, both colour inputs among them, each with a visible ring; Shift+Tab goes back", async () => {
    const controls = await program.execute(`
      return [...document.querySelectorAll('.settings-panel button, .settings-panel input')].length`);
    await program.execute('document.querySelector(".back-btn").focus()');
    const forward = [];
    for (let i = 0; i < controls - 1; i++) {
      await key(bed, "Tab");
      const now = await focused(program);
      if (!now.inPanel) break;
      forward.push(now);
      if (now.name === "colour Background")
        await keepScreenshot(bed, "keyboard-colour-ring");
    }
    const names = forward.map((f) => f.name);
    assert.equal(
      forward.length,
      controls - 1,
      `every control after Back: ${names.join(", ")}`,
    );
    const background = names.indexOf("colour Background");
    assert.ok(
      background > names.lastIndexOf("selected:submit"),
      names.join(", "),
    );
    assert.equal(names[background + 1], "colour Text");
    assert.equal(names[background + 2], "slider:range");
    for (const f of forward) assert.ok(f.ring, `${f.name} shows a focus ring`);

    // back over both colour inputs to the Working picker
    for (let i = names.length - 1; i > background - 1; i--)
      await key(bed, "shift+Tab");
    assert.equal((await focused(program)).name, "selected:submit");
  });
});

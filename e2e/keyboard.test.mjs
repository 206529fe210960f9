// The keyboard reaches every control of the settings panel, the colour inputs too, each with
// a focus ring the eye can see.
import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, describe, test } from "node:test";

import { startBed } from "./lib/bed.mjs";
import { checkPanelTabOrder, openSettings, waitForClock } from "./lib/clock_page.mjs";
import { automationPath, startDriven } from "./lib/program.mjs";
import { keepScreenshot, key } from "./lib/x11.mjs";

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
    await checkPanelTabOrder(program, (keys) => key(bed, keys), {
      atEach: async ({ name }) => {
        if (name === "colour Background") await keepScreenshot(bed, "keyboard-colour-ring");
      },
    });
  });
});

// The keyboard reaches every control of the settings panel, the colour inputs too, each with
// a focus ring the eye can see.
import { before, describe, test } from "node:test";

import { checkPanelTabOrder, openSettings } from "./lib/clock_page.mjs";
import { drivenWidget } from "./lib/widget.mjs";
import { keepScreenshot, key } from "./lib/x11.mjs";

describe("the keyboard in the settings panel", () => {
  const widget = drivenWidget();
  before(async () => {
    await openSettings(widget.program);
    await widget.bed.run(
      "xdotool",
      ["windowactivate", "--sync", String(widget.program.xid)],
      { allowFailure: true },
    );
  });

  test("Tab reaches every control, both colour inputs among them, each with a visible ring; Shift+Tab goes back", async () => {
    await checkPanelTabOrder(widget.program, (keys) => key(widget.bed, keys), {
      atEach: async ({ name }) => {
        if (name === "colour Background") await keepScreenshot(widget.bed, "keyboard-colour-ring");
      },
    });
  });
});

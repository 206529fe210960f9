// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { flushSync, mount, unmount } from "svelte";
import { createPageModel } from "../src/lib/pageModel";
import { startAtLoginText } from "../src/lib/platform";
import SettingsPanel from "../src/views/SettingsPanel.svelte";

// User agents as the web views send them.
const webView2 =
  "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 Edg/120.0.0.0";
const webKitGtk =
  "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15";
const safariMac =
  "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.5 Safari/605.1.15";

describe("the start-at-login text", () => {
  it.each([
    ["WebView2 on Windows", webView2, "Start with Windows"],
    ["WebKitGTK on Linux", webKitGtk, "Start at login"],
    ["another system", safariMac, "Start at login"],
    ["no user agent", "", "Start at login"],
  ])("%s: %s", (_system, userAgent, text) => {
    expect(startAtLoginText(userAgent)).toBe(text);
  });

  afterEach(() => vi.unstubAllGlobals());

  it.each([
    [webKitGtk, "Start at login"],
    [webView2, "Start with Windows"],
  ])("labels the settings panel checkbox for %s", (userAgent, text) => {
    vi.stubGlobal("navigator", { ...navigator, userAgent });
    vi.stubGlobal("__tzHost", { invoke: () => new Promise(() => {}) });
    const target = document.createElement("div");
    document.body.replaceChildren(target);
    const { clock, settings } = createPageModel(document);
    const view = mount(SettingsPanel, { target, props: { settings, isOpen: true } });
    flushSync();
    const labels = [...document.querySelectorAll(".setting.checkbox label span")].map(
      (span) => span.textContent,
    );
    unmount(view);
    clock.stopTicker();
    expect(labels).toEqual([
      "Always on Top",
      text,
      "Show time difference",
      "Working hours",
      "12-hour clock",
      "Show seconds",
      "Keep position",
      "Hide over full-screen apps",
    ]);
  });
});

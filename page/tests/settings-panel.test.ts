// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { flushSync, mount, tick, unmount, type Component } from "svelte";
import { get } from "svelte/store";
import { createPageModel, type PageModel } from "../src/lib/pageModel";
import ClockApp from "../src/views/ClockApp.svelte";
import SettingsPanel from "../src/views/SettingsPanel.svelte";

// The key under which earlier runs stored the settings: it must not change.
const settingsKey = "tzolvan-clock-settings";

type Request = { cmd: string; args?: Record<string, unknown> };

let requests: Request[];
let autostartAnswer: { resolve: (value: boolean) => void; reject: (error: Error) => void };
let view: Record<string, unknown> | null = null;
let storageAnswer: unknown;
let page: PageModel;

beforeEach(() => {
  requests = [];
  storageAnswer = { writable: true, reason: null };
  localStorage.clear();
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.stubGlobal("__tzHost", {
    invoke(cmd: string, args?: Record<string, unknown>) {
      requests.push({ cmd, args });
      if (cmd === "autostart.is_enabled") {
        return new Promise<boolean>((resolve, reject) => (autostartAnswer = { resolve, reject }));
      }
      if (cmd === "storage.status") return Promise.resolve(storageAnswer);
      return Promise.resolve(null);
    },
  });
});

afterEach(() => {
  if (view) unmount(view);
  view = null;
  page.clock.stopTicker();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  document.documentElement.removeAttribute("style");
});

// The page's model as main.ts makes it, over the stand-in host above.
function show<P extends Record<string, unknown>>(
  component: Component<P>,
  props: Omit<P, "page" | "settings">,
) {
  page = createPageModel(document);
  const target = document.createElement("div");
  document.body.replaceChildren(target);
  view = mount(component, { target, props: { ...props, page, settings: page.settings } as unknown as P });
  flushSync();
}

const q = <T extends Element = HTMLElement>(selector: string) => document.querySelector<T>(selector);
const all = <T extends Element = HTMLElement>(selector: string) => [
  ...document.querySelectorAll<T>(selector),
];
const titles = () => all(".setting > .label").map((label) => label.textContent);
const checkboxes = () => all<HTMLInputElement>(".checkbox input");
// the display options that follow the two first checkboxes, then keep position and hide over
// full-screen apps, as a record without them reads
const displayDefaults = [false, false, false, true, false, false];
const stored = () => JSON.parse(localStorage.getItem(settingsKey)!);
const alwaysOnTopRequests = () =>
  requests.filter((r) => r.cmd === "window.set_always_on_top").map((r) => r.args);

async function settle() {
  await Promise.resolve();
  await tick();
  flushSync();
}

function fire(element: HTMLInputElement, type: "input" | "change", value?: string) {
  if (value !== undefined) element.value = value;
  element.dispatchEvent(new Event(type, { bubbles: true }));
  flushSync();
}

describe("SettingsPanel", () => {
  it("shows the stored record, and follows it when the host answers while the panel is open", async () => {
    localStorage.setItem(
      settingsKey,
      '{"workTz":"Asia/Tokyo","bgOpacity":150,"alwaysOnTop":false,"bgColor":"#336699"}',
    );
    show(SettingsPanel, { isOpen: true, onClose: () => {} });

    expect(titles()).toEqual([
      "Local Timezone",
      "Working Timezone",
      "Colors",
      "Background Opacity: 150%",
      "Text Opacity: 100%",
      "Size",
    ]);
    expect(all(".selected .tz-name")[1].textContent).toBe("Asia/Tokyo");
    expect(get(page.clock.workTimezone)).toBe("Asia/Tokyo");
    expect(all<HTMLInputElement>(".color-picker").map((input) => input.value)).toEqual([
      "#336699",
      "#ffffff",
    ]);
    expect(checkboxes().map((box) => box.checked)).toEqual([false, false, ...displayDefaults]);
    expect(alwaysOnTopRequests()).toEqual([]);

    autostartAnswer.resolve(true);
    await settle();

    expect(checkboxes().map((box) => box.checked)).toEqual([false, true, ...displayDefaults]);
    expect(alwaysOnTopRequests()).toEqual([{ label: "main", value: false }]);
    // shown as stored, applied at the slider's end
    expect(document.documentElement.style.getPropertyValue("--bg-opacity")).toBe("1");
    expect(localStorage.getItem(settingsKey)).toContain('"bgOpacity":150');
  });

  it("says under the colours when text and background are too alike, and stops saying it once they differ", async () => {
    localStorage.setItem(settingsKey, JSON.stringify({ bgColor: "#336699", textColor: "#336699" }));
    show(SettingsPanel, { isOpen: true, onClose: () => {} });
    const note = () => q(".contrast-note")?.textContent ?? null;
    expect(note()).toBe("Low contrast (1.0:1): the digits get an outline");

    fire(all<HTMLInputElement>(".color-picker")[1], "input", "#4477aa");
    expect(note()).toMatch(/^Low contrast \(1\.[0-9]:1\)/);
    fire(all<HTMLInputElement>(".color-picker")[1], "input", "#ffffff");
    expect(note()).toBeNull();
    expect(document.documentElement.style.getPropertyValue("--text-outline")).toBe("none");
    expect(document.documentElement.style.getPropertyValue("--digits-outline")).toBe("");
  });

  it("says that settings cannot be saved only when the host says so, with its reason", async () => {
    const note = () => q(".storage-note")?.textContent ?? null;
    const answers: [unknown, string | null][] = [
      [{ writable: true, reason: null }, null],
      [
        { writable: false, reason: "the data folder cannot be written (Permission denied)" },
        "Settings cannot be saved: the data folder cannot be written (Permission denied)",
      ],
      [{ writable: false, reason: null }, "Settings cannot be saved: the data folder cannot be written"],
      [null, null],
    ];
    for (const [answer, expected] of answers) {
      storageAnswer = answer;
      show(SettingsPanel, { isOpen: true, onClose: () => {} });
      await settle();
      expect(requests.filter((r) => r.cmd === "storage.status")).toHaveLength(1);
      expect(note(), JSON.stringify(answer)).toBe(expected);
      unmount(view!);
      view = null;
      requests = [];
    }
  });

  it("runs the operation of each control, and keeps the values across closing and opening", async () => {
    show(ClockApp, {});
    expect(q(".settings-panel")).toBeNull();
    autostartAnswer.resolve(false);
    await settle();

    click(".control-btn.settings");
    const [bgSlider, textSlider] = all<HTMLInputElement>(".slider");
    expect([bgSlider.min, bgSlider.max, textSlider.min, textSlider.max]).toEqual(["20", "100", "50", "100"]);
    // each slider is named by its title, which carries its value
    expect([...(bgSlider.labels ?? [])].map((label) => label.textContent)).toEqual([
      "Background Opacity: 85%",
    ]);
    expect([...(textSlider.labels ?? [])].map((label) => label.textContent)).toEqual(["Text Opacity: 100%"]);

    // a drag: every step stored and shown on the container; the root takes the value at its end
    const rootProperty = (name: string) => document.documentElement.style.getPropertyValue(name);
    const container = q(".app-container")!;
    for (const step of ["70", "55", "40"]) fire(bgSlider, "input", step);
    expect(titles()[3]).toBe("Background Opacity: 40%");
    expect(stored().bgOpacity).toBe(40);
    expect(container.style.getPropertyValue("background-color")).toBe("rgba(15, 15, 25, 0.4)");
    expect(rootProperty("--bg-opacity")).toBe("0.85");
    fire(bgSlider, "change");
    expect(rootProperty("--bg-opacity")).toBe("0.4");
    expect(container.style.getPropertyValue("background-color")).toBe("");
    expect(stored().bgOpacity).toBe(40);

    const texts = () => all(".clock-row, .footer").map((text) => text.style.getPropertyValue("opacity"));
    for (const step of ["90", "75"]) fire(textSlider, "input", step);
    expect(texts()).toEqual(["0.75", "0.75", "0.75"]);
    expect([rootProperty("--text-opacity"), stored().textOpacity]).toEqual(["1", 75]);
    fire(textSlider, "change");
    expect(texts()).toEqual(["", "", ""]);
    expect(rootProperty("--text-opacity")).toBe("0.75");

    fire(all<HTMLInputElement>(".color-picker")[1], "input", "#ffcc00");
    expect(document.documentElement.style.getPropertyValue("--text-color")).toBe("#ffcc00");

    const [alwaysOnTop, autostart] = checkboxes();
    alwaysOnTop.checked = false;
    fire(alwaysOnTop, "change");
    expect(stored().alwaysOnTop).toBe(false);
    expect(alwaysOnTopRequests().at(-1)).toEqual({ label: "main", value: false });

    autostart.checked = true;
    fire(autostart, "change");
    expect(requests.at(-1)!.cmd).toBe("autostart.enable");
    await settle();
    expect(stored().autostart).toBe(true);

    click(".back-btn");
    expect(q(".settings-panel")).toBeNull();
    click(".control-btn.settings");
    expect(titles()[3]).toBe("Background Opacity: 40%");
    expect(all<HTMLInputElement>(".color-picker")[1].value).toBe("#ffcc00");
    expect(checkboxes().map((box) => box.checked)).toEqual([false, true, ...displayDefaults]);
  });

  it("adds, labels, moves and removes zones, and scales the widget, the clock's rows and the window with them", async () => {
    show(ClockApp, {});
    autostartAnswer.resolve(false);
    await settle();
    click(".control-btn.settings");
    const addZone = () => all<HTMLButtonElement>(".add-zone")[0].click();
    const rowLabels = () => all(".clock-row .label").map((label) => label.textContent);
    const sizes = () =>
      requests.filter((r) => r.cmd === "window.set_size").map((r) => [r.args!.width, r.args!.height]);
    const labelInput = (title: string) => q<HTMLInputElement>(`[aria-label="${title} label"]`)!;
    // the window keeps the size it opened with until the rows call for another
    expect(sizes()).toEqual([]);
    expect(
      requests.filter((r) => r.cmd.startsWith("window.") && r.cmd !== "window.set_always_on_top"),
    ).toEqual([
      { cmd: "window.keep_place", args: { label: "main", value: false } },
      { cmd: "window.hide_over_fullscreen", args: { label: "main", value: false } },
    ]);
    for (let n = 0; n < 4; n++) addZone();
    flushSync();
    expect(q(".add-zone")).toBeNull();
    fire(labelInput("Local Timezone"), "input", "Home");
    fire(labelInput("Zone 4"), "input", "Berlin office, third floor");
    expect(rowLabels()).toEqual(["Home", "WORKING", "UTC", "Berlin office, third flo", "UTC", "UTC"]);
    click('[aria-label="Move Zone 4 up"]');
    click('[aria-label="Remove Zone 6"]');
    click('[aria-label="Remove Zone 5"]');
    flushSync();
    expect(rowLabels()).toEqual(["Home", "WORKING", "Berlin office, third flo", "UTC"]);
    expect(stored()).toMatchObject({
      localLabel: "Home",
      extraZones: [
        { zone: "UTC", label: "Berlin office, third flo" },
        { zone: "UTC", label: "" },
      ],
    });
    all<HTMLButtonElement>(".size")[2].click();
    flushSync();
    expect(document.documentElement.style.getPropertyValue("zoom")).toBe("1.5");
    expect(sizes()).toEqual([
      [350, 238],
      [350, 296],
      [350, 354],
      [350, 412],
      [350, 354],
      [350, 296],
      [525, 444],
    ]);
    expect(all(".clock-row")[0].getAttribute("aria-label")).toMatch(/^Home, /);
  });

  it("Escape closes the panel, but first only a zone list open in it", () => {
    const onClose = vi.fn();
    show(SettingsPanel, { isOpen: true, onClose });
    click(".timezone-select .selected");
    const escape = (target: Element) => {
      target.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
      flushSync();
    };
    escape(q(".search")!);
    expect(q(".dropdown")).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    escape(q(".back-btn")!);
    expect(onClose).toHaveBeenCalledOnce();
  });
});

function click(selector: string) {
  q(selector)!.click();
  flushSync();
}

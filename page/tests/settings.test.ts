// @vitest-environment happy-dom
// Svelte's browser build, as in the page: the settings' state is reactive only there.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { flushSync } from "svelte";
import { get, toStore } from "svelte/store";
import { createClockModel, systemTimezone, type ClockModel } from "../src/lib/clock";
import type { DragPreview } from "../src/lib/dragPreview";
import { createSettings, type SettingsHost } from "../src/lib/settings.svelte";
import { hexToRgb, type ClockSettings } from "../src/lib/settingsRecord";

// The key under which earlier runs stored the settings: it must not change.
const settingsKey = "tzolvan-clock-settings";

// --- fakes -------------------------------------------------------------------------------

function fakeStorage(initial?: string) {
  const items = new Map<string, string>();
  if (initial !== undefined) items.set(settingsKey, initial);
  const writes: string[] = [];
  return {
    items,
    writes,
    failWrites: false,
    getItem(key: string) {
      return items.has(key) ? items.get(key)! : null;
    },
    setItem(key: string, value: string) {
      if (this.failWrites) throw new DOMException("quota exceeded", "QuotaExceededError");
      writes.push(value);
      items.set(key, value);
    },
  };
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function fakeHost(answer: () => Promise<boolean> = async () => false) {
  const alwaysOnTop: boolean[] = [];
  const setAlwaysOnTop = vi.fn(async (value: boolean) => {
    alwaysOnTop.push(value);
  });
  // what the host tells of a change of the window's state
  const onTopListeners: ((onTop: boolean) => void)[] = [];
  const host = {
    alwaysOnTop,
    setAlwaysOnTop,
    tellAlwaysOnTop: (onTop: boolean) => onTopListeners.forEach((listener) => listener(onTop)),
    onAlwaysOnTopChanged: vi.fn((listener: (onTop: boolean) => void) => {
      onTopListeners.push(listener);
      return () => {};
    }),
    isAutostartEnabled: vi.fn(answer),
    enableAutostart: vi.fn(async () => {}),
    disableAutostart: vi.fn(async () => {}),
    // every other window operation, "name value"
    window: [] as string[],
    windowHandle: vi.fn(() => ({
      setAlwaysOnTop,
      setSize: async ({ width, height }: { width: number; height: number }) =>
        void host.window.push(`size ${width}x${height}`),
      keepPlace: async (value: boolean) => void host.window.push(`keepPlace ${value}`),
      hideOverFullscreen: async (value: boolean) => void host.window.push(`hideOverFullscreen ${value}`),
    })),
  };
  return host satisfies SettingsHost;
}

function fakeRoot() {
  const properties = new Map<string, string>();
  // every setProperty call, "name=value"
  const sets: string[] = [];
  const setProperty = (name: string, value: string) => {
    sets.push(`${name}=${value}`);
    properties.set(name, value);
  };
  return { properties, sets, style: { setProperty } };
}

function fakePreview() {
  const shown: string[] = [];
  const preview: DragPreview = {
    showBackground: (rgb, opacity) => shown.push(`background ${rgb} ${opacity}`),
    showTextOpacity: (opacity) => shown.push(`text ${opacity}`),
    clear: () => shown.push("clear"),
  };
  return { shown, preview };
}

const valueEvent = (value: string) => ({ currentTarget: { value } }) as unknown as Event;
const checkedEvent = (checked: boolean) => ({ currentTarget: { checked } }) as unknown as Event;

function setup(stored?: string, host = fakeHost()) {
  const storage = fakeStorage(stored);
  const root = fakeRoot();
  const logic = createSettings({ storage, host, root, clock });
  const record = () => logic.settings;
  return { storage, host, root, logic, record };
}

/** The exact text a save writes for the default record with some fields changed. */
function storedText(changes: Partial<ClockSettings> = {}, extra = "") {
  const r = {
    localTz: systemTimezone(),
    workTz: "Europe/Berlin",
    bgOpacity: 85,
    textOpacity: 100,
    alwaysOnTop: true,
    autostart: false,
    bgColor: "#0f0f19",
    textColor: "#ffffff",
    showDifference: false,
    workHours: false,
    workStart: "09:00",
    workEnd: "17:00",
    workDays: [1, 2, 3, 4, 5],
    hour12: false,
    showSeconds: true,
    localLabel: "",
    workLabel: "",
    extraZones: [],
    size: 100,
    keepPlace: false,
    hideOverFullscreen: false,
    wheelUsed: false,
    ...changes,
  };
  // the eight first fields, then the display options added later, then the rows, the size and
  // the window's options, then what else was stored
  return (
    `{"localTz":${JSON.stringify(r.localTz)},"workTz":${JSON.stringify(r.workTz)},` +
    `"bgOpacity":${r.bgOpacity},"textOpacity":${r.textOpacity},"alwaysOnTop":${r.alwaysOnTop},` +
    `"autostart":${r.autostart},"bgColor":"${r.bgColor}","textColor":"${r.textColor}",` +
    `"showDifference":${r.showDifference},"workHours":${r.workHours},"workStart":"${r.workStart}",` +
    `"workEnd":"${r.workEnd}","workDays":${JSON.stringify(r.workDays)},"hour12":${r.hour12},` +
    `"showSeconds":${r.showSeconds},"localLabel":${JSON.stringify(r.localLabel)},` +
    `"workLabel":${JSON.stringify(r.workLabel)},"extraZones":${JSON.stringify(r.extraZones)},` +
    `"size":${r.size},"keepPlace":${r.keepPlace},"hideOverFullscreen":${r.hideOverFullscreen},` +
    `"wheelUsed":${r.wheelUsed}${extra}}`
  );
}

let consoleError: ReturnType<typeof vi.spyOn>;
// the clock the settings drive, a fresh one for each test
let clock: ClockModel;

beforeEach(() => {
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
  clock = createClockModel();
});

afterEach(() => {
  consoleError.mockRestore();
});

// --- tests -------------------------------------------------------------------------------

describe("hexToRgb", () => {
  it.each([
    ["#0f0f19", "15, 15, 25"],
    ["#0F0F19", "15, 15, 25"],
    ["#ffffff", "255, 255, 255"],
    ["#FfAa00", "255, 170, 0"],
    ["#000000", "0, 0, 0"],
  ])("%s gives %s", (hex, rgb) => {
    expect(hexToRgb(hex)).toBe(rgb);
  });
});

describe("loading the stored record", () => {
  it("starts from the defaults with empty storage and writes nothing until the first change", async () => {
    const { storage, logic, record, root } = setup();
    await logic.loadSettings();

    expect(record()).toEqual({
      localTz: systemTimezone(),
      workTz: "Europe/Berlin",
      bgOpacity: 85,
      textOpacity: 100,
      alwaysOnTop: true,
      autostart: false,
      bgColor: "#0f0f19",
      textColor: "#ffffff",
      showDifference: false,
      workHours: false,
      workStart: "09:00",
      workEnd: "17:00",
      workDays: [1, 2, 3, 4, 5],
      hour12: false,
      showSeconds: true,
      localLabel: "",
      workLabel: "",
      extraZones: [],
      size: 100,
      keepPlace: false,
      hideOverFullscreen: false,
      wheelUsed: false,
    });
    expect(storage.writes).toEqual([]);
    expect(Object.fromEntries(root.properties)).toEqual({
      "--bg-opacity": "0.85",
      "--text-opacity": "1",
      "--bg-color-rgb": "15, 15, 25",
      "--text-color": "#ffffff",
      "--text-outline": "none",
      "--digits-outline": "",
    });

    logic.handleTextColorInput(valueEvent("#ffcc00"));
    expect(storage.writes).toEqual([storedText({ textColor: "#ffcc00" })]);
  });

  it("fills the fields a partial record lacks and then saves all eight in order", async () => {
    const { storage, logic, record, root } = setup('{"bgColor":"#112233"}');
    await logic.loadSettings();

    expect(record().bgColor).toBe("#112233");
    expect(record().bgOpacity).toBe(85);
    expect(root.properties.get("--bg-color-rgb")).toBe("17, 34, 51");

    logic.handleBgOpacityInput(valueEvent("60"));
    expect(storage.writes).toEqual([storedText({ bgColor: "#112233", bgOpacity: 60 })]);
    expect(root.properties.get("--bg-opacity")).toBe("0.6");
  });

  it("keeps unknown properties and writes them back after the eight fields at every save", async () => {
    const { storage, logic } = setup('{"note":"mine","workTz":"Asia/Tokyo","pinned":[1,2]}');
    await logic.loadSettings();

    logic.handleBgColorInput(valueEvent("#204060"));
    logic.handleAlwaysOnTopChange(checkedEvent(false));
    const extra = ',"note":"mine","pinned":[1,2]';
    expect(storage.writes).toEqual([
      storedText({ workTz: "Asia/Tokyo", bgColor: "#204060" }, extra),
      storedText({ workTz: "Asia/Tokyo", bgColor: "#204060", alwaysOnTop: false }, extra),
    ]);
  });

  it.each([
    ["not JSON", "{bgColor:"],
    ["a number", "42"],
    ["an array", "[]"],
    ["null", "null"],
    ["a string", '"#ffffff"'],
  ])("uses the defaults when the stored text is %s, and the first change overwrites it", async (_, text) => {
    const { storage, logic, record } = setup(text);
    await logic.loadSettings();

    expect(consoleError).toHaveBeenCalledWith("Failed to parse settings", expect.any(Error));
    expect(record()).toMatchObject({ bgColor: "#0f0f19", bgOpacity: 85, workTz: "Europe/Berlin" });
    expect(storage.items.get(settingsKey)).toBe(text);

    logic.handleTextOpacityInput(valueEvent("70"));
    expect(storage.items.get(settingsKey)).toBe(storedText({ textOpacity: 70 }));
  });

  // Damaged or hand-edited values: a field that cannot work falls back to its default.
  it.each<[string, Partial<Record<keyof ClockSettings, unknown>>, Partial<ClockSettings>]>([
    ["a colour without #", { bgColor: "0f0f19" }, { bgColor: "#0f0f19" }],
    ["a short colour", { textColor: "#fff" }, { textColor: "#ffffff" }],
    ["a named colour", { textColor: "red" }, { textColor: "#ffffff" }],
    ["a colour that is a number", { bgColor: 42 }, { bgColor: "#0f0f19" }],
    ["an upper-case colour (kept)", { bgColor: "#A0B0C0" }, { bgColor: "#A0B0C0" }],
    ["an opacity as text", { bgOpacity: "60" }, { bgOpacity: 85 }],
    ["an opacity of null", { textOpacity: null }, { textOpacity: 100 }],
    ["an opacity above the range (kept)", { bgOpacity: 150 }, { bgOpacity: 150 }],
    ["an opacity below the range (kept)", { textOpacity: 10 }, { textOpacity: 10 }],
    ["a boolean as text", { alwaysOnTop: "false" }, { alwaysOnTop: true }],
    ["a boolean as a number", { autostart: 1 }, { autostart: false }],
    ["a zone that is a number", { localTz: 5 }, { localTz: systemTimezone() }],
    ["an unknown working zone", { workTz: "Mars/Olympus_Mons" }, { workTz: "Europe/Berlin" }],
    ["an empty working zone", { workTz: "" }, { workTz: "Europe/Berlin" }],
    ["a valid working zone (kept)", { workTz: "Asia/Tokyo" }, { workTz: "Asia/Tokyo" }],
  ])("loads %s as expected", async (_, stored, expected) => {
    const host = fakeHost(() => Promise.reject(new Error("no host")));
    const { logic, record } = setup(JSON.stringify(stored), host);
    await logic.loadSettings();

    expect(record()).toMatchObject(expected);
    expect(get(clock.workTimezone)).toBe(record().workTz);
  });

  it.each([
    ["above the ranges", { bgOpacity: 150, textOpacity: 101 }, ["1", "1"]],
    ["below the ranges", { bgOpacity: 10, textOpacity: 0 }, ["0.2", "0.5"]],
    ["negative", { bgOpacity: -5, textOpacity: -40 }, ["0.2", "0.5"]],
    ["at the ends", { bgOpacity: 20, textOpacity: 50 }, ["0.2", "0.5"]],
    ["inside", { bgOpacity: 63, textOpacity: 77 }, ["0.63", "0.77"]],
  ])(
    "keeps opacities %s as stored and applies them within the sliders' ranges",
    async (_, stored, applied) => {
      const { logic, root, record } = setup(JSON.stringify(stored));
      await logic.loadSettings();
      expect(record()).toMatchObject(stored);
      expect([root.properties.get("--bg-opacity"), root.properties.get("--text-opacity")]).toEqual(applied);
    },
  );

  it.each([
    [
      "the same colour",
      "#0f0f19",
      "#0f0f19",
      "1px 0 #ffffff, -1px 0 #ffffff, 0 1px #ffffff, 0 -1px #ffffff, 0 0 3px #ffffff",
    ],
    [
      "a light text on a light background",
      "#eeeeee",
      "#ffffff",
      "1px 0 #000000, -1px 0 #000000, 0 1px #000000, 0 -1px #000000, 0 0 3px #000000",
    ],
    ["the defaults", "#ffffff", "#0f0f19", "none"],
    ["a contrast just above 3:1", "#949494", "#000000", "none"],
  ])(
    "outlines the digits for %s only when they would be hard to read",
    async (_, textColor, bgColor, outline) => {
      const { logic, root } = setup(JSON.stringify({ textColor, bgColor }));
      await logic.loadSettings();
      expect(root.properties.get("--text-outline")).toBe(outline);
      // the large digits too, in place of their soft shadow; removed when it is not needed
      expect(root.properties.get("--digits-outline")).toBe(outline === "none" ? "" : outline);
    },
  );

  it("sets the working-zone store from the record before the host answers", async () => {
    const answer = deferred<boolean>();
    const { logic } = setup(
      '{"workTz":"Asia/Tokyo"}',
      fakeHost(() => answer.promise),
    );
    const loading = logic.loadSettings();

    expect(get(clock.workTimezone)).toBe("Asia/Tokyo");
    answer.resolve(false);
    await loading;
  });
});

describe("start at login", () => {
  it("takes the host's answer into the record without saving it", async () => {
    const { storage, logic, record } = setup(
      storedText({ autostart: false }),
      fakeHost(async () => true),
    );
    await logic.loadSettings();

    expect(record().autostart).toBe(true);
    expect(storage.writes).toEqual([]);
    logic.handleTextOpacityInput(valueEvent("90"));
    expect(storage.writes).toEqual([storedText({ autostart: true, textOpacity: 90 })]);
  });

  it("keeps the stored value and logs when the query fails", async () => {
    const failure = new Error("bus gone");
    const { logic, record } = setup(
      storedText({ autostart: true }),
      fakeHost(() => Promise.reject(failure)),
    );
    await logic.loadSettings();

    expect(consoleError).toHaveBeenCalledWith("Failed to check autostart", failure);
    expect(record().autostart).toBe(true);
  });

  it.each([
    { wanted: true, fails: false },
    { wanted: true, fails: true },
    { wanted: false, fails: false },
    { wanted: false, fails: true },
  ])(
    "saves the wanted value $wanted after the host answers (request fails: $fails)",
    async ({ wanted, fails }) => {
      const { storage, host, logic, record } = setup();
      await logic.loadSettings();
      const answer = deferred<void>();
      const request = wanted ? host.enableAutostart : host.disableAutostart;
      const other = wanted ? host.disableAutostart : host.enableAutostart;
      request.mockImplementation(() => answer.promise);

      const changing = logic.handleAutostartChange(checkedEvent(wanted));
      expect(record().autostart).toBe(wanted);
      expect(storage.writes).toEqual([]);

      const failure = new Error("refused");
      if (fails) answer.reject(failure);
      else answer.resolve();
      await changing;

      expect(request).toHaveBeenCalledTimes(1);
      expect(other).not.toHaveBeenCalled();
      expect(storage.writes).toEqual([storedText({ autostart: wanted })]);
      expect(record().autostart).toBe(wanted);
      if (fails) expect(consoleError).toHaveBeenCalledWith("Failed to update autostart", failure);
      else expect(consoleError).not.toHaveBeenCalled();
    },
  );
});

describe("always on top", () => {
  it("asks the window for always-on-top only once the start-at-login query has been answered", async () => {
    const answer = deferred<boolean>();
    const { storage, host, logic, record, root } = setup(
      storedText({ alwaysOnTop: false }),
      fakeHost(() => answer.promise),
    );
    const loading = logic.loadSettings();

    // A change while the query is pending is stored and applied, without the window request.
    logic.handleBgColorInput(valueEvent("#336699"));
    expect(storage.writes).toEqual([storedText({ alwaysOnTop: false, bgColor: "#336699" })]);
    expect(root.properties.get("--bg-color-rgb")).toBe("51, 102, 153");
    expect(host.alwaysOnTop).toEqual([]);

    answer.resolve(true);
    await loading;
    expect(host.alwaysOnTop).toEqual([false]);
    expect(record().autostart).toBe(true);
  });

  it("resends the record value at every apply, whichever field changed", async () => {
    const { host, logic } = setup();
    await logic.loadSettings();

    logic.handleTextColorInput(valueEvent("#eeeeee"));
    logic.handleWorkTzChange("Asia/Tokyo");
    logic.handleAlwaysOnTopChange(checkedEvent(false));
    logic.handleBgOpacityInput(valueEvent("40"));
    await logic.handleAutostartChange(checkedEvent(true));

    expect(host.alwaysOnTop).toEqual([true, true, true, false, false, false]);
  });

  it("follows the window when the tray switches it: the checkbox shows it and the record keeps it", async () => {
    const { storage, host, logic, record } = setup();
    await logic.loadSettings();
    expect(host.alwaysOnTop).toEqual([true]);

    host.tellAlwaysOnTop(false);
    expect(record().alwaysOnTop).toBe(false);
    expect(storage.writes.at(-1)).toBe(storedText({ alwaysOnTop: false }));
    // a later change of another field keeps the window where the tray put it
    logic.handleTextColorInput(valueEvent("#eeeeee"));
    expect(host.alwaysOnTop.at(-1)).toBe(false);

    // the news of the page's own change writes nothing more
    const writes = storage.writes.length;
    logic.handleAlwaysOnTopChange(checkedEvent(true));
    host.tellAlwaysOnTop(true);
    expect(storage.writes.length).toBe(writes + 1);
    expect(record().alwaysOnTop).toBe(true);
  });

  it("does not report a failing always-on-top request", async () => {
    const { host, logic, record } = setup();
    host.setAlwaysOnTop.mockImplementation(() => Promise.reject(new Error("no window")));
    await logic.loadSettings();
    logic.handleAlwaysOnTopChange(checkedEvent(false));
    await new Promise((resolve) => setTimeout(resolve, 0));

    expect(consoleError).not.toHaveBeenCalled();
    expect(record().alwaysOnTop).toBe(false);
  });
});

describe("changes", () => {
  it("sets the zone stores and saves on a zone choice", async () => {
    const { storage, logic, record } = setup();
    await logic.loadSettings();
    const before = get(clock.localTimezone);

    logic.handleWorkTzChange("America/Chicago");
    expect(get(clock.workTimezone)).toBe("America/Chicago");
    logic.handleLocalTzChange("Asia/Singapore");
    expect(get(clock.localTimezone)).toBe("Asia/Singapore");

    expect(record()).toMatchObject({ workTz: "America/Chicago", localTz: "Asia/Singapore" });
    expect(storage.writes.at(-1)).toBe(storedText({ workTz: "America/Chicago", localTz: "Asia/Singapore" }));
    clock.localTimezone.set(before);
  });

  it.each([
    [
      "background",
      "handleBgOpacityInput",
      "handleBgOpacityChange",
      "--bg-opacity",
      ["background 17, 34, 51 0.8", "background 17, 34, 51 0.7", "background 17, 34, 51 0.6"],
    ],
    [
      "text",
      "handleTextOpacityInput",
      "handleTextOpacityChange",
      "--text-opacity",
      ["text 0.8", "text 0.7", "text 0.6"],
    ],
  ] as const)(
    "stores every step of a %s opacity drag, shows it by the preview and applies it to the root once, at its end",
    async (_, onInput, onChange, property, previewed) => {
      const storage = fakeStorage('{"bgColor":"#112233"}');
      const root = fakeRoot();
      const host = fakeHost();
      const { shown, preview } = fakePreview();
      const logic = createSettings({ storage, host, root, clock, preview });
      await logic.loadSettings();
      root.sets.length = 0;
      shown.length = 0;
      const field = property === "--bg-opacity" ? "bgOpacity" : "textOpacity";

      for (const step of ["80", "70", "60"]) logic[onInput](valueEvent(step));
      expect(storage.writes.map((text) => JSON.parse(text)[field])).toEqual([80, 70, 60]);
      expect(logic.settings[field]).toBe(60);
      expect(shown).toEqual(previewed);
      expect(root.sets).toEqual([]);
      expect(host.alwaysOnTop).toEqual([true]);

      logic[onChange](valueEvent("60"));
      expect(root.sets).toEqual([`${property}=0.6`]);
      expect(shown.at(-1)).toBe("clear");
      expect(JSON.parse(storage.writes.at(-1)!)[field]).toBe(60);
      expect(host.alwaysOnTop).toEqual([true, true]);
    },
  );

  it("sets a root property only when its value changes", async () => {
    const { logic, root } = setup();
    await logic.loadSettings();
    expect(root.sets).toHaveLength(6);
    root.sets.length = 0;

    logic.handleTextColorInput(valueEvent("#eeeeee"));
    logic.handleTextColorInput(valueEvent("#eeeeee"));
    logic.handleBgOpacityChange(valueEvent("85"));
    logic.handleAlwaysOnTopChange(checkedEvent(false));
    // a colour near the background's brings the outline with it
    logic.handleBgColorInput(valueEvent("#ffffff"));
    expect(root.sets.map((set) => set.split("=")[0])).toEqual([
      "--text-color",
      "--bg-color-rgb",
      "--text-outline",
      "--digits-outline",
    ]);
  });

  it("without a preview, stores opacities as JSON numbers and applies them at every input event", async () => {
    const { storage, logic, root, record } = setup();
    await logic.loadSettings();

    for (const step of ["80", "70", "60"]) logic.handleBgOpacityInput(valueEvent(step));
    expect(storage.writes).toHaveLength(3);
    expect(record().bgOpacity).toBe(60);
    expect(JSON.parse(storage.writes[2]).bgOpacity).toBe(60);
    expect(root.properties.get("--bg-opacity")).toBe("0.6");
  });

  it("applies the change for this run when the storage refuses the write", async () => {
    const { storage, host, logic, root, record } = setup();
    await logic.loadSettings();
    storage.failWrites = true;

    logic.handleTextColorInput(valueEvent("#123456"));
    expect(consoleError).toHaveBeenCalledWith("Failed to save settings", expect.any(DOMException));
    expect(record().textColor).toBe("#123456");
    expect(root.properties.get("--text-color")).toBe("#123456");
    expect(host.alwaysOnTop).toEqual([true, true]);
  });

  it("publishes the record to subscribers when the load finishes", async () => {
    const answer = deferred<boolean>();
    const { logic } = setup(
      '{"bgOpacity":50}',
      fakeHost(() => answer.promise),
    );
    const seen: Array<[number, boolean]> = [];
    const stop = toStore(() => logic.settings).subscribe((r) => seen.push([r.bgOpacity, r.autostart]));

    const loading = logic.loadSettings();
    answer.resolve(true);
    await loading;
    flushSync();
    stop();

    expect(seen[0]).toEqual([85, false]);
    expect(seen.at(-1)).toEqual([50, true]);
  });
});

describe("display options", () => {
  const eight =
    '{"localTz":"UTC","workTz":"Asia/Tokyo","bgOpacity":85,"textOpacity":100,' +
    '"alwaysOnTop":true,"autostart":false,"bgColor":"#0f0f19","textColor":"#ffffff"}';

  it("a record of the eight first fields reads as the widget always was: seconds, nothing else", async () => {
    const { logic } = setup(eight);
    await logic.loadSettings();
    expect(get(clock.timeStyle)).toEqual({ hour12: false, seconds: true });
    expect(get(get(clock.rows)[1].options)).toEqual({ difference: false, workHours: null });
  });

  it("a damaged option falls back to its default, alone", async () => {
    const damaged = eight.replace(
      "}",
      ',"showDifference":"yes","workHours":true,"workStart":"25:00","workEnd":"18:30",' +
        '"workDays":[1,1,9],"hour12":true,"showSeconds":0}',
    );
    const { logic, record } = setup(damaged);
    await logic.loadSettings();
    expect(record()).toMatchObject({
      showDifference: false,
      workHours: true,
      workStart: "09:00",
      workEnd: "18:30",
      workDays: [1, 2, 3, 4, 5],
      hour12: true,
      showSeconds: true,
    });
    expect(get(get(clock.rows)[1].options)).toEqual({
      difference: false,
      workHours: { start: "09:00", end: "18:30", days: [1, 2, 3, 4, 5] },
    });
  });

  it("each control changes its field, stores it and shows it", async () => {
    const { logic, storage } = setup(eight);
    await logic.loadSettings();
    logic.handleOptionChange("showDifference", checkedEvent(true));
    logic.handleOptionChange("hour12", checkedEvent(true));
    logic.handleOptionChange("showSeconds", checkedEvent(false));
    expect(get(clock.timeStyle)).toEqual({ hour12: true, seconds: false });
    logic.handleOptionChange("workHours", checkedEvent(true));
    logic.handleWorkTimeChange("workStart", valueEvent("22:00"));
    logic.handleWorkTimeChange("workEnd", valueEvent("06:00"));
    // a cleared time input changes nothing
    logic.handleWorkTimeChange("workEnd", valueEvent(""));
    logic.handleWorkDayToggle(5);
    logic.handleWorkDayToggle(0);
    expect(get(get(clock.rows)[1].options)).toEqual({
      difference: true,
      workHours: { start: "22:00", end: "06:00", days: [0, 1, 2, 3, 4] },
    });
    const stored = JSON.parse(storage.writes.at(-1)!);
    expect(Object.keys(stored).slice(8, 15)).toEqual([
      "showDifference",
      "workHours",
      "workStart",
      "workEnd",
      "workDays",
      "hour12",
      "showSeconds",
    ]);
    expect(stored).toMatchObject({ workStart: "22:00", workEnd: "06:00", workDays: [0, 1, 2, 3, 4] });
  });
});

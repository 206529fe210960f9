import { describe, expect, it, vi } from "vitest";
import {
  appliedBgOpacity,
  appliedTextOpacity,
  createDefaultSettings,
  parseSettings,
  workingRowOptions,
} from "../src/lib/settingsRecord";

const defaults = createDefaultSettings();

describe("parseSettings", () => {
  it("lays the stored text over the defaults: known fields in their order, then extras as stored", () => {
    const record = parseSettings('{"later":1,"bgColor":"#336699","workDays":[0,6],"earlier":"x"}', defaults);
    expect(Object.keys(record)).toEqual([...Object.keys(defaults), "later", "earlier"]);
    expect(record).toMatchObject({ bgColor: "#336699", workDays: [0, 6], later: 1, earlier: "x" });
    expect(record.bgOpacity).toBe(defaults.bgOpacity);
  });

  it("puts each damaged field back to its default and leaves the defaults as they were", () => {
    const before = structuredClone(defaults);
    const record = parseSettings(
      '{"workStart":"25:00","workDays":[7],"hour12":"yes","textColor":"#fff","bgOpacity":null}',
      defaults,
    );
    expect(record).toEqual(defaults);
    expect(defaults).toEqual(before);
  });

  it.each(["{", "42", "[]", "null", '"#ffffff"'])("refuses %s, which is no record", (text) => {
    expect(() => parseSettings(text, defaults)).toThrow();
  });
});

describe("stored labels and zone rows that do not fit", () => {
  const long = "Berlin office, third floor"; // 26 characters
  const row = (zone: unknown, label?: unknown) => ({ zone, label });
  it.each([
    ["a record from before them", {}, {}, 0],
    ["a label too long, cut", { workLabel: long }, { workLabel: long.slice(0, 24) }, 1],
    ["a label of 24 letters, kept", { localLabel: "x".repeat(24) }, { localLabel: "x".repeat(24) }, 0],
    ["a label not text", { localLabel: 5 }, { localLabel: "" }, 0],
    [
      "rows with their labels, one cut",
      { extraZones: [row("Asia/Tokyo", "Tokyo"), row("UTC", long)] },
      { extraZones: [row("Asia/Tokyo", "Tokyo"), row("UTC", long.slice(0, 24))] },
      1,
    ],
    ["a row without a label", { extraZones: [{ zone: "UTC" }] }, { extraZones: [row("UTC", "")] }, 0],
    [
      "rows of unknown zones or none, dropped",
      { extraZones: [row("Mars/Olympus"), row(""), row(7), null, "UTC", row("UTC", 3), row("Asia/Tokyo")] },
      { extraZones: [row("Asia/Tokyo", "")] },
      1,
    ],
    [
      "more rows than there is room for, dropped",
      {
        extraZones: ["UTC", "Asia/Tokyo", "Europe/Paris", "America/Chicago", "Asia/Dubai"].map((z) =>
          row(z, ""),
        ),
      },
      { extraZones: ["UTC", "Asia/Tokyo", "Europe/Paris", "America/Chicago"].map((z) => row(z, "")) },
      1,
    ],
    ["rows not a list", { extraZones: { zone: "UTC" } }, { extraZones: [] }, 0],
    ["a size the widget has", { size: 125 }, { size: 125 }, 0],
    ["a size it has not", { size: 200 }, { size: 100 }, 0],
  ])("%s", (_, stored, expected, warnings) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    try {
      expect(parseSettings(JSON.stringify(stored), defaults)).toEqual({ ...defaults, ...expected });
      expect(warn).toHaveBeenCalledTimes(warnings);
    } finally {
      warn.mockRestore();
    }
  });

  it("counts a label's characters, not its UTF-16 units", () => {
    const label = "🕐".repeat(30);
    expect(parseSettings(JSON.stringify({ localLabel: label }), defaults).localLabel).toBe("🕐".repeat(24));
  });
});

describe("the values a record is shown with", () => {
  it.each([
    [150, 101, 1, 1],
    [10, 0, 0.2, 0.5],
    [63, 77, 0.63, 0.77],
  ])("opacities %d%% and %d%% apply as %d and %d", (bgOpacity, textOpacity, bg, text) => {
    const record = { ...defaults, bgOpacity, textOpacity };
    expect([appliedBgOpacity(record), appliedTextOpacity(record)]).toEqual([bg, text]);
  });

  it("gives the working row its difference and, when on, a copy of its working hours", () => {
    expect(workingRowOptions(defaults)).toEqual({ difference: false, workHours: null });
    const record = { ...defaults, showDifference: true, workHours: true, workDays: [1, 3] };
    const options = workingRowOptions(record);
    expect(options).toEqual({ difference: true, workHours: { start: "09:00", end: "17:00", days: [1, 3] } });
    expect(options.workHours!.days).not.toBe(record.workDays);
  });
});

import { describe, expect, it } from "vitest";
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

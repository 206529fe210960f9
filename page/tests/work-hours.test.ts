import { describe, expect, it } from "vitest";
import { durationText, workStatus, type WorkHours } from "../src/lib/workHours";
import { instantOfWallClock } from "./zone-oracle";

const office: WorkHours = { start: "09:00", end: "17:00", days: [1, 2, 3, 4, 5] };
// 22:00 to 06:00, starting Monday to Friday nights
const nights: WorkHours = { start: "22:00", end: "06:00", days: [1, 2, 3, 4, 5] };

// [hours, zone, what the zone's clocks read, state, open, the wall clock of the next change]
// The next change's distance is the system's, so a daylight-saving change in between counts.
const cases: [string, WorkHours, string, string, string, boolean, string][] = [
  [
    "office, before opening",
    office,
    "Europe/Berlin",
    "2026-03-30 07:30",
    "closed",
    false,
    "2026-03-30 09:00",
  ],
  [
    "office, the hour before opening",
    office,
    "Europe/Berlin",
    "2026-03-30 08:00",
    "soon",
    false,
    "2026-03-30 09:00",
  ],
  ["office, open", office, "Europe/Berlin", "2026-03-30 15:40", "open", true, "2026-03-30 17:00"],
  [
    "office, the hour before closing",
    office,
    "Europe/Berlin",
    "2026-03-30 16:30",
    "soon",
    true,
    "2026-03-30 17:00",
  ],
  ["office, at closing", office, "Europe/Berlin", "2026-03-30 17:00", "closed", false, "2026-03-31 09:00"],
  // the weekend, across the spring change: an hour shorter than on the clock face
  [
    "office, Friday evening",
    office,
    "Europe/Berlin",
    "2026-03-27 17:00",
    "closed",
    false,
    "2026-03-30 09:00",
  ],
  ["office, Sunday", office, "America/New_York", "2026-11-01 12:00", "closed", false, "2026-11-02 09:00"],
  [
    "office, half-hour zone",
    office,
    "America/St_Johns",
    "2026-03-06 16:01",
    "soon",
    true,
    "2026-03-06 17:00",
  ],
  [
    "nights, Friday's shift on Saturday morning",
    nights,
    "Asia/Tokyo",
    "2026-12-19 03:00",
    "open",
    true,
    "2026-12-19 06:00",
  ],
  ["nights, Sunday night", nights, "Asia/Tokyo", "2026-12-20 23:00", "closed", false, "2026-12-21 22:00"],
  ["nights, before Monday's", nights, "Asia/Tokyo", "2026-12-21 21:30", "soon", false, "2026-12-21 22:00"],
  ["nights, Monday night", nights, "Asia/Tokyo", "2026-12-21 23:00", "open", true, "2026-12-22 06:00"],
  ["nights, Saturday at six", nights, "Asia/Tokyo", "2026-12-19 06:00", "closed", false, "2026-12-21 22:00"],
];

describe("working hours", () => {
  it.each(cases)("%s", (_case, hours, zone, wallClock, state, open, changeWallClock) => {
    const at = instantOfWallClock(zone, wallClock);
    const change = instantOfWallClock(zone, changeWallClock);
    const status = workStatus(at, zone, hours, null);
    expect(status).toEqual({
      state,
      open,
      text: `${open ? "Closes" : "Opens"} in ${durationText(change.getTime() - at.getTime())}`,
    });
  });

  it("with no working day is closed, and says so", () => {
    const status = workStatus(new Date("2026-12-16T12:00:00Z"), "UTC", { ...office, days: [] }, null);
    expect(status).toEqual({ state: "closed", open: false, text: "No working days" });
  });

  it("round the clock on every day never closes", () => {
    const always = { start: "00:00", end: "00:00", days: [0, 1, 2, 3, 4, 5, 6] };
    expect(workStatus(new Date("2026-12-16T12:00:00Z"), "UTC", always, null).text).toBe(
      "Open around the clock",
    );
  });

  it("round the clock on weekdays closes at Saturday's midnight", () => {
    const weekdays = { start: "00:00", end: "00:00", days: [1, 2, 3, 4, 5] };
    // Wednesday noon to Saturday 00:00
    expect(workStatus(new Date("2026-12-16T12:00:00Z"), "UTC", weekdays, null)).toMatchObject({
      open: true,
      text: "Closes in 2d 12h 00m",
    });
  });

  it.each([
    [80 * 60 * 1000, "1h 20m"],
    [(3 * 60 + 5) * 60 * 1000, "3h 05m"],
    [45 * 60 * 1000, "45m"],
    // part of a minute counts as a minute: the state never changes before the text says
    [(79 * 60 + 30) * 1000, "1h 20m"],
    [1000, "1m"],
    [62 * 60 * 60 * 1000, "2d 14h 00m"],
  ])("%i ms read %s", (ms, text) => {
    expect(durationText(ms)).toBe(text);
  });
});

import { describe, expect, it } from "vitest";
import { differenceText, differenceWords, zoneDifference } from "../src/lib/difference";
import type { SystemZones, ZoneInterval } from "../src/lib/systemZones";
import { dateSaysDay, offsetSaysDate } from "./zone-oracle";

const dayNumber = (day: string) => Date.parse(`${day}T00:00:00Z`) / 86400000;

describe("the working zone's difference from the local zone", () => {
  // Either side of daylight-saving changes (the US changes three weeks before Europe, Lord Howe
  // by half an hour), zones a quarter or half hour off, and instants either side of midnight.
  it.each([
    ["America/New_York", "Europe/Berlin", "2026-03-07T12:00:00Z"],
    ["America/New_York", "Europe/Berlin", "2026-03-15T12:00:00Z"],
    ["America/New_York", "Europe/Berlin", "2026-03-30T12:00:00Z"],
    ["Europe/London", "Asia/Kathmandu", "2026-06-01T18:14:00Z"],
    ["Europe/London", "Asia/Kathmandu", "2026-06-01T18:15:00Z"],
    ["Asia/Kathmandu", "America/St_Johns", "2026-07-01T02:00:00Z"],
    ["America/St_Johns", "Asia/Kathmandu", "2026-01-10T21:00:00Z"],
    ["UTC", "Australia/Lord_Howe", "2026-10-03T15:29:00Z"],
    ["UTC", "Australia/Lord_Howe", "2026-10-03T15:31:00Z"],
    ["UTC", "Australia/Lord_Howe", "2026-04-04T14:59:00Z"],
    ["UTC", "Australia/Lord_Howe", "2026-04-04T15:01:00Z"],
    ["UTC", "Asia/Tokyo", "2026-12-16T14:59:59Z"],
    ["UTC", "Asia/Tokyo", "2026-12-16T15:00:00Z"],
    ["Asia/Tokyo", "America/Los_Angeles", "2026-12-16T07:59:00Z"],
    ["Asia/Tokyo", "America/Los_Angeles", "2026-12-16T08:00:00Z"],
    ["Pacific/Kiritimati", "Pacific/Pago_Pago", "2026-12-16T10:30:00Z"],
  ])("from %s to %s at %s, as date says", (local, work, iso) => {
    const at = new Date(iso);
    expect(zoneDifference(at, local, work, null)).toEqual({
      seconds: offsetSaysDate(work, at) - offsetSaysDate(local, at),
      days: dayNumber(dateSaysDay(work, at)) - dayNumber(dateSaysDay(local, at)),
    });
  });

  it("takes the system's offset over the engine's where the system has one", () => {
    const at = new Date("2026-12-16T12:00:00Z");
    const interval: ZoneInterval = { offset: 5 * 3600, abbreviation: "+05", until: at.getTime() + 1e9 };
    const zones: SystemZones = {
      lookup: (zone) => (zone === "Asia/Almaty" ? interval : null),
      prefetch: async () => {},
      revision: { subscribe: (run) => (run(0), () => {}) },
    };
    expect(zoneDifference(at, "UTC", "Asia/Almaty", zones).seconds).toBe(5 * 3600);
  });

  it.each([
    [8 * 3600, 0, "+8h"],
    [5 * 3600 + 45 * 60, 0, "+5:45"],
    [-(3 * 3600 + 30 * 60), 0, "\u22123:30"],
    [0, 0, "\u00b10h"],
    [-3600, -1, "\u22121h \u22121d"],
    [14 * 3600, 1, "+14h +1d"],
    [26 * 3600, 2, "+26h +2d"],
  ])("%i seconds and %i days read %s", (seconds, days, text) => {
    expect(differenceText({ seconds, days })).toBe(text);
  });

  it.each([
    [3600, "one hour ahead"],
    [-(3 * 3600 + 30 * 60), "three hours 30 minutes behind"],
    [5 * 3600 + 45 * 60, "five hours 45 minutes ahead"],
    [-30 * 60, "30 minutes behind"],
    [13 * 3600, "13 hours ahead"],
    [0, "same time"],
  ])("%i seconds are said as %s", (seconds, words) => {
    expect(differenceWords({ seconds, days: 0 })).toBe(words);
  });
});

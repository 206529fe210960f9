import { afterEach, describe, expect, it, vi } from "vitest";
import {
  formatDate,
  formatTime,
  isValidTimezone,
  listTimezones,
  systemTimezone,
  timezoneAbbreviation,
} from "../src/lib/clock";

const at = (iso: string) => new Date(iso);

describe("formatTime", () => {
  it.each([
    ["UTC", "2026-03-31T09:05:03Z", "09:05:03"],
    ["UTC", "2026-03-31T21:05:03Z", "21:05:03"],
    // the hour after midnight is 00, never 24
    ["UTC", "2026-03-31T00:05:03Z", "00:05:03"],
    ["Asia/Tokyo", "2026-03-31T00:05:03Z", "09:05:03"],
    // New York is on daylight time (UTC-4) in July
    ["America/New_York", "2026-07-01T01:05:03Z", "21:05:03"],
    ["Europe/Berlin", "2026-01-14T23:05:03Z", "00:05:03"],
  ])("in %s, %s reads %s", (zone, iso, expected) => {
    expect(formatTime(at(iso), zone)).toBe(expected);
  });
});

describe("formatDate", () => {
  it.each([
    ["UTC", "2026-03-31T12:00:00Z", "Tue, Mar 31"],
    ["Asia/Tokyo", "2026-03-31T03:00:00Z", "Tue, Mar 31"],
    // the same instant is already the next day in Tokyo
    ["Asia/Tokyo", "2026-03-31T23:30:00Z", "Wed, Apr 1"],
    ["America/Los_Angeles", "2026-04-01T05:00:00Z", "Tue, Mar 31"],
  ])("in %s, %s is %s", (zone, iso, expected) => {
    expect(formatDate(at(iso), zone)).toBe(expected);
  });
});

describe("timezoneAbbreviation", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ["America/New_York", "2026-01-15T12:00:00Z", "EST"],
    ["America/New_York", "2026-07-15T12:00:00Z", "EDT"],
    ["Europe/Berlin", "2026-01-15T12:00:00Z", "GMT+1"],
    ["Europe/Berlin", "2026-07-15T12:00:00Z", "GMT+2"],
    ["UTC", "2026-07-15T12:00:00Z", "UTC"],
  ])("%s at %s is %s", (zone, iso, expected) => {
    expect(timezoneAbbreviation(at(iso), zone)).toBe(expected);
  });

  it("falls back to the zone id when the formatter gives no name part", () => {
    vi.spyOn(Intl.DateTimeFormat.prototype, "formatToParts").mockReturnValue([
      { type: "literal", value: "3/31/2026" },
    ]);
    expect(timezoneAbbreviation(at("2026-03-31T12:00:00Z"), "Asia/Tokyo")).toBe("Asia/Tokyo");
  });
});

describe("zones the platform rejects", () => {
  const instant = at("2026-03-31T21:05:03Z");

  it.each(["Mars/Olympus_Mons", "", "Europe/Berlin "])("%j reads as UTC and never throws", (zone) => {
    expect(isValidTimezone(zone)).toBe(false);
    expect(formatTime(instant, zone)).toBe("21:05:03");
    expect(formatDate(instant, zone)).toBe("Tue, Mar 31");
    expect(timezoneAbbreviation(instant, zone)).toBe("UTC");
  });

  it.each(["UTC", "Europe/Berlin", "America/Argentina/Buenos_Aires", "Etc/GMT-14"])(
    "%s is accepted",
    (zone) => expect(isValidTimezone(zone)).toBe(true),
  );

  it("a value that is not text is rejected", () => {
    expect(isValidTimezone(undefined as unknown as string)).toBe(false);
    expect(isValidTimezone(42 as unknown as string)).toBe(false);
  });
});

describe("listTimezones", () => {
  it("gives the platform's zones in the platform's order", () => {
    const zones = listTimezones();
    expect(zones).toEqual(Intl.supportedValuesOf("timeZone"));
    expect(zones).toContain("Asia/Tokyo");
  });

  it("falls back to a list of valid zones, with UTC and the default working zone, where the platform cannot list them", () => {
    const supportedValuesOf = Intl.supportedValuesOf;
    delete (Intl as { supportedValuesOf?: unknown }).supportedValuesOf;
    try {
      const zones = listTimezones();
      expect(zones.length).toBeGreaterThan(1);
      expect(new Set(zones).size).toBe(zones.length);
      expect(zones.filter((zone) => !isValidTimezone(zone))).toEqual([]);
      expect(zones).toContain("UTC");
      expect(zones).toContain("Europe/Berlin");
      // built afresh: a caller changing its copy changes nothing for the next one
      const count = zones.length;
      zones.length = 0;
      expect(listTimezones()).toHaveLength(count);
    } finally {
      Intl.supportedValuesOf = supportedValuesOf;
    }
  });
});

describe("systemTimezone", () => {
  it("is the zone the platform runs in, and a valid one", () => {
    const zone = systemTimezone();
    expect(zone).toBe(new Intl.DateTimeFormat().resolvedOptions().timeZone);
    expect(isValidTimezone(zone)).toBe(true);
  });
});

describe("formatTime in other styles", () => {
  it.each([
    [{ hour12: true, seconds: true }, "2026-03-31T16:21:37Z", /^4:21:37[\s\u202f]PM$/],
    [{ hour12: true, seconds: false }, "2026-03-31T00:05:03Z", /^12:05[\s\u202f]AM$/],
    [{ hour12: false, seconds: false }, "2026-03-31T00:05:03Z", /^00:05$/],
  ])("%o at %s", (style, iso, expected) => {
    expect(formatTime(at(iso), "UTC", null, style)).toMatch(expected);
  });

  it("a 12-hour time follows the system's offset where it differs from the engine's", () => {
    // Berlin's engine offset at that instant is +1; a system that says +5 is believed
    const system = { offset: 5 * 3600, abbreviation: "+05", until: Date.parse("2027-01-01T00:00:00Z") };
    expect(
      formatTime(at("2026-12-16T12:00:00Z"), "Europe/Berlin", system, { hour12: true, seconds: false }),
    ).toMatch(/^5:00[\s\u202f]PM$/);
  });
});

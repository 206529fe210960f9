import { get } from "svelte/store";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createClockModel, readingOf } from "../src/lib/clock";
import {
  createSystemZones,
  HELD_PER_ZONE,
  type OffsetAnswer,
  type ZoneInterval,
} from "../src/lib/systemZones";

// 2026-12-16T21:49:30Z: 22:49:30 in Berlin by any zone data.
const instant = new Date("2026-12-16T21:49:30Z");
const until = Date.parse("2027-03-28T01:00:00Z");
const interval = (offset: number, abbreviation: string, end = until): ZoneInterval => ({
  offset,
  abbreviation,
  until: end,
});
const fixed = (system: ZoneInterval | null) => ({
  lookup: () => system,
  prefetch: () => Promise.resolve(),
  revision: { subscribe: (run: (n: number) => void) => (run(0), () => {}) },
});
const texts = (zone: string, system: ZoneInterval | null) => {
  const { time, date, abbreviation } = readingOf(instant, zone, fixed(system));
  return [time, date, abbreviation];
};

describe("the system's zone data over the engine's", () => {
  it.each<[string, string, ZoneInterval | null, string[]]>([
    [
      "agreeing: the engine's texts stand",
      "Europe/Berlin",
      interval(3600, "CET"),
      ["22:49:30", "Wed, Dec 16", "GMT+1"],
    ],
    ["no word from the system", "America/New_York", null, ["16:49:30", "Wed, Dec 16", "EST"]],
    [
      "another whole-hour offset, past midnight",
      "Europe/Berlin",
      interval(18000, "+05"),
      ["02:49:30", "Thu, Dec 17", "GMT+5"],
    ],
    [
      "a half-hour offset west",
      "America/New_York",
      interval(-12600, "-0330"),
      ["18:19:30", "Wed, Dec 16", "GMT-3:30"],
    ],
    [
      "a quarter-hour offset",
      "Asia/Kathmandu",
      interval(19800, "+0530"),
      ["03:19:30", "Thu, Dec 17", "GMT+5:30"],
    ],
    // the engine's en-US form of the offset, not the database's letters
    ["other letters", "America/Denver", interval(-21600, "CST"), ["15:49:30", "Wed, Dec 16", "GMT-6"]],
    ["UTC itself", "Asia/Tokyo", interval(0, "UTC"), ["21:49:30", "Wed, Dec 16", "GMT"]],
    [
      "a zone the engine does not know",
      "America/Nowhere_Yet",
      interval(-25200, "MST"),
      ["14:49:30", "Wed, Dec 16", "GMT-7"],
    ],
  ])("%s", (_case, zone, system, expected) => {
    expect(texts(zone, system)).toEqual(expected);
  });
});

/** A host whose answers the test hands out, one request at a time. */
function fakeHost() {
  const requests: {
    zones: string[];
    at: number;
    answer: (a: OffsetAnswer) => void;
    refuse: (e: Error) => void;
  }[] = [];
  const ask = vi.fn(
    (zones: string[], at: number) =>
      new Promise<OffsetAnswer>((answer, refuse) => requests.push({ zones, at, answer, refuse })),
  );
  return { ask, requests };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("answers from the host", () => {
  afterEach(() => vi.restoreAllMocks());

  it("are asked once, kept until they run out, and the next is asked ahead of the change", async () => {
    let now = instant.getTime();
    const host = fakeHost();
    const zones = createSystemZones(host.ask, () => now);

    expect(zones.lookup("Asia/Almaty", now)).toBeUndefined();
    expect(zones.lookup("Asia/Almaty", now + 500)).toBeUndefined();
    expect(host.requests.map((r) => r.zones)).toEqual([["Asia/Almaty"]]);

    const change = now + 3600_000;
    host.requests[0].answer({ "Asia/Almaty": interval(18000, "+05", change) });
    await settle();
    expect(get(zones.revision)).toBe(1);
    for (const at of [now, now + 999, change - 11 * 60_000]) {
      expect(zones.lookup("Asia/Almaty", at)).toMatchObject({ offset: 18000 });
    }
    expect(host.requests).toHaveLength(1);

    // ten minutes before the change, the interval after it is asked for
    now = change - 5 * 60_000;
    expect(zones.lookup("Asia/Almaty", now)).toMatchObject({ offset: 18000 });
    expect(host.requests.map((r) => [r.zones, r.at])).toEqual([
      [["Asia/Almaty"], instant.getTime()],
      [["Asia/Almaty"], change],
    ]);
    host.requests[1].answer({ "Asia/Almaty": interval(21600, "+06", change + 1e9) });
    await settle();
    expect(zones.lookup("Asia/Almaty", change - 1)).toMatchObject({ offset: 18000 });
    expect(zones.lookup("Asia/Almaty", change)).toMatchObject({ offset: 21600 });
    expect(host.requests).toHaveLength(2);
  });

  it("leave the engine in charge of a zone the system does not know, or of all after a failure", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const now = instant.getTime();
    const host = fakeHost();
    const zones = createSystemZones(host.ask, () => now);

    await Promise.all([
      zones.prefetch(["Asia/Almaty", "Mars/Base"], now),
      host.requests[0].answer({ "Asia/Almaty": interval(18000, "+05"), "Mars/Base": null }),
    ]);
    expect(zones.lookup("Mars/Base", now)).toBeNull();
    expect(zones.lookup("Asia/Almaty", now)).toMatchObject({ offset: 18000 });

    expect(zones.lookup("Europe/Kyiv", now)).toBeUndefined();
    const refusal = new Error("Command timezone.offsets not allowed by ACL");
    host.requests[1].refuse(refusal);
    await settle();
    expect(console.error).toHaveBeenCalledWith("Failed to read the system's time zones", refusal);
    expect(zones.lookup("Europe/Kyiv", now)).toBeNull();
    expect(zones.lookup("Pacific/Fiji", now)).toBeNull();
    expect(host.requests).toHaveLength(2);
  });

  it("are waited for a second at most", () => {
    let now = instant.getTime();
    const zones = createSystemZones(fakeHost().ask, () => now);
    expect(zones.lookup("Asia/Almaty", now)).toBeUndefined();
    now += 1000;
    expect(zones.lookup("Asia/Almaty", now)).toBeNull();
  });

  it("hold a row back until they come, then show it without waiting for a tick", async () => {
    const host = fakeHost();
    const model = createClockModel(createSystemZones(host.ask));
    model.currentTime.set(instant);
    model.localTimezone.set("Asia/Almaty");
    const shown: { time: string; pending?: true }[] = [];
    const stop = model.localTime.subscribe(({ time, pending }) =>
      shown.push(pending ? { time, pending } : { time }),
    );
    expect(shown.at(-1)?.pending).toBe(true);

    host.requests
      .find((r) => r.zones.includes("Asia/Almaty"))!
      .answer({ "Asia/Almaty": interval(18000, "+05") });
    await settle();
    expect(shown.at(-1)).toEqual({ time: "02:49:30" });
    stop();
  });
});

describe("what is kept of the host's answers", () => {
  const HOUR = 3600_000;
  // Lord Howe's half-hour change of 2027-04-04 (15:00Z): a zone with a change inside the day.
  const change = Date.parse("2027-04-03T15:00:00Z");
  /** A host that answers at once, with or without the interval's start. */
  function answeringHost({ withStart }: { withStart: boolean }) {
    const asked: number[] = [];
    const ask = async (zones: string[], at: number): Promise<OffsetAnswer> => {
      asked.push(at);
      const before = at < change;
      const answer: ZoneInterval = before
        ? { offset: 39600, abbreviation: "+11", until: change }
        : { offset: 37800, abbreviation: "+1030", until: change + 200 * 24 * HOUR };
      if (withStart) answer.from = before ? change - 180 * 24 * HOUR : change;
      return Object.fromEntries(zones.map((zone) => [zone, answer]));
    };
    return { ask, asked };
  }

  // A drawing of the rows at a shifted instant looks each zone up at its second and its minute.
  const draw = (zones: ReturnType<typeof createSystemZones>, at: number) =>
    ["Australia/Lord_Howe", "Asia/Almaty"].flatMap((zone) => [
      zones.lookup(zone, at),
      zones.lookup(zone, Math.floor(at / 60_000) * 60_000),
    ]);

  it.each([
    ["whole intervals", true],
    ["answers without their start", false],
  ])(
    "with %s, scrubbing a day back and forth shows every step and stops asking",
    async (_case, withStart) => {
      const now = change + 6 * HOUR + 17_000;
      const host = answeringHost({ withStart });
      const zones = createSystemZones(host.ask, () => now);
      const steps = [...Array(97).keys()].map((i) => now - i * 15 * 60_000);
      const shown = (at: number) => draw(zones, at).every((interval) => !!interval);
      for (const at of [...steps, ...steps.reverse(), ...steps]) {
        // each step is shown once its answers are in (a few rounds at most: one request per zone
        // at a time), and drawing it again asks nothing
        for (let round = 0; round < 3 && !shown(at); round++) await settle();
        expect(shown(at)).toBe(true);
        const before = host.asked.length;
        draw(zones, at);
        await settle();
        expect(host.asked.length).toBe(before);
      }
      // the same scrub again asks nothing new where whole intervals are known
      const asked = host.asked.length;
      for (const at of steps) draw(zones, at);
      await settle();
      if (withStart) expect(host.asked.length).toBe(asked);
      // at rest, nothing is asked however often the rows are drawn
      const resting = host.asked.length;
      for (let i = 0; i < 50; i++) draw(zones, now);
      await settle();
      expect(host.asked.length).toBe(resting);
    },
  );

  it("keeps a bounded number of intervals per zone, the least recently used going first", async () => {
    let asked = 0;
    const zones = createSystemZones(async (names, at) => {
      asked++;
      return Object.fromEntries(
        names.map((zone) => [zone, { offset: 0, abbreviation: "UTC", from: at, until: at + HOUR }]),
      );
    });
    const hours = [...Array(HELD_PER_ZONE + 3).keys()].map((h) => instant.getTime() + h * HOUR);
    for (const at of hours) {
      zones.lookup("Etc/UTC", at);
      await settle();
      zones.lookup("Etc/UTC", hours[0]); // in use all along
    }
    expect(asked).toBe(hours.length);
    // the first hour, used all along, and the latest ones are kept; the least used are gone
    for (const at of [hours[0], ...hours.slice(-(HELD_PER_ZONE - 1))]) {
      expect(zones.lookup("Etc/UTC", at)).toMatchObject({ from: at });
    }
    expect(asked).toBe(hours.length);
    expect(zones.lookup("Etc/UTC", hours[1])).toBeUndefined();
    expect(asked).toBe(hours.length + 1);
  });
});

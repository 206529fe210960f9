import { get } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createClockModel, systemTimezone, type ClockReading } from "../src/lib/clock";

describe("zones at the start", () => {
  it("the local zone starts as the system's", () => {
    expect(get(createClockModel().localTimezone)).toBe(systemTimezone());
  });

  it("the working zone starts at Europe/Berlin", () => {
    expect(get(createClockModel().workTimezone)).toBe("Europe/Berlin");
  });
});

describe("ticker", () => {
  const t0 = new Date("2026-03-31T09:05:03Z");

  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(t0);
  });
  afterEach(() => vi.useRealTimers());

  it("refreshes at once and then every second", () => {
    const model = createClockModel();
    model.currentTime.set(new Date(0));
    model.startTicker();
    expect(get(model.currentTime)).toEqual(t0);
    vi.advanceTimersByTime(999);
    expect(get(model.currentTime)).toEqual(t0);
    vi.advanceTimersByTime(1);
    expect(get(model.currentTime)).toEqual(new Date(t0.getTime() + 1000));
    vi.advanceTimersByTime(3000);
    expect(get(model.currentTime)).toEqual(new Date(t0.getTime() + 4000));
    model.stopTicker();
  });

  it("a second start keeps one timer and does not refresh", () => {
    const model = createClockModel();
    model.startTicker();
    vi.setSystemTime(t0.getTime() + 500);
    model.startTicker();
    expect(vi.getTimerCount()).toBe(1);
    expect(get(model.currentTime)).toEqual(t0);
    model.stopTicker();
  });

  it("stops, and a start after a stop refreshes at once", () => {
    const model = createClockModel();
    model.startTicker();
    model.stopTicker();
    model.stopTicker();
    expect(vi.getTimerCount()).toBe(0);

    vi.advanceTimersByTime(5000);
    expect(get(model.currentTime)).toEqual(t0);

    model.startTicker();
    expect(get(model.currentTime)).toEqual(new Date(t0.getTime() + 5000));
    expect(vi.getTimerCount()).toBe(1);
    model.stopTicker();
  });

  /** A page that the test hides and shows. */
  function fakePage(hidden = false) {
    const listeners: (() => void)[] = [];
    return {
      hidden,
      addEventListener: (_type: "visibilitychange", listener: () => void) => listeners.push(listener),
      set(hiddenNow: boolean) {
        this.hidden = hiddenNow;
        listeners.forEach((listener) => listener());
      },
    };
  }

  it("rests while the page is hidden and shows the present second at once when it is shown", () => {
    const page = fakePage();
    const model = createClockModel(null, page);
    const seen: Date[] = [];
    const unsubscribe = model.currentTime.subscribe((t) => seen.push(t));
    model.startTicker();
    vi.advanceTimersByTime(2000);

    page.set(true);
    expect(vi.getTimerCount()).toBe(0);
    const whileShown = seen.length;
    vi.advanceTimersByTime(60_000);
    expect(seen).toHaveLength(whileShown);

    vi.advanceTimersByTime(400);
    page.set(false);
    expect(get(model.currentTime)).toEqual(new Date(t0.getTime() + 62_400));
    vi.advanceTimersByTime(1000);
    expect(get(model.currentTime)).toEqual(new Date(t0.getTime() + 63_400));
    expect(vi.getTimerCount()).toBe(1);

    // a page shown twice in a row, or shown after the ticker stopped, starts nothing more
    page.set(false);
    expect(vi.getTimerCount()).toBe(1);
    model.stopTicker();
    page.set(true);
    page.set(false);
    expect(vi.getTimerCount()).toBe(0);
    unsubscribe();
  });

  it("started on a hidden page, it sets the time and waits to be shown", () => {
    const page = fakePage(true);
    const model = createClockModel(null, page);
    model.startTicker();
    expect(get(model.currentTime)).toEqual(t0);
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(5000);
    page.set(false);
    expect(get(model.currentTime)).toEqual(new Date(t0.getTime() + 5000));
    expect(vi.getTimerCount()).toBe(1);
    model.stopTicker();
  });

  it("each tick gives both rows a new reading from the same instant", () => {
    const model = createClockModel();
    model.localTimezone.set("UTC");
    const local: ClockReading[] = [];
    const work: ClockReading[] = [];
    const stopLocal = model.localTime.subscribe((r) => local.push(r));
    const stopWork = model.workTime.subscribe((r) => work.push(r));
    model.startTicker();
    vi.advanceTimersByTime(2000);
    model.stopTicker();
    stopLocal();
    stopWork();

    expect(local.map((r) => r.time)).toEqual(["09:05:03", "09:05:03", "09:05:04", "09:05:05"]);
    // Berlin is on summer time (UTC+2) on 31 March 2026
    expect(work.map((r) => r.time)).toEqual(["11:05:03", "11:05:03", "11:05:04", "11:05:05"]);
  });
});

describe("readings", () => {
  it("a new working zone shows at once, without a tick", () => {
    const model = createClockModel();
    model.currentTime.set(new Date("2026-03-31T23:30:00Z"));
    const readings: ClockReading[] = [];
    const stop = model.workTime.subscribe((r) => readings.push(r));

    model.workTimezone.set("Asia/Tokyo");
    stop();

    expect(readings.at(-1)).toEqual({
      time: "08:30:00",
      date: "Wed, Apr 1",
      abbreviation: "GMT+9",
      timezone: "Asia/Tokyo",
    });
  });

  it("near midnight the two rows can show different dates", () => {
    const model = createClockModel();
    model.currentTime.set(new Date("2026-03-31T23:30:00Z"));
    model.localTimezone.set("America/New_York");
    model.workTimezone.set("Asia/Tokyo");
    expect(get(model.localTime)).toEqual({
      time: "19:30:00",
      date: "Tue, Mar 31",
      abbreviation: "EDT",
      timezone: "America/New_York",
    });
    expect(get(model.workTime).date).toBe("Wed, Apr 1");
  });

  it("with the same zone in both rows, the rows read the same", () => {
    const model = createClockModel();
    model.localTimezone.set("Europe/Berlin");
    expect(get(model.localTime)).toEqual(get(model.workTime));
  });
});

describe("ticker without seconds", () => {
  // half past five past nine and three and a half seconds
  const t0 = new Date("2026-03-31T09:05:03.500Z");

  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(t0);
  });
  afterEach(() => vi.useRealTimers());

  it("ticks once a minute, on the system clock's minute, and every second again when seconds come back", () => {
    const model = createClockModel();
    model.timeStyle.set({ hour12: false, seconds: false });
    model.startTicker();
    expect(get(model.currentTime)).toEqual(t0);

    vi.advanceTimersByTime(56499);
    expect(get(model.currentTime)).toEqual(t0);
    vi.advanceTimersByTime(1);
    expect(get(model.currentTime)).toEqual(new Date("2026-03-31T09:06:00Z"));
    vi.advanceTimersByTime(60000);
    expect(get(model.currentTime)).toEqual(new Date("2026-03-31T09:07:00Z"));
    expect(vi.getTimerCount()).toBe(1);

    vi.advanceTimersByTime(2500);
    model.timeStyle.set({ hour12: false, seconds: true });
    expect(get(model.currentTime)).toEqual(new Date("2026-03-31T09:07:02.500Z"));
    vi.advanceTimersByTime(1000);
    expect(get(model.currentTime)).toEqual(new Date("2026-03-31T09:07:03.500Z"));
    expect(vi.getTimerCount()).toBe(1);
    model.stopTicker();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("the rows read hours and minutes, on a 12-hour clock too, and both show the shifted instant", () => {
    const model = createClockModel();
    model.localTimezone.set("UTC");
    model.workTimezone.set("Asia/Kathmandu");
    model.currentTime.set(new Date("2026-03-31T16:21:37Z"));
    model.timeStyle.set({ hour12: false, seconds: false });
    expect([get(model.localTime).time, get(model.workTime).time]).toEqual(["16:21", "22:06"]);
    model.timeStyle.set({ hour12: true, seconds: true });
    expect(get(model.localTime).time).toMatch(/^4:21:37[\s\u202f]PM$/);
    model.timeShift.set(8 * 60 * 60 * 1000);
    expect(get(model.localTime).time).toMatch(/^12:21:37[\s\u202f]AM$/);
    expect(get(model.localTime).date).toBe("Wed, Apr 1");
    expect(get(model.workTime).time).toMatch(/^6:06:37[\s\u202f]AM$/);
  });
});

describe("a jump of the wall clock", () => {
  // Fake timers run on their own clock: setSystemTime moves the wall clock and fires nothing,
  // as a set clock or a wake from sleep does to a page's timers.
  const t0 = new Date("2026-03-31T09:05:20Z");

  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(t0);
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    ["one hour forward", "2026-03-31T10:05:20Z", "2026-03-31T10:06:00Z"],
    ["two minutes back", "2026-03-31T09:03:20Z", "2026-03-31T09:04:00Z"],
    ["ten minutes back", "2026-03-31T08:55:20Z", "2026-03-31T08:56:00Z"],
    ["to a second before the minute", "2026-03-31T09:30:59Z", "2026-03-31T09:31:00Z"],
  ])(
    "without seconds, %s shows at once and the next minute comes on the new clock",
    (_, jumped, nextMinute) => {
      const model = createClockModel();
      model.timeStyle.set({ hour12: false, seconds: false });
      model.startTicker();
      vi.advanceTimersByTime(5000);
      vi.setSystemTime(new Date(jumped));
      expect(get(model.currentTime)).toEqual(t0); // what the widget showed before it was told

      model.clockChanged();
      expect(get(model.currentTime)).toEqual(new Date(jumped));
      expect(vi.getTimerCount()).toBe(1);
      vi.advanceTimersByTime(new Date(nextMinute).getTime() - new Date(jumped).getTime() - 1);
      expect(get(model.currentTime)).toEqual(new Date(jumped));
      vi.advanceTimersByTime(1);
      expect(get(model.currentTime)).toEqual(new Date(nextMinute));
      expect(vi.getTimerCount()).toBe(1);
      model.stopTicker();
    },
  );

  it("with seconds, the new time shows at once and the ticks go on each second from it", () => {
    const model = createClockModel();
    model.startTicker();
    vi.setSystemTime(new Date("2026-03-31T07:00:00.250Z"));
    model.clockChanged();
    expect(get(model.currentTime)).toEqual(new Date("2026-03-31T07:00:00.250Z"));
    vi.advanceTimersByTime(1000);
    expect(get(model.currentTime)).toEqual(new Date("2026-03-31T07:00:01.250Z"));
    expect(vi.getTimerCount()).toBe(1);
    model.stopTicker();
  });

  it("arms nothing while the ticker is stopped or the page is hidden", () => {
    const listeners: (() => void)[] = [];
    const page = { hidden: true, addEventListener: (_: string, l: () => void) => listeners.push(l) };
    const model = createClockModel(null, page);
    model.clockChanged();
    expect(vi.getTimerCount()).toBe(0);
    model.startTicker();
    model.clockChanged();
    expect(vi.getTimerCount()).toBe(0);
    // shown again, it reads the clock as it is now
    vi.setSystemTime(new Date("2026-03-31T12:00:00Z"));
    page.hidden = false;
    listeners.forEach((l) => l());
    expect(get(model.currentTime)).toEqual(new Date("2026-03-31T12:00:00Z"));
    model.stopTicker();
  });
});

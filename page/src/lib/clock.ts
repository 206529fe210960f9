import { derived, writable, type Readable, type Writable } from "svelte/store";

/** What one clock row shows. */
export interface ClockReading {
  time: string;
  date: string;
  abbreviation: string;
  timezone: string;
}

/** The part of Web Storage the model needs; tests hand in a plain object. */
export interface ZoneStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export interface ClockModel {
  currentTime: Writable<Date>;
  localTimezone: Writable<string>;
  workTimezone: Writable<string>;
  localTime: Readable<ClockReading>;
  workTime: Readable<ClockReading>;
  startTicker(): void;
  stopTicker(): void;
}

export const defaultWorkTz = "Europe/Berlin";
export const LOCAL_TZ_KEY = "tzolvan-clock-local-tz";
const TICK_MS = 1000;

// Offered when the platform cannot list its zones.
const FALLBACK_ZONES = [
  "UTC",
  "Europe/Berlin",
  "Europe/London",
  "Europe/Paris",
  "Asia/Bangkok",
  "Asia/Ho_Chi_Minh",
  "Asia/Singapore",
  "Asia/Tokyo",
  "Asia/Shanghai",
  "America/New_York",
  "America/Los_Angeles",
  "America/Chicago",
  "Australia/Sydney",
  "Pacific/Auckland",
];

export function isValidTimezone(zone: string): boolean {
  if (typeof zone !== "string" || zone === "") return false;
  try {
    new Intl.DateTimeFormat("en-US", { timeZone: zone });
    return true;
  } catch {
    return false;
  }
}

type FormatKind = "time" | "date" | "name";

const FORMAT_OPTIONS: Record<FormatKind, Intl.DateTimeFormatOptions> = {
  // h23, not hour12: false, so the hour after midnight reads 00 rather than 24.
  time: { hour: "2-digit", minute: "2-digit", second: "2-digit", hourCycle: "h23" },
  date: { weekday: "short", month: "short", day: "numeric" },
  name: { timeZoneName: "short" },
};

// Building a formatter costs far more than using one, and the clock formats six texts
// a second all day: keep one per kind and zone. A zone the platform rejects (only
// possible from edited storage) gets a UTC formatter, so the clock keeps running.
const formatters = new Map<string, Intl.DateTimeFormat>();

function formatterFor(kind: FormatKind, zone: string): Intl.DateTimeFormat {
  const key = `${kind} ${zone}`;
  let formatter = formatters.get(key);
  if (!formatter) {
    const timeZone = isValidTimezone(zone) ? zone : "UTC";
    formatter = new Intl.DateTimeFormat("en-US", { ...FORMAT_OPTIONS[kind], timeZone });
    formatters.set(key, formatter);
  }
  return formatter;
}

/** Hours, minutes and seconds on a 24-hour clock, e.g. 09:05:03; in UTC for a rejected zone. */
export function formatTime(instant: Date, zone: string): string {
  return formatterFor("time", zone).format(instant);
}

/** Short weekday, month and day, e.g. Tue, Mar 31; in UTC for a rejected zone. */
export function formatDate(instant: Date, zone: string): string {
  return formatterFor("date", zone).format(instant);
}

/**
 * The zone's short name at that instant (EST, GMT+1 ...), or the zone id when the
 * platform gives none. A rejected zone reads "UTC", matching the time shown beside it.
 */
export function timezoneAbbreviation(instant: Date, zone: string): string {
  const part = formatterFor("name", zone)
    .formatToParts(instant)
    .find((p) => p.type === "timeZoneName");
  return part ? part.value : zone;
}

export function listTimezones(): string[] {
  const supported = (Intl as { supportedValuesOf?: (key: string) => string[] }).supportedValuesOf;
  return typeof supported === "function" ? supported("timeZone") : [...FALLBACK_ZONES];
}

/** The zone the platform runs the page in. */
export function systemTimezone(): string {
  return new Intl.DateTimeFormat().resolvedOptions().timeZone;
}

function readingOf(instant: Date, zone: string): ClockReading {
  return {
    time: formatTime(instant, zone),
    date: formatDate(instant, zone),
    abbreviation: timezoneAbbreviation(instant, zone),
    timezone: zone,
  };
}

function storedLocalZone(storage: ZoneStorage | null): string | null {
  if (!storage) return null;
  try {
    const zone = storage.getItem(LOCAL_TZ_KEY);
    return zone && isValidTimezone(zone) ? zone : null;
  } catch (error) {
    console.error("Failed to read local timezone", error);
    return null;
  }
}

/**
 * The page's time model. The local zone comes from `storage` (an empty or rejected
 * value counts as absent) and is written back at once and on every change.
 */
export function createClockModel(storage: ZoneStorage | null): ClockModel {
  const currentTime = writable(new Date());
  const localTimezone = writable(storedLocalZone(storage) ?? systemTimezone());
  const workTimezone = writable(defaultWorkTz);

  if (storage) {
    localTimezone.subscribe((zone) => {
      // A refused write must not stop the zone from changing for this run.
      try {
        storage.setItem(LOCAL_TZ_KEY, zone);
      } catch (error) {
        console.error("Failed to save local timezone", error);
      }
    });
  }

  const localTime = derived([currentTime, localTimezone], ([t, z]) => readingOf(t, z));
  const workTime = derived([currentTime, workTimezone], ([t, z]) => readingOf(t, z));

  let timer: ReturnType<typeof setInterval> | null = null;

  function startTicker(): void {
    if (timer !== null) return;
    currentTime.set(new Date());
    timer = setInterval(() => currentTime.set(new Date()), TICK_MS);
  }

  function stopTicker(): void {
    if (timer === null) return;
    clearInterval(timer);
    timer = null;
  }

  return { currentTime, localTimezone, workTimezone, localTime, workTime, startTicker, stopTicker };
}

function pageStorage(): ZoneStorage | null {
  // Reading window.localStorage itself throws where storage is refused.
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

const model = createClockModel(pageStorage());

export const { currentTime, localTimezone, workTimezone, localTime, workTime, startTicker, stopTicker } =
  model;

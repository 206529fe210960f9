import { derived, writable, type Readable, type Writable } from "svelte/store";
import type { ClockRow, RowKind, RowOptions } from "./rows";
import type { ExtraZone } from "./settingsRecord";
import type { SystemZones, ZoneInterval } from "./systemZones";

/** What one clock row shows. */
export interface ClockReading {
  time: string;
  date: string;
  abbreviation: string;
  timezone: string;
  /** Set while the system's word on the zone is awaited: the texts are not to be shown yet. */
  pending?: true;
}

/** Whether the page can be seen; a document, or a stand-in in tests. */
export interface PageVisibility {
  readonly hidden: boolean;
  addEventListener(type: "visibilitychange", listener: () => void): void;
}

export interface ClockModel {
  currentTime: Writable<Date>;
  /** Milliseconds the rows show ahead of now (behind when negative); 0 unless scrubbed. */
  timeShift: Writable<number>;
  /** The instant both rows show: the current time plus the shift. */
  shownTime: Readable<Date>;
  localTimezone: Writable<string>;
  workTimezone: Writable<string>;
  timeStyle: Writable<TimeStyle>;
  localTime: Readable<ClockReading>;
  workTime: Readable<ClockReading>;
  /** The rows, LOCAL first: the local zone's, the working zone's, then each added zone's. */
  rows: Readable<readonly ClockRow[]>;
  /** Gives the rows their own labels ("" for the default) and the added zones; a new list only when they change. */
  setRows(rows: RowLabels): void;
  /** The shown instant's whole minute; a new one also when the system's zone data answers. */
  shownMinute: Readable<Date>;
  /** The system's zone data the rows are read with, if any. */
  zones: SystemZones | null;
  startTicker(): void;
  stopTicker(): void;
  /** The wall clock jumped (set, or the machine woke): read it now and re-arm the ticker from it. */
  clockChanged(): void;
}

export interface RowLabels {
  localLabel: string;
  workLabel: string;
  extraZones: readonly ExtraZone[];
}

export const defaultWorkTz = "Europe/Berlin";
const TICK_MS = 1000;
const MINUTE_MS = 60 * 1000;

// Offered when the platform cannot list its zones.
export const FALLBACK_ZONES: readonly string[] = [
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

/** How the rows write a time: the default is 16:21:37. */
export interface TimeStyle {
  /** 4:21:37 PM, as the platform's en-US 12-hour clock writes it */
  hour12: boolean;
  seconds: boolean;
}

export const defaultTimeStyle: TimeStyle = { hour12: false, seconds: true };

type TextKind = "time" | "minutes" | "time12" | "minutes12" | "date" | "longDate";
type FormatKind = TextKind | "name" | "wallClock";

const FORMAT_OPTIONS: Record<FormatKind, Intl.DateTimeFormatOptions> = {
  // h23, not hour12: false, so the hour after midnight reads 00 rather than 24.
  time: { hour: "2-digit", minute: "2-digit", second: "2-digit", hourCycle: "h23" },
  minutes: { hour: "2-digit", minute: "2-digit", hourCycle: "h23" },
  time12: { hour: "numeric", minute: "2-digit", second: "2-digit", hour12: true },
  minutes12: { hour: "numeric", minute: "2-digit", hour12: true },
  date: { weekday: "short", month: "short", day: "numeric" },
  longDate: { weekday: "long", month: "long", day: "numeric" },
  name: { timeZoneName: "short" },
  // the engine's offset for a zone, read back from its wall clock
  wallClock: {
    year: "numeric",
    month: "numeric",
    day: "numeric",
    hour: "numeric",
    minute: "numeric",
    second: "numeric",
    hourCycle: "h23",
  },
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

/** The engine's offset at any instant, not kept: for the few instants an interval is checked at. */
function engineOffsetAt(at: number, zone: string): number | null {
  if (!isValidTimezone(zone)) return null;
  const instant = new Date(Math.floor(at / 1000) * 1000);
  const part: Record<string, number> = {};
  for (const { type, value } of formatterFor("wallClock", zone).formatToParts(instant))
    part[type] = Number(value);
  const wallClock = Date.UTC(part.year, part.month - 1, part.day, part.hour, part.minute, part.second);
  return Math.round((wallClock - instant.getTime()) / 1000);
}

// The engine's offset of a zone changes only at whole minutes: keep the last one read.
const engineOffsets = new Map<string, { minute: number; offset: number | null }>();

/** Seconds east of UTC that the engine's own zone data gives; null for a zone it rejects. */
function engineOffset(instant: Date, zone: string): number | null {
  const minute = Math.floor(instant.getTime() / 60000);
  const known = engineOffsets.get(zone);
  if (known?.minute === minute) return known.offset;
  const offset = engineOffsetAt(instant.getTime(), zone);
  engineOffsets.set(zone, { minute, offset });
  return offset;
}

/**
 * Where the system's zone data says otherwise than the engine's, the instant whose UTC wall
 * clock reads what the zone's clocks read; otherwise null, and the engine formats the zone.
 */
function correctedWallClock(instant: Date, zone: string, system?: ZoneInterval | null): Date | null {
  if (!system || engineOffset(instant, zone) === system.offset) return null;
  return new Date(instant.getTime() + system.offset * 1000);
}

function format(kind: TextKind, instant: Date, zone: string, system?: ZoneInterval | null): string {
  const wallClock = correctedWallClock(instant, zone, system);
  return wallClock ? formatterFor(kind, "UTC").format(wallClock) : formatterFor(kind, zone).format(instant);
}

function timeKind({ hour12, seconds }: TimeStyle): TextKind {
  if (hour12) return seconds ? "time12" : "minutes12";
  return seconds ? "time" : "minutes";
}

/**
 * Hours, minutes and seconds on a 24-hour clock, e.g. 09:05:03, or as `style` says (4:21 PM);
 * in UTC for a rejected zone. `system`, the system's data for the zone at that instant,
 * overrules the engine's.
 */
export function formatTime(
  instant: Date,
  zone: string,
  system?: ZoneInterval | null,
  style: TimeStyle = defaultTimeStyle,
): string {
  return format(timeKind(style), instant, zone, system);
}

/** Hours and minutes as `style` writes them, seconds or not: what a sentence about the row says. */
export function formatMinutes(
  instant: Date,
  zone: string,
  system: ZoneInterval | null | undefined,
  style: TimeStyle,
): string {
  return format(style.hour12 ? "minutes12" : "minutes", instant, zone, system);
}

/** Weekday, month and day in full, e.g. Wednesday, December 16. */
export function formatLongDate(instant: Date, zone: string, system?: ZoneInterval | null): string {
  return format("longDate", instant, zone, system);
}

/**
 * Seconds east of UTC in the zone at that instant: the system's offset where it has one,
 * else the engine's (0 for a zone the engine rejects, which is shown in UTC).
 */
export function zoneOffset(instant: Date, zone: string, zones: SystemZones | null = null): number {
  const system = zones?.lookup(zone, instant.getTime());
  return system ? system.offset : (engineOffset(instant, zone) ?? 0);
}

/** Short weekday, month and day, e.g. Tue, Mar 31; in UTC for a rejected zone. */
export function formatDate(instant: Date, zone: string, system?: ZoneInterval | null): string {
  return format("date", instant, zone, system);
}

/** "GMT+5", "GMT-3:30", "GMT": an offset as en-US names a zone without letters of its own. */
export function gmtName(offsetSeconds: number): string {
  if (offsetSeconds === 0) return "GMT";
  const magnitude = Math.abs(offsetSeconds);
  const [hours, minutes, seconds] = [
    Math.floor(magnitude / 3600),
    Math.floor(magnitude / 60) % 60,
    magnitude % 60,
  ];
  const pad = (n: number) => String(n).padStart(2, "0");
  const rest = seconds ? `:${pad(minutes)}:${pad(seconds)}` : minutes ? `:${pad(minutes)}` : "";
  return `GMT${offsetSeconds < 0 ? "-" : "+"}${hours}${rest}`;
}

/** The offset that a name such as "GMT+5:30" stands for; null for a name of letters (CET). */
function gmtNameOffset(name: string): number | null {
  const match = /^GMT(?:([+\-\u2212])(\d{1,2})(?::(\d\d))?(?::(\d\d))?)?$/.exec(name);
  if (!match) return null;
  if (!match[1]) return 0;
  const seconds = Number(match[2]) * 3600 + Number(match[3] ?? 0) * 60 + Number(match[4] ?? 0);
  return match[1] === "+" ? seconds : -seconds;
}

const DAY_MS = 24 * 60 * 60 * 1000;
// An interval of the system's data -> zone -> whether the engine's offsets agree through it.
const engineAgreement = new WeakMap<ZoneInterval, Map<string, boolean>>();

/**
 * Whether the engine's offset is the system's at the instant and across the system's interval
 * around it (its ends, and half a year either side where it lasts that long): where the engine
 * has other rules for the zone, its names would change where the zone's clocks do not.
 */
function engineAgreesThrough(instant: Date, zone: string, system: ZoneInterval): boolean {
  let byZone = engineAgreement.get(system);
  if (!byZone) engineAgreement.set(system, (byZone = new Map()));
  let agrees = byZone.get(zone);
  if (agrees === undefined) {
    const at = instant.getTime();
    const from = system.from ?? at;
    const samples = [from, at - 182 * DAY_MS, at + 182 * DAY_MS, system.until - 1000].filter(
      (t) => t >= from && t < system.until,
    );
    agrees = samples.every((t) => engineOffsetAt(t, zone) === system.offset);
    byZone.set(zone, agrees);
  }
  return agrees && engineOffset(instant, zone) === system.offset;
}

/**
 * The zone's short name at that instant (EST, GMT+1 ...), or the zone id when the
 * platform gives none. A rejected zone reads "UTC", matching the time shown beside it.
 * Where `system` says otherwise than the engine, here or elsewhere in the system's interval,
 * its offset as the engine's en-US writes a zone without letters (GMT+3): the database's own
 * letters (EEST) are not what an en-US formatter prints, and the badge keeps one style.
 */
export function timezoneAbbreviation(instant: Date, zone: string, system?: ZoneInterval | null): string {
  const part = formatterFor("name", zone)
    .formatToParts(instant)
    .find((p) => p.type === "timeZoneName");
  const engineName = part ? part.value : zone;
  if (!system) return engineName;
  if (engineAgreesThrough(instant, zone, system)) {
    const named = gmtNameOffset(engineName);
    if (named === null || named === system.offset) return engineName;
  }
  return gmtName(system.offset);
}

export function listTimezones(): string[] {
  const supported = (Intl as { supportedValuesOf?: (key: string) => string[] }).supportedValuesOf;
  return typeof supported === "function" ? supported("timeZone") : [...FALLBACK_ZONES];
}

/** The zone the web engine believes the page runs in (the system's word is in knownZones). */
export function systemTimezone(): string {
  return new Intl.DateTimeFormat().resolvedOptions().timeZone;
}

/** What a row shows for the zone at that instant, as the system's zone data has it. */
export function readingOf(
  instant: Date,
  zone: string,
  zones: SystemZones | null = null,
  style: TimeStyle = defaultTimeStyle,
): ClockReading {
  // no zone yet: the system's own is still being asked for
  if (zone === "") return { time: "", date: "", abbreviation: "", timezone: "", pending: true };
  const system = zones ? zones.lookup(zone, instant.getTime()) : null;
  const reading: ClockReading = {
    time: formatTime(instant, zone, system, style),
    date: formatDate(instant, zone, system),
    abbreviation: timezoneAbbreviation(instant, zone, system),
    timezone: zone,
  };
  if (system === undefined) reading.pending = true;
  return reading;
}

/**
 * The page's time model. The local zone starts as the system's; the settings put the stored
 * one in its place. `zones`, the system's zone database, corrects the engine's where they
 * disagree. While `visibility` says the page is hidden (in the tray, minimized), the ticker
 * rests: nothing is drawn then.
 */
export function createClockModel(
  zones: SystemZones | null = null,
  visibility: PageVisibility | null = null,
): ClockModel {
  const currentTime = writable(new Date());
  const localTimezone = writable(systemTimezone());
  const workTimezone = writable(defaultWorkTz);

  const timeShift = writable(0);
  const shownTime = derived([currentTime, timeShift], ([now, shift]) =>
    shift === 0 ? now : new Date(now.getTime() + shift),
  );
  const timeStyle = writable(defaultTimeStyle);

  // An answer from the system's database draws the rows again, without waiting for a tick.
  const revision = zones?.revision ?? writable(0);
  const readingStore = (zone: Readable<string>) =>
    derived([shownTime, zone, timeStyle, revision], ([t, z, style]) => readingOf(t, z, zones, style));
  const row = (
    kind: RowKind,
    label: string,
    name: string,
    zone: Readable<string>,
    reading = readingStore(zone),
  ) => ({
    kind,
    label,
    name,
    zone,
    reading,
    options: writable<RowOptions>({ difference: false, workHours: null }),
  });
  const localTime = readingStore(localTimezone);
  const workTime = readingStore(workTimezone);
  const defaultRows: RowLabels = { localLabel: "", workLabel: "", extraZones: [] };
  let shownLabels = JSON.stringify(defaultRows);
  // The first two rows keep their readings whatever their labels: their zones are the settings' own.
  const rowsOf = ({ localLabel, workLabel, extraZones }: RowLabels): ClockRow[] => [
    row("local", localLabel || "LOCAL", localLabel || "Local", localTimezone, localTime),
    row("working", workLabel || "WORKING", workLabel || "Working", workTimezone, workTime),
    ...extraZones.map(({ zone, label }) => {
      const city = label || zone.slice(zone.lastIndexOf("/") + 1).replaceAll("_", " ");
      return row("extra", city, city, writable(zone));
    }),
  ];
  const rows = writable<readonly ClockRow[]>(rowsOf(defaultRows));
  function setRows(labels: RowLabels): void {
    const text = JSON.stringify(labels);
    if (text === shownLabels) return;
    shownLabels = text;
    rows.set(rowsOf(labels));
  }
  // A number, so a tick within the minute notifies no one.
  const minuteOfShown = derived(shownTime, (t) => Math.floor(t.getTime() / MINUTE_MS) * MINUTE_MS);
  const shownMinute = derived([minuteOfShown, revision], ([minute]) => new Date(minute));

  // With seconds shown the clock ticks every second, at whatever phase it started. Without,
  // it ticks once a minute, on the system clock's minute, so a new minute never shows late.
  // While the page is hidden (in the tray, minimized) it rests: nothing is drawn then.
  let running = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let everySecond = defaultTimeStyle.seconds;
  const tick = () => currentTime.set(new Date());

  function onNextMinute(): void {
    const minute = Math.floor(Date.now() / MINUTE_MS) * MINUTE_MS + MINUTE_MS;
    const wait = () => {
      // a timer may fire a hair early: wait out the rest rather than show the old minute
      if (Date.now() < minute) {
        timer = setTimeout(wait, minute - Date.now());
        return;
      }
      tick();
      onNextMinute();
    };
    timer = setTimeout(wait, minute - Date.now());
  }

  function resume(): void {
    tick();
    if (everySecond) timer = setInterval(tick, TICK_MS);
    else onNextMinute();
  }

  function rest(): void {
    if (timer === null) return;
    clearTimeout(timer);
    clearInterval(timer);
    timer = null;
  }

  function startTicker(): void {
    if (running) return;
    running = true;
    if (visibility?.hidden) tick();
    else resume();
  }

  function stopTicker(): void {
    running = false;
    rest();
  }

  // Shown again: the present time is set before the next frame is drawn, so no stale second
  // reaches the screen.
  visibility?.addEventListener("visibilitychange", () => {
    if (!running) return;
    if (visibility.hidden) rest();
    else if (timer === null) resume();
  });

  // Timers run on a clock that neither jumps nor runs while the machine sleeps: one armed for
  // the next minute would fire up to a minute late, or far too late after a jump back. While
  // the page is hidden there is nothing to show; being shown again reads the clock anyway.
  function clockChanged(): void {
    if (timer === null) return;
    rest();
    resume();
  }

  timeStyle.subscribe(({ seconds }) => {
    if (seconds === everySecond) return;
    everySecond = seconds;
    if (timer === null) return;
    // the shown time may be up to a minute old: bring it up to date with the new pace
    rest();
    resume();
  });

  return {
    currentTime,
    timeShift,
    shownTime,
    localTimezone,
    workTimezone,
    timeStyle,
    localTime,
    workTime,
    rows,
    setRows,
    shownMinute,
    zones,
    startTicker,
    stopTicker,
    clockChanged,
  };
}

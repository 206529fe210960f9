// How far the working zone's clocks are from the local zone's at one instant, in the zones'
// own offsets at that instant (daylight saving moves it), and whether their dates differ.
import { zoneOffset } from "./clock";
import type { SystemZones } from "./systemZones";

export interface ZoneDifference {
  /** Seconds the working zone is ahead of the local zone; negative when behind. */
  seconds: number;
  /** The working zone's date minus the local zone's, in days: -1, 0 or 1 (2 at the extremes). */
  days: number;
}

const DAY_SECONDS = 24 * 60 * 60;
const MINUS = "\u2212";

export function zoneDifference(
  instant: Date,
  localZone: string,
  workZone: string,
  zones: SystemZones | null,
): ZoneDifference {
  const local = zoneOffset(instant, localZone, zones);
  const work = zoneOffset(instant, workZone, zones);
  const seconds = Math.floor(instant.getTime() / 1000);
  const dayOf = (offset: number) => Math.floor((seconds + offset) / DAY_SECONDS);
  return { seconds: work - local, days: dayOf(work) - dayOf(local) };
}

const sign = (n: number) => (n < 0 ? MINUS : "+");

/** "+8h", "+5:45", "−3:30", "±0h", then " +1d" or " −1d" when the dates differ. */
export function differenceText({ seconds, days }: ZoneDifference): string {
  const minutes = Math.round(Math.abs(seconds) / 60);
  const [h, m] = [Math.floor(minutes / 60), minutes % 60];
  const offset =
    minutes === 0 ? "\u00b10h" : `${sign(seconds)}${h}${m ? `:${String(m).padStart(2, "0")}` : "h"}`;
  return days === 0 ? offset : `${offset} ${sign(days)}${Math.abs(days)}d`;
}

const NUMBER_WORDS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"];

function count(n: number, unit: string): string {
  return `${NUMBER_WORDS[n] ?? n} ${unit}${n === 1 ? "" : "s"}`;
}

/** The difference as a sentence says it: "one hour ahead", "three hours 30 minutes behind", "same time". */
export function differenceWords({ seconds }: ZoneDifference): string {
  const minutes = Math.round(Math.abs(seconds) / 60);
  if (minutes === 0) return "same time";
  const [h, m] = [Math.floor(minutes / 60), minutes % 60];
  const parts = [h && count(h, "hour"), m && count(m, "minute")].filter(Boolean);
  return `${parts.join(" ")} ${seconds > 0 ? "ahead" : "behind"}`;
}

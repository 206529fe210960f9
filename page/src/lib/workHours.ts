// Whether the working zone is at work at an instant: its working hours on its working days, on
// its own clocks (the system's offsets, so a daylight-saving change moves nothing by an hour),
// and when that next changes.
import { zoneOffset } from "./clock";
import type { SystemZones } from "./systemZones";

export interface WorkHours {
  /** "09:00", on the working zone's clocks */
  start: string;
  /** "17:00"; at or before `start`, the hours run past midnight into the next day */
  end: string;
  /** The days on which the hours start: 0 Sunday, 1 Monday ... 6 Saturday. */
  days: number[];
}

export type WorkState = "open" | "soon" | "closed";

export interface WorkStatus {
  /** "soon": within the hour before the hours start or end */
  state: WorkState;
  /** at work now ("soon" can be either) */
  open: boolean;
  /** "Closes in 1h 20m", "Opens in 3h 05m" */
  text: string;
}

export const defaultWorkHours: WorkHours = { start: "09:00", end: "17:00", days: [1, 2, 3, 4, 5] };

const MINUTE = 60 * 1000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** Minutes after midnight of "HH:MM" (00:00 to 23:59); null for anything else. */
export function minutesOfDay(time: unknown): number | null {
  const match = typeof time === "string" ? /^([01]\d|2[0-3]):([0-5]\d)$/.exec(time) : null;
  return match ? Number(match[1]) * 60 + Number(match[2]) : null;
}

/** Whole days 0 to 6, each once. */
export function isWorkDays(days: unknown): days is number[] {
  return (
    Array.isArray(days) &&
    days.every((day) => Number.isInteger(day) && day >= 0 && day <= 6) &&
    new Set(days).size === days.length
  );
}

/** "1h 20m", "3h 05m", "45m", "2d 15h 00m": a wait rounded up to whole minutes. */
export function durationText(ms: number): string {
  const minutes = Math.ceil(ms / MINUTE);
  const [d, h, m] = [Math.floor(minutes / 1440), Math.floor((minutes % 1440) / 60), minutes % 60];
  const mm = `${String(m).padStart(2, "0")}m`;
  if (d) return `${d}d ${h}h ${mm}`;
  return h ? `${h}h ${mm}` : `${m}m`;
}

// 1 January 1970, day 0 of the wall clock below, was a Thursday.
const weekdayOf = (day: number) => (((day + 4) % 7) + 7) % 7;

export function workStatus(
  instant: Date,
  zone: string,
  hours: WorkHours,
  zones: SystemZones | null,
): WorkStatus {
  const t = instant.getTime();
  const offset = (at: number) => zoneOffset(new Date(at), zone, zones) * 1000;
  const start = (minutesOfDay(hours.start) ?? 0) * MINUTE;
  const end = (minutesOfDay(hours.end) ?? 0) * MINUTE;
  const length = end > start ? end - start : end - start + DAY;
  if (length === DAY && new Set(hours.days).size === 7) {
    return { state: "open", open: true, text: "Open around the clock" };
  }

  // The zone's wall clock as milliseconds, and the shifts around it on that clock: from the
  // day before (one may run past midnight) to a week ahead, joined where one runs into the next.
  const wall = t + offset(t);
  const today = Math.floor(wall / DAY);
  const shifts: [number, number][] = [];
  for (let day = today - 1; day <= today + 7; day++) {
    if (!hours.days.includes(weekdayOf(day))) continue;
    const from = day * DAY + start;
    const last = shifts.at(-1);
    if (last && from <= last[1]) last[1] = from + length;
    else shifts.push([from, from + length]);
  }
  const current = shifts.find(([from, to]) => from <= wall && wall < to);
  const change = current ? current[1] : shifts.find(([from]) => from > wall)?.[0];
  if (change === undefined) return { state: "closed", open: false, text: "No working days" };

  // the instant at which the zone's clocks read `change`, with the offset in force then
  let at = change - offset(t);
  at = change - offset(at);
  const remaining = at - t;
  return {
    state: remaining <= HOUR ? "soon" : current ? "open" : "closed",
    open: !!current,
    text: `${current ? "Closes" : "Opens"} in ${durationText(remaining)}`,
  };
}

// The system's zone database as `date` reads it: the reference for zone facts in tests.
import { execFileSync } from "node:child_process";

function date(zone: string, args: string[]): string {
  return execFileSync("date", args, { env: { TZ: zone, LC_ALL: "C" }, encoding: "utf8" }).trim();
}

/** Seconds east of UTC in the zone at the instant. */
export function offsetSaysDate(zone: string, instant: Date): number {
  const z = date(zone, ["-d", `@${Math.floor(instant.getTime() / 1000)}`, "+%z"]);
  const seconds = Number(z.slice(1, 3)) * 3600 + Number(z.slice(3, 5)) * 60;
  return z.startsWith("-") ? -seconds : seconds;
}

/** The zone's calendar date at the instant, as YYYY-MM-DD. */
export function dateSaysDay(zone: string, instant: Date): string {
  return date(zone, ["-d", `@${Math.floor(instant.getTime() / 1000)}`, "+%F"]);
}

/** The instant at which the zone's clocks read `wallClock` ("2026-03-30 09:00"). */
export function instantOfWallClock(zone: string, wallClock: string): Date {
  return new Date(Number(date(zone, ["-d", wallClock, "+%s"])) * 1000);
}

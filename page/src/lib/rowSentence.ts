// A clock row as a screen reader says it, once a minute rather than at every tick:
// "Working, Europe/Berlin, 17:21, Wednesday, December 16, one hour ahead".
import { formatLongDate, formatMinutes, type TimeStyle } from "./clock";
import { differenceWords, type ZoneDifference } from "./difference";
import type { SystemZones } from "./systemZones";
import type { WorkStatus } from "./workHours";

export function rowSentence(
  label: string,
  instant: Date,
  zone: string,
  zones: SystemZones | null,
  style: TimeStyle,
  difference?: ZoneDifference,
  work?: WorkStatus | null,
): string {
  const system = zones?.lookup(zone, instant.getTime()) ?? null;
  const parts = [
    label,
    zone,
    formatMinutes(instant, zone, system, style),
    formatLongDate(instant, zone, system),
  ];
  if (difference) parts.push(differenceWords(difference));
  if (work) parts.push(`${work.open ? "at work" : "off work"}, ${work.text.toLowerCase()}`);
  return parts.join(", ");
}

// Which zone ids the widget can show, and which one the system runs in. The system's database
// decides (the host's list: today's names, the former ones, the system's own zone), never the
// web engine's list alone: the engine's copy may lack a zone the system has (a zone it does not
// know is shown through the system's offsets), and it names the machine's zone by its own guess,
// which can be UTC for a zone it lacks, or yesterday's name (Asia/Calcutta).
import { isValidTimezone, systemTimezone } from "./clock";
import type { SystemZones, ZoneList } from "./systemZones";

/** The zone under the name the system's database uses today; an unknown name as it is. */
export function todaysName(list: ZoneList | null, zone: string): string {
  return list?.todaysNames.get(zone) ?? zone;
}

/** The zone the system runs in: as the host says, else the engine's guess under today's name. */
export function systemZoneOf(list: ZoneList | null): string {
  return list?.system ?? todaysName(list, systemTimezone());
}

/** Whether the system's database (without a host: the engine) knows the zone by this name. */
export function isKnownZone(list: ZoneList | null, zone: string): boolean {
  if (!list) return isValidTimezone(zone);
  return zone === list.system || list.todaysNames.has(zone) || list.zones.includes(zone);
}

/**
 * Which of `candidates` can be shown at `at`: a zone the database knows that the engine formats
 * or whose offsets the host gives (on Windows the host gives none, and a zone the engine lacks
 * would read UTC). Asks the host, in one request, for the zones the engine lacks.
 */
export async function usableZones(
  list: ZoneList | null,
  zones: SystemZones,
  candidates: readonly string[],
  at: number,
): Promise<(zone: string) => boolean> {
  const known = candidates.filter((zone) => zone !== "" && isKnownZone(list, zone));
  await zones.prefetch(
    known.filter((zone) => !isValidTimezone(zone)),
    at,
  );
  const usable = new Set(known.filter((zone) => isValidTimezone(zone) || zones.lookup(zone, at) !== null));
  return (zone) => usable.has(zone);
}

// The system's time-zone database, as the host reads it. The web engine formats times with its
// own copy of the zone data, which can be years older than the system's: a country that has
// changed its clocks since then would show the wrong time. The host says what the system's
// database gives for a zone at an instant, and until when that holds; answers are kept until
// then, so the ticking clock asks nothing, and the next one is fetched ahead of a change.
import { writable, type Readable } from "svelte/store";
import { hasHost, invoke } from "./host";

/** What a zone's clocks read, from one instant on. */
export interface ZoneInterval {
  /** Seconds east of UTC. */
  offset: number;
  /** As the database writes it: "CET", "+05". */
  abbreviation: string;
  /** Milliseconds since 1970: the first instant at which this may no longer hold. */
  until: number;
}

/** The host's answer: an interval for each zone asked, null for a zone it does not know. */
export type OffsetAnswer = Record<string, ZoneInterval | null>;
export type AskOffsets = (zones: string[], at: number) => Promise<OffsetAnswer>;

export interface SystemZones {
  /**
   * The system's interval of `zone` that holds the instant `at` (ms); null where the engine's
   * own data is all there is (no host, or a zone the system does not know); undefined while the
   * host is being asked.
   */
  lookup(zone: string, at: number): ZoneInterval | null | undefined;
  /** Asks, in one request, for the zones not known at `at`; settles when they are. */
  prefetch(zones: readonly string[], at: number): Promise<void>;
  /** Counts the answers, so that what was drawn from `lookup` can be drawn again. */
  readonly revision: Readable<number>;
}

// A row waits this long for the host before it shows the engine's texts instead of nothing.
const PATIENCE_MS = 1000;
// The interval after the current one is asked for this long before the change.
const AHEAD_MS = 10 * 60 * 1000;
const HELD_PER_ZONE = 4;
// Outside the widget (a plain browser, unit tests) there is no host to ask, and nothing to say.
const NO_HOST = new Error("no host");

interface Held extends ZoneInterval {
  from: number;
}

function isInterval(value: unknown): value is ZoneInterval {
  const v = value as ZoneInterval;
  return (
    typeof v === "object" &&
    v !== null &&
    Number.isFinite(v.offset) &&
    typeof v.abbreviation === "string" &&
    Number.isFinite(v.until)
  );
}

/**
 * `ask` reaches the host, or is null where there is none; it is asked again only for zones
 * whose answer has run out. A failed request (no host, or no database the host can read)
 * leaves the engine's own data in charge for the rest of the page's life.
 */
export function createSystemZones(ask: AskOffsets | null, now: () => number = Date.now): SystemZones {
  const revision = writable(0);
  const held = new Map<string, Held[]>();
  const unknownToSystem = new Set<string>();
  const asking = new Map<string, number>(); // zone -> when it was asked
  let unavailable = ask === null;

  function covering(zone: string, at: number): Held | undefined {
    return held.get(zone)?.find((interval) => interval.from <= at && at < interval.until);
  }

  function keep(zone: string, interval: Held): void {
    const intervals = (held.get(zone) ?? []).filter((other) => other.from !== interval.from);
    intervals.push(interval);
    intervals.sort((a, b) => a.from - b.from);
    held.set(zone, intervals.slice(-HELD_PER_ZONE));
  }

  function request(zones: readonly string[], at: number): Promise<void> {
    const wanted = zones.filter(
      (zone) => !asking.has(zone) && !unknownToSystem.has(zone) && !covering(zone, at),
    );
    if (unavailable || !ask || wanted.length === 0) return Promise.resolve();
    const asked = now();
    for (const zone of wanted) asking.set(zone, asked);
    // the host answers for whole seconds
    const from = Math.floor(at / 1000) * 1000;
    return ask(wanted, at).then(
      (answer) => {
        for (const zone of wanted) {
          asking.delete(zone);
          const interval = answer?.[zone];
          if (isInterval(interval)) keep(zone, { ...interval, from });
          else unknownToSystem.add(zone);
        }
        revision.update((n) => n + 1);
      },
      (error) => {
        unavailable = true;
        asking.clear();
        if (error !== NO_HOST) console.error("Failed to read the system's time zones", error);
        revision.update((n) => n + 1);
      },
    );
  }

  function lookup(zone: string, at: number): ZoneInterval | null | undefined {
    if (unavailable || unknownToSystem.has(zone)) return null;
    const interval = covering(zone, at);
    if (interval) {
      if (interval.until - at < AHEAD_MS) void request([zone], interval.until);
      return interval;
    }
    void request([zone], at);
    const since = asking.get(zone);
    return since !== undefined && now() - since < PATIENCE_MS ? undefined : null;
  }

  return { lookup, prefetch: request, revision };
}

const askHost: AskOffsets = (zones, at) =>
  hasHost() ? invoke<OffsetAnswer>("timezone.offsets", { zones, at }) : Promise.reject(NO_HOST);

/** The zones the picker offers, and the former names and countries that find them. */
export interface ZoneList {
  zones: string[];
  /** zone -> the names it had before ("Asia/Kolkata" -> ["Asia/Calcutta"]) */
  formerNames: Map<string, string[]>;
  /** zone -> the country it is used in ("Asia/Kolkata" -> "India") */
  countries: Map<string, string>;
}

interface HostZoneList {
  zones: string[];
  formerNames: Record<string, string>;
  countries: Record<string, string>;
}

/** The system's zone names, or null when the host cannot give them. */
export async function systemZoneList(): Promise<ZoneList | null> {
  if (!hasHost()) return null;
  try {
    const list = await invoke<HostZoneList>("timezone.list");
    const formerNames = new Map<string, string[]>();
    for (const [former, zone] of Object.entries(list.formerNames)) {
      formerNames.set(zone, [...(formerNames.get(zone) ?? []), former]);
    }
    return { zones: list.zones, formerNames, countries: new Map(Object.entries(list.countries ?? {})) };
  } catch (error) {
    console.error("Failed to list the system's time zones", error);
    return null;
  }
}

export const systemZones = createSystemZones(askHost);

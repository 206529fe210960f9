// The system's time-zone database, as the host reads it. The web engine formats times with its
// own copy of the zone data, which can be years older than the system's: a country that has
// changed its clocks since then would show the wrong time. The host says what the system's
// database gives for a zone at an instant, and until when that holds; answers are kept until
// then, so the ticking clock asks nothing, and the next one is fetched ahead of a change.
// An answer covers its whole interval, from the zone's last change on, so looking a day back
// or ahead asks for a handful of intervals, not one for each step.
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
  /** Milliseconds since 1970: the first instant at which it holds, as far back as was looked. */
  from?: number;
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
// A drawing looks a zone up at a few instants (the row's second, its minute, the interval after
// it, the picker's moment): more intervals than that are kept, and the one used longest ago
// goes first, so an answer is never dropped for one the same drawing needs again.
export const HELD_PER_ZONE = 8;
// Outside the widget (a plain browser, unit tests) there is no host to ask, and nothing to say.
const NO_HOST = new Error("no host");

interface Held extends ZoneInterval {
  from: number;
  /** When it last answered a lookup, in lookups counted: the least recent is dropped first. */
  used: number;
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
  let lookups = 0;

  function covering(zone: string, at: number): Held | undefined {
    const interval = held.get(zone)?.find((interval) => interval.from <= at && at < interval.until);
    if (interval) interval.used = ++lookups;
    return interval;
  }

  function keep(zone: string, interval: Held): void {
    // an answer asked from further back may cover what an earlier one did
    const intervals = (held.get(zone) ?? []).filter(
      (other) => other.from < interval.from || other.until > interval.until,
    );
    intervals.push(interval);
    if (intervals.length > HELD_PER_ZONE) {
      intervals.sort((a, b) => b.used - a.used);
      intervals.length = HELD_PER_ZONE;
    }
    held.set(zone, intervals);
  }

  // zone -> the request that will answer it, so that a prefetch waits for an earlier ask too
  const answering = new Map<string, Promise<void>>();

  function request(zones: readonly string[], at: number): Promise<void> {
    const earlier = zones.flatMap((zone) => answering.get(zone) ?? []);
    const wanted = zones.filter(
      (zone) => !asking.has(zone) && !unknownToSystem.has(zone) && !covering(zone, at),
    );
    if (unavailable || !ask || wanted.length === 0) return Promise.all(earlier).then(() => {});
    const asked = now();
    for (const zone of wanted) asking.set(zone, asked);
    // the host answers for whole seconds
    const from = Math.floor(at / 1000) * 1000;
    const answered = ask(wanted, at).then(
      (answer) => {
        for (const zone of wanted) {
          asking.delete(zone);
          answering.delete(zone);
          const interval = answer?.[zone];
          if (isInterval(interval)) {
            const start =
              typeof interval.from === "number" && Number.isFinite(interval.from) && interval.from <= from
                ? interval.from
                : from;
            keep(zone, { ...interval, from: start, used: ++lookups });
          } else unknownToSystem.add(zone);
        }
        revision.update((n) => n + 1);
      },
      (error) => {
        unavailable = true;
        asking.clear();
        answering.clear();
        if (error !== NO_HOST) console.error("Failed to read the system's time zones", error);
        revision.update((n) => n + 1);
      },
    );
    for (const zone of wanted) answering.set(zone, answered);
    return Promise.all([answered, ...earlier]).then(() => {});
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
  /** former name -> the zone's name today ("Asia/Calcutta" -> "Asia/Kolkata") */
  todaysNames: Map<string, string>;
  /** zone -> the country it is used in ("Asia/Kolkata" -> "India") */
  countries: Map<string, string>;
  /** [city, zone] pairs of the system's location database, by name ("San Francisco", "America/Los_Angeles") */
  cities: [string, string][];
  /**
   * The zone the system runs in, as the system says (its database's name, or a rule of its
   * own such as "EST5EDT,M3.2.0,M11.1.0"); null where the engine's guess stands.
   */
  system: string | null;
}

interface HostZoneList {
  zones: string[];
  formerNames: Record<string, string>;
  countries: Record<string, string>;
  cities?: unknown;
  system?: string | null;
}

// Only [name, zone] pairs of texts: an answer of another shape finds no cities.
function citiesOf(answer: unknown): [string, string][] {
  if (!Array.isArray(answer)) return [];
  return answer.filter(
    (pair): pair is [string, string] =>
      Array.isArray(pair) && pair.length === 2 && typeof pair[0] === "string" && typeof pair[1] === "string",
  );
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
    return {
      zones: list.zones,
      formerNames,
      todaysNames: new Map(Object.entries(list.formerNames)),
      countries: new Map(Object.entries(list.countries ?? {})),
      cities: citiesOf(list.cities),
      system: typeof list.system === "string" && list.system !== "" ? list.system : null,
    };
  } catch (error) {
    console.error("Failed to list the system's time zones", error);
    return null;
  }
}

export const systemZones = createSystemZones(askHost);

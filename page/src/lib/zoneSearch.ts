// The picker's search: what people type (a city, a country, a zone id with blanks for its
// underscores, with or without accents) finds the zones they mean, best first.

/** A zone the search offers, with the city that found it where a city did. */
export interface ZoneMatch {
  zone: string;
  city?: string;
}

/** What the search looks through; the zones in the order the picker lists them. */
export interface SearchSources {
  zones: readonly string[];
  abbreviationOf: (zone: string) => string;
  formerNamesOf?: (zone: string) => readonly string[];
  countryOf?: (zone: string) => string | undefined;
  /** [city, zone] pairs, in the order they are to be offered among equals */
  cities?: readonly (readonly [string, string])[];
}

/** "São_Paulo" -> "sao paulo": no accents, no case, and a blank for an underscore or a dash. */
export function searchText(text: string): string {
  return text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .replace(/[\s_-]+/g, " ");
}

// How well a name matches: 0 the whole name, 1 its start, 2 the start of one of its words,
// 3 anywhere inside; undefined for no match.
function closeness(name: string, wanted: string): number | undefined {
  if (name === wanted) return 0;
  if (name.startsWith(wanted)) return 1;
  if (name.includes(` ${wanted}`) || name.includes(`/${wanted}`) || name.includes(`(${wanted}`)) return 2;
  if (name.includes(wanted)) return 3;
  return undefined;
}

// Ranks, best first: the zone's own city or id, then a city of the location database, then
// the country, then anything else that holds the query (an abbreviation, a former name).
const OWN = 0;
const CITY = 1;
const COUNTRY = 2;
const REST = 3;

interface Ranked extends ZoneMatch {
  rank: number;
  order: number;
}

// The texts of each source, made once for a list: a search runs at every key.
const prepared = new WeakMap<readonly unknown[], { zones: string[]; cities: string[] }>();
function searchTexts(sources: SearchSources) {
  const cities = sources.cities ?? [];
  let texts = prepared.get(sources.zones);
  if (!texts || texts.cities.length !== cities.length) {
    texts = { zones: sources.zones.map(searchText), cities: cities.map(([city]) => searchText(city)) };
    prepared.set(sources.zones, texts);
  }
  return texts;
}

/**
 * The zones that match `query`, each once, best first; among equals in the zones' own order.
 * The empty query (or blanks only) offers every zone as listed.
 */
export function searchZones(sources: SearchSources, query: string): ZoneMatch[] {
  const wanted = searchText(query).trim();
  if (wanted === "") return sources.zones.map((zone) => ({ zone }));
  const texts = searchTexts(sources);
  const best = new Map<string, Ranked>();
  const offer = (match: Ranked) => {
    const held = best.get(match.zone);
    if (!held || match.rank < held.rank || (match.rank === held.rank && match.order < held.order)) {
      best.set(match.zone, match);
    }
  };
  const position = new Map(sources.zones.map((zone, index) => [zone, index]));
  // a rank and the closeness within it make one number; the zone's place breaks ties
  const score = (rank: number, close: number) => rank * 10 + close;

  sources.zones.forEach((zone, index) => {
    const id = texts.zones[index];
    const ownCity = id.slice(id.lastIndexOf("/") + 1);
    const byCity = closeness(ownCity, wanted);
    const byId = id.startsWith(wanted) ? 1 : closeness(id, wanted);
    const own = Math.min(byCity ?? 9, byId ?? 9);
    const abbreviation = searchText(sources.abbreviationOf(zone));
    if (own < 3) offer({ zone, rank: score(OWN, own), order: index });
    // an abbreviation typed whole names the zone as well as its id does ("est", "pst")
    else if (abbreviation === wanted) offer({ zone, rank: score(OWN, 5), order: index });
    const country = sources.countryOf?.(zone);
    const byCountry = country === undefined ? undefined : closeness(searchText(country), wanted);
    if (byCountry !== undefined && byCountry < 3) offer({ zone, rank: score(COUNTRY, byCountry), order: index });
    const elsewhere =
      own < 9 ||
      byCountry !== undefined ||
      abbreviation.includes(wanted) ||
      (sources.formerNamesOf?.(zone) ?? []).some((name) => searchText(name).includes(wanted));
    if (elsewhere) offer({ zone, rank: score(REST, 0), order: index });
  });

  (sources.cities ?? []).forEach(([city, zone], index) => {
    const order = position.get(zone);
    if (order === undefined) return; // a zone the picker does not offer
    const close = closeness(texts.cities[index], wanted);
    if (close === undefined) return;
    // cities among equals in their own order, after the zone's place
    const rank = close < 3 ? score(CITY, close) : score(REST, 1);
    offer({ zone, city, rank, order: sources.zones.length * (1 + index) + order });
  });

  return [...best.values()]
    .sort((a, b) => a.rank - b.rank || a.order - b.order)
    .map(({ zone, city }) => (city === undefined ? { zone } : { zone, city }));
}

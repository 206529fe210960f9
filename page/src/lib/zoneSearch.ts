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

// How well a name holds the query: 0 the whole name, 1 its start, 2 the start of one of its
// words, 3 anywhere inside; 9 not at all.
function closeness(name: string, wanted: string, wordStart: RegExp): number {
  if (name === wanted) return 0;
  if (name.startsWith(wanted)) return 1;
  if (wordStart.test(name)) return 2;
  return name.includes(wanted) ? 3 : 9;
}

/**
 * The zones that match `query`, each once, best first: the zone's own city or id (or its
 * abbreviation typed whole), then a city of the location database, then the country, then
 * anything else that holds the query; among equals in the zones' own order, cities in theirs.
 * The empty query (or blanks only) offers every zone as listed.
 */
export function searchZones(sources: SearchSources, query: string): ZoneMatch[] {
  const wanted = searchText(query).trim();
  const { zones } = sources;
  if (wanted === "") return zones.map((zone) => ({ zone }));
  const wordStart = new RegExp(`[ /(]${wanted.replace(/[^\p{L}\p{N} ]/gu, "\\$&")}`, "u");
  const close = (name: string) => closeness(name, wanted, wordStart);
  // zone -> [rank, order, city]: a rank is its kind (0 own, 1 city, 2 country, 3 the rest)
  // times ten plus how close the match is
  const best = new Map<string, [number, number, string?]>();
  const offer = (zone: string, rank: number, order: number, city?: string) => {
    const held = best.get(zone);
    if (rank < 39 && (!held || rank < held[0] || (rank === held[0] && order < held[1])))
      best.set(zone, [rank, order, city]);
  };
  const position = new Map(zones.map((zone, index) => [zone, index]));

  zones.forEach((zone, index) => {
    const id = searchText(zone);
    const own = Math.min(close(id.slice(id.lastIndexOf("/") + 1)), id.startsWith(wanted) ? 1 : 9);
    const abbreviation = searchText(sources.abbreviationOf(zone));
    const country = close(searchText(sources.countryOf?.(zone) ?? ""));
    offer(zone, own < 3 ? own : abbreviation === wanted ? 5 : 99, index);
    offer(zone, country < 3 ? 20 + country : 99, index);
    const elsewhere =
      own < 9 ||
      country < 9 ||
      id.includes(wanted) ||
      abbreviation.includes(wanted) ||
      (sources.formerNamesOf?.(zone) ?? []).some((name) => searchText(name).includes(wanted));
    offer(zone, elsewhere ? 30 : 99, index);
  });

  (sources.cities ?? []).forEach(([city, zone], index) => {
    const order = position.get(zone);
    const byCity = close(searchText(city));
    // a zone the picker does not offer is left out
    if (order !== undefined)
      offer(zone, byCity < 3 ? 10 + byCity : byCity < 9 ? 31 : 99, zones.length * (1 + index) + order, city);
  });

  return [...best]
    .sort(([, a], [, b]) => a[0] - b[0] || a[1] - b[1])
    .map(([zone, [, , city]]) => (city === undefined ? { zone } : { zone, city }));
}

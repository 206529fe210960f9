// The country of each zone (Asia/Kolkata: India), for the picker's search. The page build
// makes the table from the time-zone database's own files; it is fetched only when a picker
// opens, since the clock itself never needs it.

export const zoneCountriesPath = "/_app/zone-countries.txt";

/** zone id -> country name; one load for the page's life. */
let table: Promise<Map<string, string>> | undefined;

/** Lines of a zone id, a tab and a country name. */
export function parseZoneCountries(text: string): Map<string, string> {
  const entries = text.split("\n").map((line) => line.split("\t"));
  if (entries.some((entry) => entry.length !== 2)) throw new Error("not a table of zones and countries");
  return new Map(entries as [string, string][]);
}

export function zoneCountries(): Promise<Map<string, string>> {
  table ??= fetch(zoneCountriesPath)
    .then((response) => {
      if (!response.ok) throw new Error(`${zoneCountriesPath}: status ${response.status}`);
      return response.text();
    })
    .then(parseZoneCountries)
    .catch((error) => {
      // the search still finds zones by name; the next opening tries again
      console.error("Failed to load the zones' countries", error);
      table = undefined;
      return new Map();
    });
  return table;
}

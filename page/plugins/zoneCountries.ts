// The country of each zone, from the time-zone database's own tables on the build machine:
// zone.tab (a country code for each zone a country uses) and iso3166.tab (the countries'
// names). The page fetches it when a picker opens: lines of a zone id, a tab and a country name.
import { readFileSync } from "node:fs";
import type { Plugin } from "vite";

function rows(file: string): string[][] {
  let text: string;
  try {
    text = readFileSync(file, "utf8");
  } catch (error) {
    throw new Error(`${file} is needed for the zones' countries: install the tzdata package`, {
      cause: error,
    });
  }
  return text
    .split("\n")
    .filter((line) => line.trim() !== "" && !line.startsWith("#"))
    .map((line) => line.split("\t"));
}

export function zoneCountriesTable(zoneinfo: string): string {
  const names = new Map(rows(`${zoneinfo}/iso3166.tab`).map(([code, name]) => [code, name]));
  const lines = rows(`${zoneinfo}/zone.tab`).map(([code, , zone]) => {
    const name = names.get(code);
    if (!zone || !name) throw new Error(`${zoneinfo}/zone.tab: no country named ${code} for ${zone}`);
    return `${zone}\t${name}`;
  });
  return lines.sort().join("\n");
}

/** Where the page finds the table: a file of its own, fetched when a picker first opens. */
export const zoneCountriesFile = "_app/zone-countries.txt";

export function zoneCountries(zoneinfo = process.env.TZ_ZONEINFO_DIR || "/usr/share/zoneinfo"): Plugin {
  return {
    name: "tz-zone-countries",
    apply: "build",
    generateBundle() {
      this.emitFile({ type: "asset", fileName: zoneCountriesFile, source: zoneCountriesTable(zoneinfo) });
    },
  };
}

import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { zoneCountriesTable } from "../plugins/zoneCountries.ts";
import { parseZoneCountries } from "../src/lib/zoneCountries";

describe("the table of zones and countries, made from the system's tzdata", () => {
  const table = parseZoneCountries(zoneCountriesTable("/usr/share/zoneinfo"));

  it("names the country of every zone of zone.tab", () => {
    const zones = readFileSync("/usr/share/zoneinfo/zone.tab", "utf8")
      .split("\n")
      .filter((line) => line && !line.startsWith("#"))
      .map((line) => line.split("\t")[2]);
    expect(zones.filter((zone) => !table.get(zone))).toEqual([]);
    expect(table.size).toBe(zones.length);
  });

  it.each([
    ["Asia/Kolkata", "India"],
    ["Asia/Tokyo", "Japan"],
    ["Europe/Berlin", "Germany"],
  ])("%s is in %s", (zone, country) => {
    expect(table.get(zone)).toBe(country);
  });

  it("refuses what is not such a table, and a missing file names itself", () => {
    expect(() => parseZoneCountries("<html>Not Found</html>")).toThrow(/not a table/);
    expect(() => zoneCountriesTable("/nonexistent")).toThrow(/\/nonexistent\/iso3166.tab .*tzdata/);
  });
});

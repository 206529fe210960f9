import { describe, expect, it } from "vitest";
import { FALLBACK_ZONES } from "../src/lib/clock";
import { searchText, searchZones, type SearchSources } from "../src/lib/zoneSearch";

// The zones a platform without Intl.supportedValuesOf offers, in its order.
const zones = [...FALLBACK_ZONES];

// en-US short names for a January instant.
const abbreviations: Record<string, string> = {
  UTC: "UTC",
  "Europe/Berlin": "GMT+1",
  "Europe/London": "GMT",
  "Europe/Paris": "GMT+1",
  "Asia/Bangkok": "GMT+7",
  "Asia/Ho_Chi_Minh": "GMT+7",
  "Asia/Singapore": "GMT+8",
  "Asia/Tokyo": "GMT+9",
  "Asia/Shanghai": "GMT+8",
  "America/New_York": "EST",
  "America/Los_Angeles": "PST",
  "America/Chicago": "CST",
  "Australia/Sydney": "GMT+11",
  "Pacific/Auckland": "GMT+13",
};
const abbreviationOf = (zone: string) => abbreviations[zone];

// The zones a search offers, best first.
const zonesFound = (sources: SearchSources, query: string) =>
  searchZones(sources, query).map(({ zone }) => zone);

describe("searchZones by id and abbreviation", () => {
  it.each<[string, string, string[]]>([
    ["the empty query", "", zones],
    [
      "a region, in list order and not sorted",
      "asia",
      ["Asia/Bangkok", "Asia/Ho_Chi_Minh", "Asia/Singapore", "Asia/Tokyo", "Asia/Shanghai"],
    ],
    ["a city in lower case", "berlin", ["Europe/Berlin"]],
    ["a city in upper case", "BERLIN", ["Europe/Berlin"]],
    ["a part of an id", "tok", ["Asia/Tokyo"]],
    ["an abbreviation only", "pst", ["America/Los_Angeles"]],
    ["an abbreviation shared by several zones", "gmt+7", ["Asia/Bangkok", "Asia/Ho_Chi_Minh"]],
    [
      "an id or an abbreviation",
      "gmt+1",
      ["Europe/Berlin", "Europe/Paris", "Australia/Sydney", "Pacific/Auckland"],
    ],
    ["a text with blanks around it", "  berlin ", ["Europe/Berlin"]],
    ["blanks only", "   ", zones],
    ["a text that contains a blank", "gmt +", []],
    ["nothing that matches", "xyz", []],
    ["a blank for the underscore", "new york", ["America/New_York"]],
    ["the underscore itself, in upper case", "NEW_YORK", ["America/New_York"]],
    ["the city of an id with two blanks", "ho chi minh", ["Asia/Ho_Chi_Minh"]],
    ["a word of the city", "york", ["America/New_York"]],
    ["a region and a city", "america/los angeles", ["America/Los_Angeles"]],
  ])("finds %s", (_, query, expected) => {
    expect(zonesFound({ zones, abbreviationOf }, query)).toEqual(expected);
  });
});

describe("searchText", () => {
  it.each([
    ["São_Paulo", "sao paulo"],
    ["Port-au-Prince", "port au prince"],
    ["MÜNCHEN", "munchen"],
    ["Ho_Chi_Minh", "ho chi minh"],
  ])("%s reads as %s", (text, expected) => {
    expect(searchText(text)).toBe(expected);
  });
});

describe("searchZones by city of the location database", () => {
  const sources: SearchSources = {
    zones: ["America/Los_Angeles", "America/Sao_Paulo", "America/Toronto", "Asia/Kolkata", "Europe/Berlin"],
    abbreviationOf: () => "GMT",
    cities: [
      ["Delhi", "America/Toronto"],
      ["Los Gatos", "America/Los_Angeles"],
      ["Munich", "Europe/Berlin"],
      ["Mumbai", "Asia/Kolkata"],
      ["New Delhi", "Asia/Kolkata"],
      ["San Diego", "America/Los_Angeles"],
      ["San Francisco", "America/Los_Angeles"],
      ["São Paulo", "America/Sao_Paulo"],
      ["Atlantis", "Atlantic/Atlantis"], // a zone the picker does not offer
    ],
  };
  it.each<[string, { zone: string; city?: string }[]]>([
    ["san francisco", [{ zone: "America/Los_Angeles", city: "San Francisco" }]],
    ["SAN FRANCISCO", [{ zone: "America/Los_Angeles", city: "San Francisco" }]],
    ["munich", [{ zone: "Europe/Berlin", city: "Munich" }]],
    ["mumbai", [{ zone: "Asia/Kolkata", city: "Mumbai" }]],
    // the zone's own city before a city of the database, and no city beside it
    ["sao paulo", [{ zone: "America/Sao_Paulo" }]],
    ["são paulo", [{ zone: "America/Sao_Paulo" }]],
    ["los", [{ zone: "America/Los_Angeles" }]],
    // one row for a zone, with its best city; an exact name before a word of a name
    ["san", [{ zone: "America/Los_Angeles", city: "San Diego" }]],
    [
      "delhi",
      [
        { zone: "America/Toronto", city: "Delhi" },
        { zone: "Asia/Kolkata", city: "New Delhi" },
      ],
    ],
    ["atlantis", []],
  ])("%s offers %j", (query, expected) => {
    expect(searchZones(sources, query)).toEqual(expected);
  });
});

describe("searchZones ranks", () => {
  it("a zone's own city or id first, then cities, then countries, then the rest", () => {
    const sources: SearchSources = {
      zones: ["Africa/El_Aaiun", "America/New_York", "America/Regina", "Europe/Tallinn", "Pacific/Easter"],
      abbreviationOf: (zone) => (zone === "America/New_York" ? "EST" : "GMT"),
      countryOf: (zone) =>
        ({ "Africa/El_Aaiun": "Western Sahara", "Europe/Tallinn": "Estonia", "Pacific/Easter": "Chile" })[
          zone
        ],
      cities: [["Estevan", "America/Regina"]],
    };
    expect(searchZones(sources, "est")).toEqual([
      { zone: "America/New_York" }, // its abbreviation, typed whole
      { zone: "America/Regina", city: "Estevan" },
      { zone: "Europe/Tallinn" },
      { zone: "Africa/El_Aaiun" },
    ]);
    expect(zonesFound(sources, "east")).toEqual(["Pacific/Easter"]);
  });
});

describe("searchZones with former names", () => {
  const today = ["Asia/Kolkata", "Europe/Kyiv", "Europe/Berlin"];
  const former: Record<string, string[]> = {
    "Asia/Kolkata": ["Asia/Calcutta"],
    "Europe/Kyiv": ["Europe/Kiev"],
  };
  const find = (query: string) =>
    zonesFound(
      { zones: today, abbreviationOf: () => "GMT+1", formerNamesOf: (zone) => former[zone] ?? [] },
      query,
    );

  it.each<[string, string[]]>([
    ["calcutta", ["Asia/Kolkata"]],
    ["kolkata", ["Asia/Kolkata"]],
    ["KIEV", ["Europe/Kyiv"]],
    ["europe/", ["Europe/Kyiv", "Europe/Berlin"]],
    ["bombay", []],
  ])("%s finds %j under today's names", (query, expected) => {
    expect(find(query)).toEqual(expected);
  });
});

describe("searchZones with countries", () => {
  const countries: Record<string, string> = {
    "Asia/Kolkata": "India",
    "Asia/Tokyo": "Japan",
    "Europe/Berlin": "Germany",
    "Europe/Busingen": "Germany",
  };
  const find = (query: string) =>
    zonesFound(
      {
        zones: ["Asia/Kolkata", "Asia/Tokyo", "Europe/Berlin", "Europe/Busingen", "UTC"],
        abbreviationOf: () => "GMT",
        countryOf: (zone) => countries[zone],
      },
      query,
    );

  it.each<[string, string[]]>([
    ["india", ["Asia/Kolkata"]],
    ["JAPAN", ["Asia/Tokyo"]],
    ["germany", ["Europe/Berlin", "Europe/Busingen"]],
    ["berlin", ["Europe/Berlin"]],
    ["narnia", []],
  ])("%s finds %j", (query, expected) => {
    expect(find(query)).toEqual(expected);
  });
});

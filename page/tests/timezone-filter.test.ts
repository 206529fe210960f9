import { describe, expect, it } from "vitest";
import { filterZones } from "../src/views/TimezoneSelect.svelte";

// The zones a platform without Intl.supportedValuesOf offers, in its order.
const zones = [
  "UTC",
  "Europe/Berlin",
  "Europe/London",
  "Europe/Paris",
  "Asia/Bangkok",
  "Asia/Ho_Chi_Minh",
  "Asia/Singapore",
  "Asia/Tokyo",
  "Asia/Shanghai",
  "America/New_York",
  "America/Los_Angeles",
  "America/Chicago",
  "Australia/Sydney",
  "Pacific/Auckland",
];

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

describe("filterZones", () => {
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
    ["a text with a trailing blank", "berlin ", []],
    ["a text that contains a blank", "gmt +", []],
    ["nothing that matches", "xyz", []],
  ])("finds %s", (_, query, expected) => {
    expect(filterZones(zones, query, abbreviationOf)).toEqual(expected);
  });
});

describe("filterZones with former names", () => {
  const today = ["Asia/Kolkata", "Europe/Kyiv", "Europe/Berlin"];
  const former: Record<string, string[]> = {
    "Asia/Kolkata": ["Asia/Calcutta"],
    "Europe/Kyiv": ["Europe/Kiev"],
  };
  const find = (query: string) =>
    filterZones(
      today,
      query,
      () => "GMT+1",
      (zone) => former[zone] ?? [],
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

describe("filterZones with countries", () => {
  const countries: Record<string, string> = {
    "Asia/Kolkata": "India",
    "Asia/Tokyo": "Japan",
    "Europe/Berlin": "Germany",
    "Europe/Busingen": "Germany",
  };
  const find = (query: string) =>
    filterZones(
      ["Asia/Kolkata", "Asia/Tokyo", "Europe/Berlin", "Europe/Busingen", "UTC"],
      query,
      () => "GMT",
      () => [],
      (zone) => countries[zone],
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

import { derived, get, writable } from "svelte/store";
import { describe, expect, it } from "vitest";
import { createClockModel, defaultTimeStyle, readingOf } from "../src/lib/clock";
import { noRowOptions, rowNotes, rowReadings, type ClockRow, type RowOptions } from "../src/lib/rows";

const at = new Date("2026-03-31T23:30:05Z");

describe("the clock's rows", () => {
  it("are LOCAL then WORKING, each reading its own zone", () => {
    const model = createClockModel();
    model.localTimezone.set("America/New_York");
    model.workTimezone.set("Asia/Tokyo");
    model.currentTime.set(at);
    expect(get(model.rows).map((row) => [row.kind, row.label, get(row.zone)])).toEqual([
      ["local", "LOCAL", "America/New_York"],
      ["working", "WORKING", "Asia/Tokyo"],
    ]);
    expect(get(rowReadings(get(model.rows))).map((reading) => reading.time)).toEqual([
      "19:30:05",
      "08:30:05",
    ]);
  });

  it("note each row once a minute: a tick within the minute tells no one", () => {
    const model = createClockModel();
    model.currentTime.set(at);
    const notes: unknown[] = [];
    const stop = rowNotes(get(model.rows), model.shownMinute, model.timeStyle, model.zones).subscribe(
      (note) => notes.push(note),
    );
    model.currentTime.set(new Date(at.getTime() + 1000));
    model.currentTime.set(new Date(at.getTime() + 50_000));
    expect(notes).toHaveLength(1);
    model.currentTime.set(new Date(at.getTime() + 60_000));
    expect(notes).toHaveLength(2);
    stop();
  });
});

describe("rowNotes", () => {
  // A list of three rows, made as data: the third is measured from the first like the second.
  function row(name: string, zone: string, options: RowOptions = noRowOptions): ClockRow {
    const zoneStore = writable(zone);
    return {
      kind: "working",
      label: name.toUpperCase(),
      name,
      zone: zoneStore,
      reading: derived(zoneStore, (z) => readingOf(at, z)),
      options: writable(options),
    };
  }

  it("says every row after the first with its difference from the first, and marks what its options ask for", () => {
    const hours = { start: "09:00", end: "20:00", days: [1, 2, 3, 4, 5] };
    const rows = [
      row("Local", "Europe/Berlin"),
      row("Working", "Asia/Tokyo", { difference: true, workHours: null }),
      row("Office", "America/New_York", { difference: false, workHours: hours }),
    ];
    const notes = get(rowNotes(rows, writable(at), writable(defaultTimeStyle), null));
    expect(notes.map((note) => note.difference)).toEqual([
      undefined,
      { seconds: 7 * 3600, days: 0 },
      { seconds: -6 * 3600, days: -1 },
    ]);
    expect(notes[0].sentence).toBe("Local, Europe/Berlin, 01:30, Wednesday, April 1");
    expect(notes[1].sentence).toMatch(/^Working, Asia\/Tokyo, 08:30, Wednesday, April 1, /);
    expect(notes.map((note) => note.work?.open ?? null)).toEqual([null, null, true]);
    expect(notes[2].sentence).toMatch(/^Office, America\/New_York, 19:30, Tuesday, March 31, .*, at work, /);
  });
});

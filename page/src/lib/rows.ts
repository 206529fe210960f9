// The clock's rows as a list: each a zone with its label, its reading, and what it shows beside
// the reading. The first row is the one the others are measured from: each later row's sentence
// says how far it is from it. A row of another zone is one more entry of the list.
import { derived, type Readable, type Writable } from "svelte/store";
import type { ClockReading, TimeStyle } from "./clock";
import { zoneDifference, type ZoneDifference } from "./difference";
import { rowSentence } from "./rowSentence";
import type { SystemZones } from "./systemZones";
import { workStatus, type WorkHours, type WorkStatus } from "./workHours";

/** What a row shows beyond its reading, as the settings have it. */
export interface RowOptions {
  /** the row's offset from the first row, and a day marker */
  difference: boolean;
  /** the row's working hours, or null when the working-hours dot is off */
  workHours: WorkHours | null;
}

export const noRowOptions: RowOptions = { difference: false, workHours: null };

/** Which of the user's zones a row shows: the settings put each one's options in place. */
export type RowKind = "local" | "working" | "extra";

export interface ClockRow {
  kind: RowKind;
  /** shown above the reading: "LOCAL" */
  label: string;
  /** said first in the row's sentence: "Local" */
  name: string;
  zone: Readable<string>;
  reading: Readable<ClockReading>;
  options: Writable<RowOptions>;
}

/** What a row says and marks once a minute: its sentence, its difference from the first row, its working hours. */
export interface RowNote {
  sentence: string;
  options: RowOptions;
  difference: ZoneDifference | undefined;
  work: WorkStatus | null;
}

/** What `of` makes of the current list of rows, made again whenever the list changes. */
export function ofEachList<T>(
  rows: Readable<readonly ClockRow[]>,
  of: (list: readonly ClockRow[]) => Readable<T>,
) {
  return derived<Readable<readonly ClockRow[]>, T>(rows, (list, set) => of(list).subscribe(set));
}

/** Every row's reading, each time one of them changes. */
export function rowReadings(rows: readonly ClockRow[]): Readable<ClockReading[]> {
  return derived(
    rows.map((row) => row.reading),
    (readings) => readings,
  );
}

/**
 * Every row's note at `minute`, the shown instant's whole minute: worked out again when the
 * minute, a zone, an option or the time style changes, never on a tick within the minute.
 */
export function rowNotes(
  rows: readonly ClockRow[],
  minute: Readable<Date>,
  timeStyle: Readable<TimeStyle>,
  zones: SystemZones | null,
): Readable<RowNote[]> {
  const zoneNames = derived(
    rows.map((row) => row.zone),
    (names) => names,
  );
  const options = derived(
    rows.map((row) => row.options),
    (all) => all,
  );
  return derived([minute, zoneNames, options, timeStyle], ([at, names, allOptions, style]) =>
    rows.map((row, index): RowNote => {
      const zone = names[index];
      const rowOptions = allOptions[index];
      const difference = index === 0 ? undefined : zoneDifference(at, names[0], zone, zones);
      const work = rowOptions.workHours && workStatus(at, zone, rowOptions.workHours, zones);
      const sentence = rowSentence(row.name, at, zone, zones, style, difference, work);
      return { sentence, options: rowOptions, difference, work };
    }),
  );
}

// The user's settings as one plain record: its fields, its defaults, how a stored text is read
// into it, and the values the page shows it with. Pure: no storage, no document, no host.
import { defaultWorkTz, isValidTimezone, systemTimezone, type TimeStyle } from "./clock";
import { contrastRatio, outlineColorFor, readableContrast } from "./contrast";
import type { RowOptions } from "./rows";
import { defaultWorkHours, isWorkDays, minutesOfDay } from "./workHours";

export interface ClockSettings {
  localTz: string;
  workTz: string;
  bgOpacity: number;
  textOpacity: number;
  alwaysOnTop: boolean;
  autostart: boolean;
  bgColor: string;
  textColor: string;
  // Later fields: a record stored before them reads as the widget was then.
  showDifference: boolean;
  workHours: boolean;
  /** "HH:MM", on the working zone's clocks */
  workStart: string;
  workEnd: string;
  /** 0 Sunday ... 6 Saturday */
  workDays: number[];
  hour12: boolean;
  showSeconds: boolean;
  /** The rows' own labels; empty shows the default (LOCAL, WORKING). */
  localLabel: string;
  workLabel: string;
  /** The rows below WORKING, at most `maxExtraZones`. */
  extraZones: ExtraZone[];
  /** The widget's scale in percent: one of `sizes`. */
  size: number;
  keepPlace: boolean;
  hideOverFullscreen: boolean;
  /** The wheel has been used once: the hint that it looks ahead is not shown again. */
  wheelUsed: boolean;
  /** Properties the stored record had beyond the known fields; kept and written back. */
  [extra: string]: unknown;
}

export interface ExtraZone {
  zone: string;
  label: string;
}

export type OptionField =
  "showDifference" | "workHours" | "hour12" | "showSeconds" | "keepPlace" | "hideOverFullscreen";

export const maxLabelLength = 24;
export const maxExtraZones = 4;
export const sizes = [100, 125, 150] as const;

export function createDefaultSettings(): ClockSettings {
  return {
    localTz: systemTimezone(),
    workTz: defaultWorkTz,
    bgOpacity: 85,
    textOpacity: 100,
    alwaysOnTop: true,
    autostart: false,
    bgColor: "#0f0f19",
    textColor: "#ffffff",
    showDifference: false,
    workHours: false,
    workStart: defaultWorkHours.start,
    workEnd: defaultWorkHours.end,
    workDays: [...defaultWorkHours.days],
    hour12: false,
    showSeconds: true,
    localLabel: "",
    workLabel: "",
    extraZones: [],
    size: 100,
    keepPlace: false,
    hideOverFullscreen: false,
    wheelUsed: false,
  };
}

const isColor = (value: unknown) => typeof value === "string" && /^#[0-9a-fA-F]{6}$/.test(value);
const isFiniteNumber = (value: unknown) => typeof value === "number" && Number.isFinite(value);
const isBoolean = (value: unknown) => typeof value === "boolean";
const isString = (value: unknown) => typeof value === "string";
// whether the system knows the zone is asked once the record is loaded
const isZoneName = (value: unknown) => typeof value === "string" && value !== "";

// A hand-edited or damaged value would blank a colour or stop the clock: such a field falls
// back to its default. Opacities out of the sliders' range are kept as stored (the sliders'
// titles show them) and applied at the nearest end of the range.
const fieldFits: Record<string, (value: unknown) => boolean> = {
  localTz: isString,
  workTz: isZoneName,
  bgOpacity: isFiniteNumber,
  textOpacity: isFiniteNumber,
  alwaysOnTop: isBoolean,
  autostart: isBoolean,
  bgColor: isColor,
  textColor: isColor,
  showDifference: isBoolean,
  workHours: isBoolean,
  workStart: (value) => minutesOfDay(value) !== null,
  workEnd: (value) => minutesOfDay(value) !== null,
  workDays: isWorkDays,
  hour12: isBoolean,
  showSeconds: isBoolean,
  localLabel: isString,
  workLabel: isString,
  extraZones: Array.isArray,
  size: (value) => sizes.includes(value as 100),
  keepPlace: isBoolean,
  hideOverFullscreen: isBoolean,
  wheelUsed: isBoolean,
};

/** A label as the record keeps it: at most `maxLabelLength` characters. */
export const fittedLabel = (label: string) => [...label].slice(0, maxLabelLength).join("");

function trimmedLabel(label: string): string {
  const fitted = fittedLabel(label);
  if (fitted !== label) console.warn("Label cut:", label);
  return fitted;
}

// Rows that do not fit (no zone the engine knows, more than there is room for) are dropped,
// labels too long are cut: the widget shows what it can of the stored rows.
function fittedExtraZones(stored: Partial<ExtraZone>[]): ExtraZone[] {
  const zones = stored
    .filter((row) => isValidTimezone(row?.zone as string) && isString(row.label ?? ""))
    .slice(0, maxExtraZones);
  if (zones.length < stored.length) {
    console.warn("Zone rows dropped (unknown zone, or more than 4):", stored);
  }
  return zones.map(({ zone, label = "" }) => ({ zone: zone!, label: trimmedLabel(label) }));
}

/**
 * The stored text laid over the defaults: known fields in their fixed order, then any extra
 * properties in stored order. Throws when the text is not a JSON object.
 */
export function parseSettings(text: string, defaults: ClockSettings): ClockSettings {
  const parsed: unknown = JSON.parse(text);
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) {
    throw new TypeError(`stored settings are not an object: ${text}`);
  }
  const record: ClockSettings = { ...defaults, ...parsed };
  for (const [field, fits] of Object.entries(fieldFits)) {
    if (!fits(record[field])) record[field] = defaults[field];
  }
  record.localLabel = trimmedLabel(record.localLabel);
  record.workLabel = trimmedLabel(record.workLabel);
  record.extraZones = fittedExtraZones(record.extraZones);
  return record;
}

/** "#0f0f19" -> "15, 15, 25"; digits of either case. */
export function hexToRgb(hex: string): string {
  return [hex.slice(1, 3), hex.slice(3, 5), hex.slice(5, 7)].map((pair) => parseInt(pair, 16)).join(", ");
}

/** The ranges the panel's sliders offer, in percent; a stored value outside one applies at its nearest end. */
export const bgOpacityRange = { min: 20, max: 100 } as const;
export const textOpacityRange = { min: 50, max: 100 } as const;

function withinRange(value: number, range: { min: number; max: number }): number {
  return Math.min(range.max, Math.max(range.min, value));
}

/** The background's opacity as applied, 0.2 ... 1. */
export const appliedBgOpacity = (record: ClockSettings) =>
  withinRange(record.bgOpacity, bgOpacityRange) / 100;
/** The texts' opacity as applied, 0.5 ... 1. */
export const appliedTextOpacity = (record: ClockSettings) =>
  withinRange(record.textOpacity, textOpacityRange) / 100;

/** Digits in a colour close to the background's get an outline that sets them apart; "none" otherwise. */
export function textOutline(textColor: string, bgColor: string): string {
  if (contrastRatio(textColor, bgColor) >= readableContrast) return "none";
  const outline = outlineColorFor(textColor);
  return `1px 0 ${outline}, -1px 0 ${outline}, 0 1px ${outline}, 0 -1px ${outline}, 0 0 3px ${outline}`;
}

export const timeStyleOf = (record: ClockSettings): TimeStyle => ({
  hour12: record.hour12,
  seconds: record.showSeconds,
});

/** What the working zone's row shows beside its reading. */
export const workingRowOptions = (record: ClockSettings): RowOptions => ({
  difference: record.showDifference,
  workHours: record.workHours
    ? { start: record.workStart, end: record.workEnd, days: [...record.workDays] }
    : null,
});

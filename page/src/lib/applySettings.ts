// Puts a settings record into effect: the document root's custom properties (colours,
// opacities, the digits' outline), the rows' time style and options, and the window's
// window's state (always on top, its size, its kept place, stepping aside for full-screen
// apps). Each store is handed a new value only when it changed.
import { get, type Readable, type Writable } from "svelte/store";
import type { RowLabels, TimeStyle } from "./clock";
import type { DragPreview } from "./dragPreview";
import { noRowOptions, type ClockRow, type RowOptions } from "./rows";
import {
  appliedBgOpacity,
  appliedTextOpacity,
  hexToRgb,
  textOutline,
  timeStyleOf,
  workingRowOptions,
  type ClockSettings,
} from "./settingsRecord";

/** Anything whose style takes custom properties, normally document.documentElement. */
export interface StyleRoot {
  style: { setProperty(name: string, value: string): void };
}

export interface WindowHandle {
  setAlwaysOnTop(value: boolean): Promise<void>;
  setSize(size: WindowSize): Promise<void>;
  keepPlace(value: boolean): Promise<void>;
  hideOverFullscreen(value: boolean): Promise<void>;
}

/** What the settings drive of the clock. */
export interface AppliedClock {
  timeStyle: Writable<TimeStyle>;
  rows: Readable<readonly ClockRow[]>;
  setRows(rows: RowLabels): void;
}

/** CSS px */
export interface WindowSize {
  width: number;
  height: number;
}

/** The window at 100 % with LOCAL and WORKING, and what each added row adds to its height, in CSS px. */
export const baseWindowSize = { width: 350, height: 180 } as const;
export const addedRowHeight = 58;

/** The window's size for the record's rows and scale: whole pixels, never above the scaled bounds. */
export function windowSizeOf(record: ClockSettings): WindowSize {
  const scale = record.size / 100;
  return {
    width: Math.floor(baseWindowSize.width * scale),
    height: Math.floor((baseWindowSize.height + addedRowHeight * record.extraZones.length) * scale),
  };
}

export interface ApplyStep {
  apply(record: ClockSettings): void;
  /** From now on, every apply also sends the record's always-on-top state to `window`. */
  attachWindow(window: WindowHandle): void;
}

// Stores take a new object as a change: hand them one only when something in it changed.
function setIfChanged<T>(store: { set(value: T): void }, last: { value?: string }, value: T): void {
  const text = JSON.stringify(value);
  if (text === last.value) return;
  last.value = text;
  store.set(value);
}

// The difference is each row's to LOCAL; working hours are the WORKING row's alone.
function rowOptionsOf(row: ClockRow, record: ClockSettings): RowOptions {
  if (row.kind === "working") return workingRowOptions(record);
  return row.kind === "extra" ? { difference: record.showDifference, workHours: null } : noRowOptions;
}

// A window operation the host refused leaves the window as it is; the record stays as chosen.
function send(operation: () => Promise<void>, what: string): void {
  try {
    operation().catch((error) => console.error(`Failed to ${what}`, error));
  } catch (error) {
    console.error(`Failed to ${what}`, error);
  }
}

/** `preview`, when given, is cleared at every apply: the root then holds what it showed. */
export function createApplyStep(root: StyleRoot, clock: AppliedClock, preview?: DragPreview): ApplyStep {
  let window: WindowHandle | null = null;
  const shownStyle = {};
  const shownOptions = new WeakMap<ClockRow, { value?: string }>();
  // The window opens at the smallest size, and the user may have resized it since: it is asked
  // for a size only once the rows or the scale call for another.
  const sent = { size: { value: JSON.stringify(baseWindowSize) }, place: {}, fullscreen: {} };
  // What the root's custom properties hold: the engine keeps memory for every change of one,
  // so a value it already has is not set again.
  // (an unscaled root has no zoom)
  const rootValues: Record<string, string> = { zoom: "" };
  const setRootProperty = (name: string, value: string) => {
    if (rootValues[name] === value) return;
    rootValues[name] = value;
    root.style.setProperty(name, value);
  };

  function apply(record: ClockSettings) {
    setRootProperty("--bg-opacity", String(appliedBgOpacity(record)));
    setRootProperty("--text-opacity", String(appliedTextOpacity(record)));
    setRootProperty("--bg-color-rgb", hexToRgb(record.bgColor));
    setRootProperty("--text-color", record.textColor);
    const outline = textOutline(record.textColor, record.bgColor);
    setRootProperty("--text-outline", outline);
    // The large digits draw their own soft shadow; an outline takes its place. An empty value
    // removes the property, and the digits keep the shadow.
    setRootProperty("--digits-outline", outline === "none" ? "" : outline);
    // in the same task as the root's values, so no frame shows the old ones
    preview?.clear();
    setIfChanged(clock.timeStyle, shownStyle, timeStyleOf(record));
    setRootProperty("zoom", record.size === 100 ? "" : String(record.size / 100));
    clock.setRows(record);
    for (const row of get(clock.rows)) {
      if (!shownOptions.has(row)) shownOptions.set(row, {});
      setIfChanged(row.options, shownOptions.get(row)!, rowOptionsOf(row, record));
    }
    if (window) {
      // Sent at every apply: the tray may have changed the window behind the page's back.
      const handle = window;
      // the window keeps whatever state it has; the record stays as chosen
      send(() => handle.setAlwaysOnTop(record.alwaysOnTop).catch(() => {}), "set always on top");
      setIfChanged(
        { set: (size) => send(() => handle.setSize(size), "resize") },
        sent.size,
        windowSizeOf(record),
      );
      setIfChanged(
        { set: (on) => send(() => handle.keepPlace(on), "keep place") },
        sent.place,
        record.keepPlace,
      );
      setIfChanged(
        { set: (on) => send(() => handle.hideOverFullscreen(on), "hide over full screen") },
        sent.fullscreen,
        record.hideOverFullscreen,
      );
    }
  }

  return {
    apply,
    attachWindow(handle) {
      window = handle;
    },
  };
}

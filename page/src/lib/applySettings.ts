// Puts a settings record into effect: the document root's custom properties (colours,
// opacities, the digits' outline), the rows' time style and options, and the window's
// always-on-top state. Each store is handed a new value only when it changed.
import type { Writable } from "svelte/store";
import type { TimeStyle } from "./clock";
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
}

/** What the settings drive of the clock. */
export interface AppliedClock {
  timeStyle: Writable<TimeStyle>;
  rows: readonly ClockRow[];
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

const rowOptionsOf = (row: ClockRow, record: ClockSettings): RowOptions =>
  row.kind === "working" ? workingRowOptions(record) : noRowOptions;

/** `preview`, when given, is cleared at every apply: the root then holds what it showed. */
export function createApplyStep(root: StyleRoot, clock: AppliedClock, preview?: DragPreview): ApplyStep {
  let window: WindowHandle | null = null;
  const shownStyle = {};
  const shownOptions = clock.rows.map(() => ({}));
  // What the root's custom properties hold: the engine keeps memory for every change of one,
  // so a value it already has is not set again.
  const rootValues: Record<string, string> = {};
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
    clock.rows.forEach((row, index) =>
      setIfChanged(row.options, shownOptions[index], rowOptionsOf(row, record)),
    );
    if (window) {
      // Sent at every apply: the tray may have changed the window behind the page's back.
      try {
        window.setAlwaysOnTop(record.alwaysOnTop).catch(() => {});
      } catch {
        // the window keeps whatever state it has; the record stays as chosen
      }
    }
  }

  return {
    apply,
    attachWindow(handle) {
      window = handle;
    },
  };
}

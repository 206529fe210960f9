// The page's stored state: the user's settings, one record kept in local storage as JSON and
// put into effect as custom properties on the document root and as the window's always-on-top
// state; and the local zone, kept under a key of its own. This module is the only one that
// touches storage, and only when it is asked to load or save: importing it writes nothing.
// Storage, host, root element and clock are handed in, so the logic runs without a DOM or a host.
import { get, type Writable } from "svelte/store";
import * as pageClock from "./clock";
import { defaultWorkTz, systemTimezone, type TimeStyle } from "./clock";
import { contrastRatio, outlineColorFor, readableContrast } from "./contrast";
import { displayOptions, type DisplayOptions } from "./displayOptions";
import type { DragPreview } from "./dragPreview";
import { systemZoneOf, usableZones } from "./knownZones";
import { systemZoneList, systemZones, type SystemZones, type ZoneList } from "./systemZones";
import { defaultWorkHours, isWorkDays, minutesOfDay } from "./workHours";

// Earlier runs stored under these keys: they must not change.
export const settingsKey = "tzolvan-clock-settings";
/** The local zone's id, plain text rather than JSON. */
export const localZoneKey = "tzolvan-clock-local-tz";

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
  /** Properties the stored record had beyond the known fields; kept and written back. */
  [extra: string]: unknown;
}

export interface SettingsStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export interface WindowHandle {
  setAlwaysOnTop(value: boolean): Promise<void>;
}

export interface SettingsHost {
  isAutostartEnabled(): Promise<boolean>;
  enableAutostart(): Promise<void>;
  disableAutostart(): Promise<void>;
  /** The handle on the window labelled "main". */
  windowHandle(): WindowHandle;
  /** Hears the window's always-on-top state whenever the tray or the page changes it. */
  onAlwaysOnTopChanged?(callback: (onTop: boolean) => void): () => void;
}

/** Anything whose style takes custom properties, normally document.documentElement. */
export interface StyleRoot {
  style: { setProperty(name: string, value: string): void };
}

/** The clock's stores that the settings drive. */
export interface SettingsClock {
  localTimezone: Writable<string>;
  workTimezone: Writable<string>;
  timeStyle: Writable<TimeStyle>;
}

export interface SettingsDependencies {
  storage: SettingsStorage;
  host: SettingsHost;
  root: StyleRoot;
  /** The page's clock unless another is handed in. */
  clock?: SettingsClock;
  /** The system's zone names and offsets, the host's unless others are handed in. */
  zoneList?: () => Promise<ZoneList | null>;
  zones?: SystemZones;
  /**
   * Shows an opacity slider's steps while it is dragged; the root takes the value when the drag
   * ends. Without one, every step is applied to the root as it comes.
   */
  preview?: DragPreview;
}

export interface Settings {
  /** The live record, reactive state; a fresh copy is published after every change. */
  readonly settings: ClockSettings;
  /**
   * Puts the stored local zone on the clock, or, where none is stored or the system's database
   * does not know it, the system's own zone once the host has named it (the LOCAL row waits for
   * it); writes the zone back then and on every change, and the record's `localTz` follows it.
   * Returns the stop of the write-back.
   */
  loadLocalZone(): () => void;
  loadSettings(): Promise<void>;
  applySettings(): void;
  saveSettings(): void;
  handleLocalTzChange(zone: string): void;
  handleWorkTzChange(zone: string): void;
  handleBgColorInput(event: Event): void;
  handleTextColorInput(event: Event): void;
  /** A step of the slider's drag: stored and shown, not yet applied to the root. */
  handleBgOpacityInput(event: Event): void;
  /** The drag's end (or a step from the keyboard): stored and applied. */
  handleBgOpacityChange(event: Event): void;
  handleTextOpacityInput(event: Event): void;
  handleTextOpacityChange(event: Event): void;
  handleAlwaysOnTopChange(event: Event): void;
  handleAutostartChange(event: Event): Promise<void>;
  /** A checkbox of a display option. */
  handleOptionChange(field: OptionField, event: Event): void;
  /** A time input of the working hours; a cleared or partial time changes nothing. */
  handleWorkTimeChange(field: "workStart" | "workEnd", event: Event): void;
  /** Turns a working day (0 Sunday ... 6 Saturday) on or off. */
  handleWorkDayToggle(day: number): void;
}

export type OptionField = "showDifference" | "workHours" | "hour12" | "showSeconds";

/**
 * The web view's local storage. Where the page has none (storage refused), a stand-in that
 * holds nothing and refuses writes, so the settings still work for this run and say why
 * they are not kept.
 */
export function pageStorage(): SettingsStorage {
  try {
    if (globalThis.localStorage) return globalThis.localStorage;
  } catch {
    // reading localStorage itself throws where storage is refused
  }
  return {
    getItem: () => null,
    setItem: () => {
      throw new Error("local storage is not available");
    },
  };
}

/** "#0f0f19" -> "15, 15, 25"; digits of either case. */
export function hexToRgb(hex: string): string {
  return [hex.slice(1, 3), hex.slice(3, 5), hex.slice(5, 7)].map((pair) => parseInt(pair, 16)).join(", ");
}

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
};

/**
 * The stored text laid over the defaults: known fields in their fixed order, then any extra
 * properties in stored order. Throws when the text is not a JSON object.
 */
function parseStored(text: string, defaults: ClockSettings): ClockSettings {
  const parsed: unknown = JSON.parse(text);
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) {
    throw new TypeError(`stored settings are not an object: ${text}`);
  }
  const record: ClockSettings = { ...defaults, ...parsed };
  for (const [field, fits] of Object.entries(fieldFits)) {
    if (!fits(record[field])) record[field] = defaults[field];
  }
  return record;
}

// Stores take a new object as a change: hand them one only when something in it changed.
function setIfChanged<T>(store: { set(value: T): void }, last: { value?: string }, value: T): void {
  const text = JSON.stringify(value);
  if (text === last.value) return;
  last.value = text;
  store.set(value);
}

/** The ranges the panel's sliders offer, in percent; a stored value outside one applies at its nearest end. */
export const bgOpacityRange = { min: 20, max: 100 } as const;
export const textOpacityRange = { min: 50, max: 100 } as const;

function withinRange(value: number, range: { min: number; max: number }): number {
  return Math.min(range.max, Math.max(range.min, value));
}

// Digits in a colour close to the background's get an outline that sets them apart.
function textOutline(textColor: string, bgColor: string): string {
  if (contrastRatio(textColor, bgColor) >= readableContrast) return "none";
  const outline = outlineColorFor(textColor);
  return `1px 0 ${outline}, -1px 0 ${outline}, 0 1px ${outline}, 0 -1px ${outline}, 0 0 3px ${outline}`;
}

function inputOf(event: Event): HTMLInputElement {
  return event.currentTarget as HTMLInputElement;
}

function storedLocalZone(storage: SettingsStorage): string | null {
  try {
    return storage.getItem(localZoneKey) || null;
  } catch (error) {
    console.error("Failed to read local timezone", error);
    return null;
  }
}

export function createSettings({
  storage,
  host,
  root,
  clock = pageClock,
  zoneList = systemZoneList,
  zones = systemZones,
  preview,
}: SettingsDependencies): Settings {
  const { localTimezone, workTimezone, timeStyle } = clock;
  // asked once, when first needed: both zones are checked against the same list
  let listed: Promise<ZoneList | null> | undefined;
  const theZoneList = () => (listed ??= zoneList());
  const defaultSettings = createDefaultSettings();
  let record: ClockSettings = { ...defaultSettings };
  let windowHandle: WindowHandle | null = null;
  // Raw: readers get each published copy whole and never write into it.
  let published = $state.raw<ClockSettings>({ ...record });

  const publish = () => {
    published = { ...record };
  };
  const shownStyle = {};
  const shownOptions = {};
  // What the root's custom properties hold: the engine keeps memory for every change of one,
  // so a value it already has is not set again.
  const rootValues: Record<string, string> = {};
  const setRootProperty = (name: string, value: string) => {
    if (rootValues[name] === value) return;
    rootValues[name] = value;
    root.style.setProperty(name, value);
  };
  const appliedBgOpacity = () => withinRange(record.bgOpacity, bgOpacityRange) / 100;
  const appliedTextOpacity = () => withinRange(record.textOpacity, textOpacityRange) / 100;

  function applySettings() {
    setRootProperty("--bg-opacity", String(appliedBgOpacity()));
    setRootProperty("--text-opacity", String(appliedTextOpacity()));
    setRootProperty("--bg-color-rgb", hexToRgb(record.bgColor));
    setRootProperty("--text-color", record.textColor);
    const outline = textOutline(record.textColor, record.bgColor);
    setRootProperty("--text-outline", outline);
    // The large digits draw their own soft shadow; an outline takes its place. An empty value
    // removes the property, and the digits keep the shadow.
    setRootProperty("--digits-outline", outline === "none" ? "" : outline);
    // in the same task as the root's values, so no frame shows the old ones
    preview?.clear();
    setIfChanged<TimeStyle>(timeStyle, shownStyle, { hour12: record.hour12, seconds: record.showSeconds });
    setIfChanged<DisplayOptions>(displayOptions, shownOptions, {
      difference: record.showDifference,
      workHours: record.workHours
        ? { start: record.workStart, end: record.workEnd, days: [...record.workDays] }
        : null,
    });
    if (windowHandle) {
      // Sent at every apply: the tray may have changed the window behind the page's back.
      try {
        windowHandle.setAlwaysOnTop(record.alwaysOnTop).catch(() => {});
      } catch {
        // the window keeps whatever state it has; the record stays as chosen
      }
    }
  }

  function storeSettings() {
    try {
      storage.setItem(settingsKey, JSON.stringify(record));
    } catch (error) {
      // A full or refused storage must not undo what the user just chose for this run.
      console.error("Failed to save settings", error);
    }
    publish();
  }

  function saveSettings() {
    storeSettings();
    applySettings();
  }

  // A drag's step is stored at once (nothing is lost if the drag never ends) and shown by the
  // preview; the root's properties wait for the drag's end.
  function saveDragStep(show: (preview: DragPreview) => void) {
    if (!preview) {
      saveSettings();
      return;
    }
    storeSettings();
    show(preview);
  }

  async function loadSettings() {
    const stored = storage.getItem(settingsKey);
    if (stored !== null && stored !== "") {
      try {
        record = parseStored(stored, defaultSettings);
      } catch (error) {
        console.error("Failed to parse settings", error);
      }
    }
    // the local zone is the clock's, whatever an earlier record says
    const localZone = get(localTimezone);
    if (localZone !== "") record.localTz = localZone;
    publish();
    workTimezone.set(record.workTz);
    const workZoneChecked = checkWorkZone();

    try {
      record.autostart = await host.isAutostartEnabled();
      publish();
    } catch (error) {
      console.error("Failed to check autostart", error);
    }

    windowHandle = host.windowHandle();
    applySettings();
    // The window's state is the record's: a switch from the tray is what the checkbox shows
    // and what the next start restores.
    host.onAlwaysOnTopChanged?.((onTop) => {
      if (record.alwaysOnTop === onTop) return;
      setField("alwaysOnTop", onTop);
      saveSettings();
    });
    await workZoneChecked;
  }

  // A stored working zone the system does not know (edited storage, a zone removed from the
  // database) gives way to the default; one the engine lacks stays.
  async function checkWorkZone() {
    const zone = record.workTz;
    const list = await theZoneList();
    const usable = await usableZones(list, zones, [zone], Date.now());
    if (usable(zone) || record.workTz !== zone) return;
    record.workTz = defaultWorkTz;
    publish();
    workTimezone.set(defaultWorkTz);
  }

  function loadLocalZone() {
    const stored = storedLocalZone(storage);
    // the zone shown until the system has been asked: the stored one, else none yet
    localTimezone.set(stored ?? "");
    let stopped = false;
    void theZoneList().then(async (list) => {
      const usable = await usableZones(list, zones, stored ? [stored] : [], Date.now());
      if (stopped) return;
      const zone = stored && usable(stored) ? stored : systemZoneOf(list);
      // a choice made meanwhile stands
      if (get(localTimezone) === (stored ?? "")) localTimezone.set(zone);
    });
    let kept = stored; // what the key holds
    const stop = localTimezone.subscribe((zone) => {
      if (zone === "") return;
      // the picker names the zone the row shows
      if (record.localTz !== zone) {
        record.localTz = zone;
        publish();
      }
      if (zone === kept) return;
      // A refused write must not stop the zone from changing for this run.
      try {
        storage.setItem(localZoneKey, zone);
        kept = zone;
      } catch (error) {
        console.error("Failed to save local timezone", error);
      }
    });
    return () => {
      stopped = true;
      stop();
    };
  }

  function setField<K extends keyof ClockSettings>(field: K, value: ClockSettings[K]) {
    record[field] = value;
  }

  return {
    get settings() {
      return published;
    },
    loadLocalZone,
    loadSettings,
    applySettings,
    saveSettings,

    handleLocalTzChange(zone) {
      setField("localTz", zone);
      localTimezone.set(zone);
      saveSettings();
    },
    handleWorkTzChange(zone) {
      setField("workTz", zone);
      workTimezone.set(zone);
      saveSettings();
    },
    handleBgColorInput(event) {
      setField("bgColor", inputOf(event).value);
      saveSettings();
    },
    handleTextColorInput(event) {
      setField("textColor", inputOf(event).value);
      saveSettings();
    },
    handleBgOpacityInput(event) {
      setField("bgOpacity", parseInt(inputOf(event).value, 10));
      saveDragStep((shown) => shown.showBackground(hexToRgb(record.bgColor), appliedBgOpacity()));
    },
    handleBgOpacityChange(event) {
      setField("bgOpacity", parseInt(inputOf(event).value, 10));
      saveSettings();
    },
    handleTextOpacityInput(event) {
      setField("textOpacity", parseInt(inputOf(event).value, 10));
      saveDragStep((shown) => shown.showTextOpacity(appliedTextOpacity()));
    },
    handleTextOpacityChange(event) {
      setField("textOpacity", parseInt(inputOf(event).value, 10));
      saveSettings();
    },
    handleAlwaysOnTopChange(event) {
      setField("alwaysOnTop", inputOf(event).checked);
      saveSettings();
    },
    async handleAutostartChange(event) {
      const wanted = inputOf(event).checked;
      setField("autostart", wanted);
      publish();
      try {
        await (wanted ? host.enableAutostart() : host.disableAutostart());
      } catch (error) {
        console.error("Failed to update autostart", error);
      }
      saveSettings();
    },
    handleOptionChange(field, event) {
      setField(field, inputOf(event).checked);
      saveSettings();
    },
    handleWorkTimeChange(field, event) {
      const value = inputOf(event).value;
      if (minutesOfDay(value) === null) return;
      setField(field, value);
      saveSettings();
    },
    handleWorkDayToggle(day) {
      const days = record.workDays.includes(day)
        ? record.workDays.filter((other) => other !== day)
        : [...record.workDays, day].sort((a, b) => a - b);
      setField("workDays", days);
      saveSettings();
    },
  };
}

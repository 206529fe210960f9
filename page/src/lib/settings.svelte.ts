// The settings as the panel works them: the live record, loaded from storage and put into
// effect (settingsRecord.ts reads and checks it, settingsStorage.ts keeps it, applySettings.ts
// applies it), and one handler for each of the panel's controls. Importing it writes nothing;
// storage, host, root element and clock are handed in, so the logic runs without a DOM or a host.
import { get, type Writable } from "svelte/store";
import { defaultWorkTz } from "./clock";
import { createApplyStep, type AppliedClock, type StyleRoot, type WindowHandle } from "./applySettings";
import type { DragPreview } from "./dragPreview";
import { systemZoneOf, usableZones } from "./knownZones";
import {
  appliedBgOpacity,
  appliedTextOpacity,
  createDefaultSettings,
  fittedLabel,
  hexToRgb,
  maxExtraZones,
  type ExtraZone,
  type ClockSettings,
  type OptionField,
} from "./settingsRecord";
import { storedSettings, type SettingsStorage } from "./settingsStorage";
import { systemZoneList, systemZones, type SystemZones, type ZoneList } from "./systemZones";
import { minutesOfDay } from "./workHours";

export interface SettingsHost {
  isAutostartEnabled(): Promise<boolean>;
  enableAutostart(): Promise<void>;
  disableAutostart(): Promise<void>;
  /** The handle on the window labelled "main". */
  windowHandle(): WindowHandle;
  /** Hears the window's always-on-top state whenever the tray or the page changes it. */
  onAlwaysOnTopChanged?(callback: (onTop: boolean) => void): () => void;
}

/** The clock's stores that the settings drive. */
export interface SettingsClock extends AppliedClock {
  localTimezone: Writable<string>;
  workTimezone: Writable<string>;
}

export interface SettingsDependencies {
  storage: SettingsStorage;
  host: SettingsHost;
  root: StyleRoot;
  clock: SettingsClock;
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
  /** A label input: LOCAL's, WORKING's, or an added row's by its index; cut to its length. */
  handleLabelInput(row: "localLabel" | "workLabel" | number, event: Event): void;
  /** Adds a row of UTC below the others, while there is room for one. */
  addZone(): void;
  setZoneOfRow(index: number, zone: string): void;
  removeZone(index: number): void;
  /** Moves an added row one place up (-1) or down (1) among the added rows. */
  moveZone(index: number, by: -1 | 1): void;
  /** The widget's scale: 100, 125 or 150 (percent). */
  setSize(size: number): void;
  /** The wheel looked ahead: its hint is not shown again. */
  wheelUsed(): void;
}

function inputOf(event: Event): HTMLInputElement {
  return event.currentTarget as HTMLInputElement;
}

export function createSettings({
  storage,
  host,
  root,
  clock,
  zoneList = systemZoneList,
  zones = systemZones,
  preview,
}: SettingsDependencies): Settings {
  const { localTimezone, workTimezone } = clock;
  const stored = storedSettings(storage);
  const applyStep = createApplyStep(root, clock, preview);
  // asked once, when first needed: both zones are checked against the same list
  let listed: Promise<ZoneList | null> | undefined;
  const theZoneList = () => (listed ??= zoneList());
  const defaultSettings = createDefaultSettings();
  let record: ClockSettings = { ...defaultSettings };
  // Raw: readers get each published copy whole and never write into it.
  let published = $state.raw<ClockSettings>({ ...record });

  const publish = () => {
    published = { ...record };
  };
  const applySettings = () => applyStep.apply(record);

  function storeSettings() {
    stored.saveRecord(record);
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
    record = stored.loadRecord(defaultSettings);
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

    applyStep.attachWindow(host.windowHandle());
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
    const kept = stored.loadLocalZone();
    // the zone shown until the system has been asked: the stored one, else none yet
    localTimezone.set(kept ?? "");
    let stopped = false;
    void theZoneList().then(async (list) => {
      const usable = await usableZones(list, zones, kept ? [kept] : [], Date.now());
      if (stopped) return;
      const zone = kept && usable(kept) ? kept : systemZoneOf(list);
      // a choice made meanwhile stands
      if (get(localTimezone) === (kept ?? "")) localTimezone.set(zone);
    });
    let held = kept; // what the key holds
    const stop = localTimezone.subscribe((zone) => {
      if (zone === "") return;
      // the picker names the zone the row shows
      if (record.localTz !== zone) {
        record.localTz = zone;
        publish();
      }
      if (zone !== held && stored.saveLocalZone(zone)) held = zone;
    });
    return () => {
      stopped = true;
      stop();
    };
  }

  function setField<K extends keyof ClockSettings>(field: K, value: ClockSettings[K]) {
    record[field] = value;
  }

  // the list is replaced, never changed in place: published copies keep theirs
  function changeZones(change: (zones: ExtraZone[]) => void) {
    const zones = record.extraZones.map((row) => ({ ...row }));
    change(zones);
    setField("extraZones", zones);
    saveSettings();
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
      saveDragStep((shown) => shown.showBackground(hexToRgb(record.bgColor), appliedBgOpacity(record)));
    },
    handleBgOpacityChange(event) {
      setField("bgOpacity", parseInt(inputOf(event).value, 10));
      saveSettings();
    },
    handleTextOpacityInput(event) {
      setField("textOpacity", parseInt(inputOf(event).value, 10));
      saveDragStep((shown) => shown.showTextOpacity(appliedTextOpacity(record)));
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
    handleLabelInput(row, event) {
      const label = fittedLabel(inputOf(event).value);
      if (typeof row === "number") changeZones((zones) => (zones[row].label = label));
      else {
        setField(row, label);
        saveSettings();
      }
    },
    addZone() {
      if (record.extraZones.length < maxExtraZones)
        changeZones((zones) => zones.push({ zone: "UTC", label: "" }));
    },
    setZoneOfRow(index, zone) {
      changeZones((zones) => (zones[index].zone = zone));
    },
    removeZone(index) {
      changeZones((zones) => zones.splice(index, 1));
    },
    moveZone(index, by) {
      const to = index + by;
      if (to < 0 || to >= record.extraZones.length) return;
      changeZones((zones) => ([zones[index], zones[to]] = [zones[to], zones[index]]));
    },
    setSize(size) {
      setField("size", size);
      saveSettings();
    },
    wheelUsed() {
      if (record.wheelUsed) return;
      setField("wheelUsed", true);
      storeSettings();
    },
  };
}

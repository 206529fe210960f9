// The settings in local storage: the record as JSON under one key, the local zone's id as plain
// text under another. Only this module knows the keys; it reads and writes only when asked.
import { parseSettings, type ClockSettings } from "./settingsRecord";

// Earlier runs stored under these keys: they must not change.
export const settingsKey = "tzolvan-clock-settings";
/** The local zone's id, plain text rather than JSON. */
export const localZoneKey = "tzolvan-clock-local-tz";

export interface SettingsStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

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

export interface StoredSettings {
  /** The stored record over `defaults`; a copy of them where none is stored or it does not read. */
  loadRecord(defaults: ClockSettings): ClockSettings;
  /** Keeps the record; a full or refused storage is logged, never thrown. */
  saveRecord(record: ClockSettings): void;
  /** The stored local zone, or null where none is stored or the storage cannot be read. */
  loadLocalZone(): string | null;
  /** Keeps the local zone; false (and logged) when the storage refuses it. */
  saveLocalZone(zone: string): boolean;
}

export function storedSettings(storage: SettingsStorage): StoredSettings {
  return {
    loadRecord(defaults) {
      const stored = storage.getItem(settingsKey);
      if (stored !== null && stored !== "") {
        try {
          return parseSettings(stored, defaults);
        } catch (error) {
          console.error("Failed to parse settings", error);
        }
      }
      return { ...defaults };
    },
    saveRecord(record) {
      try {
        storage.setItem(settingsKey, JSON.stringify(record));
      } catch (error) {
        // A full or refused storage must not undo what the user just chose for this run.
        console.error("Failed to save settings", error);
      }
    },
    loadLocalZone() {
      try {
        return storage.getItem(localZoneKey) || null;
      } catch (error) {
        console.error("Failed to read local timezone", error);
        return null;
      }
    },
    saveLocalZone(zone) {
      // A refused write must not stop the zone from changing for this run.
      try {
        storage.setItem(localZoneKey, zone);
        return true;
      } catch (error) {
        console.error("Failed to save local timezone", error);
        return false;
      }
    },
  };
}

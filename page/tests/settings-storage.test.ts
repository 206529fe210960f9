import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createDefaultSettings } from "../src/lib/settingsRecord";
import { storedSettings, type SettingsStorage } from "../src/lib/settingsStorage";

// The keys earlier runs stored under: they must not change.
const settingsKey = "tzolvan-clock-settings";
const localZoneKey = "tzolvan-clock-local-tz";

function memoryStorage(items = new Map<string, string>()): SettingsStorage & { items: Map<string, string> } {
  return {
    items,
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
  };
}

const refusing: SettingsStorage = {
  getItem: () => {
    throw new Error("storage is refused");
  },
  setItem: () => {
    throw new Error("storage is full");
  },
};

beforeEach(() => void vi.spyOn(console, "error").mockImplementation(() => {}));
afterEach(() => vi.restoreAllMocks());

describe("the stored settings", () => {
  it("keep the record as JSON and the local zone as plain text, each under its own key", () => {
    const storage = memoryStorage();
    const stored = storedSettings(storage);
    const record = { ...createDefaultSettings(), bgColor: "#336699" };
    stored.saveRecord(record);
    expect(stored.saveLocalZone("Asia/Tokyo")).toBe(true);
    expect([...storage.items.keys()]).toEqual([settingsKey, localZoneKey]);
    expect(storage.items.get(localZoneKey)).toBe("Asia/Tokyo");
    expect(stored.loadRecord(createDefaultSettings())).toEqual(record);
    expect(stored.loadLocalZone()).toBe("Asia/Tokyo");
  });

  it.each([
    ["nothing stored", undefined],
    ["an empty text", ""],
    ["a text that is no record", "[1]"],
  ])("load the defaults from %s", (_case, text) => {
    const storage = memoryStorage(new Map(text === undefined ? [] : [[settingsKey, text]]));
    const defaults = createDefaultSettings();
    const record = storedSettings(storage).loadRecord(defaults);
    expect(record).toEqual(defaults);
    expect(record).not.toBe(defaults);
    expect(storedSettings(storage).loadLocalZone()).toBeNull();
  });

  it("log what a refusing storage refuses and go on", () => {
    const stored = storedSettings(refusing);
    expect(() => stored.saveRecord(createDefaultSettings())).not.toThrow();
    expect(stored.saveLocalZone("UTC")).toBe(false);
    expect(stored.loadLocalZone()).toBeNull();
    expect(console.error).toHaveBeenCalledWith("Failed to save settings", expect.any(Error));
    expect(console.error).toHaveBeenCalledWith("Failed to save local timezone", expect.any(Error));
    expect(console.error).toHaveBeenCalledWith("Failed to read local timezone", expect.any(Error));
  });
});

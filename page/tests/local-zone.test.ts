// @vitest-environment happy-dom
// Svelte's browser build, as in the page: the settings' state is reactive only there.
import { get } from "svelte/store";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createClockModel, systemTimezone } from "../src/lib/clock";
import { isKnownZone } from "../src/lib/knownZones";
import { createSettings, type SettingsHost } from "../src/lib/settings.svelte";
import type { SettingsStorage } from "../src/lib/settingsStorage";
import { createSystemZones, type ZoneList } from "../src/lib/systemZones";

// The key under which earlier runs stored the local zone: it must not change.
const LOCAL_TZ_KEY = "tzolvan-clock-local-tz";

/** A storage that records its writes. */
function fakeStorage(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  const writes: [string, string][] = [];
  const storage: SettingsStorage = {
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => {
      writes.push([key, value]);
      items.set(key, value);
    },
  };
  return { storage, items, writes };
}

const unusedHost = {} as SettingsHost;

// Outside the widget the system's zone list is awaited too, and comes at once as none.
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

/** A fresh clock whose local zone has been loaded from `storage`. */
async function loadedClock(storage: SettingsStorage) {
  const model = createClockModel();
  createSettings({
    storage,
    host: unusedHost,
    root: { style: { setProperty() {} } },
    clock: model,
  }).loadLocalZone();
  await settle();
  return model;
}

// A zone that differs from the machine's, so "stored" and "system" can be told apart.
const otherZone = systemTimezone() === "Asia/Tokyo" ? "America/Chicago" : "Asia/Tokyo";

describe("local zone: initial value and persistence", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ["nothing stored", {}],
    ["an empty value", { [LOCAL_TZ_KEY]: "" }],
    ["a zone the platform rejects", { [LOCAL_TZ_KEY]: "Mars/Olympus_Mons" }],
  ])("with %s, starts from the system zone and writes it back at once", async (_case, initial) => {
    const { storage, writes } = fakeStorage(initial);
    const model = await loadedClock(storage);
    expect(get(model.localTimezone)).toBe(systemTimezone());
    expect(writes).toEqual([[LOCAL_TZ_KEY, systemTimezone()]]);
  });

  it("keeps a stored zone over the system's, and writes only real changes", async () => {
    const { storage, items, writes } = fakeStorage({ [LOCAL_TZ_KEY]: otherZone });
    const model = await loadedClock(storage);
    expect(get(model.localTimezone)).toBe(otherZone);

    writes.length = 0;
    model.localTimezone.set(otherZone);
    expect(writes).toEqual([]);

    model.localTimezone.set("Europe/London");
    expect(writes).toEqual([[LOCAL_TZ_KEY, "Europe/London"]]);
    expect(items.get(LOCAL_TZ_KEY)).toBe("Europe/London");
  });

  it("stores the plain zone id, not JSON", async () => {
    const { storage, items } = fakeStorage();
    (await loadedClock(storage)).localTimezone.set("America/New_York");
    expect(items.get(LOCAL_TZ_KEY)).toBe("America/New_York");
  });

  it("works when storage refuses reads or writes", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const refusing: SettingsStorage = {
      getItem: () => {
        throw new Error("SecurityError");
      },
      setItem: () => {
        throw new Error("QuotaExceededError");
      },
    };
    const model = await loadedClock(refusing);
    expect(get(model.localTimezone)).toBe(systemTimezone());
    model.localTimezone.set("Europe/Paris");
    expect(get(model.localTimezone)).toBe("Europe/Paris");
    expect(get(model.localTime).timezone).toBe("Europe/Paris");
    expect(console.error).toHaveBeenCalled();
  });

  it("stops writing once the write-back is stopped", () => {
    const { storage, writes } = fakeStorage();
    const model = createClockModel();
    const settings = createSettings({
      storage,
      host: unusedHost,
      root: { style: { setProperty() {} } },
      clock: model,
    });
    const stop = settings.loadLocalZone();
    stop();
    writes.length = 0;
    model.localTimezone.set("Europe/Paris");
    expect(writes).toEqual([]);
  });
});

describe("zones as the system's database knows them", () => {
  // The engine's guess at the machine's zone, known to the system under another name today.
  const renamed = "Renamed/Today";
  const list = (system: string | null): ZoneList => ({
    zones: ["America/Ciudad_Juarez", "Asia/Kolkata", "Europe/Berlin", renamed],
    formerNames: new Map([
      ["Asia/Kolkata", ["Asia/Calcutta"]],
      [renamed, [systemTimezone()]],
    ]),
    todaysNames: new Map([
      ["Asia/Calcutta", "Asia/Kolkata"],
      [systemTimezone(), renamed],
    ]),
    countries: new Map(),
    cities: [],
    system,
  });
  // A host that gives offsets for every zone of the list and for its system's own.
  const hostZones = (known: ZoneList) =>
    createSystemZones(async (zones) =>
      Object.fromEntries(
        zones.map((zone) => [
          zone,
          isKnownZone(known, zone) ? { offset: -25200, abbreviation: "MST", until: Date.now() + 1e9 } : null,
        ]),
      ),
    );

  async function loaded(system: string | null, items: Record<string, string>) {
    const known = list(system);
    const { storage } = fakeStorage(items);
    const model = createClockModel();
    const settings = createSettings({
      storage,
      host: {
        isAutostartEnabled: async () => false,
        enableAutostart: async () => {},
        disableAutostart: async () => {},
        windowHandle: () => ({
          setAlwaysOnTop: async () => {},
          setSize: async () => {},
          keepPlace: async () => {},
          hideOverFullscreen: async () => {},
        }),
      },
      root: { style: { setProperty() {} } },
      clock: model,
      zoneList: async () => known,
      zones: hostZones(known),
    });
    settings.loadLocalZone();
    await settings.loadSettings();
    await vi.waitFor(() => expect(get(model.localTimezone)).not.toBe(""));
    return { model, settings, storage };
  }

  it.each<[string, string | null, Record<string, string>, string]>([
    ["the system's zone, one the engine lacks", "America/Ciudad_Juarez", {}, "America/Ciudad_Juarez"],
    ["the system's own rule", "EST5EDT,M3.2.0,M11.1.0", {}, "EST5EDT,M3.2.0,M11.1.0"],
    ["the engine's guess, under today's name", null, {}, renamed],
    [
      "a stored zone the engine lacks",
      "Europe/Berlin",
      { [LOCAL_TZ_KEY]: "America/Ciudad_Juarez" },
      "America/Ciudad_Juarez",
    ],
    ["a stored former name", "Europe/Berlin", { [LOCAL_TZ_KEY]: "Asia/Calcutta" }, "Asia/Calcutta"],
    [
      "a stored zone the system does not know",
      "Europe/Berlin",
      { [LOCAL_TZ_KEY]: "Mars/Olympus_Mons" },
      "Europe/Berlin",
    ],
  ])("the LOCAL row and the picker show %s, and it is stored", async (_case, system, items, zone) => {
    const { model, settings, storage } = await loaded(system, items);
    expect(get(model.localTimezone)).toBe(zone);
    expect(get(model.localTime)).toMatchObject({ timezone: zone });
    expect(settings.settings.localTz).toBe(zone);
    expect(storage.getItem(LOCAL_TZ_KEY)).toBe(zone);
  });

  it("the picker names the stored local zone after the system's zone changed, record or none", async () => {
    const records: Record<string, string>[] = [
      {},
      { "tzolvan-clock-settings": '{"localTz":"Asia/Kolkata","bgOpacity":90}' },
    ];
    for (const record of records) {
      const { model, settings } = await loaded("Asia/Kolkata", {
        [LOCAL_TZ_KEY]: "Europe/Berlin",
        ...record,
      });
      expect(get(model.localTimezone)).toBe("Europe/Berlin");
      expect(settings.settings.localTz).toBe("Europe/Berlin");
    }
  });

  it.each([
    ["one the engine lacks stays", "America/Ciudad_Juarez", "America/Ciudad_Juarez"],
    ["a former name stays", "Asia/Calcutta", "Asia/Calcutta"],
    ["one the system does not know gives way to the default", "Mars/Olympus_Mons", "Europe/Berlin"],
  ])("a stored working zone: %s", async (_case, stored, shown) => {
    const { model, settings } = await loaded("Europe/Berlin", {
      "tzolvan-clock-settings": JSON.stringify({ workTz: stored }),
    });
    expect(get(model.workTimezone)).toBe(shown);
    expect(settings.settings.workTz).toBe(shown);
  });
});

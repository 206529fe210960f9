// @vitest-environment happy-dom
// Svelte's browser build, as in the page: the settings' state is reactive only there.
import { get } from "svelte/store";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createClockModel, systemTimezone } from "../src/lib/clock";
import { createSettings, type SettingsHost, type SettingsStorage } from "../src/lib/settings.svelte";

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

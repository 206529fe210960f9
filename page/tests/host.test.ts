import { afterEach, describe, expect, it, vi } from "vitest";
import {
  disableAutostart,
  enableAutostart,
  invoke,
  isAutostartEnabled,
  mainWindow,
  onAlwaysOnTopChanged,
  onClockChanged,
  onPointerCrossed,
  openUrl,
} from "../src/lib/host";

type Bridge = { invoke: (cmd: string, args?: Record<string, unknown>) => Promise<unknown> };

function installBridge(answer: Bridge["invoke"]) {
  const bridge = { invoke: vi.fn(answer) };
  vi.stubGlobal("__tzHost", Object.freeze(bridge));
  return bridge.invoke;
}

afterEach(() => vi.unstubAllGlobals());

describe("without the host's bridge", () => {
  it("every request rejects with a clear error instead of throwing", async () => {
    let pending: Promise<unknown> | undefined;
    expect(() => {
      pending = mainWindow().minimize();
    }).not.toThrow();
    await expect(pending).rejects.toThrow(/No host to run window\.minimize/);
    await expect(isAutostartEnabled()).rejects.toThrow(/autostart\.is_enabled/);
  });
});

describe("with the host's bridge", () => {
  it.each([
    ["minimize", () => mainWindow().minimize(), "window.minimize", { label: "main" }],
    ["hide", () => mainWindow().hide(), "window.hide", { label: "main" }],
    [
      "always on top",
      () => mainWindow().setAlwaysOnTop(true),
      "window.set_always_on_top",
      { label: "main", value: true },
    ],
    [
      "not on top",
      () => mainWindow().setAlwaysOnTop(false),
      "window.set_always_on_top",
      { label: "main", value: false },
    ],
    ["autostart state", () => isAutostartEnabled(), "autostart.is_enabled", undefined],
    ["autostart on", () => enableAutostart(), "autostart.enable", undefined],
    ["autostart off", () => disableAutostart(), "autostart.disable", undefined],
    [
      "open a link",
      () => openUrl("https://example.org/"),
      "opener.open_url",
      { url: "https://example.org/" },
    ],
  ])("%s asks for %s", async (_case, call, cmd, args) => {
    const bridge = installBridge(async () => null);
    await call();
    expect(bridge).toHaveBeenCalledTimes(1);
    expect(bridge).toHaveBeenCalledWith(cmd, args);
  });

  it("passes the host's answer through", async () => {
    installBridge(async (cmd) => (cmd === "autostart.is_enabled" ? true : { shown: cmd }));
    await expect(isAutostartEnabled()).resolves.toBe(true);
    await expect(invoke("window.is_visible", { label: "main" })).resolves.toEqual({
      shown: "window.is_visible",
    });
  });

  it("rejects with the host's error text, also when the bridge throws at once", async () => {
    installBridge(async (cmd) => {
      throw new Error(`Command ${cmd} not allowed by ACL`);
    });
    await expect(invoke("window.close", { label: "main" })).rejects.toThrow(
      "Command window.close not allowed by ACL",
    );

    installBridge(() => {
      throw new Error("bridge gone");
    });
    let pending: Promise<unknown> | undefined;
    expect(() => {
      pending = mainWindow().hide();
    }).not.toThrow();
    await expect(pending).rejects.toThrow("bridge gone");
  });
});

describe("events the host tells of", () => {
  it("each clock change of a known reason reaches the listener; other shapes are ignored", () => {
    let told: ((detail: Record<string, unknown>) => void) | undefined;
    const stop = vi.fn();
    const listen = vi.fn((name: string, callback: (detail: Record<string, unknown>) => void) => {
      told = callback;
      return stop;
    });
    vi.stubGlobal("__tzHost", Object.freeze({ invoke: vi.fn(), listen }));
    const changes: string[] = [];
    const unsubscribe = onClockChanged((change) => changes.push(change));
    expect(listen).toHaveBeenCalledWith("clock.changed", expect.any(Function));

    for (const detail of [
      { reason: "set" },
      { reason: "resumed" },
      { reason: "zone" },
      { reason: "later" },
      { reason: 7 },
      {},
      null,
    ] as Record<string, unknown>[]) {
      told?.(detail);
    }
    expect(changes).toEqual(["set", "resumed", "zone"]);
    unsubscribe();
    expect(stop).toHaveBeenCalledOnce();
  });

  // [event, listener, the detail's field]: the window's state as the host tells it
  it.each([
    ["window.always_on_top_changed", onAlwaysOnTopChanged, "value"],
    ["window.pointer_crossed", onPointerCrossed, "inside"],
  ] as const)(
    "each %s with a boolean reaches the listener; other shapes are ignored",
    (name, onEvent, field) => {
      let told: ((detail: Record<string, unknown>) => void) | undefined;
      const listen = vi.fn((_name: string, callback: (detail: Record<string, unknown>) => void) => {
        told = callback;
        return () => {};
      });
      vi.stubGlobal("__tzHost", Object.freeze({ invoke: vi.fn(), listen }));
      const states: boolean[] = [];
      onEvent((state) => states.push(state));
      expect(listen).toHaveBeenCalledWith(name, expect.any(Function));
      for (const detail of [
        { [field]: false },
        { [field]: true },
        { [field]: "false" },
        { [field]: 0 },
        {},
        null,
      ] as Record<string, unknown>[]) {
        told?.(detail);
      }
      expect(states).toEqual([false, true]);
    },
  );

  it("without a host, or with one that tells nothing, listening is a harmless no-op", () => {
    expect(() => onAlwaysOnTopChanged(() => {})()).not.toThrow();
    expect(() => onPointerCrossed(() => {})()).not.toThrow();
    expect(() => onClockChanged(() => {})()).not.toThrow();
    installBridge(async () => null);
    expect(() => onClockChanged(() => {})()).not.toThrow();
  });
});

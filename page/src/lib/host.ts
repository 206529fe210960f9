// The page's side of the request channel. The host adds a frozen `window.__tzHost`
// to every document; outside the widget (a plain browser, unit tests) it is missing.

export interface HostBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Calls `callback(detail)` for each event `name` the host tells of; returns what stops it. */
  listen?(name: string, callback: (detail: Record<string, unknown>) => void): () => void;
}

declare global {
  interface Window {
    __tzHost?: HostBridge;
  }
}

function bridge(): HostBridge | undefined {
  return (globalThis as { __tzHost?: HostBridge }).__tzHost;
}

/** Whether the page runs in the widget, with a host to ask. */
export function hasHost(): boolean {
  return typeof bridge()?.invoke === "function";
}

/** Asks the host to run `name`; rejects with the host's error text, never throws. */
export function invoke<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T> {
  try {
    const host = bridge();
    if (!host || typeof host.invoke !== "function") {
      return Promise.reject(new Error(`No host to run ${name}: the page is not running in Tzolvan Clock`));
    }
    return Promise.resolve(host.invoke(name, args)) as Promise<T>;
  } catch (error) {
    return Promise.reject(error instanceof Error ? error : new Error(String(error)));
  }
}

/** What the page asks of its window. */
export interface HostWindow {
  minimize(): Promise<void>;
  hide(): Promise<void>;
  setAlwaysOnTop(value: boolean): Promise<void>;
  /** CSS px, within the bounds the rows and the scale need */
  setSize(size: { width: number; height: number }): Promise<void>;
  keepPlace(value: boolean): Promise<void>;
  hideOverFullscreen(value: boolean): Promise<void>;
}

/** The widget's one window; the host names it "main". */
export function mainWindow(): HostWindow {
  const run = (name: string, args: Record<string, unknown> = {}) =>
    invoke<void>(`window.${name}`, { label: "main", ...args });
  return {
    minimize: () => run("minimize"),
    hide: () => run("hide"),
    setAlwaysOnTop: (value) => run("set_always_on_top", { value }),
    setSize: (size) => run("set_size", { ...size }),
    keepPlace: (value) => run("keep_place", { value }),
    hideOverFullscreen: (value) => run("hide_over_fullscreen", { value }),
  };
}

export const isAutostartEnabled = () => invoke<boolean>("autostart.is_enabled");
export const enableAutostart = () => invoke<void>("autostart.enable");
export const disableAutostart = () => invoke<void>("autostart.disable");

/** Opens `url` in the system's default browser. */
export const openUrl = (url: string) => invoke<void>("opener.open_url", { url });

/** Why the wall clock may have jumped: set (by the user, by time synchronisation), the machine woke, the system's zone changed. */
export type ClockChange = "set" | "resumed" | "zone";
const clockChanges: readonly string[] = ["set", "resumed", "zone"] satisfies ClockChange[];

// Calls `callback` with what `read` makes of each event `name`'s detail, skipping the details
// it makes nothing of (undefined), as an answer that does not fit is. Without a host (a plain
// browser, unit tests) nothing is ever told.
function onHostEvent<T>(
  name: string,
  read: (detail: Record<string, unknown>) => T | undefined,
  callback: (value: T) => void,
) {
  const host = bridge();
  if (typeof host?.listen !== "function") return () => {};
  return host.listen(name, (detail) => {
    const value = read(detail ?? {});
    if (value !== undefined) callback(value);
  });
}
/** Whether the settings reach the disk; `reason` says why not, and is null when they do. */
export interface StorageStatus {
  writable: boolean;
  reason: string | null;
}
export const storageStatus = () => invoke<StorageStatus>("storage.status");

/** Calls `callback` each time the host says the wall clock may have jumped; returns what stops it. */
export const onClockChanged = (callback: (change: ClockChange) => void) =>
  onHostEvent(
    "clock.changed",
    ({ reason }) => (clockChanges.includes(reason as string) ? (reason as ClockChange) : undefined),
    callback,
  );

/**
 * Calls `callback` with the window's always-on-top state each time it changes, from the tray
 * or from the page; returns what stops it.
 */
export const onAlwaysOnTopChanged = (callback: (onTop: boolean) => void) =>
  onHostEvent(
    "window.always_on_top_changed",
    ({ value }) => (typeof value === "boolean" ? value : undefined),
    callback,
  );

/**
 * Calls `callback` with whether the pointer is over the window each time it enters or leaves;
 * returns what stops it. The engine's own mouseleave can go to an element that was removed
 * from under the pointer, and the page then never hears that the pointer left.
 */
export const onPointerCrossed = (callback: (inside: boolean) => void) =>
  onHostEvent(
    "window.pointer_crossed",
    ({ inside }) => (typeof inside === "boolean" ? inside : undefined),
    callback,
  );

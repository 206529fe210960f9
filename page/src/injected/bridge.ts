// The bridge: the page's side of the request channel, added to every document before the
// page's own scripts run. It defines one frozen global, window.__tzHost, whose invoke(cmd, args)
// posts {key, id, cmd, args} as JSON text and returns a promise that the host's answer for that
// id settles; its listen(name, callback) hears the host's events through events.listen requests.
// The host puts the built script in a block that declares the two names below: the key of this
// start and the web view's transport, so neither is ever a global the page could read.
import type { HostBridge } from "../lib/host";

type Receive = (answer: unknown) => void;
declare const requestKey: string;
declare const connectTransport: (receive: Receive) => (text: string) => void;

interface Pending {
  resolve(value: unknown): void;
  reject(error: Error): void;
}

type Detail = Record<string, unknown>;

const pending = new Map<unknown, Pending>();
let lastId = 0;

const isDetail = (value: unknown): value is Detail =>
  value !== null && typeof value === "object" && !Array.isArray(value);

// Settles the request the answer names; anything else (no such id, no id, not an answer) is
// ignored: the page may see other messages on the same channel.
const receive: Receive = (answer) => {
  let reply = answer;
  if (typeof reply === "string") {
    try {
      reply = JSON.parse(reply);
    } catch {
      return;
    }
  }
  if (!isDetail(reply) || !pending.has(reply.id)) return;
  const { resolve, reject } = pending.get(reply.id)!;
  pending.delete(reply.id);
  if (reply.ok === true) resolve(reply.value === undefined ? null : reply.value);
  else reject(new Error(typeof reply.error === "string" ? reply.error : "the host gave no reason"));
};

const post = connectTransport(receive);

const invoke = (cmd: string, args?: Detail) =>
  new Promise<unknown>((resolve, reject) => {
    const id = ++lastId;
    pending.set(id, { resolve, reject });
    try {
      post(JSON.stringify({ key: requestKey, id, cmd, args: args === undefined ? {} : args }));
    } catch (error) {
      pending.delete(id);
      reject(error instanceof Error ? error : new Error(String(error)));
    }
  });

// What the host tells the page: one events.listen request at a time waits for the next event,
// whose answer is {event: "group.event", detail: {...}}; then the next one is sent. A refused
// listen ends listening until the page adds a listener again.
const eventName = /^[a-z][a-z0-9_]*\.[a-z][a-z0-9_]*$/;
const listeners = new Map<string, Set<(detail: Detail) => void>>();
let listening = false;

const tell = (event: unknown) => {
  if (!isDetail(event) || typeof event.event !== "string" || !isDetail(event.detail)) return;
  for (const callback of [...(listeners.get(event.event) ?? [])]) {
    // one listener's fault neither stops the others nor the listening
    try {
      callback(event.detail);
    } catch (error) {
      if (typeof console !== "undefined") console.error("a host event listener failed:", error);
    }
  }
};

const awaitEvents = () => {
  listening = true;
  invoke("events.listen").then(
    (event) => {
      tell(event);
      awaitEvents();
    },
    () => {
      listening = false;
    },
  );
};

const listen = (name: string, callback: (detail: Detail) => void) => {
  if (typeof name !== "string" || !eventName.test(name)) throw new TypeError("an event is named group.event");
  if (typeof callback !== "function") throw new TypeError("a listener is a function");
  let named = listeners.get(name);
  if (!named) listeners.set(name, (named = new Set()));
  // each listen stops alone, even for one callback
  const entry = (detail: Detail) => callback(detail);
  named.add(entry);
  if (!listening) awaitEvents();
  return () => {
    listeners.get(name)!.delete(entry);
  };
};

Object.defineProperty(window, "__tzHost", {
  value: Object.freeze({ invoke, listen } satisfies HostBridge),
  writable: false,
  configurable: false,
  enumerable: false,
});

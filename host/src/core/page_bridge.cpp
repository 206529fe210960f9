#include "core/page_bridge.hpp"

namespace tz {

std::string bridge_script(const RequestKey& key, std::string_view connect_transport) {
    std::string script = R"js((() => {
  "use strict";
  const key = ")js";
    script += key.hex();
    script += R"js(";
  const pending = new Map();
  let lastId = 0;

  // Settles the request the answer names; anything else (no such id, no id, not an answer)
  // is ignored: the page may see other messages on the same channel.
  const receive = (answer) => {
    let reply = answer;
    if (typeof reply === "string") {
      try { reply = JSON.parse(reply); } catch (_) { return; }
    }
    if (reply === null || typeof reply !== "object" || !pending.has(reply.id)) return;
    const { resolve, reject } = pending.get(reply.id);
    pending.delete(reply.id);
    if (reply.ok === true) resolve(reply.value === undefined ? null : reply.value);
    else reject(new Error(typeof reply.error === "string" ? reply.error : "the host gave no reason"));
  };

  const post = ()js";
    script += connect_transport;
    script += R"js()(receive);

  const invoke = (cmd, args) => new Promise((resolve, reject) => {
    const id = ++lastId;
    pending.set(id, { resolve, reject });
    try {
      post(JSON.stringify({ key, id, cmd, args: args === undefined ? {} : args }));
    } catch (error) {
      pending.delete(id);
      reject(error instanceof Error ? error : new Error(String(error)));
    }
  });

  // What the host tells the page: one events.listen request at a time waits for the next
  // event, whose answer is {event: "group.event", detail: {...}}; then the next one is sent.
  // A refused listen ends listening until the page adds a listener again.
  const eventName = /^[a-z][a-z0-9_]*\.[a-z][a-z0-9_]*$/;
  const listeners = new Map();
  let listening = false;

  const isDetail = (value) => value !== null && typeof value === "object" && !Array.isArray(value);

  const tell = (event) => {
    if (!isDetail(event) || typeof event.event !== "string" || !isDetail(event.detail)) return;
    for (const callback of [...(listeners.get(event.event) ?? [])]) {
      // one listener's fault neither stops the others nor the listening
      try { callback(event.detail); } catch (error) {
        if (typeof console !== "undefined") console.error("a host event listener failed:", error);
      }
    }
  };

  const awaitEvents = () => {
    listening = true;
    invoke("events.listen").then((event) => { tell(event); awaitEvents(); }, () => { listening = false; });
  };

  // Calls `callback(detail)` for each event `name` the host tells of; returns what stops it.
  const listen = (name, callback) => {
    if (typeof name !== "string" || !eventName.test(name)) throw new TypeError("an event is named group.event");
    if (typeof callback !== "function") throw new TypeError("a listener is a function");
    if (!listeners.has(name)) listeners.set(name, new Set());
    const entry = (detail) => callback(detail);  // each listen stops alone, even for one callback
    listeners.get(name).add(entry);
    if (!listening) awaitEvents();
    return () => { listeners.get(name).delete(entry); };
  };

  Object.defineProperty(window, "__tzHost", {
    value: Object.freeze({ invoke, listen }), writable: false, configurable: false, enumerable: false,
  });
})();
)js";
    return script;
}

}  // namespace tz

/*
 * Builds the bridge source by joining raw string pieces around two inserted texts, the key's hex
 * digits and the backend's transport function. In the resulting script, invoke stores a promise's
 * resolve and reject under a new id before it posts, and receive looks that id up when an answer
 * comes back. Both share the pending map, which stays private to the enclosing function.
 */
#include "core/page_bridge.hpp"

namespace tz {

std::string bridge_script(const RequestKey& key, std::string_view connect_transport) {
    std::string script = R"js((() => {
  "use strict";
  const key = ")js";
    // Hex digits need no escaping inside the JavaScript string literal they land in.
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
    // Pasted in unescaped between parentheses and called at once, so it must be a single function
    // expression.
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

  Object.defineProperty(window, "__tzHost", {
    value: Object.freeze({ invoke }), writable: false, configurable: false, enumerable: false,
  });
})();
)js";
    return script;
}

}  // namespace tz

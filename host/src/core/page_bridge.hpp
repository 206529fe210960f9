#pragma once
// The bridge script: the page's side of the request channel, added to every document of the
// page's origin before the page's own scripts run. It defines one frozen global,
// window.__tzHost, whose invoke(cmd, args) posts {key, id, cmd, args} as JSON text and
// returns a promise that the host's answer for that id settles: with the value, or with an
// Error whose message is the error text. Requests without an answer stay pending. Its
// listen(name, callback) calls callback(detail) for each host event `name` (group.event),
// heard through events.listen requests (core/page_events.hpp), and returns a stop function.
// The script is the page's (page/src/injected/bridge.ts); the host declares the key and the
// transport around it.
#include <string>
#include <string_view>

#include "core/request_key.hpp"

namespace tz {

// How a backend's web view carries texts, as the source of a JavaScript function
// `(receive) => post`: it is called once with `receive(answer)`, which takes an answer as
// JSON text or as the parsed object, and returns `post(text)`, which sends one request text
// to the host. Its `this` is undefined; it runs before the page's scripts.
//
//   WebKitGTK: (receive) => { const channel = window.webkit.messageHandlers.tzHost;
//                             return (text) => { channel.postMessage(text).then(receive, () => {}); }; }
//   WebView2:  (receive) => { const view = window.chrome.webview;
//                             view.addEventListener("message", (event) => receive(event.data));
//                             return (text) => view.postMessage(text); }
std::string bridge_script(const RequestKey& key, std::string_view connect_transport);

}  // namespace tz

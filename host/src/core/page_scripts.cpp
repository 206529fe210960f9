/*
 * Keeps the link and drag scripts as constant text and lists them after the bridge. Each script
 * wraps its listener in its own function scope and looks up window.__tzHost when an event fires,
 * not when it loads. Both swallow rejected promises and exceptions, so a refused request raises no
 * error in the page.
 */
#include "core/page_scripts.hpp"

#include "core/page_bridge.hpp"

namespace tz {

// Listens on window in the bubble phase, so a page handler that ran earlier can keep the click by
// calling preventDefault. Plain clicks on ordinary links and schemes outside the list are left to
// the web view.
std::string_view link_click_script() {
    static constexpr std::string_view script = R"js((() => {
  "use strict";
  const openedSchemes = ["http:", "https:", "mailto:", "tel:"];

  // The answer does not matter here: a refused or failed open only leaves the click undone.
  const invoke = (cmd, args) => {
    try {
      Promise.resolve(window.__tzHost.invoke(cmd, args)).catch(() => {});
    } catch (_) {}
  };

  const nearestLink = (event) => {
    for (const node of event.composedPath()) {
      if (node instanceof HTMLAnchorElement) return node;
    }
    return null;
  };

  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = nearestLink(event);
    if (link === null || !link.hasAttribute("href")) return;
    const newWindow = link.target.toLowerCase() === "_blank";
    if (!newWindow && !event.ctrlKey && !event.shiftKey) return;
    if (!openedSchemes.includes(link.protocol)) return;
    event.preventDefault();
    invoke("opener.open_url", { url: link.href });
  });
})();
)js";
    return script;
}

// event.detail counts presses in a quick run: 1 starts a drag, 2 toggles maximize, and a third
// press is left to the page. An attribute with an empty value marks the element, while "false"
// unmarks it.
std::string_view drag_region_script() {
    static constexpr std::string_view script = R"js((() => {
  "use strict";
  const invoke = (cmd, args) => {
    try {
      Promise.resolve(window.__tzHost.invoke(cmd, args)).catch(() => {});
    } catch (_) {}
  };

  // Only the element under the pointer counts, not its ancestors: a button inside a marked
  // title bar stays a button.
  const isMarked = (node) => {
    if (!(node instanceof Element)) return false;
    const marker = node.getAttribute("data-drag-region");
    return marker !== null && marker !== "false";
  };

  // Capture phase on the document, so the press is taken before the page's own listeners.
  document.addEventListener("mousedown", (event) => {
    const pressed = event.composedPath()[0] ?? event.target;
    if (!isMarked(pressed) || event.button !== 0) return;
    if (event.detail !== 1 && event.detail !== 2) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    invoke(event.detail === 1 ? "window.start_dragging" : "window.toggle_maximize", {});
  }, true);
})();
)js";
    return script;
}

// The two constant views are copied into strings because the list owns its texts.
std::vector<std::string> document_scripts(const RequestKey& key, std::string_view transport) {
    return {bridge_script(key, transport), std::string(link_click_script()),
            std::string(drag_region_script())};
}

}  // namespace tz

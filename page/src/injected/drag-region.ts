// Turns a primary press on an element marked data-drag-region into window.start_dragging, or
// on a double click into window.toggle_maximize.
import { invoke } from "../lib/host";

// Only the element under the pointer counts, not its ancestors: a button inside a marked
// title bar stays a button.
const isMarked = (node: EventTarget | null) => {
  if (!(node instanceof Element)) return false;
  const marker = node.getAttribute("data-drag-region");
  return marker !== null && marker !== "false";
};

// Capture phase on the document, so the press is taken before the page's own listeners.
document.addEventListener(
  "mousedown",
  (event) => {
    const pressed = event.composedPath()[0] ?? event.target;
    if (!isMarked(pressed) || event.button !== 0) return;
    if (event.detail !== 1 && event.detail !== 2) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    // a refused or failed request leaves the window where it is
    invoke(event.detail === 1 ? "window.start_dragging" : "window.toggle_maximize", {}).catch(() => {});
  },
  true,
);

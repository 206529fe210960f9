// Sends clicks on links with target "_blank" (or with Ctrl or Shift) to the system's browser
// through opener.open_url; other clicks are the page's own.
import { openUrl } from "../lib/host";

const openedSchemes = ["http:", "https:", "mailto:", "tel:"];

const nearestLink = (event: Event) => {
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
  // The answer does not matter here: a refused or failed open only leaves the click undone.
  openUrl(link.href).catch(() => {});
});

// WebKit leaves colour inputs out of the Tab order (only its iOS port lets the keyboard reach
// them), whatever their tabindex. Tab and Shift+Tab inside `container` step onto and off them
// here, so the keyboard reaches every control.
const tabbable = "button, input, select, textarea, a[href], [tabindex]";

export function tabThroughColourInputs(event: KeyboardEvent, container: HTMLElement): void {
  // Shift+Tab may come as another key (GTK's ISO_Left_Tab) on the Tab key's place
  if ((event.key !== "Tab" && event.code !== "Tab") || event.altKey || event.ctrlKey || event.metaKey) return;
  const controls = [...container.querySelectorAll<HTMLElement>(tabbable)].filter(
    (element) =>
      element.tabIndex >= 0 && !(element as HTMLInputElement).disabled && element.getClientRects().length > 0,
  );
  const from = controls.indexOf(document.activeElement as HTMLElement);
  const to = controls[from + (event.shiftKey ? -1 : 1)];
  const isColour = (element?: HTMLElement) => element instanceof HTMLInputElement && element.type === "color";
  if (from < 0 || !to || !(isColour(to) || isColour(controls[from]))) return;
  event.preventDefault();
  to.focus();
}

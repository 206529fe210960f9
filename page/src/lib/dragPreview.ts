// A slider's value while it is being dragged, shown on the elements that draw it. WebKitGTK
// keeps memory for every change of a custom property (about 75 KiB each, not given back), so
// a drag at 60 steps a second would grow the web process by megabytes a second; an ordinary
// property on the element itself costs a repaint and nothing more. The settings put the value
// into the root's custom properties once, when the drag ends, and the preview goes.

/** Shows a dragged opacity the way the root's custom properties would, until cleared. */
export interface DragPreview {
  /** The widget's background in the colour "r, g, b" at an opacity of 0..1. */
  showBackground(rgb: string, opacity: number): void;
  /** The clock's texts at an opacity of 0..1. */
  showTextOpacity(opacity: number): void;
  /** Everything back to what the root's custom properties say. */
  clear(): void;
}

// The rules these mirror: the container's background in ClockApp, the texts' opacity in
// ClockDisplay.
const backgroundSelector = ".app-container";
const textSelector = ".clock-display .clock-row, .clock-display .footer";

export function pageDragPreview(document: Document): DragPreview {
  // Every element given an inline value, and which property: cleared together.
  let shown: Array<[HTMLElement, string]> = [];

  function show(selector: string, property: string, value: string) {
    for (const element of document.querySelectorAll<HTMLElement>(selector)) {
      if (element.style.getPropertyValue(property) === "") shown.push([element, property]);
      element.style.setProperty(property, value);
    }
  }

  return {
    showBackground(rgb, opacity) {
      show(backgroundSelector, "background-color", `rgba(${rgb}, ${opacity})`);
    },
    showTextOpacity(opacity) {
      show(textSelector, "opacity", String(opacity));
    },
    clear() {
      for (const [element, property] of shown) element.style.removeProperty(property);
      shown = [];
    },
  };
}

// How well text of one colour reads on another: WCAG 2's relative luminance and contrast
// ratio of #rrggbb colours.

/** Below this ratio the digits are hard to tell from the background (WCAG's large-text minimum). */
export const readableContrast = 3;

function channel(hex: string, at: number): number {
  const value = parseInt(hex.slice(at, at + 2), 16) / 255;
  return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
}

/** The colour's relative luminance, 0 for black to 1 for white. */
export function relativeLuminance(hex: string): number {
  return 0.2126 * channel(hex, 1) + 0.7152 * channel(hex, 3) + 0.0722 * channel(hex, 5);
}

/** The contrast ratio of two colours, from 1 (the same) to 21 (black on white). */
export function contrastRatio(a: string, b: string): number {
  const [light, dark] = [relativeLuminance(a), relativeLuminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

/** Black or white, whichever sets text of `textColor` apart more. */
export function outlineColorFor(textColor: string): string {
  return contrastRatio(textColor, "#000000") >= contrastRatio(textColor, "#ffffff") ? "#000000" : "#ffffff";
}

import { describe, expect, it } from "vitest";
import { contrastRatio, outlineColorFor, relativeLuminance } from "../src/lib/contrast";

describe("contrast", () => {
  it.each([
    ["#000000", "#ffffff", 21],
    ["#ffffff", "#000000", 21],
    ["#0f0f19", "#0f0f19", 1],
    ["#777777", "#ffffff", 4.48],
    ["#ff0000", "#ffffff", 4],
  ])("of %s and %s is %s:1, as WCAG computes it", (a, b, ratio) => {
    expect(contrastRatio(a, b)).toBeCloseTo(ratio, 2);
  });

  it("reads either case of hex digits and spans black to white", () => {
    expect(relativeLuminance("#FFFFFF")).toBeCloseTo(1, 6);
    expect(relativeLuminance("#000000")).toBe(0);
    expect(relativeLuminance("#AbCdEf")).toBeCloseTo(relativeLuminance("#abcdef"), 12);
  });

  it.each([
    ["#0f0f19", "#ffffff"],
    ["#ffffff", "#000000"],
    ["#ffff00", "#000000"],
    ["#0000ff", "#ffffff"],
  ])("outlines %s in %s", (text, outline) => {
    expect(outlineColorFor(text)).toBe(outline);
  });
});

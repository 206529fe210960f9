import { get, writable } from "svelte/store";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createScrub, shiftText, shiftWords } from "../src/lib/scrub";

const MINUTE = 60 * 1000;
const key = (name: string, extra: Partial<KeyboardEvent> = {}) => ({ key: name, ...extra }) as KeyboardEvent;
const wheel = (deltaY: number, deltaMode = 0) => ({ deltaY, deltaMode }) as WheelEvent;

describe("looking ahead", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function setup() {
    const shift = writable(0);
    return { shift, scrub: createScrub(shift), minutes: () => get(shift) / MINUTE };
  }

  it("steps a quarter hour with the arrows and an hour with the page keys; Escape and Home come back", () => {
    const { scrub, minutes } = setup();
    const steps: [string, number][] = [
      ["ArrowUp", 15],
      ["ArrowUp", 30],
      ["PageUp", 90],
      ["ArrowDown", 75],
      ["Escape", 0],
      ["PageDown", -60],
      ["ArrowDown", -75],
      ["Home", 0],
    ];
    for (const [name, expected] of steps) {
      expect(scrub.key(key(name))).toBe(true);
      expect(minutes()).toBe(expected);
    }
    expect(scrub.key(key("a"))).toBe(false);
    expect(scrub.key(key("ArrowUp", { ctrlKey: true }))).toBe(false);
    expect(minutes()).toBe(0);
  });

  it("goes no further than a day either way", () => {
    const { scrub, minutes } = setup();
    for (let i = 0; i < 30; i++) scrub.key(key("PageUp"));
    expect(minutes()).toBe(24 * 60);
    scrub.key(key("ArrowUp"));
    expect(minutes()).toBe(24 * 60);
    for (let i = 0; i < 60; i++) scrub.key(key("PageDown"));
    expect(minutes()).toBe(-24 * 60);
  });

  it("steps once per wheel notch, forward when the wheel turns away, and adds up a touchpad's small moves", () => {
    const { scrub, minutes } = setup();
    scrub.wheel(wheel(-53));
    scrub.wheel(wheel(-120));
    expect(minutes()).toBe(30);
    scrub.wheel(wheel(3, 1)); // three lines toward the user
    expect(minutes()).toBe(15);
    for (let i = 0; i < 5; i++) scrub.wheel(wheel(-5));
    expect(minutes()).toBe(15);
    scrub.wheel(wheel(-5));
    expect(minutes()).toBe(30);
    // a turn the other way starts counting afresh
    scrub.wheel(wheel(-20));
    scrub.wheel(wheel(20));
    expect(minutes()).toBe(30);
  });

  it("comes back to now after 30 seconds without input, counted from the last", () => {
    const { scrub, minutes } = setup();
    scrub.key(key("ArrowUp"));
    vi.advanceTimersByTime(20000);
    scrub.wheel(wheel(-100));
    vi.advanceTimersByTime(29999);
    expect(minutes()).toBe(30);
    vi.advanceTimersByTime(1);
    expect(minutes()).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("leaves no timer behind when it comes back by hand", () => {
    const { scrub, minutes } = setup();
    scrub.key(key("PageUp"));
    scrub.reset();
    expect(minutes()).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
  });

  it.each([
    [135, "+2:15", "Showing 2 hours 15 minutes ahead"],
    [-45, "\u22120:45", "Showing 45 minutes behind"],
    [60, "+1:00", "Showing 1 hour ahead"],
    [24 * 60, "+24:00", "Showing 24 hours ahead"],
  ])("a shift of %i minutes reads %s", (shiftMinutes, text, words) => {
    expect(shiftText(shiftMinutes * MINUTE)).toBe(text);
    expect(shiftWords(shiftMinutes * MINUTE)).toBe(words);
  });
});

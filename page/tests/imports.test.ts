// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

beforeEach(() => {
  localStorage.clear();
  vi.resetModules();
});

afterEach(() => localStorage.clear());

describe("importing the page", () => {
  // Storage is written only by a load or a change the user makes, never by a module's import.
  it.each([
    ["the clock", () => import("../src/lib/clock")],
    ["the settings", () => import("../src/lib/settings.svelte")],
    ["the settings' storage", () => import("../src/lib/settingsStorage")],
    ["the page's model", () => import("../src/lib/pageModel")],
    ["the page's entry and its views", () => import("../src/main")],
  ])("%s writes nothing to storage", async (_what, load) => {
    await load();
    expect(Object.keys(localStorage)).toEqual([]);
  });
});

// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { flushSync, mount, unmount } from "svelte";
import TimezoneSelect from "../src/views/TimezoneSelect.svelte";

let picker: Record<string, unknown> | null = null;
let props: { value: string; onchange: Mock<(zone: string) => void> };

function show(value = "Europe/Berlin") {
  const target = document.createElement("div");
  document.body.replaceChildren(target);
  props = { value, onchange: vi.fn<(zone: string) => void>() };
  picker = mount(TimezoneSelect, { target, props });
  flushSync();
}

const q = <T extends Element = HTMLElement>(selector: string) => document.querySelector<T>(selector);
const optionNames = () => [...document.querySelectorAll(".option .tz-name")].map((e) => e.textContent);
const shownZone = () => q(".selected .tz-name")!.textContent;

function click(selector: string) {
  q(selector)!.click();
  flushSync();
}

function type(text: string) {
  const search = q<HTMLInputElement>(".search")!;
  search.value = text;
  search.dispatchEvent(new Event("input", { bubbles: true }));
  flushSync();
}

function press(selector: string, key: string) {
  q(selector)!.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
  flushSync();
}

// A host whose zone database lists two zones with their countries, and leaves offsets to the
// engine.
const hostZones: Record<string, unknown> = {
  "timezone.list": {
    zones: ["Asia/Kolkata", "Asia/Tokyo"],
    formerNames: { "Asia/Calcutta": "Asia/Kolkata" },
    countries: { "Asia/Kolkata": "India", "Asia/Tokyo": "Japan" },
    cities: [
      ["Mumbai", "Asia/Kolkata"],
      ["New Delhi", "Asia/Kolkata"],
      ["Osaka", "Asia/Tokyo"],
      ["Bad", 7],
    ],
  },
  "timezone.offsets": {},
};

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  if (picker) unmount(picker);
  picker = null;
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("TimezoneSelect", () => {
  it("opens with an empty search that gets the focus, and closes without a choice", () => {
    show("Asia/Tokyo");
    expect(shownZone()).toBe("Asia/Tokyo");
    expect(q(".dropdown")).toBeNull();
    press(".selected", "Escape");
    expect(q(".dropdown")).toBeNull();

    click(".selected");
    expect(q(".chevron")!.classList.contains("open")).toBe(true);
    vi.advanceTimersByTime(10);
    expect(document.activeElement).toBe(q(".search"));
    expect(optionNames()).toEqual(Intl.supportedValuesOf("timeZone"));

    type("tokyo");
    expect(optionNames()).toEqual(["Asia/Tokyo"]);

    // A click on the button closes; the next opening starts over with the whole list.
    click(".selected");
    expect(q(".dropdown")).toBeNull();
    expect(q(".chevron")!.classList.contains("open")).toBe(false);
    click(".selected");
    expect(q<HTMLInputElement>(".search")!.value).toBe("");
    expect(optionNames().length).toBe(Intl.supportedValuesOf("timeZone").length);

    type("asia/");
    press(".option", "Escape");
    expect(q(".dropdown")).toBeNull();
    expect(props.onchange).not.toHaveBeenCalled();
    expect(shownZone()).toBe("Asia/Tokyo");
  });

  it("reports every choice, also of the zone already selected", () => {
    show("Europe/Berlin");

    click(".selected");
    type("berlin");
    click(".option");
    expect(props.onchange).toHaveBeenCalledTimes(1);
    expect(props.onchange).toHaveBeenLastCalledWith("Europe/Berlin");
    expect(q(".dropdown")).toBeNull();

    click(".selected");
    type("Chicago");
    click(".option");
    expect(props.onchange).toHaveBeenLastCalledWith("America/Chicago");
    expect(shownZone()).toBe("America/Chicago");

    expect(q(".selected .tz-abbr")!.textContent).toMatch(/^\((CST|CDT)\)$/);
  });

  it("offers the host's zones, found by former name and by country, with the country beside each", async () => {
    vi.stubGlobal("__tzHost", { invoke: async (cmd: string) => hostZones[cmd] });
    show();
    click(".selected");
    await vi.waitFor(() => expect(optionNames()).toEqual(["Asia/Kolkata", "Asia/Tokyo"]));
    type("japan");
    expect(optionNames()).toEqual(["Asia/Tokyo"]);
    expect(q(".option .tz-country")!.textContent).toBe("Japan");
    type("calcutta");
    expect(optionNames()).toEqual(["Asia/Kolkata"]);
    // a city of the host's location database, shown beside its zone
    type("osaka");
    expect(optionNames()).toEqual(["Asia/Tokyo"]);
    expect(q(".option")!.textContent!.replace(/\s+/g, " ").trim()).toMatch(/^Osaka · Asia\/Tokyo \(/);
    expect(q(".option .tz-country")).toBeNull();
    type("narnia");
    expect(optionNames()).toEqual([]);
    expect(q(".list")!.textContent!.trim()).toBe("No zone matches");
  });

  it("keys: Down and Up move through the results, Enter picks the highlighted one or the first, Escape closes the list alone", () => {
    show("Europe/Berlin");
    const highlighted = () => q(".option.highlighted .tz-name")?.textContent ?? null;
    click(".selected");
    type("america/new");
    const found = optionNames();
    expect(found.length).toBeGreaterThan(0);
    expect(highlighted()).toBeNull();
    press(".search", "Enter");
    expect(props.onchange).toHaveBeenLastCalledWith(found[0]);
    expect(q(".dropdown")).toBeNull();

    click(".selected");
    type("asia/");
    const asia = optionNames();
    press(".search", "ArrowUp"); // nothing above the first
    expect(highlighted()).toBe(asia[0]);
    press(".search", "ArrowDown");
    press(".search", "ArrowDown");
    expect(highlighted()).toBe(asia[2]);
    press(".search", "ArrowUp");
    expect(highlighted()).toBe(asia[1]);
    press(".search", "Enter");
    expect(props.onchange).toHaveBeenLastCalledWith(asia[1]);
    expect(shownZone()).toBe(asia[1]);

    // typing starts the highlight over; Escape closes the list and goes no further
    click(".selected");
    type("europe/");
    press(".search", "ArrowDown");
    type("europe/b");
    expect(highlighted()).toBeNull();
    const outside = vi.fn();
    document.body.addEventListener("keydown", outside);
    press(".search", "Escape");
    document.body.removeEventListener("keydown", outside);
    expect(q(".dropdown")).toBeNull();
    expect(outside).not.toHaveBeenCalled();
    expect(props.onchange).toHaveBeenCalledTimes(2);
    // with nothing found, Enter picks nothing
    click(".selected");
    type("narnia");
    press(".search", "Enter");
    expect(props.onchange).toHaveBeenCalledTimes(2);
  });
});

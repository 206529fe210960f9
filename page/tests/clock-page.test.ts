// @vitest-environment happy-dom
import { flushSync, type Component } from "svelte";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { render, start, viewFor } from "../src/main";
import ClockApp from "../src/views/ClockApp.svelte";
import ErrorView from "../src/views/ErrorView.svelte";
import type { PageModel } from "../src/lib/pageModel";

let wrapper: HTMLDivElement;
let page: PageModel | undefined;
let bootScript: HTMLScriptElement;

// The document as index.html leaves it: a box-less wrapper holding the boot script.
beforeEach(() => {
  wrapper = document.createElement("div");
  wrapper.setAttribute("style", "display: contents");
  bootScript = document.createElement("script");
  wrapper.append(bootScript);
  document.body.replaceChildren(wrapper);
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  page?.clock.stopTicker();
  page = undefined;
  localStorage.clear();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const text = (selector: string) => document.querySelector(selector)?.textContent;

describe("routing", () => {
  // the model the router hands the clock's view
  const model = {} as PageModel;
  it.each([
    ["/", ClockApp, { page: model }],
    ["/settings", ErrorView, { status: 404, error: { message: "Not Found" } }],
    ["/index.html", ErrorView, { status: 404, error: { message: "Not Found" } }],
    ["//", ErrorView, { status: 404, error: { message: "Not Found" } }],
  ])("%s shows the right view", (path, view, viewProps) => {
    expect(viewFor(path, () => model)).toEqual({ view, viewProps });
  });

  it("any other path renders the 404 view into the wrapper, after the boot script", () => {
    start(wrapper, "/elsewhere");
    expect(wrapper.firstChild).toBe(bootScript);
    expect(text("h1")).toBe("404");
    expect(text("p")).toBe("Not Found");
    expect(document.querySelector(".app-container")).toBeNull();
  });

  it("a view failing while it renders is logged and replaced by the 500 view", () => {
    const failure = new Error("view broke");
    const Broken = (() => {
      throw failure;
    }) as unknown as Component;
    render(wrapper, { view: Broken, viewProps: {} });
    expect(console.error).toHaveBeenCalledWith(failure);
    expect([...wrapper.childNodes].filter((n) => n.nodeType === 1).map((n) => n.nodeName)).toEqual([
      "SCRIPT",
      "H1",
      "P",
    ]);
    expect(text("h1")).toBe("500");
    expect(text("p")).toBe("Internal Error");
  });

  it("the error view shows an empty message when there is no error", () => {
    render(wrapper, { view: ErrorView, viewProps: { status: 404 } });
    expect(text("h1")).toBe("404");
    expect(text("p")).toBe("");
  });
});

describe("the clock page", () => {
  function bootAt(iso: string) {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
    vi.setSystemTime(new Date(iso));
    localStorage.setItem("tzolvan-clock-local-tz", "America/New_York");
    // the settings panel loads the working zone from the stored record
    localStorage.setItem("tzolvan-clock-settings", JSON.stringify({ workTz: "Asia/Tokyo" }));
    page = start(wrapper, "/");
  }

  function rows() {
    return [...document.querySelectorAll(".clock-row")].map((row) =>
      [".label", ".tz-name", ".time", ".tz-badge", ".date"].map((s) => row.querySelector(s)?.textContent),
    );
  }

  it("shows both zones and ticks every second", () => {
    bootAt("2026-03-31T23:30:05Z");
    expect(rows()).toEqual([
      ["LOCAL", "(America/New_York)", "19:30:05", "EDT", "Tue, Mar 31"],
      ["WORKING", "(Asia/Tokyo)", "08:30:05", "GMT+9", "Wed, Apr 1"],
    ]);

    vi.advanceTimersByTime(1000);
    flushSync();
    expect(rows().map((r) => r[2])).toEqual(["19:30:06", "08:30:06"]);

    page!.clock.workTimezone.set("Europe/Berlin");
    flushSync();
    expect(rows()[1]).toEqual(["WORKING", "(Europe/Berlin)", "01:30:06", "GMT+2", "Wed, Apr 1"]);
  });

  it("rewrites only the texts that changed on a tick", () => {
    bootAt("2026-03-31T23:30:05Z");
    const date = document.querySelector(".date")!.firstChild!;
    const time = document.querySelector(".time")!.firstChild!;
    const dateWrites = vi.fn();
    new MutationObserver((records) => records.forEach((r) => r.target === date && dateWrites())).observe(
      wrapper,
      { characterData: true, subtree: true },
    );
    vi.advanceTimersByTime(1000);
    flushSync();
    // the same text nodes, only the time's rewritten
    expect(document.querySelector(".time")!.firstChild).toBe(time);
    expect(document.querySelector(".date")!.firstChild).toBe(date);
    expect(time.textContent).toBe("19:30:06");
    expect(dateWrites).not.toHaveBeenCalled();
  });

  it("marks exactly the title bar, its title and the clock display as drag regions", () => {
    bootAt("2026-03-31T12:00:00Z");
    const marked = [...document.querySelectorAll("[data-drag-region]")].map((e) => e.className.split(" ")[0]);
    expect(marked).toEqual(["titlebar", "title", "clock-display"]);
  });

  it("credits the maker with a link that opens outside the page", () => {
    bootAt("2026-03-31T12:00:00Z");
    expect(text(".footer")).toBe("made by Pelko with \u2764\uFE0F");
    const link = document.querySelector<HTMLAnchorElement>(".footer a.footer-link")!;
    expect(link.textContent).toBe("Pelko");
    expect(link.getAttribute("target")).toBe("_blank");
    expect(link.getAttribute("rel")).toBe("noopener noreferrer");
    expect(link.getAttribute("href")).toMatch(/^https:\/\//);
  });

  it("shows the title bar's controls only while the pointer is over the widget", () => {
    bootAt("2026-03-31T12:00:00Z");
    const container = document.querySelector(".app-container")!;
    const bar = document.querySelector(".titlebar")!;
    expect(bar.classList.contains("hovered")).toBe(false);
    container.dispatchEvent(new MouseEvent("mouseenter"));
    flushSync();
    expect(bar.classList.contains("hovered")).toBe(true);
    container.dispatchEvent(new MouseEvent("mouseleave"));
    flushSync();
    expect(bar.classList.contains("hovered")).toBe(false);
  });

  it("the title bar's buttons minimize and hide the window", async () => {
    const requests: [string, unknown][] = [];
    vi.stubGlobal("__tzHost", {
      invoke: async (cmd: string, args: unknown) => {
        requests.push([cmd, args]);
        return null;
      },
    });
    bootAt("2026-03-31T12:00:00Z");
    expect(text(".titlebar .title")).toBe("Tzolvan Clock");
    const button = (label: string) =>
      document.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`)!;
    requests.length = 0;
    button("Minimize").click();
    button("Close").click();
    await Promise.resolve();
    // (the settings panel asks for always-on-top on its own)
    expect(requests.filter(([cmd]) => !cmd.startsWith("window.set_always_on_top"))).toEqual([
      ["window.minimize", { label: "main" }],
      ["window.hide", { label: "main" }],
    ]);
  });

  it("a refused window request is logged, not thrown", async () => {
    bootAt("2026-03-31T12:00:00Z");
    document.querySelector<HTMLButtonElement>('button[aria-label="Close"]')!.click();
    await vi.waitFor(() =>
      expect(console.error).toHaveBeenCalledWith("Failed to hide the window", expect.any(Error)),
    );
  });
});

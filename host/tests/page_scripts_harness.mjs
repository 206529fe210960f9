// Runs one of the host's page scripts against a small stand-in DOM, once per scenario, and
// prints what each scenario's event led to as JSON.
//
//   node page_scripts_harness.mjs <script.js> <scenarios.json>
//
// A scenario: {
//   event: {type, button, detail, ctrlKey, shiftKey, metaKey, altKey, defaultPrevented},
//   path: [{tag, attrs, href, target}, ...]   the composed path, from the pressed node outward
//   host: "resolve" | "reject" | "throw" | "missing"   how window.__tzHost.invoke answers
// }
// An outcome: {prevented, stopped, invoked: [[cmd, args], ...], listeners, error, unhandled}
import { readFileSync } from "node:fs";
import vm from "node:vm";

const [scriptPath, scenariosPath] = process.argv.slice(2);
const script = readFileSync(scriptPath, "utf8");
const scenarios = JSON.parse(readFileSync(scenariosPath, "utf8"));
const pageBase = "tzolvan://localhost/";

let unhandled = 0;
process.on("unhandledRejection", () => { unhandled += 1; });

class FakeEventTarget {
  constructor(name) {
    this.name = name;
    this.listeners = [];
  }
  addEventListener(type, listener, options) {
    const capture = options === true || (typeof options === "object" && options?.capture === true);
    this.listeners.push({ type, listener, capture });
  }
  removeEventListener() {}
}

class Element extends FakeEventTarget {
  constructor(tag, attrs = {}) {
    super(tag);
    this.tagName = tag.toUpperCase();
    this.attrs = new Map(Object.entries(attrs));
  }
  getAttribute(name) { return this.attrs.has(name) ? this.attrs.get(name) : null; }
  hasAttribute(name) { return this.attrs.has(name); }
}

// Like the real element: href and protocol come from the resolved address; an address that
// does not parse keeps its text and has the protocol ":".
class HTMLAnchorElement extends Element {
  get href() {
    const raw = this.getAttribute("href");
    if (raw === null) return "";
    try { return new URL(raw, pageBase).href; } catch { return raw; }
  }
  get target() { return this.getAttribute("target") ?? ""; }
  get protocol() {
    try { return new URL(this.getAttribute("href") ?? "", pageBase).protocol; } catch { return ":"; }
  }
}

function makeNode(description) {
  const attrs = { ...(description.attrs ?? {}) };
  if (description.href !== undefined) attrs.href = description.href;
  if (description.target !== undefined) attrs.target = description.target;
  return description.tag.toLowerCase() === "a"
    ? new HTMLAnchorElement(description.tag, attrs)
    : new Element(description.tag, attrs);
}

function makeHost(mode, invoked) {
  if (mode === "missing") return undefined;
  return Object.freeze({
    invoke(cmd, args) {
      invoked.push([cmd, args]);
      if (mode === "throw") throw new Error("bridge broke");
      if (mode === "reject") return Promise.reject(new Error("Command " + cmd + " not allowed by ACL"));
      return Promise.resolve(null);
    },
  });
}

// Capture from the window down, then bubbling back up; the target phase is left out, since
// the scripts listen on the window and the document only.
function dispatch(event, window, document) {
  const order = [
    ...[window, document].map((target) => [target, true]),
    ...[document, window].map((target) => [target, false]),
  ];
  for (const [target, capture] of order) {
    for (const entry of target.listeners) {
      if (entry.type !== event.type || entry.capture !== capture) continue;
      entry.listener.call(target, event);
      if (event.stopped) return;
    }
  }
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 5));

async function run(scenario) {
  const invoked = [];
  // As in a page, the window is the script's global object.
  const window = new FakeEventTarget("window");
  const document = new FakeEventTarget("document");
  Object.assign(window, { window, document, Element, HTMLAnchorElement, URL });
  window.__tzHost = makeHost(scenario.host ?? "resolve", invoked);
  const context = vm.createContext(window);

  const path = [...(scenario.path ?? []).map(makeNode), document, window];
  const spec = scenario.event;
  const event = {
    type: spec.type,
    button: spec.button ?? 0,
    detail: spec.detail ?? 1,
    ctrlKey: spec.ctrlKey ?? false,
    shiftKey: spec.shiftKey ?? false,
    metaKey: spec.metaKey ?? false,
    altKey: spec.altKey ?? false,
    defaultPrevented: spec.defaultPrevented ?? false,
    target: path[0],
    stopped: false,
    preventCalled: false,
    composedPath() { return path; },
    preventDefault() {
      this.preventCalled = true;
      this.defaultPrevented = true;
    },
    stopPropagation() { this.stopped = true; },
    stopImmediatePropagation() { this.stopped = true; },
  };
  let error = null;
  const before = unhandled;
  try {
    vm.runInContext(script, context);
    dispatch(event, window, document);
  } catch (thrown) {
    error = String(thrown);
  }
  await settle();
  const listeners = [window, document].flatMap((target) =>
    target.listeners.map(({ type, capture }) => ({ on: target.name, type, capture })));
  return {
    prevented: event.preventCalled,
    stopped: event.stopped,
    invoked,
    listeners,
    error,
    unhandled: unhandled - before,
  };
}

// The harness must be able to see an unhandled rejection, or "no unhandled rejection" says
// nothing.
async function checkRejectionsAreSeen() {
  const before = unhandled;
  vm.runInContext("Promise.reject(new Error('probe'))", vm.createContext({}));
  await settle();
  if (unhandled === before) throw new Error("unhandled rejections are not seen");
  unhandled = before;
}

await checkRejectionsAreSeen();
const outcomes = [];
for (const scenario of scenarios) outcomes.push(await run(scenario));
process.stdout.write(JSON.stringify(outcomes));

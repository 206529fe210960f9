// Runs the bridge script with a transport of the test's own and prints, as JSON, what the
// page saw: the texts posted, how each invoke settled, and whether __tzHost can be replaced.
//
//   node page_bridge_harness.mjs <bridge.js>
//
// The script must have been made with the transport
//   (receive) => { window.__test.receive = receive; return (text) => window.__test.post(text); }
import { readFileSync } from "node:fs";
import vm from "node:vm";

const script = readFileSync(process.argv[2], "utf8");
const posted = [];
let failPosting = false;
const test = {
  receive: null,
  post(text) {
    if (failPosting) throw new TypeError("the channel is gone");
    posted.push(text);
  },
};
const window = { __test: test };
const consoleErrors = [];
const console = { error: (...parts) => consoleErrors.push(parts.map(String).join(' ')) };
const context = vm.createContext({ window, console, JSON, Map, Promise, Object, Error, TypeError, String });
vm.runInContext(script, context);

const host = window.__tzHost;
const outcome = (promise) => {
  const seen = { state: "pending" };
  promise.then(
    (value) => Object.assign(seen, { state: "resolved", value }),
    (error) => Object.assign(seen, { state: "rejected", error: error instanceof context.Error ? error.message : `not an Error: ${error}` }),
  );
  return seen;
};
const settle = () => new Promise((resolve) => setTimeout(resolve, 5));

const a = outcome(host.invoke("app.name"));
const b = outcome(host.invoke("window.hide", { label: "main" }));
const c = outcome(host.invoke("window.is_visible", { label: "main" }));
const d = outcome(host.invoke("autostart.enable"));
const requests = posted.map((text) => JSON.parse(text));
const [ida, idb, idc, idd] = requests.map((r) => r.id);

// Out of order, as text (WebKitGTK) and as parsed objects (WebView2), with noise between.
test.receive(JSON.stringify({ id: idc, ok: true, value: false }));
test.receive("not json");
test.receive(null);
test.receive({ id: 987654, ok: true, value: "nobody asked" });
test.receive({ ok: true, value: "no id" });
test.receive({ id: idb, ok: false, error: "Command window.hide not allowed by ACL" });
test.receive({ id: ida, ok: true, value: "tzolvan-clock" });
test.receive({ id: ida, ok: true, value: "a second answer for the same id" });
await settle();

failPosting = true;
const e = outcome(host.invoke("app.version"));
failPosting = false;
const f = outcome(host.invoke("app.version"));
test.receive({ id: JSON.parse(posted.at(-1)).id, ok: true });  // f's; no value: null
await settle();

// Host events: one events.listen request waits at a time, each answer is told to the
// listeners of its name and followed by the next listen; a refused one ends listening.
const listenIds = () => posted.map((text) => JSON.parse(text)).filter((r) => r.cmd === 'events.listen').map((r) => r.id);
const heard = [];
const listenSteps = [];
const answerListen = (value, ok = true) => {
  test.receive(ok ? { id: listenIds().at(-1), ok, value } : { id: listenIds().at(-1), ok, error: 'Command events.listen not allowed by ACL' });
};
const step = async (name) => { await settle(); listenSteps.push([name, listenIds().length]); };
const stopA = host.listen('clock.changed', (detail) => heard.push(['a', detail]));
host.listen('clock.changed', () => { throw new TypeError('a listener fault'); });
host.listen('window.on_top', (detail) => heard.push(['b', detail]));
await step('three listeners');
answerListen({ event: 'clock.changed', detail: { reason: 'set' } });
await step('told');
for (const value of [{ event: 'clock.changed', detail: 'set' }, { event: 'clock.changed' }, 'clock.changed', null,
  { event: 7, detail: {} }, { event: 'clock.changed', detail: [] }]) {
  answerListen(value);
  await settle();
}
await step('malformed');
answerListen({ event: 'window.on_top', detail: { value: true } });
await step('other name');
stopA();
answerListen({ event: 'clock.changed', detail: { reason: 'resumed' } });
await step('stopped');
answerListen(undefined, false);
await step('refused');
host.listen('clock.changed', (detail) => heard.push(['c', detail]));
await step('listened again');
answerListen({ event: 'clock.changed', detail: { reason: 'zone' } });
await settle();
const thrown = (call) => { try { call(); return 'no'; } catch (error) { return error instanceof context.TypeError ? 'TypeError' : String(error); } };
const badListens = [thrown(() => host.listen('clock', () => {})), thrown(() => host.listen('Clock.Changed', () => {})),
  thrown(() => host.listen('clock.changed', 'not a function'))];

let replaced = "no";
try { window.__tzHost = { invoke: () => "forged" }; } catch { replaced = "threw"; }
let changed = "no";
try { host.invoke = () => "forged"; } catch { changed = "threw"; }

process.stdout.write(JSON.stringify({
  requests,
  ids: posted.map((text) => JSON.parse(text).id),
  outcomes: { a, b, c, d, e, f },
  sameHost: window.__tzHost === host,
  replaced,
  changed,
  property: (({ writable, configurable, enumerable }) => ({ writable, configurable, enumerable }))(
    Object.getOwnPropertyDescriptor(window, "__tzHost")),
  frozen: Object.isFrozen(host),
  events: { steps: listenSteps, heard, consoleErrors, badListens,
    listenRequests: posted.map((text) => JSON.parse(text)).filter((r) => r.cmd === 'events.listen') },
}));

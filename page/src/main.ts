// Boot and routing. The page has one route; index.html's boot script calls `start` with
// the element it sits in, and the page renders into that element.
import { flushSync, mount, unmount, type Component } from "svelte";
import ClockApp from "./views/ClockApp.svelte";
import ErrorView from "./views/ErrorView.svelte";
import RootLayout from "./views/RootLayout.svelte";

// Views take different props; the router hands each the ones it was routed with.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type View = Component<any>;

export interface RoutedView {
  view: View;
  viewProps: Record<string, unknown>;
}

const routes = new Map<string, View>([["/", ClockApp]]);

function errorView(status: number, message: string): RoutedView {
  return { view: ErrorView, viewProps: { status, error: { message } } };
}

/** The view for a document path: ClockApp at "/", a 404 everywhere else. */
export function viewFor(path: string): RoutedView {
  const view = routes.get(path);
  return view ? { view, viewProps: {} } : errorView(404, "Not Found");
}

/**
 * Renders `routed` inside RootLayout at the end of `target`. A view that fails while it
 * renders is taken out again and the error view takes its place.
 */
export function render(target: Element, routed: RoutedView): void {
  const before = new Set(target.childNodes);
  let app: Record<string, unknown> | undefined;
  try {
    app = mount(RootLayout, { target, props: routed });
    flushSync();
  } catch (error) {
    console.error(error);
    if (app) {
      try {
        unmount(app);
      } catch {
        // the tree is already broken; its nodes go below
      }
    }
    for (const node of [...target.childNodes]) if (!before.has(node)) node.remove();
    mount(RootLayout, { target, props: errorView(500, "Internal Error") });
  }
}

export function start(target: Element, path: string = location.pathname): void {
  render(target, viewFor(path));
}

// Boot and routing. The page has one route; index.html's boot script calls `start` with
// the element it sits in, and the page renders into that element. The page's model is made
// here and handed to the routed view.
import { flushSync, mount, unmount, type Component } from "svelte";
import { createPageModel, type PageModel } from "./lib/pageModel";
import ClockApp from "./views/ClockApp.svelte";
import ErrorView from "./views/ErrorView.svelte";
// the global style sheet, under every view
import "./app.css";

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

/** The view for a document path: ClockApp at "/", a 404 everywhere else; the clock's view gets the page's model. */
export function viewFor(path: string, page: () => PageModel): RoutedView {
  const view = routes.get(path);
  return view ? { view, viewProps: { page: page() } } : errorView(404, "Not Found");
}

const mountView = (target: Element, { view, viewProps }: RoutedView) =>
  mount(view, { target, props: viewProps });

/**
 * Renders `routed` at the end of `target`. A view that fails while it renders is taken out
 * again and the error view takes its place.
 */
export function render(target: Element, routed: RoutedView): void {
  const before = new Set(target.childNodes);
  let app: Record<string, unknown> | undefined;
  try {
    app = mountView(target, routed);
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
    mountView(target, errorView(500, "Internal Error"));
  }
}

/** Renders the page for `path` into `target`; returns the model it made, if the path has a view that takes one. */
export function start(target: Element, path: string = location.pathname): PageModel | undefined {
  let page: PageModel | undefined;
  render(
    target,
    viewFor(path, () => (page = createPageModel(document))),
  );
  return page;
}

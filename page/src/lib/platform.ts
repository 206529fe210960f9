// Words that differ between the systems the widget runs on. The web view's user agent names
// the system: WebView2 on Windows says "Windows NT ...", WebKitGTK says "X11; Linux ...".

/** The start-at-login checkbox's text, in the system's own terms. */
export function startAtLoginText(userAgent: string = navigator.userAgent): string {
  return /\bWindows\b/.test(userAgent) ? "Start with Windows" : "Start at login";
}

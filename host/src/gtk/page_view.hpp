#pragma once
// The page's web view: its data folder, the private scheme served from the bundle, the
// scripts added to every document, and the request channel to the host.
#include "core/platform.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace tz::gtk {

// A new web view, floating, loading the page. The setup must outlive the view: its callback
// answers the page's requests. `automation` (test build only) lets a WebDriver drive it.
WebKitWebView* create_page_view(const PageViewSetup& setup, bool automation);

}  // namespace tz::gtk

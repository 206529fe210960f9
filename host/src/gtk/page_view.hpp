#pragma once
// The page's web view: its data folder, the private scheme served from the bundle, the
// scripts added to every document, and the request channel to the host.
#include <functional>

#include "core/requests.hpp"
#include "core/shell.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace tz::gtk {

struct PageViewSetup {
    const AppContext* context = nullptr;
    RequestKey key;
    // Answers one request of the page; bound to the host's services by the shell.
    // The answer text, or nothing for a dropped request.
    std::function<std::optional<std::string>(std::string_view message,
                                             const RequestSource& source)>
        handle_request;
    bool automation = false;  // test build only: let a WebDriver drive the view
};

// A new web view, floating, loading the entry document. The setup must outlive the view:
// its callbacks answer the page's requests.
WebKitWebView* create_page_view(const PageViewSetup& setup);

}  // namespace tz::gtk

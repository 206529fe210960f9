#pragma once
// Keeps the page alive: when WebKit's web content process dies, the clock would freeze on
// its last frame. The reloader hides that frame at once and loads the page again, with a
// growing pause while it keeps dying, and gives up after a few quick deaths in a row. A
// window with no page would still sit on top and catch clicks over its area, so giving up
// hides the window too; when the window is shown again (the tray, a later start), the page
// gets another run.
#include <gtk/gtk.h>

#include "core/reload_backoff.hpp"
#include "gtk/gobject_ptr.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace tz::gtk {

class CrashReloader {
public:
    CrashReloader(WebKitWebView* view, GtkWindow* window, ReloadBackoff::Limits limits = {});
    ~CrashReloader();
    CrashReloader(const CrashReloader&) = delete;
    CrashReloader& operator=(const CrashReloader&) = delete;

private:
    // The window is shown again: a page the reloader gave up on gets another run.
    static void on_window_mapped(GtkWidget*, gpointer self);
    static void on_terminated(WebKitWebView*, int reason, gpointer self);
    static void on_load_changed(WebKitWebView*, int event, gpointer self);
    static gboolean on_pause_over(gpointer self);
    void reload();

    WebKitWebView* view_;
    GtkWindow* window_;
    ReloadBackoff backoff_;
    SourceId pending_;  // the timer of a reload that waits out its pause
    bool dead_ = false;     // no live page: nothing of the old one may show
    bool given_up_ = false; // no reload comes until the window is shown again
};

}  // namespace tz::gtk

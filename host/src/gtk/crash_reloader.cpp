/*
 * Reloads the page after its web process ends, following a pause that the backoff chooses. A death
 * hides the view and starts a timer; the timer reloads, and the end of that load shows the view
 * again. When the backoff gives no pause, the window is hidden too and no reload is started until
 * it is mapped again, which resets the backoff and reloads at once.
 */
#include "gtk/crash_reloader.hpp"

#include <string>

#include <webkit2/webkit2.h>

namespace tz::gtk {
namespace {

const char* describe(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "exceeded its memory limit";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was ended by the host";
    }
    return "ended";
}

}  // namespace

CrashReloader::CrashReloader(WebKitWebView* view, GtkWindow* window, ReloadBackoff::Limits limits)
    : view_(view), window_(window), backoff_(limits) {
    // Gives the backoff a starting time for the first page, whose load does not go through
    // reload().
    backoff_.loaded(ReloadBackoff::Clock::now());
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_terminated), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(window_, "map", G_CALLBACK(on_window_mapped), this);
}

CrashReloader::~CrashReloader() {
    // The handlers hold a bare pointer to this object, so they must not outlive it.
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
}

void CrashReloader::on_terminated(WebKitWebView*, int reason, gpointer self) {
    auto* reloader = static_cast<CrashReloader*>(self);
    // The view keeps showing the dead page's last frame, a clock stopped on a wrong time:
    // show nothing until a live page has loaded.
    reloader->dead_ = true;
    gtk_widget_hide(GTK_WIDGET(reloader->view_));
    const std::string what = std::string("the page's web process ") +
                             describe(static_cast<WebKitWebProcessTerminationReason>(reason));
    const auto pause = reloader->backoff_.report_death(
        what, ReloadBackoff::Clock::now(), "and hiding the window until it is shown again");
    if (!pause) {
        reloader->given_up_ = true;
        gtk_widget_hide(GTK_WIDGET(reloader->window_));
        return;
    }
    reloader->pending_.reset(g_timeout_add(static_cast<guint>(pause->count()), on_pause_over, reloader));
}

gboolean CrashReloader::on_pause_over(gpointer self) {
    auto* reloader = static_cast<CrashReloader*>(self);
    static_cast<void>(reloader->pending_.release());  // it ends as it returns
    reloader->reload();
    return G_SOURCE_REMOVE;
}

void CrashReloader::reload() {
    backoff_.loaded(ReloadBackoff::Clock::now());
    webkit_web_view_reload(view_);
}

void CrashReloader::on_load_changed(WebKitWebView*, int event, gpointer self) {
    auto* reloader = static_cast<CrashReloader*>(self);
    // Ordinary loads finish here too, but only one after a death has a hidden view to show.
    if (event != WEBKIT_LOAD_FINISHED || !reloader->dead_) return;
    reloader->dead_ = false;
    gtk_widget_show(GTK_WIDGET(reloader->view_));
}

void CrashReloader::on_window_mapped(GtkWidget*, gpointer self) {
    auto* reloader = static_cast<CrashReloader*>(self);
    // The window is also mapped when it is shown in the ordinary way; only after giving up does
    // that call for a reload.
    if (!reloader->given_up_) return;
    reloader->given_up_ = false;
    reloader->backoff_.reset();
    // dead_ is still set from the last death, so the end of this load brings the view back.
    reloader->reload();
}

}  // namespace tz::gtk

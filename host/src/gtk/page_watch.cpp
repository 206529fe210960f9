/*
 * Brings the page back after its web process ends. The termination handler hides the view and asks
 * the backoff for a pause; a timer then reloads, and the finished load shows the view again. When
 * the backoff grants no pause, the window is hidden too, and its next mapping starts afresh.
 */
#include "gtk/page_watch.hpp"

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
    // Reached for a value outside the three cases, since the reason arrives as a plain int and is
    // cast.
    return "ended";
}

}  // namespace

PageWatch::PageWatch(WebKitWebView* view, GtkWindow* window, ReloadBackoff::Limits limits)
    : view_(view), window_(window), backoff_(limits) {
    backoff_.loaded(ReloadBackoff::Clock::now());
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_terminated), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(window_, "map", G_CALLBACK(on_window_mapped), this);
}

PageWatch::~PageWatch() {
    // The handlers hold a bare pointer to this object, so they must go before it does; the view
    // and window must still exist here.
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
}

void PageWatch::on_terminated(WebKitWebView*, int reason, gpointer self) {
    auto* watch = static_cast<PageWatch*>(self);
    // The view keeps showing the dead page's last frame, a clock stopped on a wrong time:
    // show nothing until a live page has loaded.
    watch->dead_ = true;
    gtk_widget_hide(GTK_WIDGET(watch->view_));
    const std::string what = std::string("the page's web process ") +
                             describe(static_cast<WebKitWebProcessTerminationReason>(reason));
    const auto pause = watch->backoff_.report_death(
        what, ReloadBackoff::Clock::now(), "and hiding the window until it is shown again");
    if (!pause) {
        watch->given_up_ = true;
        gtk_widget_hide(GTK_WIDGET(watch->window_));
        return;
    }
    // The count is passed as milliseconds: 1000 would reload after one second.
    watch->pending_.reset(g_timeout_add(static_cast<guint>(pause->count()), on_pause_over, watch));
}

gboolean PageWatch::on_pause_over(gpointer self) {
    auto* watch = static_cast<PageWatch*>(self);
    static_cast<void>(watch->pending_.release());  // it ends as it returns
    watch->reload();
    return G_SOURCE_REMOVE;
}

void PageWatch::reload() {
    backoff_.loaded(ReloadBackoff::Clock::now());
    webkit_web_view_reload(view_);
}

void PageWatch::on_load_changed(WebKitWebView*, int event, gpointer self) {
    auto* watch = static_cast<PageWatch*>(self);
    // Without a death before it, a finished load changes nothing.
    if (event != WEBKIT_LOAD_FINISHED || !watch->dead_) return;
    watch->dead_ = false;
    gtk_widget_show(GTK_WIDGET(watch->view_));
}

void PageWatch::on_window_mapped(GtkWidget*, gpointer self) {
    auto* watch = static_cast<PageWatch*>(self);
    // Ordinary mappings, the first one included, must neither reload a live page nor wipe the
    // backoff's record.
    if (!watch->given_up_) return;
    watch->given_up_ = false;
    // Must come before reload(), which enters the new load's start in the backoff.
    watch->backoff_.reset();
    watch->reload();
}

}  // namespace tz::gtk

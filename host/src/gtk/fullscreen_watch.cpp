/*
 * Turns X11 property changes into calls of changed_ with the active window's rectangle, or with
 * nothing. The constructor hooks a filter into GDK's event stream and reports the present state;
 * after that the filter sends a change of the active window through follow_active_window and then
 * tell, and a change of that window's state to tell alone. The shared state is active_, the window
 * followed, and selected_on_active_, whether an event mask of ours must be taken off it again.
 * Requests to that window run inside error traps, since its own program can destroy it at any
 * moment.
 */
#include "gtk/fullscreen_watch.hpp"

#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

namespace tz::gtk {

#ifdef GDK_WINDOWING_X11
namespace {

Display* xdisplay_of(GdkDisplay* display) { return GDK_DISPLAY_XDISPLAY(display); }
Atom atom(GdkDisplay* display, const char* name) { return gdk_x11_get_xatom_by_name_for_display(display, name); }

// The property's values, 32 bits each; empty when it is missing or the window is gone.
std::vector<unsigned long> long_property(GdkDisplay* display, ::Window window, Atom name, Atom type) {
    std::vector<unsigned long> values;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    gdk_x11_display_error_trap_push(display);
    // The length counts 32-bit units, so at most 1024 values are read.
    const int status = XGetWindowProperty(xdisplay_of(display), window, name, 0, 1024, False, type, &actual,
                                          &format, &count, &remaining, &data);
    gdk_x11_display_error_trap_pop_ignored(display);
    if (status == Success && actual == type && format == 32 && data) {
        // Xlib hands format 32 data over as an array of long, which takes 8 bytes an item on
        // 64-bit Linux, so it must not be read as 32-bit integers.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
    }
    // Outside the check above, because a reply that fails it can still carry an allocation.
    if (data) XFree(data);
    return values;
}

}  // namespace

std::unique_ptr<FullscreenWatch> FullscreenWatch::start(GdkDisplay* display, Changed changed) {
    if (!GDK_IS_X11_DISPLAY(display)) return nullptr;
    return std::unique_ptr<FullscreenWatch>(new FullscreenWatch(display, std::move(changed)));
}

FullscreenWatch::FullscreenWatch(GdkDisplay* display, Changed changed)
    : display_(display), changed_(std::move(changed)) {
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display_));
    // Adds to the root window's mask instead of replacing it, so the events GDK already asked for
    // keep coming.
    gdk_window_set_events(root, GdkEventMask(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
    // Without a window: it sees the events of windows GDK does not know (the active one).
    gdk_window_add_filter(nullptr, filter, this);
    follow_active_window();
    // Runs the callback before start has returned, so the callback cannot count on its caller
    // holding the watch yet.
    tell();
}

FullscreenWatch::~FullscreenWatch() {
    gdk_window_remove_filter(nullptr, filter, this);
    stop_following();
}

void FullscreenWatch::stop_following() {
    if (!selected_on_active_) return;
    gdk_x11_display_error_trap_push(display_);
    XSelectInput(xdisplay_of(display_), active_, NoEventMask);
    gdk_x11_display_error_trap_pop_ignored(display_);
    selected_on_active_ = false;
}

void FullscreenWatch::follow_active_window() {
    const auto root = gdk_x11_get_default_root_xwindow();
    const auto active = long_property(display_, root, atom(display_, "_NET_ACTIVE_WINDOW"), XA_WINDOW);
    const unsigned long now = active.empty() ? 0 : active.front();
    // The same window announced again keeps its selection and costs no further requests.
    if (now == active_) return;
    // Must come before active_ changes, since it takes the mask off the window active_ still
    // names.
    stop_following();
    active_ = now;
    // One of ours already has GDK's property events; changing its mask would take them away.
    if (active_ && !gdk_x11_window_lookup_for_display(display_, active_)) {
        gdk_x11_display_error_trap_push(display_);
        XSelectInput(xdisplay_of(display_), active_, PropertyChangeMask);
        // This pop waits for the server's answer and returns its error code, so the flag is set
        // only when the selection took hold.
        selected_on_active_ = gdk_x11_display_error_trap_pop(display_) == 0;
    }
}

void FullscreenWatch::tell() const {
    std::optional<GdkRectangle> fullscreen;
    // A window of our own counts as not full screen, so nothing is reported for it.
    if (active_ && !gdk_x11_window_lookup_for_display(display_, active_)) {
        const Atom full = atom(display_, "_NET_WM_STATE_FULLSCREEN");
        bool is_full = false;
        for (auto state : long_property(display_, active_, atom(display_, "_NET_WM_STATE"), XA_ATOM)) {
            is_full = is_full || state == full;
        }
        ::Window root = None;
        ::Window child = None;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        gdk_x11_display_error_trap_push(display_);
        Display* xdisplay = xdisplay_of(display_);
        // XGetGeometry gives a position relative to the parent, often the window manager's frame;
        // XTranslateCoordinates then overwrites x and y with the position on the root window.
        const bool placed = is_full && XGetGeometry(xdisplay, active_, &root, &x, &y, &width, &height, &border, &depth) &&
                            XTranslateCoordinates(xdisplay, active_, root, 0, 0, &x, &y, &child);
        gdk_x11_display_error_trap_pop_ignored(display_);
        if (placed) {
            const int scale = gdk_window_get_scale_factor(gdk_screen_get_root_window(gdk_display_get_default_screen(display_)));
            // From device to logical pixels: at scale 2, a window of 3840x2160 at 3840,0 becomes
            // 1920x1080 at 1920,0.
            fullscreen = GdkRectangle{x / scale, y / scale, static_cast<int>(width) / scale,
                                      static_cast<int>(height) / scale};
        }
    }
    changed_(fullscreen);
}

GdkFilterReturn FullscreenWatch::filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
    auto* watch = static_cast<FullscreenWatch*>(self);
    const auto* event = static_cast<const XEvent*>(xevent);
    if (event->type != PropertyNotify) return GDK_FILTER_CONTINUE;
    const auto& property = event->xproperty;
    if (property.window == gdk_x11_get_default_root_xwindow() &&
        property.atom == atom(watch->display_, "_NET_ACTIVE_WINDOW")) {
        watch->follow_active_window();
        watch->tell();
    } else if (property.window == watch->active_ && property.atom == atom(watch->display_, "_NET_WM_STATE")) {
        watch->tell();
    }
    return GDK_FILTER_CONTINUE;
}

#else

std::unique_ptr<FullscreenWatch> FullscreenWatch::start(GdkDisplay*, Changed) { return nullptr; }
FullscreenWatch::~FullscreenWatch() = default;

#endif

}  // namespace tz::gtk

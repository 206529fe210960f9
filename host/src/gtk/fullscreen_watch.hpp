#pragma once
// Whether the active window is full screen, and where, from the X server's own records: the
// root window's _NET_ACTIVE_WINDOW and the active window's _NET_WM_STATE, both followed by
// PropertyNotify events, so nothing is polled. X11 only (a native Wayland compositor tells
// other clients nothing of its windows).
#include <functional>
#include <memory>
#include <optional>

#include <gtk/gtk.h>

namespace tz::gtk {

class FullscreenWatch {
public:
    // The active window's area in logical pixels while it is full screen, else nothing.
    using Changed = std::function<void(std::optional<GdkRectangle> fullscreen)>;

    // Nothing on a display that is not X11's.
    static std::unique_ptr<FullscreenWatch> start(GdkDisplay* display, Changed changed);
    ~FullscreenWatch();
    FullscreenWatch(const FullscreenWatch&) = delete;
    FullscreenWatch& operator=(const FullscreenWatch&) = delete;

private:
    FullscreenWatch(GdkDisplay* display, Changed changed);
    static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent*, gpointer self);
    void follow_active_window();
    void stop_following();
    void tell() const;

    GdkDisplay* display_;
    Changed changed_;
    unsigned long active_ = 0;        // the X window id, 0 for none
    bool selected_on_active_ = false; // we asked for its property events (it is not ours)
};

}  // namespace tz::gtk

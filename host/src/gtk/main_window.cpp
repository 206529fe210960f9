/*
 * Runs a GTK top-level window that holds the web view, and answers size and position queries in
 * physical pixels while GTK works in logical ones. Signals bring state in: window-state events
 * fill state_, which the resize edges, set_size and shown read, and a press on the view fills
 * last_press_, which start_dragging uses later. hide_now and show_now carry the position across a
 * hide; the user's hide and show go through them, and so does fullscreen_rule_ when it acts by
 * itself. attach_page must run before edge resizing, dragging or pointer reports can work, because
 * their signals are connected to the view.
 */
#include "gtk/main_window.hpp"

#include <cmath>
#include <iterator>

#include <webkit2/webkit2.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#endif

#include "core/resize_edge.hpp"
#include "core/unique_handle.hpp"
#include "gtk/gobject_ptr.hpp"

namespace tz::gtk {
namespace {

// Physical pixels of a rectangle in GDK's logical ones.
Point scaled(int x, int y, int scale) { return {x * scale, y * scale}; }
Size scaled_size(int width, int height, int scale) { return {width * scale, height * scale}; }

// Converts with the monitor's own scale factor: a logical geometry of 1920x1080 at scale 2 is
// described as 3840x2160. The work area is the part left over by panels and docks, and a monitor
// without a model string gets no name.
Monitor monitor_of(GdkMonitor* monitor) {
    GdkRectangle geometry;
    GdkRectangle work;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    return {.name = model ? std::optional<std::string>(model) : std::nullopt,
            .scale_factor = static_cast<double>(scale),
            .position = scaled(geometry.x, geometry.y, scale),
            .size = scaled_size(geometry.width, geometry.height, scale),
            .work_position = scaled(work.x, work.y, scale),
            .work_size = scaled_size(work.width, work.height, scale)};
}

std::optional<Monitor> described_if_any(GdkMonitor* monitor) {
    if (!monitor) return std::nullopt;
    return monitor_of(monitor);
}

#ifdef GDK_WINDOWING_X11
// GTK does not report keep-above reliably, so ask the window manager's own record.
std::optional<bool> x11_keep_above(GdkWindow* window) {
    // An empty result means the window manager's record could not be read, which is not the same
    // as false: is_always_on_top then falls back on keep_above_.
    if (!window || !GDK_IS_X11_WINDOW(window)) return std::nullopt;
    GdkDisplay* display = gdk_window_get_display(window);
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    Atom state = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE");
    Atom above = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_ABOVE");
    Atom type;
    int format;
    unsigned long count = 0;
    unsigned long remaining;
    UniqueHandle<unsigned char*, XFree> data;
    gdk_x11_display_error_trap_push(display);
    int status = XGetWindowProperty(xdisplay, GDK_WINDOW_XID(window), state, 0, 1024, False,
                                    XA_ATOM, &type, &format, &count, &remaining, data.out());
    gdk_x11_display_error_trap_pop_ignored(display);
    // A window without the property yields type None, so it ends here as unknown too.
    if (status != Success || type != XA_ATOM || !data) return std::nullopt;
    bool found = false;
    // Format 32 items arrive as longs, the size of an Atom, so the cast steps through them
    // correctly.
    auto* atoms = reinterpret_cast<Atom*>(data.get());
    for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == above;
    return found;
}
#endif

}  // namespace

// Builds the window without showing it; present_at_start does that. The rule's callbacks and the
// signal handlers keep this pointer, so the object must stay at one address for as long as they
// can run.
MainWindow::MainWindow(const WindowDefinition& definition, WindowEventHandler on_event)
    : label_(definition.label),
      transparent_(definition.transparent),
      visible_at_start_(definition.visible),
      on_event_(std::move(on_event)),
      fullscreen_rule_({.shown = [this] { return shown(); },
                        .hide = [this] { hide_now(); },
                        .show = [this] { show_now(); }}) {
    // Our own reference, so the window lives until we destroy it.
    window_.reset(GTK_WINDOW(g_object_ref_sink(gtk_window_new(GTK_WINDOW_TOPLEVEL))));
    gtk_window_set_title(gtk_window(), std::string(definition.title).c_str());
    gtk_window_set_default_size(gtk_window(), definition.width, definition.height);
    gtk_window_set_resizable(gtk_window(), definition.resizable);
    gtk_window_set_decorated(gtk_window(), definition.decorated);
    gtk_window_set_keep_above(gtk_window(), definition.always_on_top);
    gtk_window_set_skip_taskbar_hint(gtk_window(), definition.skip_taskbar);
    gtk_window_set_accept_focus(gtk_window(), TRUE);
    gtk_window_set_focus_on_map(gtk_window(), definition.focused);
    // Holds what is really in effect: on a native Wayland display it stays false even if the
    // definition asks for always on top.
    keep_above_ = definition.always_on_top && can_keep_above();

    if (definition.transparent) {
        // An RGBA visual lets the desktop show through where the page paints nothing.
        GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(gtk_window()));
        // The visual has to be chosen before the window is realized. Without an RGBA visual the
        // window keeps its default one.
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) {
            gtk_widget_set_visual(GTK_WIDGET(gtk_window()), rgba);
        }
        // Stops GTK from painting the theme's background, which would otherwise fill the
        // transparent parts.
        gtk_widget_set_app_paintable(GTK_WIDGET(gtk_window()), TRUE);
    }
    g_signal_connect(gtk_window(), "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(gtk_window(), "window-state-event", G_CALLBACK(on_window_state), this);
}

void MainWindow::attach_page(WebKitWebView* view) {
    view_ = view;
    if (transparent_) {
        const GdkRGBA clear{0, 0, 0, 0};
        // The view paints a background of its own, so the window's RGBA visual is not enough by
        // itself.
        webkit_web_view_set_background_color(view_, &clear);
    }
    gtk_container_add(GTK_CONTAINER(gtk_window()), GTK_WIDGET(view_));
    // GDK delivers only the events in a widget's mask, and the handlers connected below depend on
    // these.
    gtk_widget_add_events(GTK_WIDGET(view_), GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                                 GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(view_, "enter-notify-event", G_CALLBACK(on_crossing), this);
    g_signal_connect(view_, "leave-notify-event", G_CALLBACK(on_crossing), this);
    g_signal_connect(view_, "motion-notify-event", G_CALLBACK(on_motion), this);
    // show_now and present_on_request show only the top-level window, so the view has to be marked
    // visible here.
    gtk_widget_show(GTK_WIDGET(view_));
    // The window may be shown already, with nothing to focus then: keys go to the page.
    gtk_widget_grab_focus(GTK_WIDGET(view_));
}

// Destroyed before the last reference goes.
MainWindow::~MainWindow() {
    // The watch calls back into this object and the place keeper was given the GTK window, so both
    // go while the window still exists.
    fullscreen_watch_.reset();
    place_keeper_.reset();
    gtk_widget_destroy(GTK_WIDGET(gtk_window()));
}

// Until this has been called there is no place keeper, and set_keep_place fails.
void MainWindow::keep_place_in(std::filesystem::path file) {
    place_keeper_ = std::make_unique<WindowPlaceKeeper>(gtk_window(), std::move(file));
    place_keeper_->open_at_kept_place();
}

void MainWindow::present_at_start() {
    if (visible_at_start_) gtk_widget_show_all(GTK_WIDGET(gtk_window()));
}

void MainWindow::present_on_request() {
    fullscreen_rule_.user_showed_or_hid();
    // Only a hidden window is moved back. A visible one may have been dragged since the position
    // was noted and would jump.
    if (!gtk_widget_get_visible(GTK_WIDGET(gtk_window())) && kept_position_) {
        gtk_window_move(gtk_window(), kept_position_->x, kept_position_->y);
    }
    guint32 time = gtk_get_current_event_time();
#ifdef GDK_WINDOWING_X11
    // No event of ours asked for it, so there is no user time to show; the X server's
    // current time lets the window manager see a fresh request rather than a stale one.
    GdkWindow* window = gdk_window();
    // GDK_CURRENT_TIME means that no event is being handled. Before the window is first realized
    // there is no GdkWindow to ask the server with, and the time stays as it is.
    if (time == GDK_CURRENT_TIME && window && GDK_IS_X11_WINDOW(window)) {
        time = gdk_x11_get_server_time(window);
    }
#endif
    gtk_window_present_with_time(gtk_window(), time);
}

GdkWindow* MainWindow::gdk_window() const { return gtk_widget_get_window(GTK_WIDGET(gtk_window())); }

gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* window = static_cast<MainWindow*>(self);
    WindowEvent event{.kind = WindowEvent::Kind::close_requested};
    if (window->on_event_) window->on_event_(*window, event);
    // TRUE keeps GTK from destroying the window, which is its default answer to a close request;
    // the handler decides through close_cancelled.
    return event.close_cancelled;
}

gboolean MainWindow::on_crossing(GtkWidget*, GdkEventCrossing* event, gpointer self) {
    auto* window = static_cast<MainWindow*>(self);
    // A grab (a drag of the window, a menu) moves no pointer, and a child of the view is
    // still the view.
    if (event->mode == GDK_CROSSING_NORMAL && event->detail != GDK_NOTIFY_INFERIOR && window->pointer_crossed_) {
        // True when the pointer comes in, false when it leaves.
        window->pointer_crossed_(event->type == GDK_ENTER_NOTIFY);
    }
    return FALSE;  // the web view hears of it too
}

gboolean MainWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* window = static_cast<MainWindow*>(self);
    window->state_ = event->new_window_state;
    constexpr auto whole_screen = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN;
    // Applies a size that set_size put aside, once neither bit is left; going from maximized
    // straight to full screen keeps it waiting. It is cleared after use, or the next state event,
    // such as a change of focus, would resize the window again.
    if (!(window->state_ & whole_screen) && window->size_on_restore_) {
        gtk_window_resize(window->gtk_window(), window->size_on_restore_->width, window->size_on_restore_->height);
        window->size_on_restore_.reset();
    }
    return FALSE;
}

// Takes a point in the view's coordinates. Nothing comes back when the point is off the border or
// the window cannot be resized now, so on_button_press and on_motion leave such events to the
// page.
std::optional<GdkWindowEdge> MainWindow::edge_at(double x, double y) const {
    if (!view_ || !gtk_window_get_resizable(gtk_window())) return std::nullopt;
    if (state_ & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) return std::nullopt;
    // Rounds down rather than towards zero: -0.5 becomes -1, outside the view, where a plain cast
    // would make it 0, on the edge.
    auto edge = resize_edge_at(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
                               gtk_widget_get_allocated_width(GTK_WIDGET(view_)),
                               gtk_widget_get_allocated_height(GTK_WIDGET(view_)), resize_border);
    if (!edge) return std::nullopt;
    // Indexed by the value of the edge found above, so the entries must stay in the order of that
    // enumeration: top row, left, right, bottom row.
    static constexpr GdkWindowEdge edges[] = {
        GDK_WINDOW_EDGE_NORTH_WEST, GDK_WINDOW_EDGE_NORTH, GDK_WINDOW_EDGE_NORTH_EAST, GDK_WINDOW_EDGE_WEST,
        GDK_WINDOW_EDGE_EAST,       GDK_WINDOW_EDGE_SOUTH_WEST, GDK_WINDOW_EDGE_SOUTH, GDK_WINDOW_EDGE_SOUTH_EAST};
    return edges[static_cast<int>(*edge)];
}

gboolean MainWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* window = static_cast<MainWindow*>(self);
    // Remember the press: a drag the page asks for a moment later must start from it.
    window->last_press_ = {event->button, static_cast<gint>(event->x_root),
                           static_cast<gint>(event->y_root), event->time};
    // A double click also sends GDK_2BUTTON_PRESS after its presses; that event and the other
    // buttons go on to the page.
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
    // The window has no frame, so its edges resize it the way a frame's would.
    if (auto edge = window->edge_at(event->x, event->y)) {
        gtk_window_begin_resize_drag(window->gtk_window(), *edge, event->button,
                                     static_cast<gint>(event->x_root),
                                     static_cast<gint>(event->y_root), event->time);
        // The press is used up by the resize, so the page does not see a click.
        return TRUE;
    }
    return FALSE;
}

gboolean MainWindow::on_motion(GtkWidget*, GdkEventMotion* event, gpointer self) {
    auto* window = static_cast<MainWindow*>(self);
    GdkWindow* target = event->window;
    auto edge = window->edge_at(event->x, event->y);
    if (!edge) {
        // Resets the cursor once, on the way off the border. Doing it on each motion would wipe
        // out the cursor the page has set.
        if (window->edge_cursor_set_) {
            gdk_window_set_cursor(target, nullptr);
            window->edge_cursor_set_ = false;
        }
        return FALSE;
    }
    // In the order of GdkWindowEdge, from north-west at 0 to south-east at 7, so the edge is the
    // index.
    static constexpr const char* names[] = {"nw-resize", "n-resize", "ne-resize", "w-resize",
                                            "e-resize",  "sw-resize", "s-resize", "se-resize"};
    const GObjectPtr<GdkCursor> cursor(gdk_cursor_new_from_name(gdk_window_get_display(target), names[*edge]));
    gdk_window_set_cursor(target, cursor.get());
    window->edge_cursor_set_ = true;
    return TRUE;  // the page would set its own cursor over ours
}

// Asks the pointer device for its present state, so it does not depend on a release event having
// reached the view.
bool MainWindow::button_still_down(guint button) const {
    GdkWindow* window = gdk_window();
    if (!window) return false;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return false;
    GdkModifierType mask;
    gdk_device_get_state(pointer, window, nullptr, &mask);
    // GDK counts buttons from 1, so entry 0 only fills the gap.
    const guint masks[] = {0, GDK_BUTTON1_MASK, GDK_BUTTON2_MASK, GDK_BUTTON3_MASK,
                           GDK_BUTTON4_MASK, GDK_BUTTON5_MASK};
    // Button 1 tests GDK_BUTTON1_MASK; button 8 lies beyond the six entries and counts as not
    // held.
    return button < std::size(masks) && (mask & masks[button]);
}

// Stays true while the window is minimized, unlike shown.
Result<bool> MainWindow::is_visible() { return gtk_widget_get_visible(GTK_WIDGET(gtk_window())) != 0; }

bool MainWindow::can_keep_above() const {
#ifdef GDK_WINDOWING_X11
    // Decided at run time, since a build with X11 support can still be connected to a Wayland
    // display.
    return GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(gtk_window())));
#else
    return false;
#endif
}

Result<bool> MainWindow::is_always_on_top() {
    // GTK 3 keeps a window above others only through the X11 window manager; on a native
    // Wayland connection the compositor stacks it like any other window.
    if (!can_keep_above()) return false;
#ifdef GDK_WINDOWING_X11
    // Window managers keep _NET_WM_STATE for mapped windows only, so for a hidden window the last
    // requested value answers.
    if (gtk_widget_get_mapped(GTK_WIDGET(gtk_window()))) {
        if (auto above = x11_keep_above(gdk_window())) return *above;
    }
#endif
    return keep_above_;
}

// The user's way to hide. The rule calls hide_now directly, so its own hiding is never reported
// back to it as the user's choice.
Result<> MainWindow::hide() {
    hide_now();
    fullscreen_rule_.user_showed_or_hid();
    return {};
}

Result<> MainWindow::show() {
    show_now();
    fullscreen_rule_.user_showed_or_hid();
    return {};
}

// Stricter than is_visible: a minimized window does not count as shown.
bool MainWindow::shown() const {
    return gtk_widget_get_visible(GTK_WIDGET(gtk_window())) && !(state_ & GDK_WINDOW_STATE_ICONIFIED);
}

void MainWindow::hide_now() {
    // Hiding a hidden window must not overwrite the position noted when it was last visible.
    if (gtk_widget_get_visible(GTK_WIDGET(gtk_window()))) {
        // The window manager places a window mapped anew as if it were new: keep the place.
        int x = 0;
        int y = 0;
        gtk_window_get_position(gtk_window(), &x, &y);
        kept_position_ = GdkPoint{x, y};
    }
    gtk_widget_hide(GTK_WIDGET(gtk_window()));
}

void MainWindow::show_now() {
    if (!gtk_widget_get_visible(GTK_WIDGET(gtk_window())) && kept_position_) {
        // Before the show below, so that the window is mapped with the old position already
        // requested.
        gtk_window_move(gtk_window(), kept_position_->x, kept_position_->y);
    }
    gtk_widget_show(GTK_WIDGET(gtk_window()));
    // A minimized window is shown when it is restored.
    if (state_ & GDK_WINDOW_STATE_ICONIFIED) gtk_window_deiconify(gtk_window());
}

Result<> MainWindow::set_focus() {
    GdkWindow* window = gdk_window();
    // An unmapped window cannot take the focus, so this reports a failure instead of sending a
    // request without effect.
    if (!window || !gtk_widget_get_mapped(GTK_WIDGET(gtk_window()))) return fail("window is not shown");
    gdk_window_focus(window, gtk_get_current_event_time());
    return {};
}

Result<> MainWindow::minimize() {
    // Only a request: state_, and with it flags and shown, follows when the window-state event
    // arrives.
    gtk_window_iconify(gtk_window());
    return {};
}

Result<> MainWindow::set_always_on_top(bool on_top) {
    // Switching it off is accepted on every display; only switching it on needs support.
    if (on_top && !can_keep_above()) {
        return fail("cannot keep the window above others on this display: "
                    "a native Wayland window has no such state");
    }
    gtk_window_set_keep_above(gtk_window(), on_top);
    keep_above_ = on_top;
    return {};
}

Result<> MainWindow::start_dragging() {
    // Only while the press that asked for it is still held: a quick click must not leave
    // the window stuck to the pointer.
    if (last_press_.button == 0 || !button_still_down(last_press_.button)) {
        return fail("no pointer button is held to drag with");
    }
    // Passes on the recorded position and time of the press, not the pointer's present ones, so
    // the window manager can tie the move to that press.
    gtk_window_begin_move_drag(gtk_window(), last_press_.button, last_press_.x_root,
                               last_press_.y_root, last_press_.time);
    return {};
}

Result<> MainWindow::toggle_maximize() {
    // A window that cannot be resized is left alone, and the call still succeeds.
    if (!gtk_window_get_resizable(gtk_window())) return {};
    if (gtk_window_is_maximized(gtk_window())) {
        gtk_window_unmaximize(gtk_window());
    } else {
        gtk_window_maximize(gtk_window());
    }
    return {};
}

Result<> MainWindow::set_size(Size logical) {
    // A maximized window keeps filling the screen; it takes the size when it is restored.
    if (state_ & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) {
        // Kept until on_window_state sees the window restored; a second call before that replaces
        // the first size.
        size_on_restore_ = logical;
        return {};
    }
    // Drops a size still waiting, or a later state event would put it over this newer one.
    size_on_restore_.reset();
    // The window's gravity is its top-left corner, which stays where it is.
    gtk_window_resize(gtk_window(), logical.width, logical.height);
    return {};
}

Result<> MainWindow::set_keep_place(bool keep) {
    if (!place_keeper_) return fail("the window's place cannot be kept: there is no data folder");
    return place_keeper_->keep(keep);
}

Result<> MainWindow::set_hide_over_fullscreen(bool hide) {
    if (!hide) {
        // The watch goes first, so no further report can reach the rule once it is off.
        fullscreen_watch_.reset();
        fullscreen_rule_.set_on(false);
        return {};
    }
    // Already on, so the running watch stays and no second one is made.
    if (fullscreen_rule_.on()) return {};
    // Before the watch starts, because starting it reports at once through fullscreen_changed, and
    // the rule has to be on to take that report.
    fullscreen_rule_.set_on(true);
    fullscreen_watch_ = FullscreenWatch::start(gtk_widget_get_display(GTK_WIDGET(gtk_window())),
                                               [this](auto fullscreen) { fullscreen_changed(fullscreen); });
    if (!fullscreen_watch_) {
        // Taken back, so that on() tells the truth and a later call tries again instead of
        // returning early above.
        fullscreen_rule_.set_on(false);
        return fail("cannot tell full-screen windows on this display: "
                    "a native Wayland compositor does not show other windows' states");
    }
    return {};
}

// Tells the rule whether the full-screen window is on the same monitor as ours; one on another
// monitor does not count as covering it.
void MainWindow::fullscreen_changed(std::optional<GdkRectangle> fullscreen) {
    if (!fullscreen) return fullscreen_rule_.covered_changed(false);
    // The widget's monitor: where it is, or where it was when hidden.
    int x = 0;
    int y = 0;
    // A hidden window's position is taken from hide_now's note; if there is none, GTK's answer has
    // to do.
    if (gtk_widget_get_visible(GTK_WIDGET(gtk_window())) || !kept_position_) {
        gtk_window_get_position(gtk_window(), &x, &y);
    } else {
        x = kept_position_->x;
        y = kept_position_->y;
    }
    int width = 0;
    int height = 0;
    gtk_window_get_size(gtk_window(), &width, &height);
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(gtk_window()));
    // The centre decides for a window that straddles two monitors: at x 1800 and 300 wide its
    // centre is at 1950, so with a border at 1920 it belongs to the right one.
    GdkMonitor* widget_monitor = gdk_display_get_monitor_at_point(display, x + width / 2, y + height / 2);
    GdkMonitor* full_monitor = gdk_display_get_monitor_at_point(display, fullscreen->x + fullscreen->width / 2,
                                                                fullscreen->y + fullscreen->height / 2);
    // GDK keeps one object for each connected monitor, so comparing pointers is enough.
    fullscreen_rule_.covered_changed(widget_monitor == full_monitor);
}

int MainWindow::scale() const { return gtk_widget_get_scale_factor(GTK_WIDGET(gtk_window())); }

Result<double> MainWindow::scale_factor() { return scale(); }

Result<Size> MainWindow::inner_size() {
    int width, height;
    gtk_window_get_size(gtk_window(), &width, &height);
    // The content area without the window manager's frame, which outer_size includes.
    return scaled_size(width, height, scale());
}

// In logical pixels and root coordinates, with the window manager's frame; outer_size and
// outer_position do the scaling. It fails until the window is realized, as there is no GdkWindow
// to measure.
Result<GdkRectangle> MainWindow::frame() const {
    GdkWindow* window = gdk_window();
    if (!window) return fail("window is not realized");
    GdkRectangle frame;
    gdk_window_get_frame_extents(window, &frame);
    return frame;
}

Result<Size> MainWindow::outer_size() {
    const auto frame = this->frame();
    if (!frame) return fail(frame.error());
    return scaled_size(frame->width, frame->height, scale());
}

Result<Point> MainWindow::outer_position() {
    const auto frame = this->frame();
    if (!frame) return fail(frame.error());
    return scaled(frame->x, frame->y, scale());
}

Result<Point> MainWindow::inner_position() {
    GdkWindow* window = gdk_window();
    if (!window) return fail("window is not realized");
    int x, y;
    // The origin of the content on the root window, so it differs from outer_position by the
    // frame's left and top borders.
    gdk_window_get_origin(window, &x, &y);
    return scaled(x, y, scale());
}

WindowFlags MainWindow::flags() {
    // Stands for maximizable as well, in line with toggle_maximize, which does nothing for a
    // window of fixed size.
    const bool resizable = gtk_window_get_resizable(gtk_window());
    return {.fullscreen = (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0,
            .minimized = (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0,
            .maximized = gtk_window_is_maximized(gtk_window()) != 0,
            .focused = gtk_window_is_active(gtk_window()) != 0,
            .decorated = gtk_window_get_decorated(gtk_window()) != 0,
            .resizable = resizable,
            .maximizable = resizable,
            .minimizable = true,
            .closable = gtk_window_get_deletable(gtk_window()) != 0,
            .enabled = gtk_widget_is_sensitive(GTK_WIDGET(gtk_window())) != 0};
}

Result<std::string> MainWindow::title() {
    const char* title = gtk_window_get_title(gtk_window());
    // GTK returns null when no title is set, and a std::string must not be built from null.
    return std::string(title ? title : "");
}

Result<Theme> MainWindow::theme() {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    GCharPtr name;
    // g_object_get hands out a copy of the string, which the holder frees.
    g_object_get(gtk_settings_get_default(), "gtk-theme-name", name.out(), nullptr);
    // Either sign is enough: a theme named Adwaita-dark counts as dark even when the preference is
    // off.
    if (name && g_str_has_suffix(name.get(), "-dark")) dark = TRUE;
    return dark ? Theme::dark : Theme::light;
}

Result<Point> MainWindow::cursor_position() {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(gtk_window())));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return fail("no pointer device");
    int x, y;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // The position is in logical root coordinates and is scaled by this window's factor, like the
    // window positions it may be compared with.
    return scaled(x, y, scale());
}

Monitors MainWindow::monitors() {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(gtk_window()));
    GdkWindow* window = gdk_window();
    // Current is empty until the window is realized, and primary is empty when the display names
    // none.
    Monitors monitors{
        .current = described_if_any(window ? gdk_display_get_monitor_at_window(display, window) : nullptr),
        .primary = described_if_any(gdk_display_get_primary_monitor(display))};
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) monitors.all.push_back(monitor_of(monitor));
    }
    return monitors;
}

}  // namespace tz::gtk

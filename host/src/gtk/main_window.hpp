#pragma once
// The window `main`: a frameless, transparent GtkWindow holding the page's web view.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "core/fullscreen_rule.hpp"
#include "core/shell.hpp"
#include "gtk/fullscreen_watch.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/window_place.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace tz::gtk {

class MainWindow final : public Window {
public:
    MainWindow(const WindowDefinition& definition, WindowEventHandler on_event);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Takes ownership of the (floating) web view and fills the window with it.
    void attach_page(WebKitWebView* view);
    // Keeps the window's place in `file` (core/window_place.hpp); before it is first shown.
    void keep_place_in(std::filesystem::path file);
    void present_at_start();
    // Shows, raises and focuses the window, hidden or minimized, for a request from outside
    // its own events (a later start of the program).
    void present_on_request();
    // Calls `crossed` each time the pointer enters (true) or leaves (false) the web view.
    void watch_pointer(std::function<void(bool inside)> crossed) { pointer_crossed_ = std::move(crossed); }
    GtkWindow* gtk_window() const { return window_.get(); }
    WebKitWebView* web_view() const { return view_; }

    std::string_view label() const override { return label_; }
    Result<bool> is_visible() override;
    Result<bool> is_always_on_top() override;
    Result<> hide() override;
    Result<> show() override;
    Result<> set_focus() override;
    Result<> minimize() override;
    Result<> set_always_on_top(bool on_top) override;
    Result<> start_dragging() override;
    Result<> toggle_maximize() override;
    Result<> set_size(Size logical) override;
    Result<> set_keep_place(bool keep) override;
    Result<> set_hide_over_fullscreen(bool hide) override;

    Result<double> scale_factor() override;
    Result<Point> inner_position() override;
    Result<Point> outer_position() override;
    Result<Size> inner_size() override;
    Result<Size> outer_size() override;
    WindowFlags flags() override;
    Result<std::string> title() override;
    Result<Theme> theme() override;
    Result<Point> cursor_position() override;
    Monitors monitors() override;

private:
    struct Press {
        guint button = 0;
        gint x_root = 0;
        gint y_root = 0;
        guint32 time = 0;
    };

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
    static gboolean on_crossing(GtkWidget*, GdkEventCrossing* event, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);

    std::optional<GdkWindowEdge> edge_at(double x, double y) const;
    int scale() const;
    // The whole window, frame included, in logical pixels; an error before it is realized.
    Result<GdkRectangle> frame() const;
    bool button_still_down(guint button) const;
    GdkWindow* gdk_window() const;
    bool can_keep_above() const;
    // Hiding and showing as such; hide() and show() are the user's, which the full-screen
    // rule hears of.
    void hide_now();
    void show_now();
    bool shown() const;
    void fullscreen_changed(std::optional<GdkRectangle> fullscreen);

    std::string label_;
    GObjectPtr<GtkWindow> window_;
    WebKitWebView* view_ = nullptr;
    bool transparent_ = false;
    bool visible_at_start_ = true;
    WindowEventHandler on_event_;
    Press last_press_;
    GdkWindowState state_ = GdkWindowState(0);
    bool keep_above_ = false;  // what we last asked for, where the window manager cannot be asked
    bool edge_cursor_set_ = false;
    std::optional<GdkPoint> kept_position_;  // where the window was when last hidden
    std::optional<Size> size_on_restore_;     // asked for while maximized
    std::unique_ptr<WindowPlaceKeeper> place_keeper_;
    FullscreenRule fullscreen_rule_;
    std::unique_ptr<FullscreenWatch> fullscreen_watch_;
    std::function<void(bool inside)> pointer_crossed_;
};

}  // namespace tz::gtk

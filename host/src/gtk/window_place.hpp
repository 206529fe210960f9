#pragma once
// The kept place (core/window_place.hpp) of a GtkWindow: it opens there when the user can
// still reach it there, and where a move ends is stored, once the window has settled.
#include <filesystem>
#include <optional>

#include <gtk/gtk.h>

#include "core/result.hpp"
#include "core/window_place.hpp"

namespace tz::gtk {

class WindowPlaceKeeper {
public:
    WindowPlaceKeeper(GtkWindow* window, std::filesystem::path file);
    ~WindowPlaceKeeper();
    WindowPlaceKeeper(const WindowPlaceKeeper&) = delete;
    WindowPlaceKeeper& operator=(const WindowPlaceKeeper&) = delete;

    // Before the window is first shown: moves it to the kept place if that lies on a
    // monitor's work area; otherwise the window manager places it as any new window.
    void open_at_kept_place();
    Result<> keep(bool on);

private:
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
    static gboolean on_settled(gpointer self);
    std::optional<Point> place_now() const;

    GtkWindow* window_;
    KeptPlace kept_;
    gulong configure_handler_ = 0;
    guint settle_timer_ = 0;
    std::optional<Point> last_seen_;
};

}  // namespace tz::gtk

#include "gtk/window_place.hpp"

#include <vector>

#include "core/log.hpp"

namespace tz::gtk {
namespace {

// A drag moves the window many times a second; the place is stored once it has stood still
// this long, so a move costs one write, not one per motion event.
constexpr guint settle_ms = 400;

// The monitors' work areas in GDK's logical pixels, the unit of gtk_window_move.
std::vector<Area> work_areas(GdkDisplay* display) {
    std::vector<Area> areas;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkRectangle work;
        gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &work);
        areas.push_back({.position = {work.x, work.y}, .size = {work.width, work.height}});
    }
    return areas;
}

}  // namespace

WindowPlaceKeeper::WindowPlaceKeeper(GtkWindow* window, std::filesystem::path file)
    : window_(window), kept_(std::move(file)) {
    configure_handler_ = g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
}

WindowPlaceKeeper::~WindowPlaceKeeper() {
    if (settle_timer_) g_source_remove(settle_timer_);
    g_signal_handler_disconnect(window_, configure_handler_);
}

void WindowPlaceKeeper::open_at_kept_place() {
    if (!kept_.keeping()) return;
    const auto place = kept_.stored();
    if (!place) return;
    int width = 0;
    int height = 0;
    gtk_window_get_size(window_, &width, &height);
    const auto areas = work_areas(gtk_widget_get_display(GTK_WIDGET(window_)));
    if (!place_is_reachable(*place, {width, height}, title_strip_height, areas)) {
        log_line("the kept window place %d,%d lies on no monitor's work area: the system places the window",
                 place->x, place->y);
        return;
    }
    gtk_window_move(window_, place->x, place->y);
}

Result<> WindowPlaceKeeper::keep(bool on) { return kept_.keep(on, on ? place_now() : std::nullopt); }

std::optional<Point> WindowPlaceKeeper::place_now() const {
    // A hidden window has no place of its own; the next move after it shows is kept.
    if (!gtk_widget_get_visible(GTK_WIDGET(window_))) return std::nullopt;
    Point place;
    gtk_window_get_position(window_, &place.x, &place.y);
    return place;
}

gboolean WindowPlaceKeeper::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
    auto* keeper = static_cast<WindowPlaceKeeper*>(self);
    if (!keeper->kept_.keeping()) return FALSE;
    const auto place = keeper->place_now();
    if (!place) return FALSE;
    if (keeper->last_seen_ && keeper->last_seen_->x == place->x && keeper->last_seen_->y == place->y) {
        return FALSE;  // a resize, not a move
    }
    keeper->last_seen_ = place;
    if (keeper->settle_timer_) g_source_remove(keeper->settle_timer_);
    keeper->settle_timer_ = g_timeout_add(settle_ms, on_settled, keeper);
    return FALSE;
}

gboolean WindowPlaceKeeper::on_settled(gpointer self) {
    auto* keeper = static_cast<WindowPlaceKeeper*>(self);
    keeper->settle_timer_ = 0;
    if (const auto place = keeper->place_now()) keeper->kept_.move_ended(*place);
    return G_SOURCE_REMOVE;
}

}  // namespace tz::gtk

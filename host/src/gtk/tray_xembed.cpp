// The XEmbed tray icon, for desktops whose panel has a classic system tray and no
// StatusNotifierWatcher. GtkStatusIcon is deprecated but remains GTK 3's only way there.
#include <optional>

#include "gtk/gdk_event_ptr.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/tray_model.hpp"
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace tz::gtk {

struct StatusIcon {
    TrayModel* model;
    GdkPixbuf* image;
    GtkMenu* menu;
    GtkStatusIcon* icon = nullptr;  // made the first time it is to be shown
    // The button pressed on the icon whose release has not reached the handler yet. A press
    // that opens the menu hands the release to the menu's grab; it is still the icon's.
    guint release_owed = 0;
};

namespace {

std::optional<MouseButton> mouse_button(guint button) {
    switch (button) {
        case GDK_BUTTON_PRIMARY: return MouseButton::left;
        case GDK_BUTTON_MIDDLE: return MouseButton::middle;
        case GDK_BUTTON_SECONDARY: return MouseButton::right;
        default: return std::nullopt;
    }
}

void report(StatusIcon& self, TrayEvent::Kind kind, guint button, ButtonState state) {
    auto which = mouse_button(button);
    if (which && self.model->on_event) self.model->on_event({kind, *which, state});
}

bool over_icon(StatusIcon& self, const GdkEventButton* event) {
    GdkRectangle area{};
    if (self.icon == nullptr || !gtk_status_icon_get_geometry(self.icon, nullptr, &area, nullptr)) {
        return false;
    }
    const int x = static_cast<int>(event->x_root);
    const int y = static_cast<int>(event->y_root);
    return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
}

void press(StatusIcon& self, const GdkEventButton* event) {
    if (event->type == GDK_2BUTTON_PRESS) {
        report(self, TrayEvent::Kind::double_click, event->button, ButtonState::down);
    } else if (event->type == GDK_BUTTON_PRESS) {
        self.release_owed = event->button;
        report(self, TrayEvent::Kind::click, event->button, ButtonState::down);
    }
}

void release(StatusIcon& self, const GdkEventButton* event) {
    if (self.release_owed != event->button) return;
    self.release_owed = 0;
    report(self, TrayEvent::Kind::click, event->button, ButtonState::up);
}

gboolean on_icon_press(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto& self = *static_cast<StatusIcon*>(data);
    press(self, event);
    if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY &&
        self.model->menu_on_left_click) {
        popup_tray_menu(self.menu, reinterpret_cast<GdkEvent*>(event));
        return TRUE;  // the menu is open: no "activate" on top of it
    }
    return FALSE;  // a right press goes on to "popup-menu"
}

gboolean on_icon_release(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    release(*static_cast<StatusIcon*>(data), event);
    return FALSE;
}

void on_popup_menu(GtkStatusIcon*, guint, guint, gpointer data) {
    auto& self = *static_cast<StatusIcon*>(data);
    const GdkEventPtr trigger(gtk_get_current_event());
    popup_tray_menu(self.menu, trigger.get());
}

// While the menu is open it grabs the pointer, so buttons on the icon arrive here.
gboolean on_menu_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto& self = *static_cast<StatusIcon*>(data);
    if (over_icon(self, event)) press(self, event);
    return FALSE;  // the menu closes as after any press outside it
}

gboolean on_menu_release(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto& self = *static_cast<StatusIcon*>(data);
    if (over_icon(self, event)) {
        release(self, event);
    } else if (self.release_owed == event->button) {
        self.release_owed = 0;  // released elsewhere, on a menu item say: no click on the icon
    }
    return FALSE;
}

}  // namespace

Result<StatusIcon*> create_status_icon(TrayModel& model) {
    const GBytesPtr pixels(g_bytes_new(model.icon_rgba.data(), model.icon_rgba.size()));
    GdkPixbuf* image = gdk_pixbuf_new_from_bytes(pixels.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                 model.icon_width, model.icon_height,
                                                 model.icon_width * 4);
    if (image == nullptr) return fail("the tray icon's image could not be made");
    return new StatusIcon{.model = &model, .image = image, .menu = build_tray_menu(model)};
}

void show_status_icon(StatusIcon& self, bool shown) {
    if (self.icon != nullptr) {
        gtk_status_icon_set_visible(self.icon, shown);
        return;
    }
    if (!shown) return;
#ifdef GDK_WINDOWING_X11
    // XEmbed trays exist on X11 only: elsewhere GTK could not place the icon and complains.
    if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) return;
#else
    return;
#endif
    // Made visible from the start: an icon that is first hidden and then shown before the
    // tray has embedded it upsets GTK's frame clock.
    self.icon = gtk_status_icon_new_from_pixbuf(self.image);
    gtk_status_icon_set_tooltip_text(self.icon, self.model->tooltip.c_str());
    gtk_status_icon_set_title(self.icon, self.model->tooltip.c_str());
    g_signal_connect(self.icon, "button-press-event", G_CALLBACK(on_icon_press), &self);
    g_signal_connect(self.icon, "button-release-event", G_CALLBACK(on_icon_release), &self);
    g_signal_connect(self.icon, "popup-menu", G_CALLBACK(on_popup_menu), &self);
    g_signal_connect(self.menu, "button-press-event", G_CALLBACK(on_menu_press), &self);
    g_signal_connect(self.menu, "button-release-event", G_CALLBACK(on_menu_release), &self);
}

}  // namespace tz::gtk

G_GNUC_END_IGNORE_DEPRECATIONS

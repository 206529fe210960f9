#include "gtk/tray_model.hpp"

#include "gtk/gdk_event_ptr.hpp"

namespace tz::gtk {

namespace {

struct MenuChoice {
    TrayModel* model;
    std::size_t index;
};

// Connected swapped, so the choice comes first whatever else the signal carries.
void choose(MenuChoice* choice) {
    if (choice->model->drawing_checks) return;
    const std::string id = choice->model->menu[choice->index].id;
    if (choice->model->on_menu_choice) choice->model->on_menu_choice(id);
}

}  // namespace

void connect_menu_choice(gpointer instance, const char* signal, TrayModel& model,
                         std::size_t index) {
    g_signal_connect_data(
        instance, signal, G_CALLBACK(choose), new MenuChoice{&model, index},
        [](gpointer data, GClosure*) { delete static_cast<MenuChoice*>(data); },
        G_CONNECT_SWAPPED);
}

GtkMenu* build_tray_menu(TrayModel& model) {
    GtkWidget* menu = gtk_menu_new();
    std::vector<GtkWidget*> widgets;
    for (std::size_t i = 0; i < model.menu.size(); ++i) {
        const MenuItemDefinition& item = model.menu[i];
        // Plain labels: no mnemonics, so an underscore shows as itself.
        GtkWidget* widget = item.checked ? gtk_check_menu_item_new_with_label(item.label.c_str())
                                         : gtk_menu_item_new_with_label(item.label.c_str());
        if (item.checked) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), *item.checked);
        gtk_widget_set_sensitive(widget, item.enabled);
        connect_menu_choice(widget, "activate", model, i);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
        widgets.push_back(widget);
    }
    gtk_widget_show_all(menu);
    g_object_ref_sink(menu);  // kept for the life of the process, and so its items
    model.check_views.push_back([&model, widgets](std::size_t index) {
        const auto& checked = model.menu[index].checked;
        if (checked && GTK_IS_CHECK_MENU_ITEM(widgets[index])) {
            // setting it activates the item, which the model's flag keeps from choosing it
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widgets[index]), *checked);
        }
    });
    return GTK_MENU(menu);
}

void popup_tray_menu(GtkMenu* menu, const GdkEvent* trigger) {
    if (gtk_widget_get_visible(GTK_WIDGET(menu))) gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    if (trigger != nullptr && gdk_event_get_window(trigger) != nullptr) {
        gtk_menu_popup_at_pointer(menu, trigger);
        return;
    }
    // Asked over D-Bus, with no event of ours: anchor the menu to the pointer on the root
    // window, through an event that holds no button, so the menu waits for a full click.
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return;
    GdkScreen* screen = nullptr;
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, &screen, &x, &y);
    if (screen == nullptr) return;
    const GdkEventPtr event(gdk_event_new(GDK_BUTTON_PRESS));
    GdkEvent* anchor = event.get();
    anchor->button.window = GDK_WINDOW(g_object_ref(gdk_screen_get_root_window(screen)));
    anchor->button.time = GDK_CURRENT_TIME;
    anchor->button.x = anchor->button.x_root = x;
    anchor->button.y = anchor->button.y_root = y;
    anchor->button.button = 0;
    gdk_event_set_device(anchor, pointer);
    gtk_menu_popup_at_pointer(menu, anchor);
}

}  // namespace tz::gtk

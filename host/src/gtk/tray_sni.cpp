// The tray icon as a StatusNotifierItem on the session bus, its menu served by
// libdbusmenu-glib. Panels that host such items call Activate on a left click and draw the
// menu themselves from the exported layout.
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "core/identity.hpp"
#include "core/log.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/tray_model.hpp"

namespace tz::gtk {

namespace {

constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* item_interface = "org.kde.StatusNotifierItem";
// Used twice, by the menu server and by the item's Menu property; the two must agree or hosts look
// for the menu in the wrong place.
constexpr const char* menu_path = "/MenuBar";
// Both the watcher's bus name and the interface its method is called on.
constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* watcher_path = "/StatusNotifierWatcher";

// GDBus dispatches by this description: a property or method must be declared here to reach
// get_property or call_method, and the values returned there must have the types given here.
constexpr const char* item_introspection = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
  </interface>
</node>)xml";

using NodeInfoPtr = UniqueHandle<GDBusNodeInfo*, g_dbus_node_info_unref>;

struct StatusNotifierItem {
    TrayModel* model;
    std::function<void(bool)> on_held;
    GObjectPtr<GDBusConnection> bus;
    std::string bus_name;
    GVariantPtr icon_pixmap;  // built once: the image never changes
    GtkMenu* context_menu = nullptr;  // built when a host first asks for it
    // The menu is served on the shared session connection only (libdbusmenu takes no other);
    // on a bus that came back the item shows its own menu when asked (ContextMenu).
    bool menu_served = true;
    guint object_id = 0;
    guint name_id = 0;
    guint watch_id = 0;
    bool name_owned = false;
    bool watcher_present = false;
    std::optional<bool> held{};  // unknown until the bus says whether a watcher is there
    GObjectPtr<GCancellable> registering{};
};

// Passes on changes alone. As `held` starts empty, a first `false` differs from it and is reported
// too, which is how the fallback icon gets its first show.
void set_held(StatusNotifierItem& self, bool held) {
    if (self.held == std::optional(held)) return;
    self.held = held;
    self.on_held(held);
}

// ARGB32 in network byte order, as the item's pixmaps are defined.
GVariant* icon_pixmaps(const TrayModel& model) {
    std::vector<std::uint8_t> argb(model.icon_rgba.size());
    // Moves alpha to the front of each pixel: RGBA 10 20 30 255 becomes 255 10 20 30. Writing the
    // bound as i + 3 < size avoids the unsigned wrap that size - 3 would have on an empty image.
    for (std::size_t i = 0; i + 3 < model.icon_rgba.size(); i += 4) {
        argb[i] = model.icon_rgba[i + 3];
        argb[i + 1] = model.icon_rgba[i];
        argb[i + 2] = model.icon_rgba[i + 1];
        argb[i + 3] = model.icon_rgba[i + 2];
    }
    GVariantBuilder pixmaps;
    g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
    // The "@ay" takes a finished variant, and the fixed array copies the bytes, so `argb` may go
    // when this function returns.
    g_variant_builder_add(&pixmaps, "(ii@ay)", model.icon_width, model.icon_height,
                          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(),
                                                    argb.size(), 1));
    // A built variant starts with a floating reference; sinking it gives the caller one reference
    // to own.
    return g_variant_ref_sink(g_variant_builder_end(&pixmaps));
}

GVariant* no_pixmaps() {
    // With no elements to infer it from, the element type has to be named.
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

GVariant* get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* name, GError** error, gpointer data) {
    auto& self = *static_cast<StatusNotifierItem*>(data);
    const std::string_view property = name;
    const char* title = self.model->tooltip.c_str();
    if (property == "Category") return g_variant_new_string("ApplicationStatus");
    if (property == "Id") {
        return g_variant_new_string(std::string(app_identity.product_name).c_str());
    }
    if (property == "Title") return g_variant_new_string(title);
    if (property == "Status") return g_variant_new_string("Active");
    if (property == "WindowId") return g_variant_new_int32(0);
    if (property == "IconPixmap") return g_variant_ref(self.icon_pixmap.get());
    if (property == "OverlayIconPixmap" || property == "AttentionIconPixmap") return no_pixmaps();
    if (property == "IconThemePath" || property == "IconName" || property == "OverlayIconName" ||
        property == "AttentionIconName" || property == "AttentionMovieName") {
        return g_variant_new_string("");
    }
    if (property == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), title, "");
    if (property == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (property == "Menu") {
        // the path hosts read as "no exported menu: ask with ContextMenu"
        return g_variant_new_object_path(self.menu_served ? menu_path : "/NO_DBUSMENU");
    }
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name);
    return nullptr;
}

// The pointer coordinates that hosts send are ignored: the menu opens where the pointer is by
// then.
void call_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                 GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
    auto& self = *static_cast<StatusNotifierItem*>(data);
    const std::string_view method = name;
    // Answered before the work, so the host does not wait for a handler or a menu. Null is the
    // empty reply, right for methods declared without results. This call also gives up the
    // invocation, which must not be answered again.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // Hosts call Activate when the left button is released on the icon.
    if (method == "Activate" && self.model->on_event) {
        // A host reports a finished click, so the handler hears `up` here with no `down` before
        // it.
        self.model->on_event({TrayEvent::Kind::click, MouseButton::left, ButtonState::up});
    } else if (method == "ContextMenu") {
        // Hosts that do not draw the exported menu ask the item to show one itself.
        if (self.context_menu == nullptr) self.context_menu = build_tray_menu(*self.model);
        popup_tray_menu(self.context_menu, nullptr);
    }
    // SecondaryActivate and Scroll mean nothing to this item.
}

// dbusmenu marks mnemonics with underscores; double them to show them as they are.
std::string dbusmenu_label(std::string_view label) {
    std::string escaped;
    // "save_all" becomes "save__all". Going byte by byte is sound for UTF-8, where the
    // underscore's byte never occurs inside a longer character.
    for (char c : label) {
        if (c == '_') escaped += '_';
        escaped += c;
    }
    return escaped;
}

void set_toggle_state(DbusmenuMenuitem* item, bool checked) {
    dbusmenu_menuitem_property_set_int(item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                       checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                               : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
}

void export_menu(TrayModel& model) {
    const GObjectPtr<DbusmenuMenuitem> root(dbusmenu_menuitem_new());
    std::vector<DbusmenuMenuitem*> items;
    dbusmenu_menuitem_property_set(root.get(), DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                                   DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
    for (std::size_t i = 0; i < model.menu.size(); ++i) {
        const MenuItemDefinition& definition = model.menu[i];
        const GObjectPtr<DbusmenuMenuitem> item(dbusmenu_menuitem_new());
        dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_LABEL,
                                       dbusmenu_label(definition.label).c_str());
        dbusmenu_menuitem_property_set_bool(item.get(), DBUSMENU_MENUITEM_PROP_ENABLED,
                                            definition.enabled);
        dbusmenu_menuitem_property_set_bool(item.get(), DBUSMENU_MENUITEM_PROP_VISIBLE, TRUE);
        if (definition.checked) {
            dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                           DBUSMENU_MENUITEM_TOGGLE_CHECK);
            set_toggle_state(item.get(), *definition.checked);
        }
        // A host's "clicked" event on the item
        connect_menu_choice(item.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, model, i);
        dbusmenu_menuitem_child_append(root.get(), item.get());
        items.push_back(item.get());  // the root holds them
    }
    model.check_views.push_back([&model, items](std::size_t index) {
        if (const auto& checked = model.menu[index].checked) set_toggle_state(items[index], *checked);
    });
    // The server and its items live as long as the process.
    DbusmenuServer* server = dbusmenu_server_new(menu_path);
    dbusmenu_server_set_root(server, root.get());
}

// Ends the call begun in register_with_watcher. Cancellation also comes from a lost bus name or a
// newer attempt, so a superseded call cannot mark the item as held.
void on_registered(GObject* source, GAsyncResult* result, gpointer data) {
    GErrorPtr error;
    const GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
    if (!reply) {
        // A cancelled call belongs to a watcher that has gone; nothing is left to do.
        if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            g_warning("The tray's StatusNotifierWatcher refused the icon: %s", error->message);
        }
        return;
    }
    set_held(*static_cast<StatusNotifierItem*>(data), true);
}

// Cancelling does not suppress the callback: on_registered still runs later, with the cancelled
// error. The reset makes a repeated call do nothing.
void stop_registering(StatusNotifierItem& self) {
    if (!self.registering) return;
    g_cancellable_cancel(self.registering.get());
    self.registering.reset();
}

void register_with_watcher(StatusNotifierItem& self) {
    // The name and the watcher may turn up in either order. Both callbacks come here, and the one
    // that completes the pair sends the call. When a watcher restarts, the name is still owned, so
    // its return is enough to register again.
    if (!self.name_owned || !self.watcher_present) return;
    stop_registering(self);
    self.registering.reset(g_cancellable_new());
    // The watcher is told the item's bus name, which must therefore be owned already. The -1 asks
    // for GDBus's default timeout, and the null reply type accepts a reply of any type.
    g_dbus_connection_call(self.bus.get(), watcher_name, watcher_path, watcher_name,
                           "RegisterStatusNotifierItem",
                           g_variant_new("(s)", self.bus_name.c_str()), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, self.registering.get(), on_registered, &self);
}

void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    auto& self = *static_cast<StatusNotifierItem*>(data);
    self.watcher_present = true;
    register_with_watcher(self);
}

// GDBus also calls this at the start when nobody owns the watcher's name. That first "not held"
// brings up the fallback icon on a desktop without a watcher.
void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
    auto& self = *static_cast<StatusNotifierItem*>(data);
    self.watcher_present = false;
    // Before the report below, so that a reply still under way cannot turn `held` back to true.
    stop_registering(self);
    set_held(self, false);
}

void on_name_acquired(GDBusConnection*, const gchar*, gpointer data) {
    auto& self = *static_cast<StatusNotifierItem*>(data);
    self.name_owned = true;
    register_with_watcher(self);
}

void on_name_lost(GDBusConnection* connection, const gchar* name, gpointer data) {
    auto& self = *static_cast<StatusNotifierItem*>(data);
    // A null connection means the bus connection itself is gone; the warning is for a name refused
    // or taken while the bus still works.
    if (connection != nullptr) g_warning("The tray icon could not keep the bus name %s", name);
    self.name_owned = false;
    stop_registering(self);
    set_held(self, false);
}

void on_bus_closed(GDBusConnection*, gboolean, GError*, gpointer data);

// Puts the item on `bus`: its object, its name, and a watch for the watcher.
Result<> attach(StatusNotifierItem& self, GObjectPtr<GDBusConnection> bus) {
    GErrorPtr error;
    const NodeInfoPtr node(g_dbus_node_info_new_for_xml(item_introspection, error.out()));
    if (!node) return fail(std::string("the tray icon's D-Bus interface is malformed: ") + error->message);
    static const GDBusInterfaceVTable vtable{call_method, get_property, nullptr, {}};
    self.object_id = g_dbus_connection_register_object(
        bus.get(), item_path, g_dbus_node_info_lookup_interface(node.get(), item_interface),
        &vtable, &self, nullptr, error.out());
    if (self.object_id == 0) {
        return fail(std::string("the tray icon could not be put on the session bus: ") + error->message);
    }
    self.bus = std::move(bus);
    g_signal_connect(self.bus.get(), "closed", G_CALLBACK(on_bus_closed), &self);
    // The watcher's first answer decides which icon shows: none until then, so a desktop
    // with both kinds of tray does not see the XEmbed icon flash.
    self.name_id = g_bus_own_name_on_connection(self.bus.get(), self.bus_name.c_str(),
                                                G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, on_name_acquired,
                                                on_name_lost, &self, nullptr);
    self.watch_id = g_bus_watch_name_on_connection(self.bus.get(), watcher_name,
                                                   G_BUS_NAME_WATCHER_FLAGS_NONE, on_watcher_appeared,
                                                   on_watcher_vanished, &self, nullptr);
    return {};
}

// How often a session bus is looked for once the last one has gone.
constexpr guint bus_retry_seconds = 2;

gboolean look_for_bus(gpointer data);

void on_bus_connected(GObject*, GAsyncResult* result, gpointer data) {
    auto& self = *static_cast<StatusNotifierItem*>(data);
    GObjectPtr<GDBusConnection> bus(g_dbus_connection_new_for_address_finish(result, nullptr));
    if (!bus) {
        g_timeout_add_seconds(bus_retry_seconds, look_for_bus, &self);
        return;
    }
    self.menu_served = false;
    if (auto attached = attach(self, std::move(bus)); !attached) {
        log_line("the session bus is back, but %s", attached.error().c_str());
        return;
    }
    log_line("the session bus is back; the StatusNotifier tray icon registers on it again");
}

// The shared session connection stays closed for good (GDBus keeps handing out the closed
// one while anything holds it, GApplication does), so the item takes a connection of its own.
gboolean look_for_bus(gpointer data) {
    GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!address) {
        g_timeout_add_seconds(bus_retry_seconds, look_for_bus, data);
        return G_SOURCE_REMOVE;
    }
    g_dbus_connection_new_for_address(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, on_bus_connected, data);
    return G_SOURCE_REMOVE;
}

void on_bus_closed(GDBusConnection*, gboolean, GError*, gpointer data) {
    auto& self = *static_cast<StatusNotifierItem*>(data);
    g_signal_handlers_disconnect_by_data(self.bus.get(), &self);
    stop_registering(self);
    g_bus_unwatch_name(self.watch_id);
    g_bus_unown_name(self.name_id);
    g_dbus_connection_unregister_object(self.bus.get(), self.object_id);
    self.name_owned = false;
    self.watcher_present = false;
    set_held(self, false);  // the XEmbed icon stands in meanwhile, where a tray takes one
    self.bus.reset();
    g_timeout_add_seconds(bus_retry_seconds, look_for_bus, &self);
}

}  // namespace

Result<> start_status_notifier_item(TrayModel& model, std::function<void(bool held)> on_held) {
    GErrorPtr error;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus) {
        // No session bus, so no StatusNotifier host either: the XEmbed icon stands alone.
        on_held(false);
        return {};
    }

    static unsigned items_made = 0;
    auto self = std::make_unique<StatusNotifierItem>(StatusNotifierItem{
        .model = &model,
        .on_held = std::move(on_held),
        .bus = {},
        .bus_name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" +
                    std::to_string(++items_made),
        .icon_pixmap = GVariantPtr(icon_pixmaps(model)),
    });
    if (auto attached = attach(*self, std::move(bus)); !attached) return attached;
    export_menu(model);
    // From here the bus calls back into the item for as long as the process runs.
    static_cast<void>(self.release());
    return {};
}

}  // namespace tz::gtk

// A bare web-view window to compare the clock against: the clock's window flags and its way
// of giving WebKit a data folder, and nothing else (no scheme handler, no scripts, no tray).
// Usage: reference-window PAGE.html
#include <cstdio>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr const char* data_folder_name = "org.tzolvan.bench-reference";

WebKitWebContext* create_context() {
    gchar* data_dir = g_build_filename(g_get_user_data_dir(), data_folder_name, nullptr);
    gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), data_folder_name, nullptr);
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
    g_free(data_dir);
    g_free(cache_dir);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    return context;
}

GtkWindow* create_window(WebKitWebView* view) {
    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, "Tzolvan Clock Reference");
    gtk_window_set_default_size(window, 350, 180);
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_keep_above(window, TRUE);

    // An RGBA visual and a clear web view: the desktop shows where the page paints nothing.
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) {
        gtk_widget_set_visual(GTK_WIDGET(window), rgba);
    }
    gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);

    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PAGE.html\n", argv[0]);
        return 2;
    }
    gdk_set_allowed_backends("x11,wayland");
    gtk_init(&argc, &argv);

    GFile* page = g_file_new_for_commandline_arg(argv[1]);
    if (!g_file_query_exists(page, nullptr)) {
        std::fprintf(stderr, "%s: no such page: %s\n", argv[0], argv[1]);
        return 2;
    }
    gchar* uri = g_file_get_uri(page);
    g_object_unref(page);

    WebKitWebContext* context = create_context();
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    g_object_unref(context);
    GtkWindow* window = create_window(view);

    webkit_web_view_load_uri(view, uri);
    g_free(uri);
    gtk_widget_show_all(GTK_WIDGET(window));
    gtk_main();
    return 0;
}

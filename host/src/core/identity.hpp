#pragma once
// Who the application is and what its one window looks like when it is created.
#include <string_view>

namespace tz {

struct AppIdentity {
    std::string_view product_name;   // also the package name
    std::string_view display_name;   // window title and tray tooltip
    std::string_view version;
    std::string_view identifier;     // names the per-user data folder: never change it
};

inline constexpr AppIdentity app_identity{
    .product_name = "tzolvan-clock",
    .display_name = "Tzolvan Clock",
    .version = "0.1.0",
    .identifier = "com.tzolvan.clock",
};

inline constexpr std::string_view main_window_label = "main";

struct WindowDefinition {
    std::string_view label;
    std::string_view title;
    int width;                        // logical pixels
    int height;
    bool resizable = true;
    bool decorated = true;
    bool transparent = false;
    bool always_on_top = false;
    bool visible = true;
    bool focused = true;
    bool skip_taskbar = false;
    bool zoom_hotkeys = false;     // the web view's own zoom keys and gestures
    bool developer_tools = false;  // the web view's inspector
};

inline constexpr WindowDefinition main_window_definition{
    .label = main_window_label,
    .title = "Tzolvan Clock",
    .width = 350,
    .height = 180,
    .decorated = false,
    .transparent = true,
    .always_on_top = true,
};

}  // namespace tz

#pragma once
// The seam between the host's logic and a platform's toolkit. run_host, hide_on_close,
// setup_tray and the tray handlers see only this; the start-up flow (lib/host.hpp) implements
// it over a platform's primitives (core/platform.hpp).
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/identity.hpp"
#include "core/result.hpp"

namespace tz {

struct PermissionSet;
struct AssetBundle;

// Where and how large, in physical pixels.
struct Point {
    int x = 0;
    int y = 0;
};
struct Size {
    int width = 0;
    int height = 0;
};

struct Monitor {
    std::optional<std::string> name;  // nothing when the system does not name it
    double scale_factor = 1;
    Point position;
    Size size;
    Point work_position;  // the part not taken by panels and the taskbar
    Size work_size;
};

// The window's monitor, the primary one and all of them.
struct Monitors {
    std::optional<Monitor> current{};  // nothing when the window is on no monitor (not yet shown)
    std::optional<Monitor> primary{};
    std::vector<Monitor> all{};
};

// The window's state and abilities, read together: each is cheap to read and none can fail.
struct WindowFlags {
    bool fullscreen = false;
    bool minimized = false;
    bool maximized = false;
    bool focused = false;
    bool decorated = false;
    bool resizable = false;
    bool maximizable = false;
    bool minimizable = false;
    bool closable = false;
    bool enabled = false;
};

enum class Theme { light, dark };

// A window that carries the page's web view. Besides what the host does with it, it answers
// the reads the page may ask for (core/window_queries.hpp gives them their names and shapes).
class Window {
public:
    virtual ~Window() = default;
    virtual std::string_view label() const = 0;

    virtual Result<bool> is_visible() = 0;
    virtual Result<bool> is_always_on_top() = 0;
    virtual Result<> hide() = 0;
    virtual Result<> show() = 0;
    virtual Result<> set_focus() = 0;
    virtual Result<> minimize() = 0;
    virtual Result<> set_always_on_top(bool on_top) = 0;
    virtual Result<> start_dragging() = 0;
    virtual Result<> toggle_maximize() = 0;
    // The client area's size in logical pixels (core/window_size.hpp bounds it), the top-left
    // corner kept; a maximized window takes it when it is restored.
    virtual Result<> set_size(Size logical) = 0;
    // While on, the place where the user leaves the window is kept for the next start
    // (core/window_place.hpp); off forgets it.
    virtual Result<> set_keep_place(bool keep) = 0;
    // While on, the window steps aside for full-screen work (core/fullscreen_rule.hpp).
    virtual Result<> set_hide_over_fullscreen(bool hide) = 0;

    virtual Result<double> scale_factor() = 0;
    virtual Result<Point> inner_position() = 0;  // of the client area
    virtual Result<Point> outer_position() = 0;  // of the whole window, frame included
    virtual Result<Size> inner_size() = 0;
    virtual Result<Size> outer_size() = 0;
    virtual WindowFlags flags() = 0;
    virtual Result<std::string> title() = 0;
    virtual Result<Theme> theme() = 0;
    virtual Result<Point> cursor_position() = 0;  // on the screen
    virtual Monitors monitors() = 0;
};

struct WindowEvent {
    enum class Kind { close_requested, other };
    Kind kind = Kind::other;
    bool close_cancelled = false;
};

// 16 x 16 pixels, top row first, 4 bytes a pixel (red, green, blue, alpha).
struct RgbaIcon {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;
};

enum class MouseButton { left, right, middle };
enum class ButtonState { up, down };

struct TrayEvent {
    enum class Kind { click, double_click };
    Kind kind = Kind::click;
    MouseButton button = MouseButton::left;
    ButtonState state = ButtonState::up;
};

struct MenuItemDefinition {
    std::string id;
    std::string label;
    bool enabled = true;
    // A toggle item, with a check mark while true; nothing for a plain item.
    std::optional<bool> checked{};
};

struct TrayDefinition {
    RgbaIcon icon;
    std::string tooltip;
    std::vector<MenuItemDefinition> menu;
    bool menu_on_left_click = true;
    std::function<void(std::string_view item_id)> on_menu_choice;
    std::function<void(const TrayEvent&)> on_event;
};

class Shell {
public:
    virtual ~Shell() = default;
    // nullptr when no window with that label carries the page's web view.
    virtual Window* find_window(std::string_view label) = 0;
    // nullptr when the application carries no default window icon.
    virtual const RgbaIcon* default_window_icon() const = 0;
    // Builds the tray icon with its menu; the shell keeps it until the process ends.
    virtual Result<> create_tray(const TrayDefinition& tray) = 0;
    // Sets the check mark of the tray's toggle item `item_id`.
    virtual Result<> set_tray_item_checked(std::string_view item_id, bool checked) = 0;
    // Calls `changed` with the main window's always-on-top state now, and again each time the
    // page or the tray sets it to the other state.
    virtual void watch_always_on_top(std::function<void(bool on_top)> changed) = 0;
    // Ends the process at once.
    [[noreturn]] virtual void exit(int status) = 0;
};

// What run_host registers with the shell before the loop runs.
struct LinkOpenerFacility {};
struct StartAtLoginFacility {
    std::vector<std::string> args;
};
using Facility = std::variant<LinkOpenerFacility, StartAtLoginFacility>;

struct AppContext {
    const AppIdentity* identity = nullptr;
    const WindowDefinition* window = nullptr;
    const PermissionSet* permissions = nullptr;
    const AssetBundle* assets = nullptr;
};

using WindowEventHandler = std::function<void(Window&, WindowEvent&)>;

// What the start-up flow (lib/host.hpp) is started with.
struct HostSetup {
    std::vector<Facility> facilities;  // in registration order
    std::function<Result<>(Shell&)> setup_hook;
    WindowEventHandler window_event_handler;
    AppContext context;
};

}  // namespace tz
